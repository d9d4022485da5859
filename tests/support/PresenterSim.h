#pragma once

// A message presenter for drivers and benchmarks: answers every question Yes (No to a question
// whose text holds `naoPara`, when set), shows nothing and keeps the last text, so a refused step
// can be printed. Unlike RecordingPresenter it keeps no history, so long runs do not grow.

#include <QString>

#include "platform/ui/MessagePresenter.h"

class PresenterSim final : public MessagePresenter
{
public:
    bool showDialog(const QString&, const QString&, const QString& text, const QString&, const QString&) override
    {
        ultimo = text;
        return resposta(text);
    }
    bool showStandardBox(StandardBox, const QString&, const QString& text, StandardButtons) override
    {
        ultimo = text;
        return resposta(text);
    }
    void openWaitBox(const QString&, const QString&) override {}
    void closeWaitBox() override {}
    void setWaitProgress(int, int) override {}
    void processEvents() override {}

    QString ultimo;
    QString naoPara;

private:
    [[nodiscard]] bool resposta(const QString& text) const { return naoPara.isEmpty() || !text.contains(naoPara); }
};
