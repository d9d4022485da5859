#pragma once

// A banded report: the page it prints on and its bands, each a strip of the page's width that
// shows its elements. Every printed report of the program is one of these laid out over a model
// (ReportLayout): the title band opens the first page; the page headers and then the column
// headers open every page; the detail bands repeat for each row of the model; the summary bands
// follow the last row; the page footers sit at the bottom of every page. A field outside the
// detail bands shows the current row: the first one until a detail band has printed, then the
// last one printed.

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include "platform/print/ReportElements.h"

// The layout unit: one pixel at 96 dots per inch.
inline constexpr double ReportUnitsPerInch = 96.0;
inline constexpr double ReportUnitsPerMm = ReportUnitsPerInch / 25.4;

struct ReportPageSetup
{
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    // A sheet of its own size in millimetres (a receipt roll's width and the height its content
    // needs), used instead of size and orientation when valid.
    QSizeF customSizeMm;

    // The whole sheet in layout units (A4 portrait: 793.7 × 1122.5).
    [[nodiscard]] QSizeF pageSize() const;
    // The printable area inside the margins, from the sheet's corner (A4, 10 mm: 718 wide).
    [[nodiscard]] QRectF contentRect() const;
    [[nodiscard]] QPageLayout pageLayout() const;
};

enum class ReportBandKind { Title, PageHeader, ColumnHeader, Detail, Summary, PageFooter };

struct ReportBand
{
    ReportBandKind kind = ReportBandKind::Detail;
    double height = 20;
    // Invalid: no background.
    QColor background;
    // Grows to show every line of its word-wrapped texts.
    bool canGrow = false;
    QList<ReportElement> elements;

    ReportBand& add(ReportElement elemento)
    {
        elements.append(std::move(elemento));
        return *this;
    }
};

class ReportDefinition
{
public:
    // The report's name in the preview, the PDF's title and the print job's name.
    QString title;
    ReportPageSetup page;
    // In printing order within each kind.
    QList<ReportBand> bands;

    // The new band, valid until the next band is added.
    ReportBand& addBand(ReportBandKind kind, double height, const QColor& background = QColor());
    [[nodiscard]] QList<const ReportBand*> bandsOf(ReportBandKind kind) const;
    // The width of a band: the page's width inside the margins.
    [[nodiscard]] double bandWidth() const { return page.contentRect().width(); }
};
