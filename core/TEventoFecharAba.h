#pragma once

// WM_FECHAR_ABA: how a module window in a tab of the main window asks for its tab to be closed.
// The window never frees itself or its tab: it posts this event, and the main window (the one
// receiver, registered here) closes the tab once the window's own handlers have returned.

#include <QEvent>
#include <QPointer>
#include <QWidget>

inline constexpr QEvent::Type WM_FECHAR_ABA = static_cast<QEvent::Type>(1124);

class TEventoFecharAba final : public QEvent
{
public:
    explicit TEventoFecharAba(QWidget* AAba) : QEvent(WM_FECHAR_ABA), Aba(AAba) {}

    // The tab sheet that holds the sender; null once the sheet is gone.
    QPointer<QWidget> Aba;
};

// The main window registers itself (nullptr unregisters); without a receiver nothing is posted.
void DefinirReceptorFecharAba(QObject* AReceptor);
[[nodiscard]] QObject* ReceptorFecharAba();
// Posts WM_FECHAR_ABA with that sheet to the receiver.
void PostarFecharAba(QWidget* AAba);
