// The preview as a new shop finds it: fitted to the width, on the sheets the program's reports
// use (A4 portrait and landscape, one page or many, a narrow roll), at the sizes a 1366x768
// desktop and larger ones give it, its layout settles: once shown, the fit runs at most once
// more. A preview whose scroll bar comes and goes refits without end (and kept the processor
// busy, once freezing the program).

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/print/ReportLayout.h"
#include "platform/print/ReportPreview.h"
#include "tests/platform/print/RelatorioSintetico.h"

namespace {

struct CasoFolha
{
    const char* nome;
    QPageLayout::Orientation orientacao;
    int linhas;
    QSizeF rolo;  // a sheet of its own size (mm); empty for A4
};

const CasoFolha kFolhas[] = {
    {"A4PaisagemUmaPagina", QPageLayout::Landscape, 5, {}},
    {"A4RetratoUmaPagina", QPageLayout::Portrait, 5, {}},
    {"A4PaisagemVariasPaginas", QPageLayout::Landscape, 120, {}},
    {"A4RetratoVariasPaginas", QPageLayout::Portrait, 120, {}},
    {"RoloEstreito", QPageLayout::Portrait, 5, QSizeF(80, 150)},
};

class LojaComoEncontradaPreview : public ::testing::TestWithParam<CasoFolha>
{
};

// The fits (previewChanged) the preview makes within a count window once shown at this size.
int PassosDeLayout(ReportPreview& AJanela, const QSize& ATamanho, int AJanelaMs)
{
    AJanela.resize(ATamanho);
    QApplication::processEvents();
    QTest::qWait(50);
    int passos = 0;
    const QMetaObject::Connection c =
        QObject::connect(AJanela.previewWidget(), &QPrintPreviewWidget::previewChanged, [&passos] { ++passos; });
    QTest::qWait(AJanelaMs);
    QObject::disconnect(c);
    return passos;
}

TEST_P(LojaComoEncontradaPreview, FitToWidthSettlesAtEverySize)
{
    const CasoFolha& caso = GetParam();
    ReportDefinition definicao = sintetico::Definicao();
    definicao.page.orientation = caso.orientacao;
    if (caso.rolo.isValid())
        definicao.page.customSizeMm = caso.rolo;
    const auto modelo = sintetico::Modelo(caso.linhas);
    const ReportDocument documento = LayoutReport(definicao, modelo.get());

    ReportPreview janela(documento);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    ASSERT_EQ(janela.previewWidget()->zoomMode(), QPrintPreviewWidget::FitToWidth);

    // Heights around the one at which a page fitted to the width just fills the view, for the
    // widths of a 1366x768 desktop and larger: the sizes where a scroll bar could come and go.
    const double proporcao = definicao.page.pageSize().height() / definicao.page.pageSize().width();
    std::vector<std::pair<QSize, int>> contagens;
    for (const int largura : {900, 1000, 1366, 1600}) {
        const int pagina = static_cast<int>(largura * proporcao);
        for (int altura = pagina - 40; altura <= pagina + 80; altura += 6) {
            if (altura < 200 || altura > 2000)
                continue;
            contagens.emplace_back(QSize(largura, altura), PassosDeLayout(janela, QSize(largura, altura), 60));
        }
    }
    ASSERT_FALSE(contagens.empty());
    for (const auto& [tamanho, passos] : contagens)
        EXPECT_LE(passos, 1) << tamanho.width() << "x" << tamanho.height();
    // Over a whole second at the size it opens with on a 1366x768 screen.
    EXPECT_LE(PassosDeLayout(janela, QSize(900, 700), 1000), 1);
}

INSTANTIATE_TEST_SUITE_P(Folhas, LojaComoEncontradaPreview, ::testing::ValuesIn(kFolhas),
                         [](const auto& AInfo) { return std::string(AInfo.param.nome); });

} // namespace
