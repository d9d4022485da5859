#pragma once

// A message presenter for drivers and benchmarks: answers every question Yes, shows nothing and
// keeps the last text, so a refused step can be printed. Unlike RecordingPresenter it keeps no
// history, so long runs do not grow.

#include <QString>

#include "platform/ui/MessagePresenter.h"

class PresenterSim final : public MessagePresenter
{
public:
    bool showDialog(const QString&, const QString&, const QString& text, const QString&, const QString&) override
    {
        ultimo = text;
        return true;
    }
    bool showStandardBox(StandardBox, const QString&, const QString& text, StandardButtons) override
    {
        ultimo = text;
        return true;
    }
    void openWaitBox(const QString&, const QString&) override {}
    void closeWaitBox() override {}
    void setWaitProgress(int, int) override {}
    void processEvents() override {}

    QString ultimo;
};
