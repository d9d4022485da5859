// The payables browser and its settlement window on an X server (xvfb-run, the xcb platform),
// opened as the owner would: a picture of each is kept in the build tree.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/pagar/TFrmContaPagar.h"
#include "tests/finance/pagar/ContasPagarTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"

namespace {

// The pictures go to test-output under the directory named by the ZAVO_BINARY_DIR macro; the two
// adjacent literals are joined at compile time.
const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class PagarXvfb : public ContasPagarTeste
{
};

} // namespace

TEST_F(PagarXvfb, PicturesOfThePayablesWindows)
{
    // An assertion rather than an expectation, so that without the xcb platform of an X server the
    // test stops before any window is created.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    fornecedor(5, QStringLiteral("ATACADO SUL LTDA"), QStringLiteral("11222333000181"));
    fornecedor(6, QStringLiteral("DISTRIBUIDORA BETA"));
    caixa(1);
    titulo(10, 5, QStringLiteral("DUP-1001/1"), QStringLiteral("1250,40"), QDate(2025, 8, 10));
    titulo(11, 6, QStringLiteral("BOL-77"), QStringLiteral("389,90"), QDate(2025, 8, 20));
    titulo(12, 5, QStringLiteral("DUP-1001/2"), QStringLiteral("1250,40"), QDate(2025, 9, 10));

    // The cast relies on CriarFrmContaPagar returning a TFrmContaPagar; with no parent, the window
    // lives until the delete at the end.
    auto* j = static_cast<TFrmContaPagar*>(CriarFrmContaPagar(nullptr));
    j->resize(1280, 640);
    j->show();
    // Focus, activation and the first picture wait until the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
    j->activateWindow();
    QApplication::setActiveWindow(j);
    j->GridAbertos->setFocus();
    FotografarJanela(j, kPasta, QStringLiteral("pagar-titulos.png"));

    // The script is registered before the click, so it is already waiting for the
    // FrmCtaPagarBaixas dialog when the button opens it.
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmCtaPagarBaixas"), [](QWidget* d) {
        auto* desconto = d->findChild<QLineEdit*>(QStringLiteral("edtDesconto"));
        desconto->setFocus();
        Digitar(QStringLiteral("5"));
        auto* multa = d->findChild<QLineEdit*>(QStringLiteral("edtMulta"));
        multa->setFocus();
        // The text is selected first so that typing 12,50 replaces what the fine field already
        // holds.
        multa->selectAll();
        Digitar(QStringLiteral("12,50"));
        desconto->setFocus();
        d->findChild<QLineEdit*>(QStringLiteral("edtHistorico"))->setFocus();
        FotografarJanela(d, kPasta, QStringLiteral("pagar-baixa.png"));
        // Escape closes the dialog without settling, which lets the click return.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    j->btnBaixar->click();
    // Confirms that the script really ran against the dialog.
    EXPECT_TRUE(roteiro.concluido());
    delete j;
}
