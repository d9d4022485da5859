#pragma once

// A report laid out: its pages, each a list of items placed on the sheet, and the same data as a
// sheet of typed cells for the spreadsheet export. It holds copies of everything it shows, so it
// outlives the model and the definition it was made from. Any page can be painted on any
// painter: the PDF writer, a printer, the preview.

#include <functional>
#include <variant>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/print/ReportDefinition.h"
#include "platform/print/ReportElements.h"
#include "platform/print/ReportRow.h"

class QPainter;

// Items in layout units from the sheet's top-left corner.
struct ReportPlacedText
{
    QRectF rect;
    // Already broken into the lines that print.
    QStringList lines;
    double lineHeight = 0;
    ReportTextStyle style;
};

struct ReportPlacedFill
{
    QRectF rect;
    QColor color;
};

struct ReportPlacedLine
{
    QPointF from;
    QPointF to;
    QColor color;
    double width = 1;
};

struct ReportPlacedBox
{
    QRectF rect;
    QColor frame;
    QColor fill;
    double frameWidth = 1;
};

struct ReportPlacedImage
{
    QRectF rect;
    QImage image;
    bool keepAspectRatio = true;
};

struct ReportPlacedCustom
{
    QRectF rect;
    std::function<void(QPainter&, const QRectF&, const ReportRow&)> paint;
    ReportRow row;
};

using ReportPlacedItem = std::variant<ReportPlacedText, ReportPlacedFill, ReportPlacedLine,
                                      ReportPlacedBox, ReportPlacedImage, ReportPlacedCustom>;

// One spreadsheet cell: a typed value (numbers, dates, text) and the report's display mask.
struct ReportSheetCell
{
    QVariant value;
    QString mask;
    bool bold = false;
};

struct ReportSheetColumn
{
    QString caption;
    // In layout units, as the column prints.
    double width = 0;
};

// The report as a data sheet: the title lines, the captions, one row per detail row and the
// summary lines.
struct ReportDataSheet
{
    QList<QList<ReportSheetCell>> heading;
    QList<ReportSheetColumn> columns;
    QList<QList<ReportSheetCell>> rows;
    QList<QList<ReportSheetCell>> summary;
};

class ReportDocument
{
public:
    ReportDocument() = default;
    ReportDocument(const QString& titulo, const ReportPageSetup& pagina);

    [[nodiscard]] const QString& title() const { return FTitulo; }
    [[nodiscard]] const ReportPageSetup& page() const { return FPagina; }
    [[nodiscard]] int pageCount() const { return static_cast<int>(FPaginas.size()); }
    // The copies the print dialog starts at (at least 1).
    [[nodiscard]] int copies() const { return FCopias; }
    void setCopies(int copias) { FCopias = copias < 1 ? 1 : copias; }

    // Paints page `indice` (from 0) with the painter's origin at the sheet's corner, in the
    // painter device's own resolution. The painter's state is restored afterwards.
    void paintPage(QPainter& painter, int indice) const;

    // The texts of a page in the order they were placed, one entry per text item (the lines of a
    // wrapped text joined by blanks).
    [[nodiscard]] QStringList pageText(int indice) const;

    [[nodiscard]] const ReportDataSheet& dataSheet() const { return FPlanilha; }

    // For the layout.
    QList<ReportPlacedItem>& addPage();
    [[nodiscard]] QList<ReportPlacedItem>& pageItems(int indice) { return FPaginas[indice]; }
    [[nodiscard]] const QList<ReportPlacedItem>& pageItems(int indice) const { return FPaginas.at(indice); }
    [[nodiscard]] ReportDataSheet& dataSheet() { return FPlanilha; }

private:
    QString FTitulo;
    ReportPageSetup FPagina;
    QList<QList<ReportPlacedItem>> FPaginas;
    ReportDataSheet FPlanilha;
    int FCopias = 1;
};
