// The payment windows offscreen, keyboard only (objectName and QTest): the three payments typed
// through the screen and its dialogs, each window's refusals and keys, and the PIX window's
// F5/Enter only while "Confirma" is enabled.

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "pos/pagamento/TFrmGeraParcelasPDV.h"
#include "pos/pagamento/TFrmGerarParcelaCartao.h"
#include "pos/pagamento/TFrmPagamentoPIXPDV.h"
#include "pos/pagamento/TFrmReceberChequePDV.h"
#include "pos/pagamento/TFrmRecebimento.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "tests/pos/pagamento/PagamentoTeste.h"
#include "tests/pos/pagamento/RoteirosPagamento.h"

namespace {

using RoteirosPagamento::Filho;

// Shows the window as the active one, so that its keys reach it.
void Ativar(QWidget* janela)
{
    // Keys sent by QTest go to the active window, so each dialog is shown and waited on before it
    // is driven.
    janela->show();
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
}

// Builds the payment screen for the fixture's 100,00 sale before each test and destroys it after.
class JanelasPagamento : public PagamentoTeste
{
protected:
    void SetUp() override
    {
        PagamentoTeste::SetUp();
        pgto = std::make_unique<TFrmPgtoPDV>(dm);
        // Without this, closing the screen (Esc, F5) could delete the object that the unique_ptr
        // still owns and would delete again.
        pgto->setAttribute(Qt::WA_DeleteOnClose, false);
        pgto->FormCreate();
        pgto->Logica().Carregar(venda);
        pgto->show();
        pgto->activateWindow();
    }
    void TearDown() override
    {
        // The screen was built on dm, so it is destroyed before the base fixture tears down the
        // shop and its connection.
        pgto.reset();
        PagamentoTeste::TearDown();
    }
    std::unique_ptr<TFrmPgtoPDV> pgto;
};

TEST_F(JanelasPagamento, CashAndDebitByKeyboard)
{
    // Before any payment, the amount due is the sale total and no change is owed, so the change
    // panel stays hidden.
    EXPECT_EQ(Filho<QLabel>(pgto.get(), "lblAPagar")->text(), QStringLiteral("R$ 100,00"));
    EXPECT_FALSE(Filho<QWidget>(pgto.get(), "pnlTroco")->isVisible());
    // The script queues answers for each modal dialog in the order the screen opens them;
    // concluido() confirms that every queued step was met.
    RoteiroModal roteiro;
    RoteirosPagamento::DinheiroEDebito(roteiro, *pgto);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(pgto->result(), QDialog::Accepted);
    EXPECT_EQ(pgto->Logica().FDinheiro, dinheiro("30"));
    EXPECT_EQ(pgto->Logica().FDebito, dinheiro("70"));
    // Only the debit reaches the card table: 70 with the NSU 555 typed in the card dialog; the
    // cash does not appear there.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, CARTAO_NSU, VALOR FROM FIN_CARTAO")),
              QStringList{QStringLiteral("CARTAO DEBITO|555|70")});
}

TEST_F(JanelasPagamento, InstalmentsAndAChequeByKeyboard)
{
    RoteiroModal roteiro;
    // A cheque of 40 is entered first, so the instalments cover the remaining 60 of the 100 total.
    RoteirosPagamento::ParcelasECheque(roteiro, *pgto, formaTres);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(pgto->result(), QDialog::Accepted);
    EXPECT_EQ(pgto->Logica().FCheque, dinheiro("40"));
    EXPECT_EQ(pgto->Logica().FParcelas, dinheiro("60"));
    EXPECT_EQ(pgto->Logica().FFormaPagtoParcela, QStringLiteral("CREDIARIO 3X"));
    // The screen's detail memo shows the same text that the logic builds.
    EXPECT_EQ(Filho<QPlainTextEdit>(pgto.get(), "mmDetalhamento")->toPlainText(), pgto->Logica().Memo());
}

TEST_F(JanelasPagamento, APixPaymentByKeyboard)
{
    RoteiroModal roteiro;
    const QString payload = RoteirosPagamento::PIX(roteiro, *pgto);
    EXPECT_TRUE(roteiro.concluido());
    // In the PIX payload, tag 54 with length 06 carries the amount 100.00.
    EXPECT_TRUE(payload.contains(QStringLiteral("5406100.00"))) << payload.toStdString();
    EXPECT_TRUE(payload.contains(QStringLiteral("0505%1").arg(venda).left(4))) << payload.toStdString();
    EXPECT_EQ(pgto->result(), QDialog::Accepted);
    EXPECT_EQ(pgto->Logica().FPIX, dinheiro("100"));
}

TEST_F(JanelasPagamento, TheScreensOtherKeys)
{
    // F5 with too little paid, the clear button answered No, F11 (asking, since the cash typed is
    // recorded on the sale, and naming it) answered Yes, Esc answered No and then Yes.
    RoteiroModal roteiro;
    // Queues the amount dialog's answer of 10 before F1 opens it.
    RoteirosPagamento::Valor(roteiro, "10");
    QTest::keyClick(pgto.get(), Qt::Key_F1);
    // With 10 paid against 100, F5 refuses and the screen stays open.
    QTest::keyClick(pgto.get(), Qt::Key_F5);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Valor pago é insuficiente para concluir venda."));
    // The message shown by F5 may take activation, so the screen is activated again before the
    // next click.
    Ativar(pgto.get());
    pgto->Logica().FDinheiro = dinheiro("10");
    pgto->Logica().AtualizarPagamentos();
    // The next question is answered No, so the cash stays.
    tela.answer(false);
    pgto.get()->findChild<QPushButton*>(QStringLiteral("btnLimpar"))->click();
    const QString pergunta = QStringLiteral("Limpar os pagamentos ja realizados?") +
                             TRecebiveisVenda::TextoPagamentosDescartados({QStringLiteral("Dinheiro: R$ 10,00")});
    EXPECT_EQ(ultimaMensagem(), pergunta);
    EXPECT_EQ(pgto->Logica().FDinheiro, dinheiro("10"));
    // Clears the recorded messages so that first() below is the F11 question.
    tela.clear();
    tela.answer(true);
    QTest::keyClick(pgto.get(), Qt::Key_F11);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().first().text, pergunta);
    // Answering Yes to F11 clears the cash.
    EXPECT_EQ(pgto->Logica().FDinheiro, Currency());
    pgto->Logica().FDinheiro = dinheiro("10");
    pgto->Logica().AtualizarPagamentos();
    tela.answer(false);
    QTest::keyClick(pgto.get(), Qt::Key_Escape);
    // Esc answered No leaves the sale open; answered Yes, it closes the screen and marks the
    // result as cancelled.
    EXPECT_TRUE(pgto->isVisible());
    tela.answer(true);
    QTest::keyClick(pgto.get(), Qt::Key_Escape);
    EXPECT_FALSE(pgto->isVisible());
    EXPECT_EQ(pgto->Logica().Resultado, TFrmPgtoPDVLogica::TResultado::Cancelada);
}

TEST_F(JanelasPagamento, TheAmountDialog)
{
    TFrmRecebimento dialogo;
    Ativar(&dialogo);
    // Enter on an empty amount is refused, and the dialog stays open.
    QTest::keyClick(dialogo.EditValor, Qt::Key_Return);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Nenhum valor informado."));
    EXPECT_TRUE(dialogo.isVisible());
    dialogo.EditValor->selectAll();
    QTest::keyClicks(dialogo.EditValor, QStringLiteral("12,345x"));
    // The edit accepts at most two decimals and no letters, so both the "5" and the "x" are
    // dropped.
    EXPECT_EQ(dialogo.EditValor->text(), QStringLiteral("12,34"));
    QTest::keyClick(dialogo.EditValor, Qt::Key_F5);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(dialogo.FVRecebido, dinheiro("12.34"));
    TFrmRecebimento saida;
    Ativar(&saida);
    // Esc rejects a fresh dialog without any amount being entered.
    QTest::keyClick(saida.EditValor, Qt::Key_Escape);
    EXPECT_EQ(saida.result(), QDialog::Rejected);
}

TEST_F(JanelasPagamento, ThePixWindowsKeysAndRefusals)
{
    // Both refusals happen before any window is shown: the amount must be above zero and the sale
    // id must not be 0.
    EXPECT_FALSE(TFrmPagamentoPIXPDV::ExibirPagamentoPIX(venda, QString(), Currency()));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Valor deve ser maior que zero para gerar PIX."));
    EXPECT_FALSE(TFrmPagamentoPIXPDV::ExibirPagamentoPIX(0, QString(), Currency(5)));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Erro: ID da venda deve ser informado."));

    TFrmPagamentoPIXPDV pix;
    pix.FIDVenda = venda;
    pix.FValorReceber = dinheiro("25");
    Ativar(&pix);
    // Enter before the code exists.
    QTest::keyClick(&pix, Qt::Key_Return);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("QR Code PIX não foi gerado corretamente."));
    // Generating fills the amount field and draws the QR image.
    ASSERT_TRUE(pix.GerarCodigo());
    EXPECT_EQ(pix.fleQREValor->text(), QStringLiteral("25,00"));
    EXPECT_FALSE(pix.imgQRE->pixmap().isNull());
    // While Confirma is disabled, neither F5 nor Enter closes the window.
    pix.btnConfirma->setEnabled(false);
    QTest::keyClick(&pix, Qt::Key_F5);
    QTest::keyClick(&pix, Qt::Key_Return);
    EXPECT_TRUE(pix.isVisible());
    pix.btnConfirma->setEnabled(true);
    QTest::keyClick(&pix, Qt::Key_Return);
    EXPECT_EQ(pix.result(), QDialog::Accepted);
    // After the window is accepted, the payload text box is empty.
    EXPECT_TRUE(pix.mQRE->toPlainText().isEmpty());

    TFrmPagamentoPIXPDV sair;
    sair.FIDVenda = venda;
    sair.FValorReceber = dinheiro("25");
    ASSERT_TRUE(sair.GerarCodigo());
    Ativar(&sair);
    // Esc rejects the window even when a code has already been generated.
    QTest::keyClick(&sair, Qt::Key_Escape);
    EXPECT_EQ(sair.result(), QDialog::Rejected);

    // The key is cleared in the table and company 1 is made active again, after which the PIX
    // window refuses to open.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_CHAVE = NULL"));
    empresa.DefinirEmpresaAtiva(1);
    EXPECT_FALSE(TFrmPagamentoPIXPDV::ExibirPagamentoPIX(venda, QString(), Currency(5)));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Erro: Chave PIX da empresa não configurada."));
}

TEST_F(JanelasPagamento, TheInstalmentDialogsKeys)
{
    definirFormaVenda(formaTres);
    TFrmGeraParcelasPDV parcelas(dm);
    parcelas.Abrir(dinheiro("90"), venda);
    Ativar(&parcelas);
    EXPECT_EQ(parcelas.windowTitle(), QStringLiteral("Gerar Parcelas (R$ 90,00)"));
    EXPECT_EQ(parcelas.EditNomeFormaPagto->text(), QStringLiteral("CREDIARIO 3X"));
    // F5 before F3 is refused, because no instalments exist yet.
    QTest::keyClick(&parcelas, Qt::Key_F5);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não há parcelas geradas."));
    QTest::keyClick(&parcelas, Qt::Key_F3);
    // F3 splits by the 0/30/60 schedule of "CREDIARIO 3X" into three rows.
    EXPECT_EQ(parcelas.GridParcelas->rowCount(), 3);
    QTest::keyClick(&parcelas, Qt::Key_Escape);
    // Esc alone does not leave; it only points to F5.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Clique em Gravar e Sair (F5)."));
    EXPECT_TRUE(parcelas.isVisible());
    tela.answer(true);
    QTest::keyClick(&parcelas, Qt::Key_F11);
    // F11 answered Yes discards and rejects, and leaves no receivable written.
    EXPECT_EQ(parcelas.result(), QDialog::Rejected);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER")), 0);

    // The sale total is raised to 300 so that it matches the amount given to the card dialog.
    executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 300 WHERE CODIGO = :V"), {{"V", venda}});
    TFrmGerarParcelaCartao cartao(dm);
    cartao.Abrir(dinheiro("300"), venda, QStringLiteral("CREDITO"));
    Ativar(&cartao);
    EXPECT_EQ(cartao.windowTitle(), QStringLiteral("Gerar Parcelas Cartão de Credito (R$ 300,00)"));
    // F3 with no method chosen is refused; Down picks the combo's first method, and F3 then gives
    // one invoice row and three instalment rows.
    QTest::keyClick(cartao.cbFormaPagto, Qt::Key_F3);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("É necessário informar a forma de pagamento"));
    QTest::keyClick(cartao.cbFormaPagto, Qt::Key_Down);
    QTest::keyClick(cartao.cbFormaPagto, Qt::Key_F3);
    EXPECT_EQ(cartao.GridFatura->rowCount(), 1);
    EXPECT_EQ(cartao.GridParcelas->rowCount(), 3);
    QTest::keyClick(cartao.cbFormaPagto, Qt::Key_Escape);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Clique em Gravar para Sair (F5)."));
    tela.answer(true);
    QTest::keyClick(cartao.cbFormaPagto, Qt::Key_F11);
    // F11 answered Yes clears the generated invoice; only then does Esc reject the dialog.
    EXPECT_EQ(cartao.GridFatura->rowCount(), 0);
    QTest::keyClick(cartao.cbFormaPagto, Qt::Key_Escape);
    EXPECT_EQ(cartao.result(), QDialog::Rejected);

    TFrmReceberChequePDV cheques(dm);
    cheques.Abrir(dinheiro("50"), venda);
    Ativar(&cheques);
    // F5 with no cheque entered is refused.
    QTest::keyClick(cheques.EditValor, Qt::Key_F5);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não há cheques geradas."));
    QTest::keyClicks(cheques.EditValor, QStringLiteral("50"));
    QTest::keyClick(cheques.EditValor, Qt::Key_Return);
    ASSERT_EQ(cheques.GridCheques->rowCount(), 1);
    EXPECT_EQ(cheques.lblTotais->text(), QStringLiteral("Cheques: 1 | Valor Total: R$ 50,00"));
    cheques.GridCheques->setCurrentCell(0, 0);
    tela.answer(true);
    // Ctrl+Delete on the selected row, answered Yes, removes the cheque.
    QTest::keyClick(cheques.GridCheques, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cheques.GridCheques->rowCount(), 0);
    QTest::keyClick(cheques.EditValor, Qt::Key_Escape);
    EXPECT_EQ(cheques.result(), QDialog::Rejected);
}

} // namespace
