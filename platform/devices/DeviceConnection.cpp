/*
 * Holds the pieces the device connections share: the two message builders every connection throws
 * through, and the Portuguese text for errno values. It also holds openDevicePort, which parses
 * the port text, refuses file ports outside the allowed places and builds the connection the
 * address names. A USB name is turned into a device node each time a port opens.
 */
#include "platform/devices/DeviceConnection.h"

#include <cerrno>
#include <cstring>

#include <QFileInfo>

#include "platform/devices/DeviceConnections.h"
#include "platform/devices/DeviceError.h"

void DeviceConnection::falharTempo(const QString& etapa) const
{
    // Both messages name the port by its text as stored, for example "Tempo limite esgotado ao
    // enviar dados na porta RAW:cozinha".
    throw DeviceError(QStringLiteral("Tempo limite esgotado ao %1 na porta %2").arg(etapa, FEndereco.text));
}

void DeviceConnection::falhar(const QString& etapa, const QString& motivo) const
{
    throw DeviceError(QStringLiteral("Falha ao %1 na porta %2: %3").arg(etapa, FEndereco.text, motivo));
}

QString deviceErrorReason(int erro)
{
    // Related errno values share one text, and any other value falls back to the system's own
    // description along with its number.
    switch (erro) {
    case ENOENT:
    case ENODEV:
        return QStringLiteral("dispositivo ou arquivo não encontrado");
    case EACCES:
    case EPERM:
        return QStringLiteral("permissão negada (o usuário precisa pertencer ao grupo lp ou dialout)");
    case ECONNREFUSED:
        return QStringLiteral("conexão recusada");
    case ECONNRESET:
    case EPIPE:
        return QStringLiteral("a conexão foi encerrada pelo dispositivo");
    case EHOSTUNREACH:
    case ENETUNREACH:
        return QStringLiteral("endereço inalcançável");
    case ETIMEDOUT:
        return QStringLiteral("tempo limite esgotado");
    case ENXIO:
        return QStringLiteral("nenhum processo ou dispositivo está lendo deste lado");
    case EBUSY:
        return QStringLiteral("dispositivo ocupado");
    case EIO:
        return QStringLiteral("erro de entrada e saída no dispositivo");
    case ENOSPC:
        return QStringLiteral("sem espaço no dispositivo");
    case EISDIR:
        return QStringLiteral("o caminho é uma pasta");
    default:
        // strerror gives text in the locale's encoding, which is why fromLocal8Bit is used.
        return QStringLiteral("erro %1 (%2)").arg(erro).arg(QString::fromLocal8Bit(std::strerror(erro)));
    }
}

std::unique_ptr<DeviceConnection> openDevicePort(const QString& porta, const DevicePortOptions& opcoes)
{
    DevicePortAddress endereco = parseDevicePort(porta, opcoes.roots);
    // Settings are shared between terminals: a port that names a file is opened only where
    // devices and printer files live, whichever device (receipt printer, scale, labels) asks.
    if (endereco.kind == DevicePortAddress::Kind::File)
        if (const QString recusa = devicePortRefusal(porta, opcoes.roots); !recusa.isEmpty())
            throw DeviceError(recusa);
    const int ms = opcoes.timeoutMs;
    switch (endereco.kind) {
    case DevicePortAddress::Kind::CupsQueue:
        return std::make_unique<CupsDeviceConnection>(std::move(endereco), opcoes.jobTitle, ms);
    case DevicePortAddress::Kind::Tcp:
        return std::make_unique<TcpDeviceConnection>(std::move(endereco), ms);
    case DevicePortAddress::Kind::Usb: {
        // This raises DeviceError when no USB printer present has a maker and model that match the
        // name.
        const QString no = resolveUsbPrinter(endereco.target, opcoes.roots);
        return std::make_unique<FileDeviceConnection>(std::move(endereco), no, false, ms);
    }
    case DevicePortAddress::Kind::Serial: {
        SerialSettings serial = opcoes.serial;
        // A speed in the port text, as in "COM1:115200", overrides the configured one, and 0 means
        // the text gave none.
        if (endereco.baudRate > 0)
            serial.baudRate = endereco.baudRate;
        return std::make_unique<SerialDeviceConnection>(std::move(endereco), serial, ms);
    }
    case DevicePortAddress::Kind::File: {
        // Files are created where they are missing, device nodes never.
        const QString caminho = endereco.target;
        // With roots.dev set to "/dev", the path "/dev/lp0" gives podeCriar false, while a file in
        // the printer-files folder may be created. The appended '/' keeps "/devices" from counting
        // as inside "/dev".
        const bool podeCriar = !QFileInfo(caminho).absoluteFilePath().startsWith(opcoes.roots.dev + u'/');
        return std::make_unique<FileDeviceConnection>(std::move(endereco), caminho, podeCriar, ms);
    }
    }
    // This is reached only if the kind matches none of the cases above, each of which returns.
    throw DeviceError(QStringLiteral("Porta inválida: %1").arg(porta));
}
