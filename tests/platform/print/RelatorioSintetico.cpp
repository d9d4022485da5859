/*
 * Builds the synthetic report the print tests share: a five-column in-memory model and a
 * ReportDefinition whose page header, title, column header, growing detail, two summaries and page
 * footer draw from it. Modelo fills rows whose contents follow from the row number alone, so tests
 * can predict every cell. Definicao lays out captions and fields from one column table so they
 * line up. Small helpers make the text styles and the PNG for the title band, and the colours and
 * band heights come from the header so rendered pages can be checked against them.
 */
#include "tests/platform/print/RelatorioSintetico.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>

#include "platform/money/Currency.h"

namespace sintetico {

QStringList PalavrasLongas()
{
    // The words appended to the long description, split on single spaces. Tests check that every
    // one appears, in this order.
    return QStringLiteral("alfa bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
                          "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu")
        .split(QLatin1Char(' '));
}

std::unique_ptr<QStandardItemModel> Modelo(int linhas)
{
    auto modelo = std::make_unique<QStandardItemModel>(linhas, 5);
    modelo->setHorizontalHeaderLabels({QStringLiteral("NUMERO"), QStringLiteral("DESCRICAO"), QStringLiteral("VALOR"),
                                       QStringLiteral("DATA"), QStringLiteral("SITUACAO")});
    // Row i holds number i+1 and 'Item NNN' zero-padded to three digits (row 0 gives 'Item 001').
    // It also holds a raw Currency of 100, which the spreadsheet test reads back as 0.01. The date
    // steps from 1 March 2026, and the status is RECEBER for odd numbers and PAGO for even ones.
    for (int i = 0; i < linhas; ++i) {
        const int numero = i + 1;
        QString descricao = QStringLiteral("Item %1").arg(numero, 3, 10, QLatin1Char('0'));
        // Only number LinhaLonga gets the long words, so exactly one description wraps.
        if (numero == LinhaLonga)
            descricao += QLatin1Char(' ') + PalavrasLongas().join(QLatin1Char(' '));
        modelo->setData(modelo->index(i, 0), numero, Qt::EditRole);
        modelo->setData(modelo->index(i, 1), descricao, Qt::EditRole);
        modelo->setData(modelo->index(i, 2), QVariant::fromValue(Currency::fromRaw(100)), Qt::EditRole);
        // i % 28 keeps the dates inside March: row 28 starts again at 1 March.
        modelo->setData(modelo->index(i, 3), QDate(2026, 3, 1).addDays(i % 28), Qt::EditRole);
        modelo->setData(modelo->index(i, 4), numero % 2 ? QStringLiteral("RECEBER") : QStringLiteral("PAGO"),
                        Qt::EditRole);
    }
    return modelo;
}

namespace {

// A style with only point size, weight and alignment set; the other ReportTextStyle fields keep
// their defaults.
ReportTextStyle estilo(double pontos, bool negrito = false, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportTextStyle e;
    e.font.pointSize = pontos;
    e.font.bold = negrito;
    e.alignment = alinhamento;
    return e;
}

// A 16x16 image filled with Azul and encoded as PNG into memory, so the image element carries
// bytes rather than a file. The render test expects this blue at the centre of Figura.
QByteArray pngAzul()
{
    QImage imagem(16, 16, QImage::Format_RGB32);
    imagem.fill(Azul);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

// One column of the table: model column, caption, x and width in band units, horizontal alignment,
// and display mask (empty for none).
struct Coluna
{
    const char16_t* campo;
    const char16_t* legenda;
    double x;
    double largura;
    Qt::Alignment alinhamento;
    const char16_t* mascara;
};

// Each column starts 10 units after the previous one ends (0+50 gives 60, 60+260 gives 330), so
// captions and fields never overlap. The last column ends at 630.
const Coluna Colunas[] = {
    {u"NUMERO", u"Nº", 0, 50, Qt::AlignRight, u""},
    {u"DESCRICAO", u"Descrição", 60, 260, Qt::AlignLeft, u""},
    {u"VALOR", u"Valor", 330, 90, Qt::AlignRight, u"#,##0.00"},
    {u"DATA", u"Data", 430, 90, Qt::AlignHCenter, u"dd/mm/yyyy"},
    {u"SITUACAO", u"Situação", 530, 100, Qt::AlignLeft, u""},
};

} // namespace

ReportDefinition Definicao()
{
    ReportDefinition d;
    d.title = QStringLiteral("Relatório Sintético de Teste");
    // Content width, so lines, boxes and right-aligned page numbers reach the right margin.
    const double largura = d.bandWidth();

    ReportBand& cabecalho = d.addBand(ReportBandKind::PageHeader, AlturaCabecalhoPagina);
    cabecalho.add(ReportText{QRectF(0, 2, 400, 18), QStringLiteral("Loja Teste - Cabeçalho"), estilo(9)});
    // The rect ends at the band width, so the right-aligned page number meets the margin.
    cabecalho.add(ReportPageNumber{QRectF(largura - 200, 2, 200, 18), QStringLiteral("Página: %1 de %2"),
                                   estilo(9, false, Qt::AlignRight | Qt::AlignVCenter)});
    cabecalho.add(ReportLine{QPointF(0, 22), QPointF(largura, 22), Qt::black, 1});

    ReportBand& titulo = d.addBand(ReportBandKind::Title, AlturaTitulo, Qt::white);
    titulo.add(ReportText{QRectF(0, 5, 500, 25), d.title, estilo(14, true)});
    titulo.add(ReportDateTime{QRectF(0, 35, 400, 18), QStringLiteral("'Data: 'dd/mm/yyyy' - 'hh:nn:ss"), estilo(9)});
    // The custom painter fills its whole rect with Magenta; the render test samples the centre of
    // MarcaCustom.
    titulo.add(ReportCustom{MarcaCustom, [](QPainter& p, const QRectF& r, const ReportRow&) { p.fillRect(r, Magenta); }});
    titulo.add(ReportImage{Figura, pngAzul(), true});

    ReportBand& colunas = d.addBand(ReportBandKind::ColumnHeader, AlturaCabecalhoColunas, Prata);
    for (const Coluna& c : Colunas)
        colunas.add(ReportText{QRectF(c.x, 4, c.largura, 17), QString::fromUtf16(c.legenda),
                               estilo(8, true, c.alinhamento | Qt::AlignVCenter)});

    // Growth lets the wrapped description of row 7 push later rows down instead of being cut.
    ReportBand& detalhe = d.addBand(ReportBandKind::Detail, 20);
    detalhe.canGrow = true;
    for (const Coluna& c : Colunas) {
        // Top alignment keeps a grown row's other cells on its first line.
        ReportField campo{QRectF(c.x, 2, c.largura, 16), QString::fromUtf16(c.campo), QString::fromUtf16(c.mascara),
                          estilo(8, false, c.alinhamento | Qt::AlignTop), {}, {}};
        if (campo.column == u"DESCRICAO")
            campo.style.wordWrap = true;
        if (campo.column == u"SITUACAO")
            campo.colorOf = [](const ReportRow& linha) {
                return linha.value(QStringLiteral("SITUACAO")).toString() == u"RECEBER" ? QColor(Qt::red)
                                                                                         : QColor(Qt::black);
            };
        detalhe.add(campo);
    }

    // Count counts rows and Sum adds VALOR; over 300 rows of 0,01 they give 300 and 3,00.
    ReportBand& totais = d.addBand(ReportBandKind::Summary, 30);
    totais.add(ReportBox{QRectF(0, 0, largura, 30), Qt::black, QColor(), 1});
    totais.add(ReportAggregate{QRectF(4, 5, 300, 20), ReportAggregateFunction::Count, QString(), QString(),
                               QStringLiteral("Total de registros: %1"), estilo(9, true)});
    totais.add(ReportAggregate{QRectF(250, 5, 170, 20), ReportAggregateFunction::Sum, QStringLiteral("VALOR"),
                               QStringLiteral("#,##0.00"), QStringLiteral("Soma: %1"),
                               estilo(9, true, Qt::AlignRight | Qt::AlignVCenter)});

    // A second summary band; the PDF test expects its text only on the last page, along with the
    // totals.
    ReportBand& fim = d.addBand(ReportBandKind::Summary, 20);
    fim.add(ReportBox{QRectF(0, 2, largura, 16), QColor(), QColor(255, 255, 204), 1});
    fim.add(ReportText{QRectF(4, 2, 300, 16), QStringLiteral("Fim do relatório"), estilo(8)});

    ReportBand& rodape = d.addBand(ReportBandKind::PageFooter, 22);
    rodape.add(ReportBox{QRectF(0, 0, largura, 22), Qt::black, QColor(), 1});
    rodape.add(ReportText{QRectF(4, 2, 300, 18), QStringLiteral("Rodapé Zavo"), estilo(8)});
    rodape.add(ReportPageNumber{QRectF(largura - 300, 2, 296, 18), QStringLiteral("Folha %1/%2"),
                                estilo(8, false, Qt::AlignRight | Qt::AlignVCenter)});
    return d;
}

} // namespace sintetico
