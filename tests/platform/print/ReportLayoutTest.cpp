// Page breaks, growing bands, summaries that move on, and what the layout refuses.

#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "platform/money/Errors.h"
#include "platform/print/ReportLayout.h"
#include "tests/platform/print/RelatorioSintetico.h"
#include "tests/support/QtPrinters.h"

namespace {

// A single-column model, TEXTO, whose row i holds the text and i+1: with the default text, row 0
// is 'linha 1'.
std::unique_ptr<QStandardItemModel> linhas(int quantas, const QString& texto = QStringLiteral("linha"))
{
    auto modelo = std::make_unique<QStandardItemModel>(quantas, 1);
    modelo->setHorizontalHeaderLabels({QStringLiteral("TEXTO")});
    for (int i = 0; i < quantas; ++i)
        modelo->setData(modelo->index(i, 0), QStringLiteral("%1 %2").arg(texto).arg(i + 1), Qt::EditRole);
    return modelo;
}

// Page header 20, column header 20, detail 20, summary 30 and footer 20: on A4 with 10 mm
// margins the flow has 1046.9 - 20 (footer) - 40 (headers) = 986.9 units, so 49 rows fill a page.
ReportDefinition bandasSimples()
{
    // Later tests index these bands by position: bands[2] is the detail and bands[3] the summary.
    ReportDefinition d;
    d.title = QStringLiteral("Simples");
    d.addBand(ReportBandKind::PageHeader, 20).add(ReportText{QRectF(0, 0, 300, 20), QStringLiteral("Cabeçalho"), {}});
    d.addBand(ReportBandKind::ColumnHeader, 20).add(ReportText{QRectF(0, 0, 300, 20), QStringLiteral("Coluna"), {}});
    d.addBand(ReportBandKind::Detail, 20).add(ReportField{QRectF(0, 0, 300, 20), QStringLiteral("TEXTO"), {}, {}, {}, {}});
    d.addBand(ReportBandKind::Summary, 30)
        .add(ReportAggregate{QRectF(0, 0, 300, 20), ReportAggregateFunction::Count, {}, {}, QStringLiteral("Total: %1"), {}});
    d.addBand(ReportBandKind::PageFooter, 20).add(ReportPageNumber{QRectF(0, 0, 300, 20), QStringLiteral("%1/%2"), {}});
    return d;
}

// Default setup is A4 portrait with 10 mm margins, and landscape swaps the content sides. The
// figures fit 96 units per inch: 190 mm × 96 / 25.4 ≈ 718.1 and 297 mm ≈ 1122.5.
TEST(ReportPageSetup, A4WithTenMillimetreMarginsIs718UnitsWide)
{
    ReportPageSetup retrato;
    EXPECT_NEAR(retrato.contentRect().width(), 718.1, 0.1);
    EXPECT_NEAR(retrato.pageSize().height(), 1122.5, 0.1);
    ReportPageSetup paisagem;
    paisagem.orientation = QPageLayout::Landscape;
    EXPECT_NEAR(paisagem.contentRect().width(), 1046.9, 0.1);
    EXPECT_NEAR(paisagem.contentRect().height(), 718.1, 0.1);
}

// With the numbers above, 49 rows × 20 = 980 of 986.9 units leave 6.9, too little for the 30-unit
// summary, so it moves to page 2. 47 rows leave 46.9, which is enough.
TEST(ReportLayout, ASummaryThatDoesNotFitMovesToANewPageWithItsHeaders)
{
    const auto modelo = linhas(49);
    const ReportDocument doc = LayoutReport(bandasSimples(), modelo.get());
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(doc.pageText(0).contains(QStringLiteral("linha 49")));
    EXPECT_FALSE(doc.pageText(0).contains(QStringLiteral("Total: 49")));
    // Page 2 repeats both headers, then holds the moved summary and the footer, whose page number
    // counts the new total of two.
    EXPECT_EQ(doc.pageText(1), (QStringList{QStringLiteral("Cabeçalho"), QStringLiteral("Coluna"),
                                            QStringLiteral("Total: 49"), QStringLiteral("2/2")}));

    // Two rows less and the summary still fits on the first page.
    const auto menos = linhas(47);
    const ReportDocument umaPagina = LayoutReport(bandasSimples(), menos.get());
    EXPECT_EQ(umaPagina.pageCount(), 1);
    EXPECT_TRUE(umaPagina.pageText(0).contains(QStringLiteral("Total: 47")));
}

// With zero rows the other bands still print: the count is 0, the sum formats as 0,00, and the
// data sheet has no rows.
TEST(ReportLayout, AnEmptyModelGivesOnePageWithTitleHeadersAndSummary)
{
    const auto vazio = sintetico::Modelo(0);
    const ReportDocument doc = LayoutReport(sintetico::Definicao(), vazio.get());
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList texto = doc.pageText(0);
    EXPECT_TRUE(texto.contains(QStringLiteral("Relatório Sintético de Teste")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Descrição")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total de registros: 0")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Soma: 0,00")));
    EXPECT_TRUE(doc.dataSheet().rows.isEmpty());
}

// A field or a Sum naming a column the model lacks throws InvalidArgumentError, and the message
// names the column. A field with its own text function is exempt.
TEST(ReportLayout, AFieldNamingAColumnTheModelLacksIsRefused)
{
    ReportDefinition d = bandasSimples();
    // The model has only TEXTO, so ESTOQUE_MINIMO in the detail band must be refused.
    d.bands[2].add(ReportField{QRectF(300, 0, 100, 20), QStringLiteral("ESTOQUE_MINIMO"), {}, {}, {}, {}});
    const auto modelo = linhas(1);
    try {
        (void)LayoutReport(d, modelo.get());
        FAIL() << "sem erro";
    } catch (const InvalidArgumentError& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("ESTOQUE_MINIMO"))) << e.mensagem().toStdString();
    }
    // A sum too; a field with its own text function needs no column.
    ReportDefinition soma = bandasSimples();
    // The Sum goes into the summary band over VALOR, which this model lacks.
    soma.bands[3].add(ReportAggregate{QRectF(), ReportAggregateFunction::Sum, QStringLiteral("VALOR"), {}, {}, {}});
    EXPECT_THROW((void)LayoutReport(soma, modelo.get()), InvalidArgumentError);
    ReportDefinition funcao = bandasSimples();
    funcao.bands[2].add(ReportField{QRectF(300, 0, 100, 20), QStringLiteral("FISICO"), {}, {},
                                    [](const ReportRow&) { return QString(); }, {}});
    EXPECT_NO_THROW((void)LayoutReport(funcao, modelo.get()));
}

// The field sits at y 2 with height 16 in a 20-unit band, leaving 2 below. A grown row is
// therefore 2 + lines × lineHeight + 2 tall, and the box in the same band stretches to that
// height.
TEST(ReportLayout, AGrowingBandShowsEveryLineAndStretchesItsRuledCells)
{
    ReportDefinition d;
    d.title = QStringLiteral("Crescer");
    ReportBand& detalhe = d.addBand(ReportBandKind::Detail, 20);
    detalhe.canGrow = true;
    ReportTextStyle quebra;
    quebra.wordWrap = true;
    detalhe.add(ReportField{QRectF(0, 2, 120, 16), QStringLiteral("TEXTO"), {}, quebra, {}, {}});
    detalhe.add(ReportBox{QRectF(200, 0, 80, 20), Qt::black, QColor(), 1});
    const auto modelo = linhas(2, sintetico::PalavrasLongas().join(QLatin1Char(' ')));
    const ReportDocument doc = LayoutReport(d, modelo.get());

    const auto& itens = doc.pageItems(0);
    QList<ReportPlacedText> textos;
    QList<ReportPlacedBox> caixas;
    // Placed items are a variant; only texts and boxes are kept, which gives one of each per row.
    for (const ReportPlacedItem& item : itens) {
        if (const auto* t = std::get_if<ReportPlacedText>(&item))
            textos.append(*t);
        if (const auto* b = std::get_if<ReportPlacedBox>(&item))
            caixas.append(*b);
    }
    ASSERT_EQ(textos.size(), 2);
    ASSERT_EQ(caixas.size(), 2);
    const ReportPlacedText& primeiro = textos.first();
    ASSERT_GT(primeiro.lines.size(), 3);
    // Joining the wrapped lines with spaces gives back the source text, so wrapping loses no
    // words.
    EXPECT_EQ(primeiro.lines.join(QLatin1Char(' ')), modelo->index(0, 0).data().toString());
    const double altura = 2 + primeiro.lines.size() * primeiro.lineHeight + 2;
    // The ruled cell reaches the grown band's bottom, and the next row starts there.
    EXPECT_NEAR(caixas.first().rect.height(), altura, 0.01);
    EXPECT_NEAR(textos.at(1).rect.top() - primeiro.rect.top(), altura, 0.01);

    // Without growing, the text keeps to its element's height.
    d.bands[0].canGrow = false;
    const ReportDocument fixo = LayoutReport(d, modelo.get());
    const auto* cortado = std::get_if<ReportPlacedText>(&fixo.pageItems(0).at(0));
    ASSERT_NE(cortado, nullptr);
    // Without growth, only one line fits the 16-unit field.
    EXPECT_EQ(cortado->lines.size(), 1);
}

// Row 1's text is far taller than a page. It is placed once on page 1, and row 2 and the summary
// follow on page 2, giving exactly two pages.
TEST(ReportLayout, ABandTallerThanAPagePrintsOnceAndTheRestFollows)
{
    ReportDefinition d = bandasSimples();
    d.bands[2].canGrow = true;
    // elements[0] is the TEXTO field that bandasSimples puts in the detail band.
    std::get<ReportField>(d.bands[2].elements[0]).style.wordWrap = true;
    auto modelo = linhas(2);
    modelo->setData(modelo->index(0, 0), QStringLiteral("muito longo ").repeated(2000), Qt::EditRole);
    const ReportDocument doc = LayoutReport(d, modelo.get());
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(doc.pageText(1).contains(QStringLiteral("linha 2")));
    EXPECT_TRUE(doc.pageText(1).contains(QStringLiteral("Total: 2")));
}

// A field outside the detail band reads whichever row is current at that point. The title, placed
// before any row, shows row 1. The summary, placed after all rows, shows the last one, so 'linha
// 3' appears twice.
TEST(ReportLayout, FieldsOutsideTheDetailShowTheCurrentRow)
{
    ReportDefinition d = bandasSimples();
    d.addBand(ReportBandKind::Title, 20).add(ReportField{QRectF(0, 0, 300, 20), QStringLiteral("TEXTO"), {}, {}, {}, {}});
    d.bands[3].add(ReportField{QRectF(300, 0, 300, 20), QStringLiteral("TEXTO"), {}, {}, {}, {}});
    const auto modelo = linhas(3);
    const ReportDocument doc = LayoutReport(d, modelo.get());
    // Title (before any row): the first row; summary (after the rows): the last.
    EXPECT_EQ(doc.pageText(0).mid(0, 3),
              (QStringList{QStringLiteral("Cabeçalho"), QStringLiteral("linha 1"), QStringLiteral("Coluna")}));
    EXPECT_TRUE(doc.pageText(0).contains(QStringLiteral("linha 3")));
    EXPECT_EQ(doc.pageText(0).count(QStringLiteral("linha 3")), 2);
}

} // namespace
