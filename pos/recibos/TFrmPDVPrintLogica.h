#pragma once

// The rules of the receipt preview "Imprimir": the text shown, the terminal's receipt printer
// (model and port) and the two destinations, the receipt printer or a system printer. A failure
// is shown to the person and the window stays open; Impresso tells whether the last job was
// taken whole by its destination.

#include <QString>
#include <QStringList>

#include "platform/devices/TFisPosPrinterModelo.h"

class QWidget;

class TFrmPDVPrintLogica
{
public:
    enum class TDestino { dsPDV, dsWindows };

    QString TituloDocumento = QStringLiteral("Titulo do Documento");
    // Copies preset in the print dialog.
    int Copias = 1;
    // The system printer prints without the print dialog.
    bool ImpressaoDireta = false;
    TFisPosPrinterModelo FModelo = TFisPosPrinterModelo::ppEscPosEpson;
    QString FPorta = QStringLiteral("RAW:EPSON TM-T20 Receipt");

    // Appends the text (line breaks split it into lines).
    void Adicionar(const QString& aTexto);
    [[nodiscard]] const QStringList& Linhas() const { return FLinhas; }
    [[nodiscard]] QString Texto() const;

    // The receipt printer of that port and model. Raises DeviceError.
    void ImprimirPos(const QString& aPorta, TFisPosPrinterModelo aModelo);
    // A system printer, after the print dialog unless ImpressaoDireta; False when cancelled.
    bool ImprimirWindows(const QString& aTitulo, QWidget* aPai);
    // ImprimirPos with the window's port and model.
    void Imprimir();

    // "Imprimir" (Ctrl+P): nothing for a blank text; otherwise the chosen destination. A failure
    // shows the device's text (TSistemaMensagens::Erro). Sets Impresso.
    void ExecutarImprimir(TDestino aDestino, QWidget* aPai);
    // Writes the lines to the file; a failure shows its text. True when written.
    bool ExecutarSalvar(const QString& aArquivo);

    // Whether the last "Imprimir" reached its destination whole.
    [[nodiscard]] bool Impresso() const { return FImpresso; }

private:
    QStringList FLinhas;
    bool FImpresso = false;
};
