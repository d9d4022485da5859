// A store-credit sale an older version posted (its whole store credit in one 'PRAZO' movement,
// its 0-day instalment paid in cash at the counter, with no "ENTRADA A PRAZO" of its own),
// cancelled from either NFC-e list once its register has closed: the down payment goes back in
// cash from the user's register open now, once, and the drawer's readers agree.

#include <gtest/gtest.h>

#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"
#include "tests/support/FechamentoCaixa.h"

namespace {

struct CasoCancelamentoAntigo
{
    const char* nome;
    TListaNFCe lista;
};

class BalcaoGuardaCadaPagamentoCancelamento : public TodaVendaContada,
                                              public testing::WithParamInterface<CasoCancelamentoAntigo>
{
protected:
    // The cash handed back for the sale ('ESTORNO VENDA') in register `caixa`.
    Currency devolvido(int venda, int caixa)
    {
        return valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_DEBITO - VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO "
                                            "WHERE ID_VENDA = :V AND ID_CAIXA = :C AND ESPECIE = 'DINHEIRO' "
                                            "AND TIPO_MOVIMENTO = 'ESTORNO VENDA'"),
                             {{"V", venda}, {"C", caixa}});
    }
};

TEST_P(BalcaoGuardaCadaPagamentoCancelamento, AnOlderSalesDownPaymentGoesBackInCash)
{
    montarLojaDoMes();
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                            "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    // The store credit on 0/30: the first instalment, due on the sale's day, the down payment.
    executar(QStringLiteral("DELETE FROM CAD_FORMAPAGTODIAS WHERE CODIGO = :F"), {{"F", formaDuasParcelas}});
    for (const int dias : {0, 30})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                 {{"F", formaDuasParcelas}, {"D", dias}});
    abrirBalcao(false);
    // 21,00: 10,50 handed over in cash with the sale, 10,50 in 30 days.
    const int v = venderNoBalcao({{"A1", "2"}}, TPagamento::DuasParcelas);
    ASSERT_GT(v, 0);
    const int caixaDaVenda = caixaDaEmpresa(1);
    // As an older version posted it: the store credit whole, as 'PRAZO'.
    executar(QStringLiteral("DELETE FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND TIPO_MOVIMENTO = 'ENTRADA A PRAZO'"),
             {{"V", v}});
    executar(QStringLiteral("UPDATE CAIXA_MOVIMENTO SET VLR_CREDITO = 21 WHERE ID_VENDA = :V AND ESPECIE = 'PRAZO'"),
             {{"V", v}});
    ASSERT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(VALOR_PAGO) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND "
                                           "QUITADO = 'SIM'"),
                            {{"V", v}}),
              dinheiro("10,50"));
    balcao.reset();
    servicoBalcao.reset();

    // The register closes; the user opens another one.
    mensagens().answer(true); // "Confirma o fechamento do caixa ...?"
    ASSERT_EQ(FecharCaixaDoOperador(dm), caixaDaVenda);
    TfrmAberturaCaixaLogica abertura(dm);
    abertura.AoCriar();
    abertura.CarregarCaixasAbertos();
    mensagens().answer(true); // "Confirma a abertura do caixa...?"
    ASSERT_TRUE(abertura.AbrirCaixa());
    const int novo = abertura.IDCaixa();
    ASSERT_GT(novo, 0);

    ASSERT_TRUE(cancelarNaLista(GetParam().lista, v));
    EXPECT_EQ(devolvido(v, novo), dinheiro("10,50"));
    // The drawer of the register open now gave it: its closing, F7 and the cash book read it so.
    const TFiguras f = figuras(1, novo);
    EXPECT_TRUE(f.Fechamento.contains(QStringLiteral("Saldo Calculado=-10,50"))) << f.Fechamento.join(u' ').toStdString();
    // Once: a second cancellation hands nothing back.
    EXPECT_FALSE(cancelarNaLista(GetParam().lista, v));
    EXPECT_EQ(devolvido(v, novo), dinheiro("10,50"));
}

INSTANTIATE_TEST_SUITE_P(Tabela, BalcaoGuardaCadaPagamentoCancelamento,
                         testing::Values(CasoCancelamentoAntigo{"ListaDoCaixa", TListaNFCe::Caixa},
                                         CasoCancelamentoAntigo{"ListaDoEscritorio", TListaNFCe::Escritorio}),
                         [](const testing::TestParamInfo<CasoCancelamentoAntigo>& p) {
                             return std::string(p.param.nome);
                         });

} // namespace
