/*
 * Builds the two lists of the receipt-printer page: a fixed list of model names, and a port list
 * made from optional providers, the terminal's current port and fixed samples. ProvedoresDoSistema
 * binds the providers to Qt's serial-port and printer-queue enumeration. Portas calls each
 * provider only when it is set, so a default TProvedoresPortas yields just the current port and
 * the samples.
 */
#include "admin/configuracao/TListasImpressora.h"

#include <QPrinterInfo>
#include <QSerialPortInfo>

QStringList TListasImpressora::Modelos()
{
    return {QStringLiteral("ppTexto"),        QStringLiteral("ppEscPosEpson"), QStringLiteral("ppEscBematech"),
            QStringLiteral("ppEscDaruma"),    QStringLiteral("ppEscVox"),      QStringLiteral("ppEscDiebold"),
            QStringLiteral("ppEscEpsonP2"),   QStringLiteral("ppCustomPos"),   QStringLiteral("ppEscPosStar"),
            QStringLiteral("ppEscZJiang"),    QStringLiteral("ppEscGPrinter"), QStringLiteral("ppEscDatecs"),
            QStringLiteral("ppEscSunmi"),     QStringLiteral("ppExterno")};
}

QStringList TListasImpressora::Portas(const QString& APortaAtual, const TProvedoresPortas& AProvedores)
{
    // Order is serial ports, current port, queues, samples, with no duplicates removed: a current
    // port "/dev/ttyS0" that is also found as a serial port appears three times, counting the
    // sample.
    QStringList portas;
    if (AProvedores.PortasSeriais)
        portas << AProvedores.PortasSeriais();
    const QString atual = APortaAtual.trimmed();
    // A blank or whitespace-only current port adds nothing.
    if (!atual.isEmpty())
        portas << atual;
    if (AProvedores.FilasImpressao)
        for (const QString& fila : AProvedores.FilasImpressao())
            portas << QStringLiteral("RAW:") + fila;
    portas << QStringLiteral("/tmp/ecf.txt") << QStringLiteral("/dev/usb/lp0") << QStringLiteral("/dev/lp0")
           << QStringLiteral("TCP:192.168.0.100:9100") << QStringLiteral("/dev/ttyS0") << QStringLiteral("/dev/ttyS1")
           << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("/dev/ttyUSB1");
    return portas;
}

TProvedoresPortas TListasImpressora::ProvedoresDoSistema()
{
    // Both lambdas query the system when called, so the list reflects what is present at the
    // moment Portas runs.
    return {[] {
                QStringList portas;
                for (const QSerialPortInfo& porta : QSerialPortInfo::availablePorts())
                    portas << porta.systemLocation();
                return portas;
            },
            [] { return QPrinterInfo::availablePrinterNames(); }};
}
