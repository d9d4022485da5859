// The store-credit, cheque and card dialogs' logic on a real database: the rows they write, their
// refusals, the cheque limit on reopening, and the deletions.

#include <gtest/gtest.h>

#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "tests/pos/pagamento/PagamentoTeste.h"

namespace {

// Each helper sets the fixture's sale and the value to receive before AoExibir. The card helper
// sets the method and NSU only after AoExibir. receber and cartoes read the sale's rows in CODIGO
// order, so they compare in insert order as pipe-separated rows.
class DialogosPagamento : public PagamentoTeste
{
protected:
    TFrmGeraParcelasPDVLogica parcelas(const char* valor)
    {
        TFrmGeraParcelasPDVLogica d(dm);
        d.FIDVenda = venda;
        d.FValorReceber = dinheiro(valor);
        d.AoExibir();
        return d;
    }
    TFrmReceberChequePDVLogica cheques(const char* valor)
    {
        TFrmReceberChequePDVLogica d(dm);
        d.FIDVenda = venda;
        d.FValorReceber = dinheiro(valor);
        d.AoExibir();
        return d;
    }
    // Only the value varies between cheques; bank, document and due date are fixed, and the result
    // of AdicionarCheque is returned.
    bool cheque(TFrmReceberChequePDVLogica& d, const char* valor)
    {
        TChequeDigitado c;
        c.CHQ_BANCO = QStringLiteral("341");
        c.DOCUMENTO = QStringLiteral("000777");
        c.VENCIMENTO = QDate(2025, 8, 30);
        c.VALOR = dinheiro(valor);
        return d.AdicionarCheque(c);
    }
    TFrmGerarParcelaCartaoLogica cartao(const char* valor, const char* tipo, int forma, const char* nsu)
    {
        TFrmGerarParcelaCartaoLogica d(dm);
        d.FIDVenda = venda;
        d.FValorReceber = dinheiro(valor);
        d.FTipo = QString::fromLatin1(tipo);
        d.AoExibir();
        d.IDFormaPagto = forma;
        d.NSU = QString::fromLatin1(nsu);
        return d;
    }
    QStringList receber()
    {
        return linhas(QStringLiteral("SELECT ESPECIE, PARCELA, DOCUMENTO, NOTAFISCAL, VENCIMENTO, VALOR, QUITADO, CLIENTE, "
                                     "FORMA_PAGTO, HISTORICO FROM FIN_CTARECEBER WHERE IDVENDA = :V ORDER BY CODIGO"),
                      {{"V", venda}});
    }
    QStringList cartoes()
    {
        return linhas(QStringLiteral("SELECT ESPECIE, TIPO_CARTAO, PARCELA, CARTAO_NSU, CARTAO_BANDEIRA, VENCIMENTO, VALOR, "
                                     "QUITADO, NOTAFISCAL, DOCUMENTO FROM FIN_CARTAO WHERE IDVENDA = :V ORDER BY CODIGO"),
                      {{"V", venda}});
    }
};

TEST_F(DialogosPagamento, StoreCreditInstalmentsAndTheirRefusals)
{
    // No method on the sale.
    auto d = parcelas("90");
    d.GerarParcelas();
    EXPECT_EQ(ultimaMensagem().toStdString(), "É necessário informar a forma de pagamento");
    // No customer.
    d.DefinirCliente(0);
    d.DefinirFormaPagto(formaTres);
    d.GerarParcelas();
    EXPECT_EQ(ultimaMensagem().toStdString(), "É necessário informar um cliente");
    EXPECT_TRUE(receber().isEmpty());
    d.DefinirCliente(50);
    d.GerarParcelas();
    // With customer 50 and formaTres, 90 splits into three rows of 30. Documents run venda/001 to
    // /003, only the first row is marked SIM in QUITADO, and each row's history names the sale.
    const QString hist = QStringLiteral("ORIGEM: NFC-e | CÓDIGO DA VENDA: %1").arg(venda);
    const QString v = QString::number(venda);
    EXPECT_EQ(receber().join(u'\n').toStdString(), (QStringList{
                             QStringLiteral("CREDITOLOJA|1|%1/001|%1|31/07/2025|30|SIM|50|%2|%3").arg(v).arg(formaTres).arg(hist),
                             QStringLiteral("CREDITOLOJA|2|%1/002|%1|30/08/2025|30|NAO|50|%2|%3").arg(v).arg(formaTres).arg(hist),
                             QStringLiteral("CREDITOLOJA|3|%1/003|%1|29/09/2025|30|NAO|50|%2|%3").arg(v).arg(formaTres).arg(hist)}).join(u'\n').toStdString());
    EXPECT_EQ(d.FValorParcelas, dinheiro("90"));
    EXPECT_EQ(d.Parcelas().size(), 3);
    // Once generated, leaving asks for "Gravar"; generating again is refused.
    EXPECT_FALSE(d.Sair());
    EXPECT_EQ(ultimaMensagem().toStdString(), "Clique em Gravar e Sair (F5).");
    d.GerarParcelas();
    EXPECT_EQ(ultimaMensagem().toStdString(), "Fatura já existe");
    // Gravar writes the customer's document onto the sale's CLIENTE_CPFCNPJ.
    EXPECT_TRUE(d.Gravar());
    EXPECT_EQ(valor(QStringLiteral("SELECT CLIENTE_CPFCNPJ FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}}),
              QStringLiteral("52998224725"));
}

TEST_F(DialogosPagamento, BelowTheMinimumInstalmentNothingIsWritten)
{
    // The method's terms split 100 into instalments below its minimum, so nothing is written and
    // Confirmar then finds nothing generated.
    definirFormaVenda(forma("CREDIARIO MINIMO", "FPCREDITOLOJA", {30, 60, 90}, "0", "50"));
    auto d = parcelas("100");
    d.GerarParcelas();
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Não atingiu parcela minima exigida pelo sistema.")));
    EXPECT_TRUE(receber().isEmpty());
    EXPECT_FALSE(d.Confirmar());
    EXPECT_EQ(ultimaMensagem().toStdString(), "Não há parcelas geradas.");
}

TEST_F(DialogosPagamento, ChequesUpToTheRemainderAlsoOnReopening)
{
    auto d = cheques("100");
    // A zero cheque is refused, and Gravar with no cheques is refused with its own message.
    EXPECT_FALSE(cheque(d, "0"));
    EXPECT_EQ(ultimaMensagem().toStdString(), "Valor do cheque deve ser maior que zero.");
    EXPECT_FALSE(d.Gravar());
    EXPECT_EQ(ultimaMensagem().toStdString(), "Não há cheques geradas.");
    ASSERT_TRUE(cheque(d, "60"));
    // Above what the sale owes, the cheque's row is refused as it is typed: nothing written.
    EXPECT_FALSE(cheque(d, "40.01"));
    EXPECT_EQ(ultimaMensagem(), TRecebiveisVenda::MensagemAcimaDoTotal(dinheiro("100.01"), dinheiro("100")));
    EXPECT_EQ(d.Cheques().size(), 1);
    // Within the sale's total but above what this dialog was given to receive: Gravar refuses.
    d.FValorReceber = dinheiro("90");
    ASSERT_TRUE(cheque(d, "40"));
    // 60 + 40 = 100 exceeds the dialog's 90, so Gravar refuses. Restoring 100 below lets the same
    // two cheques be recorded.
    EXPECT_FALSE(d.Gravar());
    EXPECT_EQ(ultimaMensagem().toStdString(), "Valor total dos Cheque a maio, corrija.");
    d.FValorReceber = dinheiro("100");
    EXPECT_EQ(d.TextoTotais().toStdString(), "Cheques: 2 | Valor Total: R$ 100,00");
    EXPECT_TRUE(d.Gravar());
    EXPECT_EQ(d.FValorCheques, dinheiro("100"));

    // The payment screen reopens the dialog with nothing left: the cheques recorded still fit.
    TFrmPgtoPDVLogica pagamento(dm);
    // Carregar reads the recorded cheques of the sale into FCheque.
    pagamento.Carregar(venda);
    EXPECT_EQ(pagamento.FCheque, dinheiro("100"));
    // Reopened with 0 left to receive, Gravar must still accept the 100 already recorded.
    auto reaberto = cheques("0");
    EXPECT_TRUE(reaberto.Gravar());

    // "Excluir Parcelas" of the store-credit dialog removes its own instalments only: the cheques
    // the customer handed over stay (the sale grown by the instalments' 50,00, as nothing pays
    // more than it).
    executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 150 WHERE CODIGO = :V"), {{"V", venda}});
    definirFormaVenda(formaTres);
    auto p = parcelas("50");
    p.GerarParcelas();
    // The presenter is told to answer yes to the confirmation that ExcluirParcelas asks for.
    tela.answer(true);
    EXPECT_TRUE(p.ExcluirParcelas());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND "
                                          "ESPECIE = 'CREDITOLOJA'"),
                           {{"V", venda}}),
              0);
    // ReabrirVenda recomputes the totals: the cheques' 100 remain and the instalments drop to
    // zero.
    pagamento.ReabrirVenda();
    EXPECT_EQ(pagamento.FCheque, dinheiro("100"));
    EXPECT_EQ(pagamento.FParcelas, Currency());
}

TEST_F(DialogosPagamento, CardInstalmentsPerTransaction)
{
    // The total is raised to 350 so that the two cards, 300 and 50, both fit.
    executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 350, VALOR_PRODUTOS = 350 WHERE CODIGO = :V"), {{"V", venda}});
    auto d = cartao("300", "CREDITO", formaCredito, "123456");
    d.IndiceBandeira = d.Bandeiras().size() - 1;   // the house brand: IDFIS 950, ID 900
    ASSERT_EQ(d.Bandeiras().last().ID, 900);
    // 300 becomes three rows of 100 under NSU 123456. The brand column holds the IDFIS 950, not
    // the ID 900.
    ASSERT_TRUE(d.Parcelar());
    const QString v = QString::number(venda);
    EXPECT_EQ(cartoes().join(u'\n').toStdString(), (QStringList{
                             QStringLiteral("CARTAO CREDITO|CREDITO|1|123456|950|30/08/2025|100|NAO|321|%1/001").arg(v),
                             QStringLiteral("CARTAO CREDITO|CREDITO|2|123456|950|29/09/2025|100|NAO|321|%1/002").arg(v),
                             QStringLiteral("CARTAO CREDITO|CREDITO|3|123456|950|29/10/2025|100|NAO|321|%1/003").arg(v)}).join(u'\n').toStdString());
    // A second Parcelar on the same dialog is refused, and leaving is refused until Gravar.
    EXPECT_FALSE(d.Parcelar());
    EXPECT_EQ(ultimaMensagem().toStdString(), "Já foi gerado a parcela para esse cartão\rClique em Gravar para Sair (F5).");
    EXPECT_FALSE(d.Sair());
    EXPECT_EQ(ultimaMensagem().toStdString(), "Clique em Gravar para Sair (F5).");
    EXPECT_TRUE(d.Gravar());
    // After Gravar the dialog exposes the brand's IDFIS, its ID and the NSU.
    EXPECT_EQ(d.FBandeiraCartao, 950);
    EXPECT_EQ(d.FIDBandeiraCad, 900);
    EXPECT_EQ(d.FNumeroNSU.toStdString(), "123456");

    auto segundo = cartao("50", "CREDITO", formaCredito, "999");
    ASSERT_TRUE(segundo.Parcelar());
    ASSERT_TRUE(segundo.Gravar());
    // FValorCredito sums both transactions. Faturas lists one entry per NSU, the first labelled
    // with its brand and "CREDITO 3X".
    EXPECT_EQ(segundo.FValorCredito, dinheiro("350"));
    const QList<TFaturaCartao> faturas = segundo.Faturas();
    ASSERT_EQ(faturas.size(), 2);
    EXPECT_EQ(faturas[0].bandeira.toStdString(), "BANDEIRA DA CASA");
    EXPECT_EQ(faturas[0].tipo.toStdString(), "CREDITO 3X");
    EXPECT_EQ(faturas[0].valor, dinheiro("300"));
    EXPECT_EQ(faturas[1].nsu.toStdString(), "999");
    EXPECT_EQ(segundo.Parcelas(QStringLiteral("999")).size(), 3);

    // "Excluir Parcelas" takes the card shown (the second's NSU) only.
    tela.answer(true);
    // The first deletion removes only NSU 999's rows, leaving three rows and 300, and the
    // selection moves to 123456. The second deletion removes those too.
    segundo.ExcluirParcelas();
    EXPECT_EQ(cartoes().size(), 3);
    EXPECT_EQ(segundo.FValorCredito, dinheiro("300"));
    EXPECT_EQ(segundo.NSUSelecionado, QStringLiteral("123456"));
    tela.answer(true);
    segundo.ExcluirParcelas();
    EXPECT_TRUE(cartoes().isEmpty());
    EXPECT_EQ(segundo.FValorCredito, Currency());
}

TEST_F(DialogosPagamento, LeavingTheCardDialogKeepsTheSalesCardColumns)
{
    // The sale's method, brand type and authorization are preset. A dialog with no method and no
    // NSU refuses both Parcelar and Gravar, yet Sair succeeds and leaves those columns as they
    // were.
    executar(QStringLiteral("UPDATE VENDAS SET ID_FORMAPAGTO = :F, CARTAO_TPBANDEIRA = '01', "
                            "CARTAO_NUMERO_AUTORIZACAO = 'AUT1' WHERE CODIGO = :V"),
             {{"F", formaTres}, {"V", venda}});
    auto d = cartao("10", "DEBITO", 0, "");
    EXPECT_FALSE(d.Parcelar());
    EXPECT_EQ(ultimaMensagem().toStdString(), "É necessário informar a forma de pagamento");
    EXPECT_FALSE(d.Gravar());
    EXPECT_EQ(ultimaMensagem().toStdString(), "Não há parcelas geradas.");
    EXPECT_TRUE(d.Sair());
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_FORMAPAGTO, CARTAO_TPBANDEIRA, CARTAO_NUMERO_AUTORIZACAO FROM VENDAS "
                                    "WHERE CODIGO = :V"), {{"V", venda}}),
              QStringList{QStringLiteral("%1|01|AUT1").arg(formaTres)});
}

} // namespace
