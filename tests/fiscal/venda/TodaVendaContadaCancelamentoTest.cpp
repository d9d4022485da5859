// A sale on two store-credit instalments, the first already received in money at the register,
// cancelled from the counter's list and from the office's, fiscal (NFC-e) and not: every path
// leaves the same marks on the sale, keeps the title received and its movement, cancels the
// title still open, and takes the sale's own movement out of the register's money, so that the
// closing, the counter's printed summary (F7) and the cash book read the register alike.

#include <gtest/gtest.h>

#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/Query.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"

namespace {

class TodaVendaContadaCancelamento : public TodaVendaContada
{
protected:
    // The sale's marks, the same for every path.
    QString marcas(int v)
    {
        return valor(QStringLiteral("SELECT TRIM(OPERACAO) || '/' || TRIM(STATUS) || '/' || TRIM(NFE_SITUACAOCODIGO) "
                                    "|| '/' || NFE_SITUACAOSEFAZ || '/' || ID_PLANO_CONTAS || '/' || "
                                    "IIF(CANCELAMENTO_DATA IS NULL, 'sem data', 'com data') FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", v}});
    }
    // "QUITADO:VALOR_PAGO" of the sale's titles by due date, and what moved for each.
    QStringList titulos(int v)
    {
        QStringList r;
        Query q(dm.DBConexao, QStringLiteral("SELECT R.CODIGO, TRIM(R.QUITADO), R.VALOR_PAGO, "
                                             "(SELECT COALESCE(SUM(M.VLR_CREDITO - M.VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO M "
                                             " WHERE M.DOCUMENTO = 'CTARECEBER:' || R.CODIGO AND M.ESTORNADO = 'NAO') "
                                             "FROM FIN_CTARECEBER R WHERE R.IDVENDA = :V ORDER BY R.VENCIMENTO, R.CODIGO"));
        q.param(QStringLiteral("V")).setInteger(v);
        for (q.open(); !q.eof(); q.next())
            r << QStringLiteral("%1:%2 mov %3")
                     .arg(q.field(1).asString(), reais(q.field(2).asCurrency()), reais(q.field(3).asCurrency()));
        return r;
    }
    // The sale's own register movements still in force.
    QString movimentosDaVenda(int v)
    {
        return reais(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO "
                                                  "WHERE ID_VENDA = :V AND ESTORNADO = 'NAO' AND STATUS_MOVIMENTO = 'ATIVO'"),
                                    {{"V", v}}));
    }
};

struct CasoCancelamento
{
    const char* nome;
    TListaNFCe lista;
    bool fiscal;
};

TEST_F(TodaVendaContadaCancelamento, EveryListKeepsTheTitleReceivedAndTakesTheSaleOutOfTheRegister)
{
    montarLojaDoMes();
    const int caixa = caixaDaEmpresa(1);
    const CasoCancelamento casos[] = {
        {"counter's list, NFC-e", TListaNFCe::Caixa, true},
        {"counter's list, non-fiscal", TListaNFCe::Caixa, false},
        {"office's list, NFC-e", TListaNFCe::Escritorio, true},
        {"office's list, non-fiscal", TListaNFCe::Escritorio, false},
    };
    // Each sale's 21,00 in two titles of 10,50; the first received in money.
    Currency recebido;
    QStringList marcasDosCaminhos;
    for (const CasoCancelamento& c : casos) {
        SCOPED_TRACE(c.nome);
        abrirBalcao(c.fiscal);
        const int v = venderNoBalcao({{"A1", "2"}}, TPagamento::DuasParcelas);
        EXPECT_EQ(coluna(v, "STATUS"), c.fiscal ? QStringLiteral("TRANSMITIDO") : QStringLiteral("FATURADO"));
        EXPECT_EQ(movimentosDaVenda(v), QStringLiteral("21,00"));
        receberPrimeiraParcela(v);
        recebido += Currency::fromText(QStringLiteral("10,50"));
        ASSERT_EQ(titulos(v), (QStringList{QStringLiteral("SIM:10,50 mov 10,50"), QStringLiteral("NAO:0,00 mov 0,00")}));

        ASSERT_TRUE(cancelarNaLista(c.lista, v));
        marcasDosCaminhos << marcas(v);
        // The title received stays with its movement; the open one is cancelled, not deleted.
        EXPECT_EQ(titulos(v), (QStringList{QStringLiteral("SIM:10,50 mov 10,50"), QStringLiteral("CENCELADO:0,00 mov 0,00")}));
        EXPECT_EQ(movimentosDaVenda(v), QStringLiteral("0,00"));
        // A second cancellation changes nothing.
        EXPECT_FALSE(cancelarNaLista(c.lista, v));

        // The register holds exactly the instalments received, by every reader.
        const TFiguras f = figuras(1, caixa);
        const QString dinheiro = reais(recebido);
        EXPECT_TRUE(f.Fechamento.contains(QStringLiteral("Saldo Calculado=") + dinheiro)) << f.Fechamento.join(u' ').toStdString();
        EXPECT_TRUE(f.Fechamento.contains(QStringLiteral("Outros=0,00"))) << f.Fechamento.join(u' ').toStdString();
        EXPECT_TRUE(f.Fechamento.contains(QStringLiteral("Venda Bruta=0,00"))) << f.Fechamento.join(u' ').toStdString();
        // F7's payment lines are the sales' (none left in force); the instalments received are
        // the drawer's other cash.
        EXPECT_TRUE(f.ResumoF7.contains(QStringLiteral("Dinheiro 0,00"))) << f.ResumoF7.join(u' ').toStdString();
        EXPECT_TRUE(f.ResumoF7.contains(QStringLiteral("TOTAL RECEBIDO 0,00"))) << f.ResumoF7.join(u' ').toStdString();
        EXPECT_TRUE(f.ResumoF7.contains(QStringLiteral("Outros em dinheiro ") + dinheiro))
            << f.ResumoF7.join(u' ').toStdString();
        EXPECT_TRUE(f.ResumoF7.contains(QStringLiteral("TOTAL DA GAVETA ") + dinheiro));
        EXPECT_TRUE(f.ResumoF7.contains(QStringLiteral("=Venda Liquida 0,00")));
        EXPECT_TRUE(f.ResumoCaixa.contains(QStringLiteral("Dinheiro ") + dinheiro)) << f.ResumoCaixa.join(u' ').toStdString();
        EXPECT_TRUE(f.ResumoCaixa.contains(QStringLiteral("=Venda Liquida 0,00")));
        EXPECT_TRUE(f.VendasCaixa.isEmpty());
        EXPECT_EQ(f.CardMes, QStringLiteral("0,00"));
        EXPECT_EQ(f.DRE, (QStringList{QStringLiteral("1=0,00"), QStringLiteral("2=0,00")}));
    }
    // The same marks whichever list cancelled it.
    marcasDosCaminhos.removeDuplicates();
    EXPECT_EQ(marcasDosCaminhos,
              QStringList{QStringLiteral("CANCELADO/CANCELADO/3/CANCELADO/%1/com data").arg(ContaCanceladas)});
}

} // namespace
