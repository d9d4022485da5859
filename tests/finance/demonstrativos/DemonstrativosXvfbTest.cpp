// The statements window on an X server (xvfb-run, the xcb platform), used by keyboard: the
// analysis page with both charts drawn and the income statement, each kept as a picture in the
// build tree.

#include <QApplication>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/money/Clock.h"

#include "tests/finance/demonstrativos/DemonstrativosTeste.h"
#include "tests/support/FotografiaTela.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class DemonstrativosXvfb : public Demonstrativos
{
};

} // namespace

TEST_F(DemonstrativosXvfb, PicturesOfTheAnalysisAndTheIncomeStatement)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    inserirMes();
    // A year of sales and purchases around the clock's today, for the charts.
    const QDate hoje = Clock::today();
    for (int m = -11; m <= 1; ++m) {
        const QDate dia = hoje.addMonths(m);
        inserirVenda(1, QStringLiteral("FATURADO"), QStringLiteral("SAIDA"), dia,
                     QString::number(12000 + 850 * ((m + 11) % 5)));
        inserirVenda(2, QStringLiteral("ABERTO"), QStringLiteral("SAIDA"), dia, QString::number(1500 + 200 * (m + 11)));
        inserirCompra(QDateTime(dia, QTime(15, 30)), QString::number(7000 + 600 * ((m + 13) % 4)));
    }
    TFrmDemonstrativos* j = abrirJanela();
    j->resize(1180, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
    ASSERT_EQ(j->g1->chart()->series().size(), 1);
    ASSERT_GE(static_cast<QBarSeries*>(j->g2->chart()->series()[0])->count(), 2);
    FotografarJanela(j, kPasta, QStringLiteral("demonstrativos-analise.png"));

    // By keyboard: Tab to "D.R.E" on the left bar and Space.
    j->btnAnaliseVendas->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), j->btnDRE);
    QTest::keyClick(j->btnDRE, Qt::Key_Space);
    ASSERT_EQ(j->PageControl->currentWidget(), j->tsDRE);
    ASSERT_EQ(j->grdDRE->rowCount(), 9);
    FotografarJanela(j, kPasta, QStringLiteral("demonstrativos-dre.png"));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'\n').toStdString();
}
