// The cash book on an X server (xvfb-run, the xcb platform), used by keyboard: the values page of
// an open register with its movements and totals, and the sales page with a sale's items, each
// kept as a picture in the build tree.

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/QueryModel.h"
#include "tests/finance/caixa/LivroCaixaTeste.h"
#include "tests/support/FotografiaTela.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class LivroCaixaXvfb : public LivroCaixa
{
};

} // namespace

TEST_F(LivroCaixaXvfb, PicturesOfTheValuesAndTheSalesPages)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    caixa(7, 1, 1, QStringLiteral("T1"));
    caixa(8, 1, 1, QStringLiteral("T2"), QStringLiteral("ABERTO"), QStringLiteral("2025-07-30"));
    movimento(7, "ABERTURA", "DINHEIRO", "150,00", "0");
    movimento(7, "VENDA", "DINHEIRO", "1.234,56", "0");
    movimento(7, "VENDA", "C-CREDITO", "389,90", "0");
    movimento(7, "VENDA", "C-DEBITO", "75,20", "0");
    movimento(7, "VENDA", "CHEQUE", "250,00", "0");
    movimento(7, "SUPRIMENTO", "DINHEIRO", "100,00", "0");
    movimento(7, "SANGRIA", "DINHEIRO", "0", "500,00");
    venda(7, QStringLiteral("FECHADO"), QStringLiteral("2025-07-31"), "1.234,56",
          {QStringLiteral("ARROZ TIPO 1 5KG"), QStringLiteral("FEIJAO CARIOCA 1KG")});
    venda(7, QStringLiteral("TRANSMITIDO"), QStringLiteral("2025-07-31"), "389,90", {QStringLiteral("CAFE TORRADO 500G")});
    venda(7, QStringLiteral("FATURADO"), QStringLiteral("2025-07-31"), "75,20");

    TFrmCaixa* j = abrirJanela();
    j->resize(1200, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
    ASSERT_EQ(j->Logica().QryValoresCaixa().rowCount(), 7);
    FotografarJanela(j, kPasta, QStringLiteral("caixa-valores.png"));

    // By keyboard: Tab from "Valores Caixa" to "Vendas Realizadas" on the left bar and Space.
    j->BtnValorCaixa->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), j->BtnVendasRealiza);
    QTest::keyClick(j->BtnVendasRealiza, Qt::Key_Space);
    ASSERT_EQ(j->PageControl->currentWidget(), j->tsVendasRealizadas);
    ASSERT_EQ(j->Logica().QryItensVendasRealizadas().rowCount(), 2);
    FotografarJanela(j, kPasta, QStringLiteral("caixa-vendas.png"));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'\n').toStdString();
}
