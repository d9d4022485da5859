#include "tests/support/PdfPrinterChooser.h"

#include <QPrinter>

PdfPrinterChooser::PdfPrinterChooser(const QString& arquivoPdf) : FArquivo(arquivoPdf)
{
    FAnterior = PrinterChooser::install(this);
}

PdfPrinterChooser::~PdfPrinterChooser()
{
    PrinterChooser::install(FAnterior);
}

bool PdfPrinterChooser::choose(QPrinter& impressora, QWidget*, int, int maxPage)
{
    ++FVezes;
    FCopias = impressora.copyCount();
    FMaximo = maxPage;
    FDocumento = impressora.docName();
    if (FArquivo.isEmpty())
        return false;
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(FArquivo);
    return true;
}
