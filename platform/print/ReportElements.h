#pragma once

// What a report band shows. Every position and size is in the report's layout unit, the pixel
// at 96 dpi, relative to the band's top-left corner (the left page margin); a font size is in
// points.

#include <functional>
#include <variant>

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "platform/print/ReportRow.h"

class QPainter;

struct ReportFont
{
    // Passed through the font table (ReportFonts.h): "Segoe UI" prints in DejaVu Sans.
    QString family = QStringLiteral("Segoe UI");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct ReportTextStyle
{
    ReportFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Breaks the text into lines at word boundaries within the element's width; in a band that
    // can grow, the band grows to show every line. Unwrapped text is cut at the element's edges.
    bool wordWrap = false;
};

// A fixed text.
struct ReportText
{
    QRectF rect;
    QString text;
    ReportTextStyle style;
};

// A column of the current row (detail bands) shown through a display mask (ReportFormat.h).
// textOf, when set, gives the text from the row instead; colorOf the colour.
struct ReportField
{
    QRectF rect;
    QString column;
    QString mask;
    ReportTextStyle style;
    std::function<QString(const ReportRow&)> textOf;
    std::function<QColor(const ReportRow&)> colorOf;
};

// The clock's date and time, read once when the report is prepared, through the date tokens.
struct ReportDateTime
{
    QRectF rect;
    QString mask = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    ReportTextStyle style;
};

// "%1" is the page number, "%2" the page count.
struct ReportPageNumber
{
    QRectF rect;
    QString pattern = QStringLiteral("Página: %1 de %2");
    ReportTextStyle style;
};

enum class ReportAggregateFunction { Count, Sum };

// The count of the detail rows, or the exact sum of a column over them (null values count as 0);
// "%1" of the pattern is the result under the mask.
struct ReportAggregate
{
    QRectF rect;
    ReportAggregateFunction function = ReportAggregateFunction::Count;
    QString column;
    QString mask;
    QString pattern = QStringLiteral("%1");
    ReportTextStyle style;
};

struct ReportLine
{
    QPointF from;
    QPointF to;
    QColor color = Qt::black;
    double width = 1;
};

// A rectangle with a frame (an invalid frame colour: none) and a fill (invalid: none).
struct ReportBox
{
    QRectF rect;
    QColor frame = Qt::black;
    QColor fill;
    double frameWidth = 1;
};

// A picture from its file bytes (PNG, JPEG, BMP), scaled into the rectangle.
struct ReportImage
{
    QRectF rect;
    QByteArray bytes;
    bool keepAspectRatio = true;
};

// Painted by the caller: the painter works in layout units, rect is the element's place on the
// page and row the current row (an empty row outside the detail bands).
struct ReportCustom
{
    QRectF rect;
    std::function<void(QPainter& painter, const QRectF& rect, const ReportRow& row)> paint;
};

using ReportElement = std::variant<ReportText, ReportField, ReportDateTime, ReportPageNumber,
                                   ReportAggregate, ReportLine, ReportBox, ReportImage, ReportCustom>;
