#pragma once

// SIGTERM, which a computer shutting down sends to every program, ends Zavo as leaving it does,
// without the question: the signal handler only writes a byte to a socket (all a handler may
// do); the socket's notifier, back in the event loop, emits Pedido. The previous handler comes
// back when the object goes.

#include <csignal>

#include <QObject>

class QSocketNotifier;

class TEncerramentoPorSinal : public QObject
{
    Q_OBJECT

public:
    TEncerramentoPorSinal();
    ~TEncerramentoPorSinal() override;
    TEncerramentoPorSinal(const TEncerramentoPorSinal&) = delete;
    TEncerramentoPorSinal& operator=(const TEncerramentoPorSinal&) = delete;

    // A SIGTERM has arrived (and was seen by the event loop), before a receiver was connected too.
    [[nodiscard]] bool Recebido() const { return FRecebido; }

Q_SIGNALS:
    // A SIGTERM arrived (once per signal).
    void Pedido();

private:
    void Ler();

    bool FRecebido = false;
    QSocketNotifier* FNotificador = nullptr;
    struct sigaction FAnterior = {};
};
