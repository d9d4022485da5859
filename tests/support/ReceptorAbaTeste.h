#pragma once

// Receives WM_FECHAR_ABA as the main window does, for the tests of windows that leave their tab:
// registered as the receiver while it lives, it keeps the tab sheet of every event.

#include <QList>
#include <QObject>

class QWidget;

class ReceptorAbaTeste : public QObject
{
public:
    ReceptorAbaTeste();
    ~ReceptorAbaTeste() override;

    bool event(QEvent* AEvento) override;

    // The sheets named by the events received, in order (null for a sheet already gone).
    QList<QWidget*> abas;
};
