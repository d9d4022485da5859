#pragma once

// The two drop-down lists of the receipt-printer page: the printer models the receipt-printer
// layer knows, and the ports to offer for the selected terminal. The serial ports and the
// printer queues come from providers that tests replace.

#include <functional>

#include <QString>
#include <QStringList>

struct TProvedoresPortas
{
    // The serial ports found, by system location ("/dev/ttyS0").
    std::function<QStringList()> PortasSeriais;
    // The names of the print queues (CUPS).
    std::function<QStringList()> FilasImpressao;
};

class TListasImpressora
{
public:
    TListasImpressora() = delete;

    // The 14 model names, in the layer's order (ppTexto ... ppExterno).
    [[nodiscard]] static QStringList Modelos();
    // Serial ports; the terminal's current port trimmed, when not empty; "RAW:" + each queue;
    // then the fixed samples.
    [[nodiscard]] static QStringList Portas(const QString& APortaAtual, const TProvedoresPortas& AProvedores);
    // QSerialPortInfo and QPrinterInfo.
    [[nodiscard]] static TProvedoresPortas ProvedoresDoSistema();
};
