#pragma once

// A laid-out report as a spreadsheet file (XLSX): a data sheet, not a picture of the pages. It
// holds the title lines, the column captions, one row per detail row with typed cells (numbers
// as numbers under the report's masks turned into cell formats, dates as dates "dd/mm/yyyy")
// and the summary lines.

#include <QString>

class ReportDocument;

// Writes the file (replacing it only when complete). Raises InputOutputError when it cannot.
void ExportReportSpreadsheet(const ReportDocument& documento, const QString& arquivo);
