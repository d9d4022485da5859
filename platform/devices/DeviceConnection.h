#pragma once

// One open exchange with a device port (see DevicePortAddress for the port texts): open, write
// every byte, read an answer (serial and TCP), and finish, which returns only once the port took
// everything (TCP acknowledged, serial drained, CUPS job accepted, file closed). Every step is
// bounded by the current deadline; a failure is a DeviceError naming the port and the reason.
// Synchronous: it runs on the caller's thread and blocks at most until the deadline.

#include <memory>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include "platform/devices/DevicePortAddress.h"

struct SerialSettings
{
    // Used when the port text gives no speed.
    int baudRate = 9600;
    int dataBits = 8;
    // 'N', 'E' or 'O'.
    char parity = 'N';
    int stopBits = 1;
    // RTS/CTS.
    bool hardwareFlowControl = false;
};

struct DevicePortOptions
{
    // Milliseconds for opening, and the first deadline of the exchange.
    int timeoutMs = 3000;
    SerialSettings serial;
    // The CUPS job's name.
    QString jobTitle = QStringLiteral("Zavo");
    DeviceRoots roots;
};

class DeviceConnection
{
public:
    virtual ~DeviceConnection() = default;
    DeviceConnection(const DeviceConnection&) = delete;
    DeviceConnection& operator=(const DeviceConnection&) = delete;

    // Sends every byte before the deadline or raises DeviceError.
    virtual void write(const QByteArray& dados) = 0;
    // Up to `maximo` bytes that arrive before `ms` milliseconds pass (and before the deadline);
    // empty when none came. Raises DeviceError on a port that cannot answer.
    [[nodiscard]] virtual QByteArray read(int maximo, int ms) = 0;
    // Drops whatever has arrived and was not read.
    virtual void discardInput() = 0;
    // Waits until the device took every byte and closes. Raises DeviceError when it did not
    // before the deadline.
    virtual void finish() = 0;

    [[nodiscard]] const DevicePortAddress& address() const { return FEndereco; }
    // Restarts the deadline: each request of a scale gets its own.
    void setDeadline(int ms) { FPrazo = QDeadlineTimer(ms); }
    // Milliseconds left before the deadline.
    [[nodiscard]] int remainingMs() const { return restante(); }

protected:
    DeviceConnection(DevicePortAddress endereco, int ms) : FEndereco(std::move(endereco)), FPrazo(ms) {}

    [[nodiscard]] int restante() const { return static_cast<int>(std::max<qint64>(0, FPrazo.remainingTime())); }
    [[nodiscard]] bool esgotado() const { return FPrazo.hasExpired(); }
    // "Tempo limite esgotado ..." for this port.
    [[noreturn]] void falharTempo(const QString& etapa) const;
    [[noreturn]] void falhar(const QString& etapa, const QString& motivo) const;

    DevicePortAddress FEndereco;
    QDeadlineTimer FPrazo;
};

// Opens the port the text names. Raises DeviceError when it cannot be opened before the
// time-out, or when it names a file devicePortRefusal refuses (nothing is created then).
[[nodiscard]] std::unique_ptr<DeviceConnection> openDevicePort(const QString& porta,
                                                               const DevicePortOptions& opcoes = {});

// The queues of the CUPS server the client settings name. Raises DeviceError when it cannot be
// reached.
[[nodiscard]] QStringList listCupsQueues();

// The reason for an errno value in Portuguese, as the device messages show it.
[[nodiscard]] QString deviceErrorReason(int erro);
