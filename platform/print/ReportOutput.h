#pragma once

// A laid-out report on paper or in a PDF file. The PDF holds real text in embedded fonts, so it
// can be searched and copied.

#include <QByteArray>
#include <QString>

class QPrinter;
class QWidget;
class ReportDocument;

// Writes the whole report to a PDF file (replacing it only when complete). Raises
// InputOutputError when the file cannot be written.
void ExportReportPdf(const ReportDocument& documento, const QString& arquivo);
// The same PDF in memory.
[[nodiscard]] QByteArray ReportPdfBytes(const ReportDocument& documento);

// Prints every page on a printer already chosen (queue, copies), on the report's paper and
// orientation, the job named after the report's title. Raises InputOutputError when the
// printer cannot be started.
void PrintReport(const ReportDocument& documento, QPrinter& impressora);

// Asks for the printer (and a page range) in the system's print dialog, which starts at the
// document's copies, and prints there; False
// when the person cancelled.
bool PrintReportWithDialog(const ReportDocument& documento, QWidget* pai);

// Paints the pages (the printer's page range, when it has one) on a printer set up by someone
// else (the preview).
void PaintReportPages(const ReportDocument& documento, QPrinter& impressora);
