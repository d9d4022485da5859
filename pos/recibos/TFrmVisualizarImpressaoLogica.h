#pragma once

// The rules of "Visualizar Impressão", the preview of the withdrawal and supply receipts: the
// text, its title (which names the saved file), the receipt printer and the two print types,
// with every outcome told to the person.

#include <QString>
#include <QStringList>

#include "platform/devices/TFisPosPrinterModelo.h"

class QWidget;

class TFrmVisualizarImpressaoLogica
{
public:
    enum class TTipoImpressao { tiNaoFiscal, tiWindows };

    QString FTitulo = QStringLiteral("Visualizar Impressão");
    TFisPosPrinterModelo FModeloPosPrinter = TFisPosPrinterModelo::ppEscPosEpson;
    QString FPortaPosPrinter = QStringLiteral("RAW:EPSON TM-T20 Receipt");

    void AdicionarTexto(const QString& ATexto);
    void LimparTexto();
    [[nodiscard]] const QStringList& Linhas() const { return FLinhas; }

    // "Imprimir (F2)": a blank text is refused with a warning; otherwise the chosen type, with
    // its success or error message.
    void Imprimir(TTipoImpressao ATipo, QWidget* APai);
    // The receipt printer; "Impressão enviada com sucesso!" once the port took the whole job.
    void ImprimirNaoFiscal();
    // A system printer after the print dialog (cancel prints nothing and says nothing).
    void ImprimirImpressoraWindows(QWidget* APai);

    // "Salvar (F3)": False (with a warning) when there is nothing to save.
    [[nodiscard]] bool PodeSalvar() const;
    // FTitulo + "_" + now as yyyymmdd_hhnnss.
    [[nodiscard]] QString NomeArquivoProposto() const;
    // Writes the lines to the file and tells how it went.
    void Salvar(const QString& AArquivo);

private:
    QStringList FLinhas;
};
