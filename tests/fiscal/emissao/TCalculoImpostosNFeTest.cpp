// The NF-e item chain on the fiscal test shop: what it reads of the product (by reference, else
// by code), of the company and of the PIS/COFINS tables, the messages of the rate-type look-up,
// and the sale's totals from its item rows.

#include <gtest/gtest.h>

#include "core/caixa/TOrdemTravas.h"
#include "fiscal/emissao/TCalculoImpostosNFe.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Errors.h"
#include "tests/support/TLojaFiscalTeste.h"

using namespace ImpostosNFe;

namespace {

class CalculoImpostosNFeBanco : public TLojaFiscalTeste
{
protected:
    void SetUp() override { montarLoja({{"REGIME_TRIB", 3}}); }

    // An item of 3 × 10,00 with 10 % off, ICMS 18 %, PIS 1,65 % and COFINS 7,6 % of situation 1.
    static TItemNFe item(int produto)
    {
        TItemNFe i;
        i.ID_PRODUTO = produto;
        i.REFERENCIA_PRODUTO = QString::number(produto);
        i.QUANTIDADE = Currency(3);
        i.VLR_UNIT = Currency(10);
        i.DESCONTO = Currency(10);
        i.ICMS = Currency(18);
        i.PPIS = dinheiro("1.65");
        i.PCOFINS = dinheiro("7.6");
        i.IDCSTPIS = 1;
        i.IDCSTCOFINS = 1;
        return i;
    }
};

TEST_F(CalculoImpostosNFeBanco, RateTypeLookUp)
{
    TCalculoImpostosNFe calculo(dm.DBConexao);
    EXPECT_EQ(calculo.ObterTipoAliquotaCST(1, QStringLiteral("CAD_CST_PIS")), QStringLiteral("BASICA"));
    EXPECT_EQ(calculo.ObterTipoAliquotaCST(2, QStringLiteral("CAD_CST_COFINS")), QStringLiteral("DIFERENCIADA"));
    struct Caso
    {
        int id;
        const char* tabela;
        const char* mensagem;
    };
    for (const Caso& c : {Caso{0, "CAD_CST_PIS", "ID de CST inválido: 0"},
                          Caso{100, "CAD_CST_COFINS", "ID de CST inválido: 100"},
                          Caso{77, "CAD_CST_PIS", "CST 77 não encontrado na tabela CAD_CST_PIS"},
                          Caso{1, "CAD_PRODUTOS", "Tabela de CST inválida: CAD_PRODUTOS"}}) {
        try {
            (void)calculo.ObterTipoAliquotaCST(c.id, QString::fromLatin1(c.tabela));
            ADD_FAILURE() << c.mensagem;
        } catch (const PlatformError& erro) {
            EXPECT_EQ(erro.mensagem(), QString::fromUtf8(c.mensagem));
        }
    }
}

TEST_F(CalculoImpostosNFeBanco, ChainReadsTheProductAndTheTables)
{
    const int r20 = inserirProduto({{"REFERENCIA", QStringLiteral("R20")}, {"ID_CST_ICMS", 20}, {"REDBC_ICMS", moeda("33.33")}});
    // A product whose reference is the other's code: the item's own product still decides.
    const int outro = inserirProduto({{"REFERENCIA", QString::number(r20)}, {"ID_CST_ICMS", 0}});
    TCalculoImpostosNFe calculo(dm.DBConexao);

    // 27,00 net, reduced by 33,33 % to 18,00, ICMS 3,24; PIS/COFINS on 14,76.
    TItemNFe reduzido = item(r20);
    EXPECT_EQ(calculo.CalcularItem(reduzido), QString());
    EXPECT_EQ(reduzido.VLR_TOTAL, Currency(27));
    EXPECT_EQ(reduzido.VLR_DESCONTO, Currency(3));
    EXPECT_EQ(reduzido.BASE_ICMS, dinheiro("18"));
    EXPECT_EQ(reduzido.VLR_ICMS, dinheiro("3.24"));
    EXPECT_EQ(reduzido.VPIS, dinheiro("0.24"));
    EXPECT_EQ(reduzido.VCOFINS, dinheiro("1.12"));

    TItemNFe codigo = item(outro);
    EXPECT_EQ(calculo.CalcularItem(codigo), QString());
    EXPECT_EQ(codigo.BASE_ICMS, Currency(27));

    // No product: no situation, so no ICMS and no rate.
    TItemNFe nenhum = item(0);
    EXPECT_EQ(calculo.CalcularItem(nenhum), QString());
    EXPECT_EQ(nenhum.BASE_ICMS, Currency());
    EXPECT_EQ(nenhum.ICMS, Currency());

    // A PIS situation charged per unit: the message, and both taxes 0.
    TItemNFe unidade = item(r20);
    unidade.IDCSTPIS = 3;
    EXPECT_EQ(calculo.CalcularItem(unidade), QStringLiteral("CST com alíquota por UNIDADE requer implementação "
                                                            "específica. Entre em contato com o suporte técnico."));
    EXPECT_EQ(unidade.VPIS, Currency());
    EXPECT_EQ(unidade.VCOFINS, Currency());
    EXPECT_EQ(unidade.VLR_ICMS, dinheiro("3.24"));
}

class TotaisNFeBanco : public TLojaFiscalTeste
{
protected:
    // A sale of two items of the shop's first product (regime and reform as given), with freight
    // 5,00 and insurance 1,00 on the sale.
    int venda(int regime, const char* reforma)
    {
        montarLoja({{"REGIME_TRIB", regime}, {"GERA_REFORMA_TRIBUTARIA", QString::fromLatin1(reforma)}});
        const int p = produtos().at(0);
        const int v = inserirVenda();
        inserirItem(v, 1, p,
                    {{"QUANTIDADE", moeda("3")}, {"VLR_UNIT", moeda("10")}, {"VLR_DESCONTO", moeda("3")},
                     {"VLR_TOTAL", moeda("27")}, {"BASE_ICMS", moeda("27")}, {"VLR_ICMS", moeda("4.86")},
                     {"VLR_IPI", moeda("1.35")}, {"VPIS", moeda("0.37")}, {"VCOFINS", moeda("1.68")},
                     {"VLR_OUTROS", moeda("2")}, {"VLR_CUSTO_PRODUTO", moeda("6")}, {"VLR_IBS_UF", moeda("0.03")},
                     {"VLR_CBS", moeda("0.24")}, {"VLR_IS", moeda("0.5")}, {"VLR_BASE_IBS_CBS", moeda("27")}});
        inserirItem(v, 2, p,
                    {{"QUANTIDADE", moeda("0.345")}, {"VLR_UNIT", moeda("12.99")}, {"VLR_TOTAL", moeda("4.48")},
                     {"BASE_ICMS", moeda("4.48")}, {"VLR_ICMS", moeda("0.81")}, {"VLR_IS", moeda("0.1")},
                     {"VLR_BASE_IBS_CBS", moeda("4.48")}});
        executar(QStringLiteral("UPDATE VENDAS SET VLR_FRETE = 5, VLR_SEGURO = 1 WHERE CODIGO = :V"), {{"V", v}});
        return v;
    }
    Currency coluna(int v, const char* nome)
    {
        return valorDinheiro(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(QString::fromLatin1(nome)),
                             {{"V", v}});
    }
};

TEST_F(TotaisNFeBanco, NormalRegimeWithoutReform)
{
    const int v = venda(3, "NAO");
    TCalculoImpostosNFe calculo(dm.DBConexao);
    calculo.AtualizarTotais(v);
    EXPECT_FALSE(calculo.CalculandoImpostos());
    // 27,00 + 4,48 + freight 5,00 + insurance 1,00 + IPI 1,35 + other charges 2,00.
    EXPECT_EQ(coluna(v, "TOTAL_NF"), dinheiro("40.83"));
    EXPECT_EQ(coluna(v, "VLR_DESCONTO"), dinheiro("3"));
    EXPECT_EQ(coluna(v, "QTDE_PRODUTOS"), dinheiro("3.345"));
    // 30,00 + 4,48155 at four decimals.
    EXPECT_EQ(coluna(v, "VALOR_PRODUTOS"), dinheiro("34.4816"));
    EXPECT_EQ(coluna(v, "ICMS_VALOR"), dinheiro("5.67"));
    EXPECT_EQ(coluna(v, "VLR_ICMS"), dinheiro("5.67"));
    EXPECT_EQ(coluna(v, "ICMS_BASECALCULO"), dinheiro("31.48"));
    EXPECT_EQ(coluna(v, "IPI_VALOR"), dinheiro("1.35"));
    EXPECT_EQ(coluna(v, "VLR_PIS"), dinheiro("0.37"));
    EXPECT_EQ(coluna(v, "VLR_COFINS"), dinheiro("1.68"));
    EXPECT_EQ(coluna(v, "VLR_DESPESAS_ASSESSORIAS"), dinheiro("2"));
    EXPECT_EQ(coluna(v, "VLR_CUSTO_PRODUTO"), dinheiro("18"));
    EXPECT_EQ(coluna(v, "VLR_IS"), Currency());
}

TEST_F(TotaisNFeBanco, SimplesNacionalWithReform)
{
    const int v = venda(1, "SIM");
    TCalculoImpostosNFe calculo(dm.DBConexao);
    calculo.AtualizarTotais(v);
    // The selective tax 0,60 is part of what the customer owes.
    EXPECT_EQ(coluna(v, "TOTAL_NF"), dinheiro("41.43"));
    for (const char* zero : {"ICMS_VALOR", "VLR_ICMS", "ICMS_BASECALCULO"})
        EXPECT_EQ(coluna(v, zero), Currency()) << zero;
    EXPECT_EQ(coluna(v, "VLR_IS"), dinheiro("0.6"));
    EXPECT_EQ(coluna(v, "VLR_IBS_UF"), dinheiro("0.03"));
    EXPECT_EQ(coluna(v, "VLR_CBS"), dinheiro("0.24"));
    EXPECT_EQ(coluna(v, "VLR_BASE_IBS_CBS"), dinheiro("31.48"));

    EXPECT_THROW(calculo.AtualizarTotais(v + 1000), PlatformError);
    EXPECT_FALSE(calculo.CalculandoImpostos());
}

// Another terminal holds the sale's row past the lock's wait: the totals' write is refused naming
// the sale (still a lock conflict for the callers that try again), and the stored totals stay.
TEST_F(TotaisNFeBanco, NadaPresoNaEsperaHeldSaleIsToldByName)
{
    const int v = venda(3, "NAO");
    const Currency antes = coluna(v, "TOTAL_NF");
    Connection outra;
    outra.open(banco.banco().params());
    Transaction segura(outra);
    segura.start();
    Query trava(outra, QStringLiteral("SELECT CODIGO FROM VENDAS WHERE CODIGO = :V WITH LOCK"));
    trava.setTransaction(&segura);
    trava.param(QStringLiteral("V")).setInteger(v);
    trava.open();
    trava.close();
    TCalculoImpostosNFe calculo(dm.DBConexao);
    try {
        calculo.AtualizarTotais(v);
        ADD_FAILURE() << "written over a held sale";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLockConflict());
        EXPECT_EQ(e.userText(), TOrdemTravas::TextoOcupado(TOrdemTravas::NomeVenda(v)));
    }
    segura.rollback();
    outra.close();
    EXPECT_EQ(coluna(v, "TOTAL_NF"), antes);
    EXPECT_FALSE(calculo.CalculandoImpostos());
}

} // namespace
