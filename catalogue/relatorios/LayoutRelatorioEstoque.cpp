/*
 * Builds the printable definition shared by every stock report: a title band, then a column header
 * band and a detail band laid out left to right, then an optional summary that counts the rows.
 * Each column is made at least as wide as its caption. The widest declared text column stretches
 * or shrinks so the row fills the band. Each column's format picks both its alignment and its
 * display mask.
 */
#include "catalogue/relatorios/LayoutRelatorioEstoque.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include "platform/print/ReportFonts.h"

namespace {

// The gap between neighbouring columns, in report units. The width pass adds it after every column
// and then removes it once after the last, so the total matches the x positions used in the second
// loop.
constexpr double Espaco = 4;

ReportTextStyle estilo(double APontos, bool ANegrito, Qt::Alignment AAlinhamento)
{
    ReportTextStyle e;
    e.font.family = QStringLiteral("Segoe UI");
    e.font.pointSize = APontos;
    e.font.bold = ANegrito;
    e.alignment = AAlinhamento;
    return e;
}

// Codes, quantities, money and percentages are right-aligned so their digits line up, dates are
// centred, and text and ruled blank cells are left-aligned.
Qt::Alignment alinhamento(TFormatoColuna AFormato)
{
    switch (AFormato) {
    case TFormatoColuna::fcCodigo:
    case TFormatoColuna::fcQuantidade:
    case TFormatoColuna::fcDinheiro:
    case TFormatoColuna::fcPercentual:
        return Qt::AlignRight;
    case TFormatoColuna::fcData:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

// Text, code and blank formats get an empty mask.
QString MascaraDoFormato(TFormatoColuna AFormato)
{
    switch (AFormato) {
    case TFormatoColuna::fcQuantidade:
        // Weighed goods hold three decimals: shown when the quantity has them.
        return QStringLiteral("#,##0.00#");
    case TFormatoColuna::fcDinheiro:
        return QStringLiteral("R$ #,##0.00");
    case TFormatoColuna::fcPercentual:
        return QStringLiteral("#0.00");
    case TFormatoColuna::fcData:
        return QStringLiteral("dd/mm/yyyy");
    default:
        return QString();
    }
}

ReportDefinition MontarRelatorioEstoque(const QString& ATitulo, const QList<TColunaRelatorio>& AColunas,
                                        const QString& AResumoContagem)
{
    ReportDefinition d;
    d.title = ATitulo;
    d.page.marginsMm = QMarginsF(10, 10, 10, 10);
    const double largura = d.bandWidth();

    ReportBand& titulo = d.addBand(ReportBandKind::Title, 60, Qt::white);
    titulo.add(ReportText{QRectF(0, 4, largura, 26), ATitulo, estilo(14, true, Qt::AlignLeft | Qt::AlignVCenter)});
    titulo.add(ReportDateTime{QRectF(0, 34, largura, 18), QStringLiteral("'Data: 'dd/mm/yyyy' - 'hh:nn:ss"),
                              estilo(9, false, Qt::AlignLeft | Qt::AlignVCenter)});

    // Every column at least as wide as its caption; the widest text column (the description,
    // where there is one) takes what the others leave of the page's width.
    const QFontMetricsF medida(ReportQFont(estilo(8, true, Qt::AlignLeft).font, ReportUnitsPerInch));
    // Example with declared widths 50, 250, 80, 80, 80 and 70 and captions narrower than those
    // widths: ocupada is 610 plus 6 gaps of 4, and the trailing gap is then removed, giving 630.
    // On a band 700 wide the 250 description column grows to 320. On a band 600 wide it shrinks to
    // 220, but never below 60.
    double ocupada = 0;
    int elastica = -1;
    QList<double> larguras;
    for (int i = 0; i < AColunas.size(); ++i) {
        const TColunaRelatorio& c = AColunas.at(i);
        larguras.append(std::max(c.Largura, std::ceil(medida.horizontalAdvance(c.Legenda)) + 6));
        ocupada += larguras.last() + Espaco;
        // The choice uses the declared Largura, not the width widened for the caption. The strict
        // > means that of two equal text columns, the first one is picked.
        if (c.Formato == TFormatoColuna::fcTexto && (elastica < 0 || c.Largura > AColunas.at(elastica).Largura))
            elastica = i;
    }
    ocupada -= Espaco;
    // With no text column, every column keeps its own width, and the row may fall short of the
    // band's width or run past it.
    if (elastica >= 0)
        larguras[elastica] = std::max(60.0, larguras.at(elastica) + largura - ocupada);

    ReportBand cabecalho{ReportBandKind::ColumnHeader, 25, QColor(192, 192, 192), false, {}};
    ReportBand detalhe{ReportBandKind::Detail, 20, QColor(), true, {}};
    double x = 0;
    for (int i = 0; i < AColunas.size(); ++i) {
        const TColunaRelatorio& c = AColunas.at(i);
        const Qt::Alignment horizontal = alinhamento(c.Formato);
        // The cell sits at y 3 with height 14, inside the 20-high detail band; the header text
        // uses its own rectangle at y 4.
        const QRectF celula(x, 3, larguras.at(i), 14);
        cabecalho.add(ReportText{QRectF(x, 4, larguras.at(i), 17), c.Legenda, estilo(8, true, horizontal | Qt::AlignVCenter)});
        // A blank column prints no field, so its Campo is never read; it only draws a bordered box
        // for the hand-written count.
        if (c.Formato == TFormatoColuna::fcEmBranco) {
            // Ruled for the count: stretched with the row when the row grows.
            detalhe.add(ReportBox{QRectF(x, 1, larguras.at(i), 19), Qt::black, QColor(), 0.75});
        } else {
            ReportTextStyle e = estilo(8, c.Negrito, horizontal | Qt::AlignTop);
            // Only the stretched column wraps its text, so a long description grows the row height
            // instead of spilling into the next column.
            e.wordWrap = i == elastica;
            detalhe.add(ReportField{celula, c.Campo, MascaraDoFormato(c.Formato), e, {}, {}});
        }
        // The advance uses the same width plus gap as the first pass, so with a stretched column
        // the last cell ends at the band's edge.
        x += larguras.at(i) + Espaco;
    }
    // The bands are appended in this order: header, then detail, after the title band and before
    // the summary.
    d.bands.append(cabecalho);
    d.bands.append(detalhe);

    // The summary text gets a %1 placeholder appended, which receives the row count.
    if (!AResumoContagem.isEmpty())
        d.addBand(ReportBandKind::Summary, 30)
            .add(ReportAggregate{QRectF(0, 6, largura, 18), ReportAggregateFunction::Count, QString(), QString(),
                                 AResumoContagem + QStringLiteral("%1"), estilo(9, true, Qt::AlignLeft | Qt::AlignVCenter)});
    return d;
}
