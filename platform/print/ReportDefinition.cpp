/*
 * Computes a report page's geometry in layout units and keeps the band list. pageSize feeds
 * contentRect, whose width is every band's width, and pageLayout gives the print device a
 * margin-free page on the same sheet.
 */
#include "platform/print/ReportDefinition.h"

QSizeF ReportPageSetup::pageSize() const
{
    if (customSizeMm.isValid())
        return customSizeMm * ReportUnitsPerMm;
    // A4 portrait is 210 × 297 mm; times 96 / 25.4 that gives 793.7 × 1122.5 units, and landscape
    // swaps the two first.
    QSizeF mm = QPageSize(size).size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        mm.transpose();
    return mm * ReportUnitsPerMm;
}

QRectF ReportPageSetup::contentRect() const
{
    const QSizeF folha = pageSize();
    // With 10 mm margins each side loses 37.8 units, so A4 portrait content is 793.7 − 75.6 ≈
    // 718.1 wide and starts at (37.8, 37.8).
    return QRectF(marginsMm.left() * ReportUnitsPerMm, marginsMm.top() * ReportUnitsPerMm,
                  folha.width() - (marginsMm.left() + marginsMm.right()) * ReportUnitsPerMm,
                  folha.height() - (marginsMm.top() + marginsMm.bottom()) * ReportUnitsPerMm);
}

QPageLayout ReportPageSetup::pageLayout() const
{
    // The report draws its own margins: the device's page starts at the sheet's corner.
    if (customSizeMm.isValid())
        return QPageLayout(QPageSize(customSizeMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                           QPageLayout::Millimeter);
    return QPageLayout(QPageSize(size), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

ReportBand& ReportDefinition::addBand(ReportBandKind kind, double height, const QColor& background)
{
    ReportBand faixa;
    faixa.kind = kind;
    faixa.height = height;
    faixa.background = background;
    bands.append(faixa);
    // The reference points into bands, so appending another band may reallocate the list and leave
    // it dangling.
    return bands.last();
}

QList<const ReportBand*> ReportDefinition::bandsOf(ReportBandKind kind) const
{
    QList<const ReportBand*> faixas;
    for (const ReportBand& faixa : bands)
        if (faixa.kind == kind)
            faixas.append(&faixa);
    return faixas;
}
