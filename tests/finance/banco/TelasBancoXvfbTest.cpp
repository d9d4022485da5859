// The bank-movements browser and its three dialogs on an X server (xvfb-run, the xcb platform),
// opened by their keys as the owner would: a picture of each is kept in the build tree.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/banco/TFrmMovimentacoesBancarias.h"
#include "tests/finance/banco/MovimentosBancariosTeste.h"
#include "tests/support/FotografiaTela.h"
#include "tests/support/RoteiroModal.h"

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output");

class BancoXvfb : public MovimentosBancarios
{
};

} // namespace

TEST_F(BancoXvfb, PicturesOfTheBankWindows)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    conta(1, QStringLiteral("ITAU LOJA"), QStringLiteral("2500"));
    conta(2, QStringLiteral("BRADESCO"), QStringLiteral("800"));
    const QDate hoje(2025, 7, 31);
    movimento(1, 1, hoje.addDays(-3), QStringLiteral("CREDITO"), QStringLiteral("1250,40"));
    movimento(2, 1, hoje.addDays(-2), QStringLiteral("DEBITO"), QStringLiteral("89,90"), QStringLiteral("NAO"));
    movimento(3, 2, hoje.addDays(-1), QStringLiteral("DEBITO"), QStringLiteral("300"), QStringLiteral("SIM"),
              QStringLiteral("Devolvido pelo banco"), QStringLiteral("SIM"));
    movimento(4, 2, hoje, QStringLiteral("CREDITO"), QStringLiteral("42,17"));

    auto* j = static_cast<TFrmMovimentacoesBancarias*>(CriarFrmMovimentacoesBancarias(nullptr));
    j->resize(1280, 640);
    j->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j));
    j->activateWindow();
    QApplication::setActiveWindow(j);
    j->GridMovimentacoes->setFocus();
    FotografarJanela(j, kPasta, QStringLiteral("banco-movimentacoes.png"));

    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FormLancamentoBancario"), [](QWidget* d) {
        auto* conta = d->findChild<QComboBox*>(QStringLiteral("cbxConta"));
        conta->setFocus();
        QTest::keyClick(conta, Qt::Key_Down);
        d->findChild<QLineEdit*>(QStringLiteral("edtValor"))->setFocus();
        Digitar(QStringLiteral("1.234,56"));
        d->findChild<QLineEdit*>(QStringLiteral("edtHistorico"))->setFocus();
        Digitar(QStringLiteral("Deposito em dinheiro"));
        FotografarJanela(d, kPasta, QStringLiteral("banco-lancamento.png"));
        static_cast<QDialog*>(d)->done(QDialog::Rejected);
    });
    roteiro.esperar(QStringLiteral("FormTransferenciaBancaria"), [](QWidget* d) {
        d->findChild<QComboBox*>(QStringLiteral("cbxContaOrigem"))->setCurrentIndex(1);
        d->findChild<QComboBox*>(QStringLiteral("cbxContaDestino"))->setCurrentIndex(0);
        d->findChild<QLineEdit*>(QStringLiteral("edtValor"))->setFocus();
        Digitar(QStringLiteral("500"));
        FotografarJanela(d, kPasta, QStringLiteral("banco-transferencia.png"));
        static_cast<QDialog*>(d)->done(QDialog::Rejected);
    });
    roteiro.esperar(QStringLiteral("FormDetalheMovimentacao"), [](QWidget* d) {
        FotografarJanela(d, kPasta, QStringLiteral("banco-detalhe.png"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F7}) {
        QTest::keyClick(j->GridMovimentacoes, k);
        QApplication::processEvents();
    }
    EXPECT_TRUE(roteiro.concluido());
    delete j;
}
