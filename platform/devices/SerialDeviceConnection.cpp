/*
 * Talks to a device over a serial line through QSerialPort, within the same kind of deadline as
 * the descriptor connections. The constructor opens the port and then applies speed, data bits,
 * parity, stop bits and flow control. write hands the bytes to Qt and waits until Qt's buffer is
 * empty. finish then waits for the tty driver's own queue before closing, so the last bytes are on
 * the line when it returns. motivoSerial turns QSerialPort errors into the reasons shown to the
 * operator.
 */
#include <thread>

#include <sys/ioctl.h>
#include <termios.h>

#include "platform/devices/DeviceConnections.h"
#include "platform/devices/DeviceError.h"

namespace {

QString motivoSerial(const QSerialPort& porta)
{
    switch (porta.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("dispositivo não encontrado");
    case QSerialPort::PermissionError:
        return QStringLiteral("permissão negada ou porta em uso (o usuário precisa pertencer ao grupo dialout)");
    case QSerialPort::OpenError:
        return QStringLiteral("a porta já está aberta");
    case QSerialPort::ResourceError:
        return QStringLiteral("o dispositivo foi desconectado");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("configuração não suportada pelo dispositivo");
    case QSerialPort::TimeoutError:
        return QStringLiteral("tempo limite esgotado");
    default:
        return porta.errorString();
    }
}

} // namespace

SerialDeviceConnection::SerialDeviceConnection(DevicePortAddress endereco, const SerialSettings& serial, int ms)
    : DeviceConnection(std::move(endereco), ms)
{
    FPorta.setPortName(FEndereco.target);
    if (!FPorta.open(QIODevice::ReadWrite))
        falhar(QStringLiteral("abrir"), motivoSerial(FPorta));
    // 'E' gives even parity and 'O' odd; any other letter gives no parity.
    const QSerialPort::Parity paridade = serial.parity == 'E'   ? QSerialPort::EvenParity
                                         : serial.parity == 'O' ? QSerialPort::OddParity
                                                                : QSerialPort::NoParity;
    // The data-bit count is cast straight to the enum, whose values are the counts themselves, 5
    // to 8.
    const bool ok = FPorta.setBaudRate(serial.baudRate) &&
                    FPorta.setDataBits(static_cast<QSerialPort::DataBits>(serial.dataBits)) &&
                    FPorta.setParity(paridade) &&
                    FPorta.setStopBits(serial.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                    FPorta.setFlowControl(serial.hardwareFlowControl ? QSerialPort::HardwareControl
                                                                     : QSerialPort::NoFlowControl);
    if (!ok)
        falhar(QStringLiteral("configurar"), QStringLiteral("%1 (%2 bps)").arg(motivoSerial(FPorta)).arg(serial.baudRate));
}

SerialDeviceConnection::~SerialDeviceConnection()
{
    if (FPorta.isOpen())
        FPorta.close();
}

void SerialDeviceConnection::write(const QByteArray& dados)
{
    // QSerialPort::write only copies into Qt's buffer, so a short count means the data was
    // refused, not that the line is slow.
    if (FPorta.write(dados) != dados.size())
        falhar(QStringLiteral("enviar dados"), motivoSerial(FPorta));
    while (FPorta.bytesToWrite() > 0) {
        if (esgotado())
            falharTempo(QStringLiteral("enviar dados"));
        // A wait that ends by time-out or with no error loops back to the deadline test; only
        // another error counts as a failure.
        if (!FPorta.waitForBytesWritten(std::max(1, restante())) && FPorta.error() != QSerialPort::TimeoutError &&
            FPorta.error() != QSerialPort::NoError)
            falhar(QStringLiteral("enviar dados"), motivoSerial(FPorta));
    }
}

QByteArray SerialDeviceConnection::read(int maximo, int ms)
{
    if (FPorta.bytesAvailable() == 0) {
        const int espera = std::min(ms, restante());
        if (espera <= 0 || !FPorta.waitForReadyRead(espera)) {
            // Only a vanished device (ResourceError) is a failure. A plain time-out is cleared, so
            // later error checks, such as those in write, do not see it.
            if (FPorta.error() == QSerialPort::ResourceError)
                falhar(QStringLiteral("ler"), motivoSerial(FPorta));
            FPorta.clearError();
            return {};
        }
    }
    return FPorta.read(maximo);
}

void SerialDeviceConnection::discardInput()
{
    // clear drops what the driver holds, and readAll drops what Qt has already buffered, so a
    // stale answer cannot be taken for the next one.
    FPorta.clear(QSerialPort::Input);
    FPorta.readAll();
}

void SerialDeviceConnection::aguardarSaida()
{
    // The line has sent everything once the driver's output queue is empty.
    for (;;) {
        int pendentes = 0;
        // TIOCOUTQ counts the bytes still queued in the tty driver after Qt has handed them over.
        // A failing ioctl ends the wait.
        if (::ioctl(FPorta.handle(), TIOCOUTQ, &pendentes) != 0 || pendentes == 0)
            return;
        if (esgotado())
            falharTempo(QStringLiteral("enviar dados"));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(5, restante() + 1)));
    }
}

void SerialDeviceConnection::finish()
{
    aguardarSaida();
    FPorta.close();
}
