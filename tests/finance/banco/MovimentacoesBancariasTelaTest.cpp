// The bank-movements browser and its three dialogs offscreen, driven by keys on widgets found by
// objectName, as the owner would use them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/banco/TFormDetalheMovimentacao.h"
#include "finance/banco/TFrmMovimentacoesBancarias.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/banco/MovimentosBancariosTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

const QDate kHoje(2025, 7, 31);

// Only accounts 1 (balance 100) and 2 (balance 50) exist here.
class MovimentacoesTela : public MovimentosBancarios
{
protected:
    void SetUp() override
    {
        MovimentosBancarios::SetUp();
        conta(1, QStringLiteral("ITAU LOJA"), QStringLiteral("100"));
        conta(2, QStringLiteral("BRADESCO"), QStringLiteral("50"));
    }
    void TearDown() override
    {
        // Before the window is destroyed the QPointer still holds it; once it is destroyed the
        // pointer is cleared, so this deletes the window at most once. Deferred deletes are then
        // run so the dialogs it owns are gone before the base teardown.
        delete FJanela.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MovimentosBancarios::TearDown();
    }
    TFrmMovimentacoesBancarias* abrirJanela()
    {
        // The window is shown, made active and given focus on its grid, so key clicks sent to the
        // grid reach it.
        auto* j = static_cast<TFrmMovimentacoesBancarias*>(CriarFrmMovimentacoesBancarias(nullptr));
        FJanela = j;
        j->show();
        QApplication::setActiveWindow(j);
        j->activateWindow();
        j->GridMovimentacoes->setFocus();
        return j;
    }
    template <class T>
    static T* em(QWidget* janela, const char* nome)
    {
        // A missing widget is recorded as a failure with its name, and the null is still returned.
        T* w = janela->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    static void teclar(QWidget* w, Qt::Key k)
    {
        QTest::keyClick(w, k);
        // Events are processed after each key, so work queued by the key is done before the next
        // check.
        QCoreApplication::processEvents();
    }
    static QColor cor(QLabel* l) { return l->palette().color(QPalette::WindowText); }
    // A dialog a step expected to end: when it stays open, the messages say why, and it is
    // closed so that nothing waits.
    void deveTerFechado(QWidget* d)
    {
        EXPECT_FALSE(d->isVisible()) << mensagens().join(u'\n').toStdString();
        if (d->isVisible())
            static_cast<QDialog*>(d)->done(QDialog::Rejected);
    }

    QPointer<TFrmMovimentacoesBancarias> FJanela;
};

TEST_F(MovimentacoesTela, BrowserDefaultsGridAndTotals)
{
    movimento(1, 1, kHoje, QStringLiteral("CREDITO"), QStringLiteral("100"));
    movimento(2, 2, kHoje, QStringLiteral("DEBITO"), QStringLiteral("80"));
    TFrmMovimentacoesBancarias* j = abrirJanela();
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Movimentações Bancárias"));
    EXPECT_EQ(j->dtpDataInicial->date(), QDate(2025, 7, 1));
    EXPECT_EQ(j->dtpDataFinal->date(), kHoje);
    EXPECT_EQ(j->cbxConta->currentText(), QString());
    // The list holds an empty item plus the two accounts, and the empty item is current.
    EXPECT_EQ(j->cbxConta->count(), 3);
    EXPECT_EQ(j->cbxTipoMovimentacao->currentText(), QStringLiteral("TODOS"));
    EXPECT_EQ(j->cbxTipoOperacao->count(), 4);
    EXPECT_FALSE(j->chkApenasConciliados->isChecked());
    EXPECT_FALSE(j->chkApenasEstornados->isChecked());
    QTableView* g = j->GridMovimentacoes;
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(g->alternatingRowColors());
    EXPECT_EQ(g->palette().color(QPalette::AlternateBase), QColor(0xF5, 0xF5, 0xF5));
    QList<int> larguras;
    for (int c = 0; c < 12; ++c)
        larguras << g->columnWidth(c);
    // These are the widths of the 12 visible columns. Column 12, the movement's id, is hidden.
    EXPECT_EQ(larguras, (QList<int>{90, 80, 100, 180, 150, 100, 150, 100, 120, 80, 80, 200}));
    EXPECT_TRUE(g->isColumnHidden(12));
    EXPECT_EQ(g->model()->rowCount(), 2);
    EXPECT_EQ(j->lblTotalEntradas->text(), QStringLiteral("R$ 100,00"));
    EXPECT_EQ(j->lblTotalSaidas->text(), QStringLiteral("R$ 80,00"));
    // 100 − 80 = 20, a positive balance, which is shown in blue.
    EXPECT_EQ(j->lblSaldoPeriodo->text(), QStringLiteral("R$ 20,00"));
    EXPECT_EQ(cor(j->lblSaldoPeriodo), QColor(Qt::blue));

    // Only debits: a negative period balance in red.
    j->cbxTipoMovimentacao->setCurrentText(QStringLiteral("DEBITO"));
    QTest::mouseClick(em<QPushButton>(j, "btnFiltrar"), Qt::LeftButton);
    EXPECT_EQ(j->lblSaldoPeriodo->text(), QStringLiteral("R$ -80,00"));
    EXPECT_EQ(cor(j->lblSaldoPeriodo), QColor(Qt::red));

    // A quote fed through the type list's model reaches the statement only as a value.
    j->cbxTipoMovimentacao->setItemText(1, QStringLiteral("CREDITO' OR '1'='1"));
    j->cbxTipoMovimentacao->setCurrentIndex(1);
    QTest::mouseClick(em<QPushButton>(j, "btnFiltrar"), Qt::LeftButton);
    EXPECT_EQ(g->model()->rowCount(), 0);
    // Neither the search nor anything else changed a balance.
    EXPECT_EQ(saldo(1) + u'|' + saldo(2), QStringLiteral("100|50"));

    // "Limpar": the default filters again (the list's texts stay as the model has them).
    j->cbxTipoMovimentacao->setItemText(1, QStringLiteral("CREDITO"));
    // June 1 comes before the initial July 1, so Filtrar is refused.
    j->dtpDataFinal->setDate(QDate(2025, 6, 1));
    QTest::mouseClick(em<QPushButton>(j, "btnFiltrar"), Qt::LeftButton);
    EXPECT_EQ(mensagens().last(), QStringLiteral("Data inicial não pode ser maior que a data final."));
    QTest::mouseClick(em<QPushButton>(j, "btnLimparFiltro"), Qt::LeftButton);
    EXPECT_EQ(j->dtpDataFinal->date(), kHoje);
    // Limpar resets the list's index and searches again, bringing back both rows.
    EXPECT_EQ(j->cbxTipoMovimentacao->currentIndex(), 0);
    EXPECT_EQ(g->model()->rowCount(), 2);
}

TEST_F(MovimentacoesTela, KeysOfTheBrowser)
{
    movimento(1, 1, kHoje, QStringLiteral("CREDITO"), QStringLiteral("100"), QStringLiteral("SIM"));
    TFrmMovimentacoesBancarias* j = abrirJanela();
    QTableView* g = j->GridMovimentacoes;
    ASSERT_EQ(g->model()->rowCount(), 1);
    g->setFocus();
    tela.clear();

    // F9 refreshes; F5 and F6 act on the grid's current row, D1. The "no" answer to F6 stops the
    // reversal.
    teclar(g, Qt::Key_F9);
    teclar(g, Qt::Key_F5);
    tela.answer(false);
    teclar(g, Qt::Key_F6);
    EXPECT_EQ(mensagens(), (QStringList{QStringLiteral("Dados atualizados com sucesso!"),
                                        QStringLiteral("Esta movimentação já está conciliada."),
                                        QStringLiteral("Confirma o estorno desta movimentação?")}));

    // F7 and a double click show the detail until Esc or "Fechar".
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FormDetalheMovimentacao"), [](QWidget* d) {
            EXPECT_EQ(em<QLabel>(d, "lblValor")->text(), QStringLiteral("R$ 100,00"));
            // A credit's type label is drawn in dark green.
            EXPECT_EQ(em<QLabel>(d, "lblTipoMovimentacao")->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
            EXPECT_TRUE(em<QLabel>(d, "lblValor")->font().bold());
            EXPECT_EQ(em<QLabel>(d, "lblValor")->font().pointSize(), 11);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        roteiro.esperar(QStringLiteral("FormDetalheMovimentacao"), [](QWidget* d) {
            QTest::mouseClick(em<QPushButton>(d, "btnImprimir"), Qt::LeftButton);
            QTest::mouseClick(em<QPushButton>(d, "btnFechar"), Qt::LeftButton);
            EXPECT_FALSE(d->isVisible());
        });
        teclar(g, Qt::Key_F7);
        // The view's double-click signal, as a double click on a cell gives it.
        Q_EMIT g->doubleClicked(g->model()->index(0, 3));
        QCoreApplication::processEvents();
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(mensagens().last(), QStringLiteral("Funcionalidade de impressão em desenvolvimento."));

    // F2: a debit typed by keyboard; letters and points never reach the amount box.
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FormLancamentoBancario"), [this](QWidget* d) {
            EXPECT_EQ(em<QLabel>(d, "lblTitulo")->text(), QStringLiteral("NOVO LANÇAMENTO BANCÁRIO"));
            // Movement 1 exists, so the next document number is DOC2.
            EXPECT_EQ(em<QLineEdit>(d, "edtDocumento")->text(), QStringLiteral("DOC2"));
            EXPECT_TRUE(em<QCheckBox>(d, "chkEfetivar")->isChecked());
            EXPECT_EQ(em<QLabel>(d, "lblSaldo")->text(), QStringLiteral("R$ 0,00"));
            EXPECT_EQ(QApplication::focusWidget(), em<QDateEdit>(d, "dtpData"));
            em<QComboBox>(d, "cbxTipoMovimentacao")->setFocus();
            // One Down on the type list turns the credit into a debit. Two Downs on the account
            // list, which starts with no account, reach the second listed account.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            auto* conta = em<QComboBox>(d, "cbxConta");
            conta->setFocus();
            QTest::keyClick(conta, Qt::Key_Down);
            QTest::keyClick(conta, Qt::Key_Down);
            EXPECT_EQ(conta->currentText(), QStringLiteral("ITAU LOJA"));
            EXPECT_EQ(em<QLabel>(d, "lblSaldo")->text(), QStringLiteral("R$ 100,00"));
            auto* valor = em<QLineEdit>(d, "edtValor");
            valor->setFocus();
            // The minus sign is dropped as well, leaving "123,45".
            QTest::keyClicks(valor, QStringLiteral("a1.2-3,4x5"));
            EXPECT_EQ(valor->text(), QStringLiteral("123,45"));
            // Saved without a history: refused, the focus on the history.
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnSalvar")), Qt::LeftButton);
            EXPECT_EQ(QApplication::focusWidget(), em<QLineEdit>(d, "edtHistorico"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Tarifa"));
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnSalvar")), Qt::LeftButton);
            deveTerFechado(d);
        });
        teclar(g, Qt::Key_F2);
        EXPECT_TRUE(roteiro.concluido());
    }
    // The debit is effective, since chkEfetivar stayed checked: 100 − 123,45 = −23,45.
    EXPECT_EQ(saldo(1), QStringLiteral("-23,45"));
    EXPECT_EQ(g->model()->rowCount(), 2);
    EXPECT_EQ(j->lblTotalSaidas->text(), QStringLiteral("R$ 123,45"));

    // F3: a transfer; Esc in a dialog asks before leaving.
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FormTransferenciaBancaria"), [this](QWidget* d) {
            EXPECT_EQ(em<QLineEdit>(d, "edtHistorico")->text(), QStringLiteral("Transferência entre contas"));
            EXPECT_EQ(em<QLabel>(d, "lblSaldoOrigem")->text(), QStringLiteral("R$ 0,00"));
            // Index 0 is BRADESCO (50) as the origin and index 1 is ITAU LOJA as the destination.
            em<QComboBox>(d, "cbxContaOrigem")->setCurrentIndex(0);
            EXPECT_EQ(em<QLabel>(d, "lblSaldoOrigem")->text(), QStringLiteral("R$ 50,00"));
            em<QComboBox>(d, "cbxContaDestino")->setCurrentIndex(1);
            auto* valor = em<QLineEdit>(d, "edtValor");
            valor->setFocus();
            QTest::keyClicks(valor, QStringLiteral("30"));
            // The "no" answer to Esc's question keeps the dialog open.
            tela.answer(false);
            QTest::keyClick(valor, Qt::Key_Escape);
            EXPECT_TRUE(d->isVisible());
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnTransferir")), Qt::LeftButton);
            deveTerFechado(d);
        });
        teclar(g, Qt::Key_F3);
        EXPECT_TRUE(roteiro.concluido());
    }
    // 30 moves from BRADESCO to ITAU LOJA: −23,45 + 30 = 6,55 and 50 − 30 = 20.
    EXPECT_EQ(saldo(1) + u'|' + saldo(2), QStringLiteral("6,55|20"));
    // The two earlier rows plus the transfer's two.
    EXPECT_EQ(g->model()->rowCount(), 4);
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FormLancamentoBancario"), [this](QWidget* d) {
            // "Yes" to Esc's question closes the dialog without saving, so the count stays at 4.
            tela.answer(true);
            QTest::keyClick(d, Qt::Key_Escape);
            deveTerFechado(d);
        });
        teclar(g, Qt::Key_F2);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(mensagens().last(), QStringLiteral("Deseja realmente cancelar?"));
    EXPECT_EQ(quantidadeMovimentos(), 4);

    // Esc leaves the browser (not on a tab: it closes).
    teclar(g, Qt::Key_Escape);
    EXPECT_FALSE(j->isVisible());
}

} // namespace
