// A card row stays tied to its sale. The counter's card dialog writes a sale's card rows; while
// the sale is still at the payment screen the office is not offered them and cannot settle them;
// once the sale is in force it settles one (crediting the bank), and a sale back at a payment
// screen with that row (as older versions left it) can neither delete it ("Excluir parcelas")
// nor clear its payments ("Limpar"); given up, the sale goes with its open rows and the settled
// one stays: the bank's credit and the rows agree.

#include <gtest/gtest.h>

#include "finance/cartao/TBaixaCartao.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "platform/db/TransactionGuard.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "pos/venda/TExclusaoVenda.h"
#include "tests/pos/pagamento/PagamentoTeste.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

class TituloAmarradoCartao : public PagamentoTeste
{
protected:
    void SetUp() override
    {
        PagamentoTeste::SetUp();
        saldoContaPix("100");
        // The card dialog: 100,00 on the credit method in three instalments.
        TFrmGerarParcelaCartaoLogica d(dm);
        d.FIDVenda = venda;
        d.FValorReceber = dinheiro("100");
        d.FTipo = QStringLiteral("CREDITO");
        d.AoExibir();
        d.IDFormaPagto = formaCredito;
        d.NSU = QStringLiteral("4242");
        ASSERT_TRUE(d.Parcelar());
        primeiro = valor(QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CARTAO WHERE IDVENDA = :V"), {{"V", venda}}).toInt();
        tela.clear();
    }
    static TOrigemBaixaCartao origem() { return {1, 1, QStringLiteral("ESCRITORIO")}; }
    // The rows the office's card window offers for settlement.
    int oferecidos()
    {
        TFrmControleCartaoLogica browser(dm.DBConexao, origem());
        browser.AtualizarCartoes();
        return browser.Abertos().rowCount();
    }
    // Settles the first card row of the sale into account 1 through the office's settlement.
    QString baixar()
    {
        TBaixaTituloCartao t;
        t.CODIGO = primeiro;
        t.DATA_PAGTO = QDate(2025, 8, 30);
        t.VALOR_PAGO = valorDinheiro(QStringLiteral("SELECT VALOR FROM FIN_CARTAO WHERE CODIGO = :C"), {{"C", primeiro}});
        t.CONTACAIXA = 1;
        try {
            TBaixaCartao(dm.DBConexao, origem()).BaixarTitulo(t);
        } catch (const TErroCartao& e) {
            return e.mensagem();
        }
        return QStringLiteral("OK");
    }
    // "rows (settled) | bank movements | account balance | the settled rows' credits less the movements".
    QString livros()
    {
        return linhas(QStringLiteral(
                          "SELECT (SELECT COUNT(*) || ' (' || COALESCE(SUM(IIF(QUITADO = 'SIM', 1, 0)), 0) || ')' FROM "
                          "FIN_CARTAO WHERE IDVENDA = :V), (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO), "
                          "(SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1), "
                          "(SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CONTA_CORRENTE_MOVIMENTO) - "
                          "(SELECT COALESCE(SUM(VALOR_LIQUIDO), 0) FROM FIN_CARTAO WHERE QUITADO = 'SIM') "
                          "FROM RDB$DATABASE"),
                      {{"V", venda}})
            .value(0);
    }
    void estadoDaVenda(const char* status)
    {
        SituacaoDeTeste::Levar(dm.DBConexao, venda,
                               {{QStringLiteral("STATUS"), QString::fromLatin1(status), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}},
                                {QStringLiteral("OPERACAO"), QStringLiteral("SAIDA"), {}}});
    }

    int primeiro = 0;
};

TEST_F(TituloAmarradoCartao, ASaleAtThePaymentScreenOffersNoCardRowAndASettledOneIsNeverDeleted)
{
    // At the payment screen: nothing offered, nothing settled.
    EXPECT_EQ(oferecidos(), 0);
    EXPECT_EQ(baixar(), TBaixaCartao::MensagemVendaNaoVigente);
    EXPECT_EQ(livros(), QStringLiteral("3 (0)|0|100|0"));

    // Concluded, the sale's rows are the office's to settle.
    estadoDaVenda("FATURADO");
    EXPECT_EQ(oferecidos(), 3);
    EXPECT_EQ(baixar(), QStringLiteral("OK"));
    const QString depois = livros();
    EXPECT_EQ(depois.section(u'|', 0, 1), QStringLiteral("3 (1)|1"));
    EXPECT_EQ(depois.section(u'|', 3), QStringLiteral("0"));

    // The sale back at a payment screen with a settled row, as an earlier version let a concluded
    // sale go back open: the counter deletes nothing.
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'ABERTO' WHERE CODIGO = :V"), {{"V", venda}});
    });
    EXPECT_EQ(oferecidos(), 0);
    tela.answer(true);
    TFrmGerarParcelaCartaoLogica d(dm);
    d.FIDVenda = venda;
    d.FTipo = QStringLiteral("CREDITO");
    d.AoExibir();
    d.ExcluirParcelas();
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().last().text.contains(TRecebiveisVenda::MensagemCartaoBaixado))
        << tela.messages().last().text.toStdString();
    EXPECT_THROW(TRecebiveisVenda(dm).DescartarPagamentos(venda), std::exception);
    EXPECT_EQ(livros(), depois);

    // The sale given up (the counter's cancel, a pending sale discarded, the lists' settling):
    // its open rows go with it, the settled one stays beside the bank's credit.
    {
        TransactionGuard guarda(dm.FDTransacao);
        TExclusaoVenda::TNumeroFiscal numero;
        ASSERT_TRUE(TExclusaoVenda::Excluir(dm.DBConexao, venda, QStringLiteral("PDV"), numero));
        guarda.commit();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}}), QStringLiteral("0"));
    EXPECT_EQ(livros(), QStringLiteral("1 (1)|") + depois.section(u'|', 1));
}

} // namespace
