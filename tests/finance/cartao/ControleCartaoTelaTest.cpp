// The card browser and its two dialogs offscreen, driven by keys and clicks on widgets found by
// objectName, as the owner would use them.

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/cartao/TFrmControleCartao.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/cartao/CartoesTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

// Adds ownership of the browser window and helpers that find and use widgets by objectName.
class ControleCartaoTela : public Cartoes
{
protected:
    void TearDown() override
    {
        // FJanela is a QPointer, so a window already destroyed reads as null and deleting it does
        // nothing. The posted DeferredDelete events then run any pending deleteLater before the
        // base tears the database down.
        delete FJanela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Cartoes::TearDown();
    }
    TFrmControleCartao* abrirJanela()
    {
        auto* j = static_cast<TFrmControleCartao*>(CriarFrmControleCartao(nullptr));
        // Kept in FJanela so TearDown frees the window even when an assertion ends the test early.
        FJanela = j;
        j->show();
        QApplication::setActiveWindow(j);
        j->activateWindow();
        j->DBGridCartao->setFocus();
        return j;
    }
    template <class T>
    static T* em(QWidget* janela, const char* nome)
    {
        T* w = janela->findChild<T*>(QString::fromLatin1(nome));
        // This is EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void. A missing widget is logged by name, and the null is returned to the
        // caller.
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    static void clicar(QWidget* janela, const char* nome)
    {
        QTest::mouseClick(em<QPushButton>(janela, nome), Qt::LeftButton);
        // Lets the work queued by the click run before the caller checks its effects.
        QCoreApplication::processEvents();
    }
    // The rows of the open grid whose check box is drawn checked.
    static QList<int> marcadas(TFrmControleCartao* j)
    {
        QList<int> r;
        for (int i = 0; i < j->DBGridCartao->model()->rowCount(); ++i)
            if (j->Marca()->Marcada(j->DBGridCartao->model()->index(i, 0)))
                r << i;
        return r;
    }
    static void selecionar(TFrmControleCartao* j, const QList<int>& linhas)
    {
        j->DBGridCartao->clearSelection();
        for (const int l : linhas)
            j->DBGridCartao->selectionModel()->select(j->DBGridCartao->model()->index(l, 1),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void deveTerFechado(QWidget* d)
    {
        // The messages shown are printed, since they tell why the dialog stayed open. The dialog
        // is then rejected so its modal loop ends and the test can go on.
        EXPECT_FALSE(d->isVisible()) << avisos().join(u'\n').toStdString();
        if (d->isVisible())
            static_cast<QDialog*>(d)->done(QDialog::Rejected);
    }

    QPointer<TFrmControleCartao> FJanela;
};

TEST_F(ControleCartaoTela, BrowserGridsSelectionAndBatchDialog)
{
    // Open rows: 60/002 (100, fee 2, due 1 September), 61/001 (50, no fee, due 10 August) and
    // 60/001 (100, fee 2, due 1 August).
    cartao(QStringLiteral("60/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1), 1, QStringLiteral("2"));
    cartao(QStringLiteral("60/002"), QStringLiteral("100"), venda, QDate(2025, 9, 1), 1, QStringLiteral("2"));
    cartao(QStringLiteral("61/001"), QStringLiteral("50"), venda, QDate(2025, 8, 10));
    TFrmControleCartao* j = abrirJanela();
    QTableView* g = j->DBGridCartao;
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Controle de Cartão de Credito e Debito"));
    EXPECT_EQ(j->pgControle->currentWidget(), g);
    ASSERT_EQ(g->model()->rowCount(), 3);
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("☑"));
    EXPECT_EQ(g->columnWidth(0), 30);
    QStringList titulos;
    for (int c = 1; c < g->model()->columnCount(); ++c)
        titulos << g->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos.join(u','), QStringLiteral("Nota Nº,Data Venda,Número,NSU,Bandeira,Tipo,Histórico,Vencimento,Tarifa,"
                                                 "Total"));
    // Latest due date first.
    EXPECT_EQ(g->model()->index(0, 3).data().toString(), QStringLiteral("60/002"));
    // A 13 by 13 box centred in a 30 by 21 cell: (30 - 13) / 2 = 8 and (21 - 13) / 2 = 4.
    EXPECT_EQ(TDelegadoMarcaCartao::RetanguloMarca(QRect(0, 0, 30, 21)), QRect(8, 4, 13, 13));

    // Ctrl+A selects every row; the check column follows the selection.
    EXPECT_TRUE(marcadas(j).isEmpty());
    // After Ctrl+A all three rows read as checked; selecting row 1 alone leaves only row 1
    // checked.
    QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(marcadas(j), (QList<int>{0, 1, 2}));
    selecionar(j, {1});
    EXPECT_EQ(marcadas(j), QList<int>{1});

    // Two selected rows start the batch dialog with their totals; the difference turns red when
    // the bank amount moves away from the net; "Cancelar" writes nothing.
    selecionar(j, {0, 1});
    // NoUpdate moves the current row to 2 without changing the selection. The totals then come
    // from the selected rows 0 and 1 only: 60/002 and 61/001 give 150 gross, 2 in fees and 148
    // net.
    g->selectionModel()->setCurrentIndex(g->model()->index(2, 1), QItemSelectionModel::NoUpdate);
    const TTotaisCartao t = j->CalcularTotaisSelecionados();
    EXPECT_EQ(t.Quantidade, 2);
    EXPECT_EQ(t.Liquido(), Currency(148));
    EXPECT_EQ(g->currentIndex().row(), 2);
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmBaixarCartaoLote"), [](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Baixa em Lote - Cartões"));
            EXPECT_EQ(em<QLineEdit>(d, "edtQuantidade")->text(), QStringLiteral("2"));
            EXPECT_EQ(em<QLineEdit>(d, "edtValorBruto")->text(), QStringLiteral("150,00"));
            EXPECT_EQ(em<QLineEdit>(d, "edtTotalTaxas")->text(), QStringLiteral("2,00"));
            EXPECT_EQ(em<QLineEdit>(d, "edtValorLiquido")->text(), QStringLiteral("148,00"));
            EXPECT_EQ(em<QLineEdit>(d, "edtValorBanco")->text(), QStringLiteral("148,00"));
            auto* diferenca = em<QLabel>(d, "lblDiferenca");
            EXPECT_EQ(diferenca->text(), QStringLiteral("0,00"));
            EXPECT_EQ(diferenca->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
            EXPECT_EQ(em<QDateEdit>(d, "dtpDataPagamento")->date(), QDate(2025, 7, 31));
            auto* banco = em<QLineEdit>(d, "edtValorBanco");
            banco->setFocus();
            banco->selectAll();
            // A bank amount of 147,98 against a net of 148,00 shows a difference of -0,02, drawn
            // in red.
            QTest::keyClicks(banco, QStringLiteral("147,98"));
            EXPECT_EQ(diferenca->text(), QStringLiteral("-0,02"));
            EXPECT_EQ(diferenca->palette().color(QPalette::WindowText), QColor(Qt::red));
            // Confirmed without an account: refused, the focus on the list.
            clicar(d, "btnConfirmar");
            EXPECT_EQ(QApplication::focusWidget(), em<QComboBox>(d, "cbContaBancaria"));
            clicar(d, "btnCancelar");
            EXPECT_FALSE(d->isVisible());
        });
        clicar(j, "btnBaixar");
        EXPECT_TRUE(roteiro.concluido());
    }
    // Only the refusal was shown, and Cancelar wrote no movement.
    EXPECT_EQ(avisos(), QStringList{QStringLiteral("Selecione a conta bancária")});
    EXPECT_EQ(quantidadeMovimentos(), 0);

    // Confirmed with an account: one movement, the lists read again.
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmBaixarCartaoLote"), [this](QWidget* d) {
            em<QComboBox>(d, "cbContaBancaria")->setCurrentIndex(0);
            // Rows 60/002 and 61/001 are settled into account 1, which goes from 1000 to 1148. Row
            // 60/001 is left open, and the two settled rows move to the history grid.
            clicar(d, "btnConfirmar");
            deveTerFechado(d);
        });
        selecionar(j, {0, 1});
        clicar(j, "btnBaixar");
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(quantidadeMovimentos(), 1);
    EXPECT_EQ(saldo(1), QStringLiteral("1148"));
    EXPECT_EQ(g->model()->rowCount(), 1);
    EXPECT_EQ(j->DBGridHistorico->model()->rowCount(), 2);
    // No check box is drawn after the lists are read again.
    EXPECT_TRUE(marcadas(j).isEmpty());
}

// One selected row opens the single window: F4 settles it after the fee was typed; on the
// settled page Esc leaves the window and F6 reverses; a row of another company is not found.
TEST_F(ControleCartaoTela, SingleWindowByKeys)
{
    cartao(QStringLiteral("70/001"), QStringLiteral("100"), venda, QDate(2025, 8, 1));
    // Row 71/001 belongs to company 2, yet the browser lists it beside company 1's row.
    cartao(QStringLiteral("71/001"), QStringLiteral("30"), venda, QDate(2025, 7, 1), 2);
    TFrmControleCartao* j = abrirJanela();
    QTableView* g = j->DBGridCartao;
    ASSERT_EQ(g->model()->rowCount(), 2);
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmBaixarCartao"), [this](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Baixa de Parcela Cartão"));
            EXPECT_EQ(em<QLineEdit>(d, "dbDocumento")->text(), QStringLiteral("70/001"));
            EXPECT_EQ(em<QLineEdit>(d, "dbValor")->text(), QStringLiteral("100,00"));
            EXPECT_EQ(em<QDateEdit>(d, "dbDataPagto")->date(), QDate(2025, 7, 31));
            EXPECT_EQ(em<QComboBox>(d, "cbEmpresa")->currentText(), QStringLiteral("(1) MATRIZ ()"));
            EXPECT_FALSE(em<QComboBox>(d, "cbEmpresa")->isEnabled());
            EXPECT_TRUE(em<QPushButton>(d, "btnBaixar")->isEnabled());
            EXPECT_FALSE(em<QPushButton>(d, "btnEstornar")->isEnabled());
            // F4 before the received value is computed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            EXPECT_EQ(avisos().last(), QStringLiteral("Informe o valor pago"));
            EXPECT_EQ(QApplication::focusWidget(), em<QLineEdit>(d, "dbValorPago"));
            auto* tarifa = em<QLineEdit>(d, "dbTarifa");
            tarifa->setFocus();
            tarifa->selectAll();
            // With a fee of 3,5 on 100, the paid value shown is 96,50 once focus moves to cbConta.
            QTest::keyClicks(tarifa, QStringLiteral("3,5"));
            em<QComboBox>(d, "cbConta")->setFocus();
            EXPECT_EQ(em<QLineEdit>(d, "dbValorPago")->text(), QStringLiteral("96,50"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            EXPECT_EQ(avisos().last(), QStringLiteral("Selecione uma conta banco para baixa"));
            em<QComboBox>(d, "cbConta")->setCurrentIndex(0);
            // With an account chosen, F4 settles the row and closes the window. Account 1 goes
            // from 1000 to 1096,5.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            deveTerFechado(d);
        });
        selecionar(j, {0});
        g->selectionModel()->setCurrentIndex(g->model()->index(0, 1), QItemSelectionModel::NoUpdate);
        clicar(j, "btnBaixar");
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(avisos().last(), QStringLiteral("Documento 70/001 baixado com sucesso!\r\nValor Líquido: 96,50"));
    EXPECT_EQ(saldo(1), QStringLiteral("1096,5"));

    // The other company's row, current and not selected.
    ASSERT_EQ(g->model()->rowCount(), 1);
    // With nothing selected, btnBaixar takes the current row. That row is company 2's, which the
    // session's company does not find.
    selecionar(j, {});
    g->selectionModel()->setCurrentIndex(g->model()->index(0, 1), QItemSelectionModel::NoUpdate);
    clicar(j, "btnBaixar");
    EXPECT_EQ(avisos().last(), QStringLiteral("Registro não encontrado!"));

    clicar(j, "btnHistorico");
    EXPECT_EQ(j->pgControle->currentWidget(), j->DBGridHistorico);
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmBaixarCartao"), [](QWidget* d) {
            EXPECT_FALSE(em<QPushButton>(d, "btnBaixar")->isEnabled());
            EXPECT_TRUE(em<QPushButton>(d, "btnEstornar")->isEnabled());
            EXPECT_FALSE(em<QWidget>(d, "pnlDados")->isEnabled());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
        });
        // Two scripts are queued for two openings. At the first, Esc closes the window and the
        // balance stays at 1096,5. At the second, a yes is queued for the confirmation and F6
        // reverses the settlement.
        roteiro.esperar(QStringLiteral("FrmBaixarCartao"), [this](QWidget* d) {
            tela.answer(true);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            deveTerFechado(d);
        });
        clicar(j, "btnEstornar");
        EXPECT_EQ(saldo(1), QStringLiteral("1096,5"));
        clicar(j, "btnEstornar");
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(avisos().last(), QStringLiteral("Documento 70/001 foi estornado."));
    // The reversal removes the movement and puts the balance back to 1000. The row leaves the
    // history grid and is open again beside company 2's row.
    EXPECT_EQ(saldo(1), QStringLiteral("1000"));
    EXPECT_EQ(quantidadeMovimentos(), 0);
    EXPECT_EQ(j->DBGridHistorico->model()->rowCount(), 0);
    EXPECT_EQ(g->model()->rowCount(), 2);
}

} // namespace
