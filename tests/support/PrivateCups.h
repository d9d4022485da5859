#pragma once

// A print server of the test's own: a CUPS scheduler (cupsd) started from a temporary folder,
// reachable only through a local socket in that folder, with one raw queue whose device is a TCP
// listener on 127.0.0.1 at a port the system picks. A job printed on the queue reaches the
// listener byte for byte, as it would reach a network printer. Nothing of the machine's own
// printing system is used or changed.
//
// The constructor points this process's CUPS client (and, through CUPS_SERVER, the programs it
// starts) at the private server, so QPrinter finds the queue by name; the destructor restores
// both and stops the scheduler it started. Failures to start raise std::runtime_error with cupsd's own log.

#include <memory>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class SimulatedPrinter;

class PrivateCups
{
public:
    explicit PrivateCups(const QString& fila = QStringLiteral("zavo-teste"));
    // The queue's device is the listener already at 127.0.0.1:<portaDispositivo> (a
    // SimulatedPrinter); waitForJob then has nothing to give.
    PrivateCups(const QString& fila, quint16 portaDispositivo);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    [[nodiscard]] const QString& queue() const { return FFila; }
    // The scheduler's socket, the value of CUPS_SERVER.
    [[nodiscard]] QString serverSocket() const;
    [[nodiscard]] quint16 devicePort() const { return FPorta; }

    // The bytes of the next job that reached the device (one connection, up to its end); empty
    // when none arrived within `ms` milliseconds.
    [[nodiscard]] QByteArray waitForJob(int ms = 60000);
    // The scheduler's error log, for failure messages.
    [[nodiscard]] QString log() const;

private:
    void iniciar();
    void encerrar();
    void executar(const QString& programa, const QStringList& argumentos) const;

    QTemporaryDir FPasta;
    QString FFila;
    QProcess FCupsd;
    QByteArray FServidorAnterior;
    bool FTinhaServidor = false;
    bool FServidorTrocado = false;

    quint16 FPorta = 0;
    // The device of the queue when the test gave none.
    std::unique_ptr<SimulatedPrinter> FDispositivo;
};
