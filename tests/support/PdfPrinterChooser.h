#pragma once

// Answers the print dialog for tests: installs itself as the current printer chooser for its
// lifetime and either cancels or points the printer at a PDF file. Keeps what the dialog was
// offered (copies preset, page range).

#include <QString>

#include "platform/ui/PrinterChooser.h"

class PdfPrinterChooser final : public PrinterChooser
{
public:
    // An empty file name cancels.
    explicit PdfPrinterChooser(const QString& arquivoPdf = QString());
    ~PdfPrinterChooser() override;
    PdfPrinterChooser(const PdfPrinterChooser&) = delete;
    PdfPrinterChooser& operator=(const PdfPrinterChooser&) = delete;

    bool choose(QPrinter& impressora, QWidget* pai, int minPage, int maxPage) override;

    [[nodiscard]] int times() const { return FVezes; }
    [[nodiscard]] int copiesOffered() const { return FCopias; }
    [[nodiscard]] int maxPageOffered() const { return FMaximo; }
    [[nodiscard]] QString documentName() const { return FDocumento; }

private:
    QString FArquivo;
    PrinterChooser* FAnterior = nullptr;
    int FVezes = 0;
    int FCopias = 0;
    int FMaximo = 0;
    QString FDocumento;
};
