// The card browser with a selection and its batch dialog on an X server (xvfb-run, the xcb
// platform): a picture of each is kept in the build tree.

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/cartao/TFrmControleCartao.h"
#include "tests/finance/cartao/CartoesTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"

namespace {

// The pictures go to test-output under the build directory fixed at compile time. The file names
// are constant, so each run overwrites the pictures of the run before.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

// The fixture adds nothing to Cartoes; it only gives this test its own fixture name over the card
// fixture's database and rows.
class CartaoXvfb : public Cartoes
{
};

} // namespace

TEST_F(CartaoXvfb, PicturesOfTheCardWindows)
{
    // Stops the test unless it runs on a real X server, such as the one xvfb-run provides.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Four open rows: two instalments of sale 1520 due a month apart, a debit row with its fee,
    // and a 1.250,00 row written without a fee.
    cartao(QStringLiteral("1520/001"), QStringLiteral("389,90"), venda, QDate(2025, 8, 1), 1, QStringLiteral("11,70"));
    cartao(QStringLiteral("1520/002"), QStringLiteral("389,90"), venda, QDate(2025, 8, 31), 1, QStringLiteral("11,70"));
    cartao(QStringLiteral("1521/001"), QStringLiteral("74,50"), venda.addDays(3), QDate(2025, 7, 5), 1,
           QStringLiteral("1,49"), QStringLiteral("CARTAO DEBITO"));
    cartao(QStringLiteral("1533/001"), QStringLiteral("1.250,00"), venda.addDays(9), QDate(2025, 8, 10));

    auto* j = static_cast<TFrmControleCartao*>(CriarFrmControleCartao(nullptr));
    j->resize(1280, 560);
    j->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
    j->activateWindow();
    QApplication::setActiveWindow(j);
    QTableView* g = j->DBGridCartao;
    g->setFocus();
    // Column 1 is used because column 0 holds the check box. The Rows flag extends each selection
    // to the whole row.
    for (const int linha : {0, 2})
        g->selectionModel()->select(g->model()->index(linha, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FotografarJanela(j, kPasta, QStringLiteral("cartao-controle.png"));

    RoteiroModal roteiro;
    // The script runs once the batch dialog opens modally. It chooses the first account, types a
    // bank amount, takes the picture, then rejects, so nothing is settled.
    roteiro.esperar(QStringLiteral("FrmBaixarCartaoLote"), [](QWidget* d) {
        d->findChild<QComboBox*>(QStringLiteral("cbContaBancaria"))->setCurrentIndex(0);
        auto* banco = d->findChild<QLineEdit*>(QStringLiteral("edtValorBanco"));
        banco->setFocus();
        banco->selectAll();
        Digitar(QStringLiteral("1600,00"));
        FotografarJanela(d, kPasta, QStringLiteral("cartao-lote.png"));
        static_cast<QDialog*>(d)->done(QDialog::Rejected);
    });
    // With two rows selected, btnBaixar opens the batch dialog rather than the single window.
    QTest::mouseClick(j->findChild<QWidget*>(QStringLiteral("btnBaixar")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(roteiro.concluido());
    delete j;
}
