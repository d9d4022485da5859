#pragma once

// Lays a report out in two passes: the bands are placed page by page first, so that the page
// count is known, and then the page numbers are written ("Página: n de m"). A band that does not
// fit on the page starts a new one, which repeats the page headers and the column headers; the
// summaries follow the last row or move on to a new page; the page footers sit at the bottom of
// every page. The clock is read once, so every page shows the same date and time.

#include "platform/print/ReportDefinition.h"
#include "platform/print/ReportDocument.h"

class QAbstractItemModel;

// The rows are the model's rows (typed values by EditRole), its columns found by their
// horizontal header text (DisplayRole), without regard to case; no model means no rows.
// Raises InvalidArgumentError when a field or a sum names a column the model does not have.
[[nodiscard]] ReportDocument LayoutReport(const ReportDefinition& definicao, const QAbstractItemModel* modelo);

// For documents placed by hand: the text broken into the lines that print within `largura`
// layout units, and the height of one line, both measured as the layout measures them.
[[nodiscard]] QStringList ReportWrapText(const QString& texto, const ReportFont& fonte, double largura);
[[nodiscard]] double ReportLineHeight(const ReportFont& fonte);
