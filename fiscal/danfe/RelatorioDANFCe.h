#pragma once

// The DANFCe as a report page: one sheet of the roll's width whose height follows its content,
// the lines of TLinhasDANFCe in a monospaced font (the item font of the report printer) with their
// alignment and weight, and the stored QR code drawn as vector squares, centred below the
// consultation text. The same page goes to the PDF, the system printer and the preview.

#include <QString>

#include "platform/print/ReportDocument.h"

struct TConteudoDANFCe;

struct TConfigRelatorioDANFCe
{
    double LarguraMm = 80;          // the roll's width
    double MargemSuperior = 0.8;    // millimetres
    double MargemInferior = 0.8;
    double MargemEsquerda = 1.0;
    double MargemDireita = 1.0;
    QString FonteItens = QStringLiteral("Lucida Console");
    double TamanhoFontePx = 9;      // pixels at 96 dpi
    int Colunas = 48;
    double LadoQRCodeMm = 38;
};

[[nodiscard]] ReportDocument MontarRelatorioDANFCe(const TConteudoDANFCe& conteudo, const TConfigRelatorioDANFCe& config);
