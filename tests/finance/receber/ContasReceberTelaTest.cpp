// The receivables' windows offscreen, driven by their component names and keys: the browser's
// empty start, its customer list and code edit, its three pages and their buttons, the opening
// by the registry's name; the settlement window's destinations, keys and captions; the entry
// window's defaults, upper case and F5.

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "finance/FormulariosFinanceiro.h"
#include "finance/receber/TFrmContaReceber.h"
#include "finance/receber/TFrmContaReceberLogica.h"
#include "finance/receber/TFrmCtaReceberBaixas.h"
#include "finance/receber/TFrmIncluirCtaReceber.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/receber/ContasReceberTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

// Fixture for the window tests: customer 7 (MARIA, with a CPF) and customer 8 (ANTONIO, without
// one), register 1, and two open titles, 10 of MARIA for 100 and 11 of ANTONIO for 50, so the
// grids can show one or two rows depending on the customer chosen.
class ContasReceberTela : public ContasReceberTeste
{
protected:
    // The base SetUp runs first because every helper below writes into the database it prepares.
    void SetUp() override
    {
        ContasReceberTeste::SetUp();
        cliente(7, QStringLiteral("MARIA"), QStringLiteral("123.456.789-09"));
        cliente(8, QStringLiteral("ANTONIO"));
        caixa(1);
        titulo({.codigo = 10, .cliente = 7, .documento = QStringLiteral("DOC-A"), .valor = QStringLiteral("100")});
        titulo({.codigo = 11, .cliente = 8, .documento = QStringLiteral("DOC-B"), .valor = QStringLiteral("50")});
    }
    // Makes the window the active one, so window-level key shortcuts such as F4, F5 and F6, and
    // QApplication::focusWidget, behave offscreen as they would on a desktop.
    void mostrar(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
    }
    // processEvents after the click lets anything the key posted run before the test asserts on
    // its effect.
    static void tecla(QWidget* w, Qt::Key k)
    {
        QTest::keyClick(w, k);
        QCoreApplication::processEvents();
    }
    // Encodes the five buttons in a fixed order (Incluir, Editar, Baixar, Estornar, Visualizar),
    // one character each: the first letter of the caption when enabled, '-' when not; "IEB-V"
    // means every button except Estornar is enabled.
    static QString botoes(TFrmContaReceber* j)
    {
        QString r;
        for (QPushButton* b : {j->btnIncluir, j->btnEditar, j->btnBaixar, j->btnEstornar, j->btnVisualizar})
            r += b->isEnabled() ? b->text().at(0) : u'-';
        return r;
    }
    // Walks visual positions and maps each to its logical column, skipping hidden ones, so the
    // list is the headers in the order the user sees them, not the model's order.
    static QStringList titulos(QTableView* g)
    {
        QStringList r;
        for (int v = 0; v < g->model()->columnCount(); ++v) {
            const int c = g->horizontalHeader()->logicalIndex(v);
            if (!g->isColumnHidden(c))
                r.append(g->model()->headerData(c, Qt::Horizontal).toString());
        }
        return r;
    }
    // Reads the title's QUITADO flag back as text, to show whether a settlement or a reversal
    // reached the table.
    QString quitado(int codigo)
    {
        return valor(QStringLiteral("SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = :C"), {{"C", codigo}});
    }
};

TEST_F(ContasReceberTela, BrowserCustomerPagesAndButtons)
{
    // The registry's factory gives the real window.
    QPointer<TFrmContaReceber> j = qobject_cast<TFrmContaReceber*>(CriarFrmContaReceber(nullptr));
    // qobject_cast yields null if the factory returns another kind of window, and the ASSERT stops
    // the test before the null is used.
    ASSERT_TRUE(j);
    mostrar(j);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Contas a Receber - Recebimento de Titulos"));
    // The browser opens with no customer chosen and an empty grid; item 0 is the "all customers"
    // entry.
    EXPECT_EQ(j->cbClientes->currentIndex(), -1);
    EXPECT_EQ(j->GridAbertos->model()->rowCount(), 0);
    EXPECT_EQ(j->cbClientes->itemText(0), QStringLiteral("<Todos os Clientes>"));
    EXPECT_EQ(j->btnHistorico->text(), QStringLiteral("Histórico de\nBaixa"));
    EXPECT_EQ(j->btnProdutos->text(), QStringLiteral("Histórico de\nProdutos"));

    // setCurrentIndex does not emit activated, which Qt emits only on a user's choice, so the
    // signal is emitted by hand to run the window's handler.
    j->cbClientes->setCurrentIndex(0);
    Q_EMIT j->cbClientes->activated(0);
    // Choosing "all" writes 0 into the code edit and lists both titles; only Visualizar is left
    // enabled.
    EXPECT_EQ(j->EditCodCliente->text(), QStringLiteral("0"));
    EXPECT_EQ(j->GridAbertos->model()->rowCount(), 2);
    EXPECT_EQ(botoes(j), QStringLiteral("----V"));
    EXPECT_EQ(titulos(j->GridAbertos),
              (QStringList{QStringLiteral("Código"), QStringLiteral("Nota Nº"), QStringLiteral("Data"),
                           QStringLiteral("Número"), QStringLiteral("Tipo"), QStringLiteral("Histórico"),
                           QStringLiteral("Vencimento"), QStringLiteral("Total")}));
    // Typing a code selects the customer.
    j->EditCodCliente->setFocus();
    // selectAll makes the typed "7" replace the "0" left by the previous choice instead of
    // producing "07".
    j->EditCodCliente->selectAll();
    QTest::keyClicks(j->EditCodCliente, QStringLiteral("7"));
    // Return commits the code: the combo shows the customer as "NAME | CPF", the grid keeps only
    // title 10, and the per-customer buttons except Estornar become enabled.
    tecla(j->EditCodCliente, Qt::Key_Return);
    EXPECT_EQ(j->cbClientes->currentText(), QStringLiteral("MARIA | 123.456.789-09"));
    EXPECT_EQ(j->GridAbertos->model()->rowCount(), 1);
    EXPECT_EQ(botoes(j), QStringLiteral("IEB-V"));

    // The history page swaps the buttons: only Estornar and Visualizar stay enabled there.
    j->btnHistorico->click();
    EXPECT_EQ(j->PageControl1->currentWidget(), j->GridBaixados);
    EXPECT_EQ(botoes(j), QStringLiteral("---EV"));
    // value(1) returns an empty string when fewer than two columns are visible, so a missing
    // column fails the comparison instead of crashing.
    EXPECT_EQ(titulos(j->GridBaixados).value(1), QStringLiteral("Data Compra"));
    j->btnProdutos->click();
    EXPECT_EQ(j->PageControl1->currentWidget(), j->GridProdutos);
    EXPECT_EQ(botoes(j), QStringLiteral("-----"));
    j->btnCarteira->click();
    EXPECT_EQ(j->PageControl1->currentWidget(), j->GridAbertos);

    // "Incluir" for all customers is refused before anything opens.
    j->cbClientes->setCurrentIndex(0);
    Q_EMIT j->cbClientes->activated(0);
    // With "all" chosen the button is disabled, so it is enabled by hand to reach the click
    // handler's own check.
    j->btnIncluir->setEnabled(true);
    j->btnIncluir->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Selecione um cliente específico para incluir conta!")});
    // If the window has already deleted itself, data() is null and the delete does nothing.
    delete j.data();
}

TEST_F(ContasReceberTela, SettlementWindowDestinationsKeysAndCaptions)
{
    QPointer<TFrmCtaReceberBaixas> d = new TFrmCtaReceberBaixas(1, 1, 1, terminal);
    // Abrir loads title 10 in settlement mode; the ASSERT stops the test if the title cannot be
    // loaded.
    ASSERT_TRUE(d->Abrir(10, TFrmCtaReceberBaixas::TModo::Baixar));
    // The name is set as the browser would set it; the name edit shows only the part before " | ".
    d->Logica().NomeCliente = QStringLiteral("MARIA | 123.456.789-09");
    mostrar(d);
    EXPECT_EQ(d->objectName(), QStringLiteral("FrmCtaReceberBaixas"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Contas a Receber - [Titulo Aberto]"));
    EXPECT_EQ(d->edtNomeCliente->text(), QStringLiteral("MARIA"));
    EXPECT_FALSE(d->btnEstornar->isEnabled());
    EXPECT_EQ(d->rgContaRecebimento->count(), 3);
    EXPECT_EQ(d->rgContaRecebimento->itemText(2), QStringLiteral("NAO"));
    // The account edit is always enabled.
    EXPECT_TRUE(d->gbDestino->isEnabled());
    // Index 1 is the destination that needs a bank account; the account box stays enabled after
    // the switch.
    d->rgContaRecebimento->setCurrentIndex(1);
    EXPECT_TRUE(d->gbDestino->isEnabled());
    // F4 with no amount is refused with its message, and the focus moves to the amount edit.
    tecla(d, Qt::Key_F4);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Informe o valor pago")});
    EXPECT_EQ(QApplication::focusWidget(), d->edtValorPago);
    d->edtValorPago->setText(QStringLiteral("100"));
    // Clearing the recorded messages makes the next textos() hold only what the next key produced.
    tela.clear();
    // The amount now passes, so the second check fires: destination 1 without an account, with the
    // focus on the account's code box.
    tecla(d, Qt::Key_F4);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Informe um conta BANCO")});
    EXPECT_EQ(QApplication::focusWidget(), d->edtContaCredito->CaixaCodigo());
    // Destination 0 sends the money to the register, so the settlement succeeds and 100 appears as
    // a register entry for title 10.
    d->rgContaRecebimento->setCurrentIndex(0);
    tela.clear();
    tecla(d, Qt::Key_F4);
    // Runs any deleteLater the settlement posted, so the QPointer is null if the window deleted
    // itself and the later delete does nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Baixa realizada com sucesso!")});
    delete d.data();
    EXPECT_EQ(quitado(10), QStringLiteral("SIM"));
    EXPECT_EQ(entradaCaixa(10), QStringLiteral("100"));

    // Visualizar: nothing but leaving; Esc closes.
    QPointer<TFrmCtaReceberBaixas> v = new TFrmCtaReceberBaixas(1, 1, 1, terminal);
    // Title 10 is now settled, so the view mode shows the "already settled" caption and leaves
    // only Esc to close the window.
    ASSERT_TRUE(v->Abrir(10, TFrmCtaReceberBaixas::TModo::Visualizar));
    mostrar(v);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Contas a Receber - [Titulo já foi baixado]"));
    EXPECT_FALSE(v->btnBaixar->isEnabled() || v->btnEstornar->isEnabled() || v->btnCancelar->isEnabled());
    tecla(v, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Esc may either delete or hide the window; both are accepted.
    EXPECT_TRUE(v.isNull() || !v->isVisible());
    delete v.data();

    // F6 reverses.
    QPointer<TFrmCtaReceberBaixas> e = new TFrmCtaReceberBaixas(1, 1, 1, terminal);
    ASSERT_TRUE(e->Abrir(10, TFrmCtaReceberBaixas::TModo::Estornar));
    mostrar(e);
    tela.clear();
    // The recorded presenter answers Yes to the confirmation, so the reversal goes ahead; the
    // reopen notice is the second message, after the question.
    tela.answer(true);
    tecla(e, Qt::Key_F6);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(textos().value(1), QStringLiteral("Documento DOC-A foi reaberto."));
    delete e.data();
    EXPECT_EQ(quitado(10), QStringLiteral("NAO"));
}

TEST_F(ContasReceberTela, EntryWindowDefaultsUpperCaseAndF5)
{
    QPointer<TFrmIncluirCtaReceber> d = new TFrmIncluirCtaReceber(1);
    // Starts a new title for customer 8, whose name the customer edit then shows.
    d->Novo(8);
    mostrar(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Lançar Contas a Receber"));
    EXPECT_EQ(d->edtCliente->Nome(), QStringLiteral("ANTONIO"));
    // The dates default to the clock's day and 30 days later: 31/07/2025 plus 30 days is
    // 30/08/2025.
    EXPECT_EQ(d->edtData->text(), QStringLiteral("31/07/2025"));
    EXPECT_EQ(d->dtpVencimento->date(), QDate(2025, 8, 30));
    EXPECT_EQ(d->rgProtesto->currentText(), QStringLiteral("NÃO"));
    d->edtDocumento->setFocus();
    // Lower-case input is stored upper case ("bol-9" becomes "BOL-9").
    QTest::keyClicks(d->edtDocumento, QStringLiteral("bol-9"));
    EXPECT_EQ(d->edtDocumento->text(), QStringLiteral("BOL-9"));
    d->edtValor->setFocus();
    QTest::keyClicks(d->edtValor, QStringLiteral("75,30"));
    // Index 3 of the protest choice is written as CARTORIO in the saved row.
    d->rgProtesto->setCurrentIndex(3);
    // No entry of the chart: refused, the focus on "Plano de Contas", where F8 offers the analytic
    // entries only (no group such as "1 RECEITAS") and Enter takes the one found.
    tela.clear();
    tecla(d, Qt::Key_F5);
    EXPECT_EQ(textos(), QStringList{TFrmIncluirCtaPagarLogica::MensagemContaAnalitica});
    // ASSERT, because the F8 below is sent to this box and would be meaningless if the focus were
    // elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), d->edtPlanoConta->CaixaCodigo());
    QStringList oferecidas;
    RoteiroModal roteiro;
    // The lambda runs against the search dialog F8 opens, before keyClick returns: it records the
    // offered names, then types the search and takes the match with Return; concluido() confirms
    // that it ran.
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [&oferecidas](QWidget* dialogo) {
        auto* pesquisa = static_cast<TFrmPesquisa*>(dialogo);
        // If the grid's model is not a QueryModel, the cast gives null, the loop collects nothing,
        // and the contains checks fail instead of crashing.
        const auto* modelo = qobject_cast<const QueryModel*>(pesquisa->GridPesquisa->model());
        for (int i = 0; modelo && i < modelo->rowCount(); ++i)
            oferecidas << modelo->field(i, QStringLiteral("NOME")).asString().trimmed();
        Digitar(QStringLiteral("vendas de"));
        Pressionar(Qt::Key_Return);
    });
    QTest::keyClick(d->edtPlanoConta->CaixaCodigo(), Qt::Key_F8);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_TRUE(oferecidas.contains(QStringLiteral("VENDAS DE MERCADORIAS"))) << oferecidas.join(u'|').toStdString();
    EXPECT_FALSE(oferecidas.contains(QStringLiteral("RECEITAS"))) << oferecidas.join(u'|').toStdString();
    EXPECT_EQ(d->edtPlanoConta->Codigo(), QStringLiteral("205"));
    // The search dialog took activation, so the entry window is made active again before F5 can
    // reach its shortcut.
    QApplication::setActiveWindow(d);
    tecla(d, Qt::Key_F5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete d.data();
    // CODIGO > 11 isolates the saved row, because the fixture's titles are 10 and 11 and the
    // generator was moved far above them; "75,30" comes back as 75,3, with the balance equal to
    // the amount.
    EXPECT_EQ(linhas(QStringLiteral("SELECT CLIENTE, DOCUMENTO, VALOR, VALOR_SALDO, QUITADO, PROTESTOSTATUS, ESPECIE,"
                                    " VENCIMENTO, ID_PLANO_CONTA FROM FIN_CTARECEBER WHERE CODIGO > 11")),
              QStringList{QStringLiteral("8|BOL-9|75,3|75,3|NAO|CARTORIO|CREDITOLOJA|30/08/2025|205")});
}

} // namespace
