// The payables' windows offscreen, driven by their component names and keys: the browser's
// filter and pages, the settlement window's keys (F4, F5, F6, Esc), its amounts recomputed on
// leaving the discount rate and its rates kept to 100, and the entry window's F5 and F4.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "finance/pagar/TFrmContaPagar.h"
#include "finance/pagar/TFrmContaPagarLogica.h"
#include "finance/pagar/TFrmCtaPagarBaixas.h"
#include "finance/pagar/TFrmIncluirCtaPagar.h"
#include "tests/finance/pagar/ContasPagarTeste.h"

namespace {

// Each test here starts from two suppliers, open register 1 on "CX01" with 1000 in its drawer, and
// two open titles: 10 (supplier 5, 100, due 10/08/2025) and 11 (supplier 6, 50, due 20/08/2025).
class ContasPagarTela : public ContasPagarTeste
{
protected:
    void SetUp() override
    {
        ContasPagarTeste::SetUp();
        fornecedor(5, QStringLiteral("ATACADO SUL"), QStringLiteral("11222333000181"));
        // Supplier 6 gets no CPF/CNPJ, which is why its combo entry reads "BETA | Sem CPF/CNPJ"
        // later.
        fornecedor(6, QStringLiteral("BETA"));
        caixa(1);
        // The drawer holds the change it was opened with, enough for the payments paid from it.
        executar(QStringLiteral("UPDATE CAIXA SET VLR_ABRE_CAIXA = 1000 WHERE ID = 1"));
        titulo(10, 5, QStringLiteral("DOC-A"), QStringLiteral("100"), QDate(2025, 8, 10));
        titulo(11, 6, QStringLiteral("DOC-B"), QStringLiteral("50"), QDate(2025, 8, 20));
    }
    // The window is made active as well as shown so that setFocus takes effect and
    // QApplication::focusWidget, which the tests compare, reports this window's widgets.
    void mostrar(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
    }
    // Events are processed after the click so that work queued by the key has run before the test
    // checks. Deferred deletes are not run by processEvents, which is why the tests call
    // sendPostedEvents for them.
    static void tecla(QWidget* w, Qt::Key k)
    {
        QTest::keyClick(w, k);
        QCoreApplication::processEvents();
    }
    // Abrir is checked with EXPECT rather than ASSERT, so the test goes on after a failed open.
    // The caller owns the window and deletes it through a QPointer.
    TFrmCtaPagarBaixas* baixas(int codigo, TFrmCtaPagarBaixas::TModo modo)
    {
        auto* d = new TFrmCtaPagarBaixas(1, 1, 1, terminal);
        EXPECT_TRUE(d->Abrir(codigo, modo));
        mostrar(d);
        return d;
    }
    QString quitado(int codigo)
    {
        return valor(QStringLiteral("SELECT QUITADO FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", codigo}});
    }
};

TEST_F(ContasPagarTela, BrowserFiltersAndPages)
{
    QPointer<TFrmContaPagar> j = CriarFormulario<TFrmContaPagar>();
    mostrar(j);
    EXPECT_TRUE(j->chkTodosFornecedores->isChecked());
    EXPECT_FALSE(j->cbFornecedor->isEnabled());
    EXPECT_EQ(j->cbFornecedor->currentText(), QStringLiteral("<Todos os Fornecedores>"));
    EXPECT_EQ(j->GridAbertos->model()->rowCount(), 2);
    EXPECT_EQ(j->btnHistorico->text(), QStringLiteral("Histórico de\nBaixa"));
    EXPECT_EQ(j->windowTitle(), QStringLiteral(" Contas a Pagar - Baixar Pagamento de Fornecedor"));

    j->chkTodosFornecedores->click();
    EXPECT_TRUE(j->cbFornecedor->isEnabled() && j->Edit1->isEnabled());
    // setCurrentIndex does not emit activated, because Qt emits that signal only on user choice,
    // so the test emits it itself to run the supplier filter.
    j->cbFornecedor->setCurrentIndex(j->cbFornecedor->findData(5));
    Q_EMIT j->cbFornecedor->activated(j->cbFornecedor->currentIndex());
    // Choosing supplier 5 writes its code into Edit1 and leaves only title 10 listed.
    EXPECT_EQ(j->Edit1->text(), QStringLiteral("5"));
    EXPECT_EQ(j->GridAbertos->model()->rowCount(), 1);
    j->Edit1->setFocus();
    j->Edit1->selectAll();
    // Typing "6" over the selected code and pressing Return looks the supplier up by code, and the
    // combo follows it.
    QTest::keyClicks(j->Edit1, QStringLiteral("6"));
    tecla(j->Edit1, Qt::Key_Return);
    EXPECT_EQ(j->cbFornecedor->currentText(), QStringLiteral("BETA | Sem CPF/CNPJ"));
    EXPECT_EQ(j->Logica().TituloDaLinha(0), std::optional<int>(11));
    QStringList titulos;
    // Walking visual positions through logicalIndex and skipping hidden columns checks the headers
    // the user sees, in the order they appear.
    for (int v = 0; v < j->GridAbertos->model()->columnCount(); ++v) {
        const int c = j->GridAbertos->horizontalHeader()->logicalIndex(v);
        if (!j->GridAbertos->isColumnHidden(c))
            titulos.append(j->GridAbertos->model()->headerData(c, Qt::Horizontal).toString());
    }
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Código"), QStringLiteral("Nota Nº"), QStringLiteral("Data"),
                                    QStringLiteral("Número"), QStringLiteral("Histórico"), QStringLiteral("Vencimento"),
                                    QStringLiteral("Total")}));

    // The history page allows only reversing and viewing, and the open-list page allows the
    // opposite.
    j->btnHistorico->click();
    EXPECT_EQ(j->PageControl1->currentWidget(), j->GridBaixados);
    EXPECT_TRUE(j->btnEstornar->isEnabled() && j->btnVisualizar->isEnabled());
    EXPECT_FALSE(j->btnIncluir->isEnabled() || j->btnBaixar->isEnabled() || j->btnEditar->isEnabled());
    j->btnCarteira->click();
    EXPECT_EQ(j->PageControl1->currentWidget(), j->GridAbertos);
    EXPECT_FALSE(j->btnEstornar->isEnabled());
    EXPECT_TRUE(j->btnIncluir->isEnabled() && j->btnBaixar->isEnabled());
    j->chkTodosFornecedores->click();
    // Re-checking "all suppliers" resets the code to "0" and lists both titles again.
    EXPECT_EQ(j->Edit1->text(), QStringLiteral("0"));
    EXPECT_EQ(j->GridAbertos->model()->rowCount(), 2);
    // If the window deleted itself, data() is null and the delete does nothing.
    delete j.data();
}

TEST_F(ContasPagarTela, SettlementWindowKeysAndAmounts)
{
    // F5 cancels and Esc leaves, writing nothing.
    for (const Qt::Key k : {Qt::Key_F5, Qt::Key_Escape}) {
        QPointer<TFrmCtaPagarBaixas> d = baixas(10, TFrmCtaPagarBaixas::TModo::Baixar);
        tecla(d, k);
        // A closing window may schedule its own deletion, so deferred deletes are flushed and
        // either outcome, deleted or hidden, passes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(d.isNull() || !d->isVisible());
        delete d.data();
    }
    // Neither F5 nor Esc settled title 10.
    EXPECT_EQ(quitado(10), QStringLiteral("NAO"));

    QPointer<TFrmCtaPagarBaixas> d = baixas(10, TFrmCtaPagarBaixas::TModo::Baixar);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Contas a Pagar - [Titulo Aberto]"));
    EXPECT_FALSE(d->btnEstornar->isEnabled());
    EXPECT_EQ(d->edtDataPagto->text(), QStringLiteral("31/07/2025"));
    EXPECT_EQ(d->rgContaRecebimento->currentText(), QStringLiteral("CAIXA"));
    EXPECT_FALSE(d->gbDestino->isEnabled());
    d->edtDesconto->setFocus();
    d->edtDesconto->clear();
    // The rate stays at or below 100. "1" then "5" give 15, and the "0" that would make 150 is
    // refused.
    QTest::keyClicks(d->edtDesconto, QStringLiteral("150"));
    EXPECT_EQ(d->edtDesconto->text(), QStringLiteral("15"));
    d->edtDesconto->clear();
    QTest::keyClicks(d->edtDesconto, QStringLiteral("10"));
    // Leaving the rate field recomputes the amounts: 10% of 100 is 10,00 off, so 90,00 is paid.
    d->edtValorPago->setFocus();
    EXPECT_EQ(d->edtDescontoValor->text(), QStringLiteral("10,00"));
    EXPECT_EQ(d->edtValorPago->text(), QStringLiteral("90,00"));
    // Index 1 is the bank choice, which enables the destination group.
    d->rgContaRecebimento->setCurrentIndex(1);
    EXPECT_TRUE(d->gbDestino->isEnabled());
    // F4 without an account: told, focus on the account.
    tela.answer(true);
    // The queued Yes answers the first question, so the second message shown is the refusal for
    // the missing account.
    tecla(d, Qt::Key_F4);
    EXPECT_EQ(textos().value(1), QStringLiteral("Selecione um conta BANCo"));
    EXPECT_EQ(QApplication::focusWidget(), d->edtContaCredito->CaixaCodigo());
    d->rgContaRecebimento->setCurrentIndex(0);
    // Clearing the messages lets the next check see only what the settlement shows.
    tela.clear();
    // Paid 90 with 10 off: nothing is left, no remainder is offered.
    tela.answer(true);
    // 90 paid plus 10 off equals the title's 100, so only the confirmation and the success message
    // appear.
    tecla(d, Qt::Key_F4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Deseja baixar esta parcela?"),
                                     QStringLiteral("Baixa realizada com sucesso!")}));
    EXPECT_TRUE(d.isNull() || !d->isVisible());
    delete d.data();
    EXPECT_EQ(quitado(10), QStringLiteral("SIM"));
    // The register's movement for the document nets 90, the amount paid, not the title's 100.
    EXPECT_EQ(liquidoCaixa(10), QStringLiteral("90"));

    // F6 reverses from the settled list; "Baixar" is off there.
    QPointer<TFrmCtaPagarBaixas> e = baixas(10, TFrmCtaPagarBaixas::TModo::Estornar);
    // In reverse mode the fields and "Baixar" are off, and F4 leaves the title settled.
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Contas a Pagar - [Titulo já foi baixado]"));
    EXPECT_FALSE(e->btnBaixar->isEnabled());
    EXPECT_FALSE(e->pnlDados->isEnabled());
    tecla(e, Qt::Key_F4);
    EXPECT_EQ(quitado(10), QStringLiteral("SIM"));
    tela.clear();
    tela.answer(true);
    // With Yes queued, F6 reverses the settlement. The second message names the document, and
    // QUITADO goes back to "NAO".
    tecla(e, Qt::Key_F6);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(textos().value(1), QStringLiteral("Documento DOC-A foi reaberto."));
    delete e.data();
    EXPECT_EQ(quitado(10), QStringLiteral("NAO"));
}

TEST_F(ContasPagarTela, EntryWindowSavesWithF5AndLeavesWithF4)
{
    QPointer<TFrmIncluirCtaPagar> d = new TFrmIncluirCtaPagar(1);
    // The supplier is set before Novo so that the new entry starts on BETA.
    d->Logica().IdFornecedor = 6;
    d->Novo();
    mostrar(d);
    EXPECT_EQ(d->edtFornecedor->Nome(), QStringLiteral("BETA"));
    EXPECT_EQ(d->edtData->text(), QStringLiteral("31/07/2025"));
    // F5 with no document number is refused, and the focus is put on the document field.
    tecla(d, Qt::Key_F5);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("É Obrigatorio o numero do Documento!")});
    EXPECT_EQ(QApplication::focusWidget(), d->edtDocumento);
    QTest::keyClicks(d->edtDocumento, QStringLiteral("BOL-9"));
    d->edtValor->setFocus();
    // The amount is typed with a decimal comma. The query later reads it back as "75,3".
    QTest::keyClicks(d->edtValor, QStringLiteral("75,30"));
    // Without an analytic entry of the chart (none, then the group "2 DESPESAS"): refused, the
    // focus on "Plano de Contas".
    tela.clear();
    tecla(d, Qt::Key_F5);
    EXPECT_EQ(QApplication::focusWidget(), d->edtPlanoConta->CaixaCodigo());
    QTest::keyClicks(d->edtPlanoConta->CaixaCodigo(), QStringLiteral("4"));
    // Both refused saves show the same analytic-entry message, and the table still holds only the
    // two seeded titles.
    tecla(d, Qt::Key_F5);
    EXPECT_EQ(textos(), (QStringList{TFrmIncluirCtaPagarLogica::MensagemContaAnalitica,
                                     TFrmIncluirCtaPagarLogica::MensagemContaAnalitica}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR")), QStringLiteral("2"));
    d->edtPlanoConta->CaixaCodigo()->clear();
    // "283" is accepted as the chart entry, so F5 saves and the window is then flushed and
    // deleted.
    QTest::keyClicks(d->edtPlanoConta->CaixaCodigo(), QStringLiteral("283"));
    tecla(d, Qt::Key_F5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete d.data();
    // "CODIGO > 11" isolates the new row, because the seeding restarts the code generator well
    // above the seeded codes.
    EXPECT_EQ(linhas(QStringLiteral("SELECT FORNECEDOR, DOCUMENTO, VALOR FROM FIN_CTAPAGAR WHERE CODIGO > 11")),
              QStringList{QStringLiteral("6|BOL-9|75,3")});

    QPointer<TFrmIncluirCtaPagar> c = new TFrmIncluirCtaPagar(1);
    c->Novo();
    mostrar(c);
    QTest::keyClicks(c->edtDocumento, QStringLiteral("NADA"));
    // F4 leaves without saving. The count stays at 3 (two seeded titles plus BOL-9), so "NADA" was
    // never written.
    tecla(c, Qt::Key_F4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(c.isNull() || !c->isVisible());
    delete c.data();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR")), QStringLiteral("3"));
}

} // namespace
