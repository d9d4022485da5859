// The report layer end to end on the synthetic report: the PDF read back by poppler's tools, its
// pages as pictures, the spreadsheet read back by xlsx2csv and by its own XML, and the preview.

#include <algorithm>
#include <cmath>
#include <functional>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include "platform/print/ReportLayout.h"
#include "platform/print/ReportOutput.h"
#include "platform/print/ReportPreviewer.h"
#include "platform/print/ReportSpreadsheet.h"
#include "tests/platform/print/RelatorioSintetico.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/ScopedClock.h"

namespace {

// Output folder under the build tree, created if missing. Files written there stay after the test
// and are overwritten on the next run.
QString pastaSaida()
{
    const QString pasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/reports");
    QDir().mkpath(pasta);
    return pasta;
}

QString texto(const ToolResult& r)
{
    return QString::fromUtf8(r.output);
}

// The text of one page (from 1) as pdftotext lays it out.
QString paginaPdf(const QString& pdf, int pagina)
{
    // -layout keeps column positions, -f and -l limit the output to one page, and '-' sends the
    // text to standard output. A failed run is recorded as a failure, but its output is still
    // returned.
    const ToolResult r = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(pagina),
                                  QStringLiteral("-l"), QString::number(pagina), pdf, QStringLiteral("-")});
    EXPECT_TRUE(r.ok()) << r.errors.toStdString();
    return texto(r);
}

int paginasPdf(const QString& pdf)
{
    // The page count comes from pdfinfo's 'Pages:' line; -1 if that line is missing.
    const ToolResult r = runTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(r.ok()) << r.errors.toStdString();
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(texto(r));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Drops lines that are blank once trimmed but keeps the others untrimmed, so column positions
// within a line can still be measured.
QStringList linhasNaoVazias(const QString& t)
{
    QStringList linhas;
    for (const QString& l : t.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            linhas.append(l);
    return linhas;
}

// Each test lays out the full synthetic report again in SetUp. The model is kept as a member so it
// lives as long as the document.
class RelatorioSinteticoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FModelo = sintetico::Modelo();
        FDocumento = LayoutReport(sintetico::Definicao(), FModelo.get());
    }

    // Members are initialised before SetUp runs, so the clock is already fixed when layout fills
    // the title's date element with 15/03/2026 14:30:00.
    ScopedClock FRelogio{QDateTime(QDate(2026, 3, 15), QTime(14, 30, 0))};
    std::unique_ptr<QStandardItemModel> FModelo;
    ReportDocument FDocumento;
};

// Across the PDF's pages, the title and date must appear only on page 1, the shop header and
// captions on every page, and the totals and closing text only on the last.
TEST_F(RelatorioSinteticoTest, PdfPagesReadBackWithHeadersRowsSummaryAndFooter)
{
    const QString pdf = pastaSaida() + QStringLiteral("/sintetico.pdf");
    ExportReportPdf(FDocumento, pdf);

    const int paginas = paginasPdf(pdf);
    ASSERT_GE(FDocumento.pageCount(), 3);
    EXPECT_EQ(paginas, FDocumento.pageCount());

    QList<int> numeros;
    QString todasAsPaginas;
    // Collects every 'Item NNN' in page order. Together they must be exactly 1 to 300, so no row
    // is lost, repeated or reordered across page breaks.
    const QRegularExpression item(QStringLiteral("Item (\\d{3})"));
    for (int p = 1; p <= paginas; ++p) {
        SCOPED_TRACE(p);
        const QString t = paginaPdf(pdf, p);
        todasAsPaginas += t;
        EXPECT_EQ(t.contains(QStringLiteral("Relatório Sintético de Teste")), p == 1);
        EXPECT_EQ(t.contains(QStringLiteral("Data: 15/03/2026 - 14:30:00")), p == 1);
        EXPECT_TRUE(t.contains(QStringLiteral("Loja Teste - Cabeçalho")));
        for (const char* legenda : {"Nº", "Descrição", "Valor", "Data", "Situação"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(legenda))) << legenda;

        // "Página: n de m" at the right of the header line.
        const QString pagina = QStringLiteral("Página: %1 de %2").arg(p).arg(paginas);
        const QStringList linhas = linhasNaoVazias(t);
        const auto cabecalho = std::find_if(linhas.begin(), linhas.end(), [](const QString& l) {
            return l.contains(QStringLiteral("Loja Teste - Cabeçalho"));
        });
        ASSERT_NE(cabecalho, linhas.end());
        // The page number must start more than 40 characters after the shop name, at the line's
        // far end rather than next to the name.
        EXPECT_GT(cabecalho->indexOf(pagina), cabecalho->indexOf(QStringLiteral("Loja Teste")) + 40) << cabecalho->toStdString();

        // The footer is the page's last line.
        ASSERT_FALSE(linhas.isEmpty());
        // With blank lines dropped, the footer must be the last text, so nothing prints below it.
        EXPECT_TRUE(linhas.last().contains(QStringLiteral("Rodapé Zavo"))) << linhas.last().toStdString();
        EXPECT_TRUE(linhas.last().contains(QStringLiteral("Folha %1/%2").arg(p).arg(paginas)));

        for (auto it = item.globalMatch(t); it.hasNext();)
            numeros.append(it.next().captured(1).toInt());
        EXPECT_EQ(t.contains(QStringLiteral("Total de registros: 300")), p == paginas);
        EXPECT_EQ(t.contains(QStringLiteral("Soma: 3,00")), p == paginas);
        EXPECT_EQ(t.contains(QStringLiteral("Fim do relatório")), p == paginas);
    }

    QList<int> esperados;
    for (int i = 1; i <= sintetico::Linhas; ++i)
        esperados.append(i);
    EXPECT_EQ(numeros, esperados);

    // The wrapped description is whole: every word, in order, on more than one line.
    qsizetype desde = todasAsPaginas.indexOf(QStringLiteral("Item 007"));
    ASSERT_GE(desde, 0);
    for (const QString& palavra : sintetico::PalavrasLongas()) {
        const qsizetype achada = todasAsPaginas.indexOf(palavra, desde);
        EXPECT_GT(achada, desde) << palavra.toStdString();
        desde = std::max(desde, achada);
    }
    // The first newline after 'Item 007' falls between 'alfa' and 'zulu', so the description spans
    // more than one line.
    EXPECT_GT(todasAsPaginas.indexOf(QLatin1Char('\n'), todasAsPaginas.indexOf(QStringLiteral("Item 007"))),
              todasAsPaginas.indexOf(QStringLiteral("alfa")));
    EXPECT_LT(todasAsPaginas.indexOf(QLatin1Char('\n'), todasAsPaginas.indexOf(QStringLiteral("Item 007"))),
              todasAsPaginas.indexOf(QStringLiteral("zulu")));
}

// Converts report units to pixels of a page rendered at 50 dpi: units × 50 / ReportUnitsPerInch,
// rounded to the nearest pixel.
QColor pixel(const QImage& imagem, const QPointF& emUnidades)
{
    const double escala = 50.0 / ReportUnitsPerInch;
    return imagem.pixelColor(static_cast<int>(std::lround(emUnidades.x() * escala)),
                             static_cast<int>(std::lround(emUnidades.y() * escala)));
}

// Each channel may differ by up to 24, so rendered colours only need to be close to the expected
// one.
void esperarCor(const QColor& obtida, const QColor& esperada, const char* onde)
{
    EXPECT_LE(std::abs(obtida.red() - esperada.red()), 24) << onde << " " << obtida.name().toStdString();
    EXPECT_LE(std::abs(obtida.green() - esperada.green()), 24) << onde << " " << obtida.name().toStdString();
    EXPECT_LE(std::abs(obtida.blue() - esperada.blue()), 24) << onde << " " << obtida.name().toStdString();
}

TEST_F(RelatorioSinteticoTest, PagesAsPicturesShowTheBandsAndTheCustomMark)
{
    const QString pasta = pastaSaida();
    const QString pdf = pasta + QStringLiteral("/sintetico-imagens.pdf");
    ExportReportPdf(FDocumento, pdf);
    QDir saida(pasta);
    // Old page images are removed first so the count below sees only this run's pages.
    for (const QString& velho : saida.entryList({QStringLiteral("sintetico-pagina-*.png")}))
        saida.remove(velho);
    const ToolResult r = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"),
                                                              QStringLiteral("-png"), pdf,
                                                              pasta + QStringLiteral("/sintetico-pagina")});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    // Sorted by name so the list follows page order and index p is page p+1.
    const QStringList imagens = saida.entryList({QStringLiteral("sintetico-pagina-*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(imagens.size(), FDocumento.pageCount());

    const QRectF area = FDocumento.page().contentRect();
    for (int p = 0; p < imagens.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QImage imagem(saida.filePath(imagens.at(p)));
        ASSERT_FALSE(imagem.isNull());
        // An A4 portrait page is 1:√2, so height over width must be about 1.414.
        EXPECT_NEAR(static_cast<double>(imagem.height()) / imagem.width(), std::sqrt(2.0), 0.01);
        // The silver column header, at its right end where no caption is.
        const double topoColunas = area.top() + sintetico::AlturaCabecalhoPagina + (p == 0 ? sintetico::AlturaTitulo : 0);
        // Sampled 8 units in from the right edge and 12 down, which is inside the 25-unit band and
        // past the last caption ending at 630.
        esperarCor(pixel(imagem, QPointF(area.right() - 8, topoColunas + 12)), sintetico::Prata, "cabeçalho de colunas");
        // Above it, the white page.
        esperarCor(pixel(imagem, QPointF(area.right() - 8, topoColunas - 8)), Qt::white, "acima das colunas");
        if (p == 0) {
            // Band coordinates are shifted by the title band's top-left on page 1 (content left,
            // below the page header) to find MarcaCustom and Figura on the page.
            const QPointF banda(area.left(), area.top() + sintetico::AlturaCabecalhoPagina);
            esperarCor(pixel(imagem, banda + sintetico::MarcaCustom.center()), sintetico::Magenta, "marca");
            esperarCor(pixel(imagem, banda + sintetico::Figura.center()), sintetico::Azul, "figura");
        }
    }
}

// The cells of the first sheet as its XML holds them: reference ("C5") to type and value.
struct CelulaXml
{
    QString tipo;
    QString valor;
};

// Opens the .xlsx as a zip, reads xl/worksheets/sheet1.xml whole, and maps each c element's r
// attribute to its t attribute and the text of its v child. Any failure is recorded in the test
// and leaves the map empty or partial.
QHash<QString, CelulaXml> celulasDaFolha(const QString& xlsx)
{
    QHash<QString, CelulaXml> celulas;
    int erro = 0;
    zip_t* arquivo = zip_open(QFile::encodeName(xlsx).constData(), ZIP_RDONLY, &erro);
    EXPECT_NE(arquivo, nullptr);
    if (!arquivo)
        return celulas;
    zip_stat_t info;
    zip_stat_init(&info);
    const char* nome = "xl/worksheets/sheet1.xml";
    QByteArray xml;
    if (zip_stat(arquivo, nome, 0, &info) == 0) {
        xml.resize(static_cast<qsizetype>(info.size));
        zip_file_t* f = zip_fopen(arquivo, nome, 0);
        // The whole entry is read in one call; a short read fails the check.
        EXPECT_EQ(zip_fread(f, xml.data(), info.size), static_cast<zip_int64_t>(info.size));
        zip_fclose(f);
    }
    zip_close(arquivo);
    EXPECT_FALSE(xml.isEmpty());

    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "sheet1.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    if (!doc)
        return celulas;
    // Walks siblings and recurses into children, so cells are found at any depth. A c element
    // without t gets an empty type, which the sheet format treats as a number.
    const std::function<void(xmlNodePtr)> visitar = [&](xmlNodePtr no) {
        for (xmlNodePtr n = no; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST "c")) {
                const auto atributo = [n](const char* a) {
                    xmlChar* v = xmlGetProp(n, BAD_CAST a);
                    const QString s = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
                    xmlFree(v);
                    return s;
                };
                CelulaXml c{atributo("t"), QString()};
                // If a cell has several v children the last one wins; a cell with none keeps an
                // empty value.
                for (xmlNodePtr f = n->children; f; f = f->next)
                    if (f->type == XML_ELEMENT_NODE && xmlStrEqual(f->name, BAD_CAST "v")) {
                        xmlChar* v = xmlNodeGetContent(f);
                        c.valor = QString::fromUtf8(reinterpret_cast<const char*>(v));
                        xmlFree(v);
                    }
                celulas.insert(atributo("r"), c);
            }
            visitar(n->children);
        }
    };
    visitar(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return celulas;
}

// The sheet is read twice: as CSV text through xlsx2csv, and as raw cell XML to check cell types.
TEST_F(RelatorioSinteticoTest, SpreadsheetHoldsTheRowsWithTypedCells)
{
    const QString xlsx = pastaSaida() + QStringLiteral("/sintetico.xlsx");
    ExportReportSpreadsheet(FDocumento, xlsx);

    const ToolResult r = runTool(QStringLiteral("xlsx2csv"), {xlsx});
    ASSERT_TRUE(r.ok()) << r.errors.toStdString();
    // xlsx2csv fills each row up to the widest one.
    QStringList linhas = linhasNaoVazias(texto(r));
    // Trailing commas are stripped so that shorter rows compare without xlsx2csv's padding.
    for (QString& linha : linhas)
        while (linha.endsWith(QLatin1Char(',')))
            linha.chop(1);
    // Three header lines, one line per data row, then the summary line and the closing text.
    ASSERT_GE(linhas.size(), 3 + sintetico::Linhas + 2);
    EXPECT_EQ(linhas.at(0), QStringLiteral("Relatório Sintético de Teste"));
    EXPECT_EQ(linhas.at(1), QStringLiteral("Data: 15/03/2026 - 14:30:00"));
    EXPECT_EQ(linhas.at(2), QStringLiteral("Nº,Descrição,Valor,Data,Situação"));
    for (int i = 1; i <= sintetico::Linhas; ++i) {
        // Data row i is at index 2+i, after the three header lines at indices 0 to 2.
        const QStringList campos = linhas.at(2 + i).split(QLatin1Char(','));
        ASSERT_GE(campos.size(), 5) << linhas.at(2 + i).toStdString();
        EXPECT_EQ(campos.at(0), QString::number(i));
        EXPECT_TRUE(campos.at(1).startsWith(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0'))));
        // The value cell holds the plain number written with '.', not the masked text.
        EXPECT_EQ(campos.at(2), QStringLiteral("0.01")) << i;
        EXPECT_EQ(campos.last(), i % 2 ? QStringLiteral("RECEBER") : QStringLiteral("PAGO"));
    }
    // The summary line has four cells: each aggregate's label and its number in separate cells.
    const QStringList resumo = linhas.at(3 + sintetico::Linhas).split(QLatin1Char(','));
    ASSERT_EQ(resumo.size(), 4);
    EXPECT_EQ(resumo.at(0), QStringLiteral("Total de registros:"));
    EXPECT_EQ(resumo.at(1), QStringLiteral("300"));
    EXPECT_EQ(resumo.at(2), QStringLiteral("Soma:"));
    EXPECT_EQ(resumo.at(3).toDouble(), 3.0);
    EXPECT_EQ(linhas.at(4 + sintetico::Linhas), QStringLiteral("Fim do relatório"));

    // In the sheet's own XML, numbers and dates are numeric cells, texts are strings.
    const QHash<QString, CelulaXml> celulas = celulasDaFolha(xlsx);
    // Sheet rows count from 1 and the blank row is kept there, so data starts at row 5. In the CSV
    // the blank line was dropped, so the same data starts at index 3.
    const int primeira = 5;  // two title lines, a blank row, the captions
    for (int i = 0; i < sintetico::Linhas; ++i) {
        const QString linha = QString::number(primeira + i);
        const CelulaXml numero = celulas.value(QStringLiteral("A") + linha);
        const CelulaXml valor = celulas.value(QStringLiteral("C") + linha);
        const CelulaXml data = celulas.value(QStringLiteral("D") + linha);
        const CelulaXml descricao = celulas.value(QStringLiteral("B") + linha);
        ASSERT_TRUE(numero.tipo.isEmpty() || numero.tipo == u"n") << linha.toStdString();
        EXPECT_EQ(numero.valor, QString::number(i + 1));
        EXPECT_TRUE(valor.tipo.isEmpty() || valor.tipo == u"n");
        EXPECT_EQ(valor.valor, QStringLiteral("0.01"));
        EXPECT_TRUE(data.tipo.isEmpty() || data.tipo == u"n");
        // Days since 30/12/1899, the spreadsheet's date numbers.
        EXPECT_EQ(data.valor.toDouble(), QDate(1899, 12, 30).daysTo(QDate(2026, 3, 1).addDays(i % 28)));
        // Descriptions are shared strings (t="s"), so their value is an index into another part
        // rather than the text; only the type is checked.
        EXPECT_EQ(descricao.tipo, QStringLiteral("s"));
    }
}

// preview() goes through ReportPreviewer::current() and the call is read back from tela, so the
// recorder serves as the current previewer while it exists.
TEST_F(RelatorioSinteticoTest, ThePreviewerSeesTheReport)
{
    RecordingPreviewer tela;
    ReportPreviewer::current().preview(FDocumento);
    ASSERT_EQ(tela.shown().size(), 1);
    const RecordingPreviewer::Shown& mostrado = tela.shown().first();
    EXPECT_EQ(mostrado.title, QStringLiteral("Relatório Sintético de Teste"));
    EXPECT_EQ(mostrado.pageCount, FDocumento.pageCount());
    ASSERT_EQ(mostrado.pages.size(), FDocumento.pageCount());
    EXPECT_TRUE(mostrado.pages.first().contains(QStringLiteral("Relatório Sintético de Teste")));
    EXPECT_TRUE(mostrado.pages.last().contains(QStringLiteral("Soma: 3,00")));
    // %1 is used twice because on the last page the page number equals the page count.
    EXPECT_TRUE(mostrado.pages.last().contains(
        QStringLiteral("Página: %1 de %1").arg(FDocumento.pageCount())));
}

} // namespace
