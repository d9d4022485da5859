/*
 * Sends a laid-out report to a PDF or a printer through one painting loop, pintarPaginas, which
 * turns a 1-based page range into 0-based indices and starts a new device page between pages.
 * escreverPdf sets up a QPdfWriter on any QIODevice. ReportPdfBytes uses it with an in-memory
 * buffer, and ExportReportPdf with a QSaveFile. PrintReport checks that a printer exists, copies
 * the report's layout and title onto it, and paints through PaintReportPages.
 * PrintReportWithDialog puts the system dialog in front of PrintReport.
 */
#include "platform/print/ReportOutput.h"

#include <algorithm>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include "platform/money/Errors.h"
#include "platform/print/ReportDocument.h"

namespace {

// Pages primeira..ultima, counted from 1 (0: the whole report).
void pintarPaginas(const ReportDocument& documento, QPainter& painter, QPagedPaintDevice& dispositivo,
                   int primeira = 0, int ultima = 0)
{
    // Worked example: primeira 2 and ultima 3 on a 5-page report give de 1 and ate 3, so indices 1
    // and 2 are painted; an ultima past the end is cut to pageCount, and 0 for either end means
    // the report's first or last page.
    const int de = primeira > 0 ? primeira - 1 : 0;
    const int ate = ultima > 0 ? std::min(ultima, documento.pageCount()) : documento.pageCount();
    for (int i = de; i < ate; ++i) {
        // The device already holds a blank first page once the painter begins, so newPage comes
        // only between pages; calling it before the first would leave an empty leading page.
        if (i > de)
            dispositivo.newPage();
        documento.paintPage(painter, i);
    }
}

void escreverPdf(const ReportDocument& documento, QIODevice& saida, const QString& nome)
{
    QPdfWriter pdf(&saida);
    pdf.setTitle(documento.title());
    pdf.setCreator(QStringLiteral("Zavo"));
    // The resolution, in dots per inch, sets the device scale that the painter's coordinates map
    // to.
    pdf.setResolution(1200);
    pdf.setPageLayout(documento.page().pageLayout());
    QPainter painter;
    // nome only labels the error: it is the title for the in-memory PDF and the file path for an
    // export.
    if (!painter.begin(&pdf))
        throw InputOutputError(QStringLiteral("Não foi possível gerar o PDF %1.").arg(nome));
    pintarPaginas(documento, painter, pdf);
    painter.end();
}

} // namespace

QByteArray ReportPdfBytes(const ReportDocument& documento)
{
    QByteArray bytes;
    QBuffer saida(&bytes);
    // The buffer writes straight into bytes, which holds the whole PDF once escreverPdf has ended
    // the painter.
    saida.open(QIODevice::WriteOnly);
    escreverPdf(documento, saida, documento.title());
    return bytes;
}

void ExportReportPdf(const ReportDocument& documento, const QString& arquivo)
{
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw InputOutputError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, saida.errorString()));
    // The PDF goes to a temporary file that commit moves over arquivo; if escreverPdf throws, the
    // QSaveFile discards the temporary and any earlier file stays as it was.
    escreverPdf(documento, saida, arquivo);
    if (!saida.commit())
        throw InputOutputError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, saida.errorString()));
}

void PaintReportPages(const ReportDocument& documento, QPrinter& impressora)
{
    QPainter painter;
    if (!painter.begin(&impressora))
        throw InputOutputError(
            QStringLiteral("Não foi possível iniciar a impressão em %1.").arg(impressora.printerName()));
    // fromPage and toPage are 0 when no range was chosen, which pintarPaginas reads as the whole
    // report.
    pintarPaginas(documento, painter, impressora, impressora.fromPage(), impressora.toPage());
    painter.end();
}

void PrintReport(const ReportDocument& documento, QPrinter& impressora)
{
    // A computer without a printer says so, rather than failing to start an empty name (Qt then
    // falls back to a PDF without a file).
    if (impressora.outputFileName().isEmpty() &&
        (impressora.printerName().trimmed().isEmpty() || QPrinterInfo::availablePrinterNames().isEmpty()))
        throw PlatformError(QStringLiteral("Nenhuma impressora instalada neste computador.\r\n"
                                           "Instale uma impressora no sistema ou exporte o relatório em PDF."));
    // Full page puts the painter's origin at the paper's corner rather than at the printable
    // margin.
    impressora.setFullPage(true);
    impressora.setPageLayout(documento.page().pageLayout());
    impressora.setDocName(documento.title());
    impressora.setCreator(QStringLiteral("Zavo"));
    PaintReportPages(documento, impressora);
}

bool PrintReportWithDialog(const ReportDocument& documento, QWidget* pai)
{
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setFullPage(true);
    impressora.setPageLayout(documento.page().pageLayout());
    impressora.setCopyCount(documento.copies());
    QPrintDialog dialogo(&impressora, pai);
    dialogo.setWindowTitle(QStringLiteral("Imprimir - %1").arg(documento.title()));
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    PrintReport(documento, impressora);
    return true;
}
