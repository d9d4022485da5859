#pragma once

// The presenter the program installs: TFrmAvisoSistema for its own dialog, QMessageBox for the
// standard boxes and the global TFrmStatus for the wait box. Needs a QApplication.

#include "platform/ui/MessagePresenter.h"

class QtMessagePresenter final : public MessagePresenter
{
public:
    bool showDialog(const QString& windowTitle, const QString& messageTitle, const QString& text,
                    const QString& iconKind, const QString& buttons) override;
    bool showStandardBox(StandardBox kind, const QString& title, const QString& text,
                         StandardButtons buttons) override;
    void openWaitBox(const QString& title, const QString& text) override;
    void closeWaitBox() override;
    void setWaitProgress(int value, int maximum) override;
    void processEvents() override;
};
