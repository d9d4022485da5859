// A title's remainder stays tied to the title it came from, and each debt is counted once.
// Titles are settled and reversed through the settlement's own path: two payables of one
// supplier and day with the instalment "001" a purchase invoice gives, and two receivables typed
// with one document and date; the reversal of one never touches the other's remainder. A
// customer's partly received title owes its remainder once in the statement, the customer
// register and the dashboard.

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "core/TfrmUniversal.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/dashboard/TdmDashboard.h"
#include "finance/receber/relatorios/TRelatoriosReceber.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/receber/ContasReceberTeste.h"

namespace {

struct CasoAmarrado
{
    const char* nome;
    bool pagar;
    // The second title's remainder was settled before the first title's reversal.
    bool outroBaixado;
};

void PrintTo(const CasoAmarrado& c, std::ostream* os)
{
    *os << c.nome;
}

class TituloAmarrado : public ContasReceberTeste, public ::testing::WithParamInterface<CasoAmarrado>
{
protected:
    void SetUp() override
    {
        ContasReceberTeste::SetUp();
        fornecedor(5, QStringLiteral("DISTRIBUIDORA"));
        cliente(7, QStringLiteral("MARIA DA SILVA"), QStringLiteral("123.456.789-09"));
        caixa(1);
    }
    // Title `codigo` of 100,00 with document "001", of supplier 5 or customer 7, issued on
    // 01/07/2025.
    void titulo001(int codigo)
    {
        if (GetParam().pagar)
            ContasPagarTeste::titulo(codigo, 5, QStringLiteral("001"), QStringLiteral("100"));
        else
            titulo({.codigo = codigo, .cliente = 7, .documento = QStringLiteral("001"), .valor = QStringLiteral("100")});
    }
    TBaixaTitulo& baixa()
    {
        if (GetParam().pagar)
            return FPagar;
        return FReceber;
    }
    [[nodiscard]] QString tabela() const
    {
        return GetParam().pagar ? QStringLiteral("FIN_CTAPAGAR") : QStringLiteral("FIN_CTARECEBER");
    }
    // "origin|value|settled" of every remainder.
    QStringList restos()
    {
        return linhas(QStringLiteral("SELECT ID_TITULO_ORIGEM, VALOR, QUITADO FROM %1 WHERE COMPLEMENTAR = 'SIM'"
                                     " ORDER BY ID_TITULO_ORIGEM")
                          .arg(tabela()));
    }
    int restoDe(int codigo)
    {
        return valor(QStringLiteral("SELECT CODIGO FROM %1 WHERE ID_TITULO_ORIGEM = %2").arg(tabela()).arg(codigo))
            .toInt();
    }

    TBaixaContaPagar FPagar{dm.DBConexao};
    TBaixaContaReceber FReceber{dm.DBConexao};
};

TEST_P(TituloAmarrado, AReversalRemovesOnlyItsOwnTitlesRemainder)
{
    titulo001(10);
    titulo001(11);
    baixa().Baixar(operacaoReceber(10), edicao(QStringLiteral("60")), true);
    baixa().Baixar(operacaoReceber(11), edicao(QStringLiteral("70")), true);
    EXPECT_EQ(restos(), (QStringList{QStringLiteral("10|40|NAO"), QStringLiteral("11|30|NAO")}));
    if (GetParam().outroBaixado)
        baixa().Baixar(operacaoReceber(restoDe(11)), edicao(QStringLiteral("30")), false);

    baixa().Estornar(operacaoReceber(10));

    EXPECT_EQ(restos(), QStringList{GetParam().outroBaixado ? QStringLiteral("11|30|SIM") : QStringLiteral("11|30|NAO")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, QUITADO FROM %1 WHERE CODIGO IN (10, 11) ORDER BY CODIGO").arg(tabela())),
              (QStringList{QStringLiteral("10|NAO"), QStringLiteral("11|SIM")}));
    // The first title's money went back; the second's stays.
    if (GetParam().pagar) {
        EXPECT_EQ(liquidoCaixa(10), QStringLiteral("0"));
        EXPECT_EQ(liquidoCaixa(11), QStringLiteral("70"));
    } else {
        EXPECT_EQ(entradaCaixa(10), QStringLiteral("0"));
        EXPECT_EQ(entradaCaixa(11), QStringLiteral("70"));
    }
}

INSTANTIATE_TEST_SUITE_P(Titulos, TituloAmarrado,
                         ::testing::Values(CasoAmarrado{"payables", true, false},
                                           CasoAmarrado{"payables_other_remainder_settled", true, true},
                                           CasoAmarrado{"receivables", false, false},
                                           CasoAmarrado{"receivables_other_remainder_settled", false, true}),
                         [](const ::testing::TestParamInfo<CasoAmarrado>& p) { return std::string(p.param.nome); });

// Customer 7 owes 30,00 of an open title and 50,00 of a title of 100,00 half received on
// 01/07/2025, whose remainder falls due today: 80,00, whoever adds it up.
class TituloAmarradoSaldo : public ContasReceberTeste
{
protected:
    void SetUp() override
    {
        ContasReceberTeste::SetUp();
        empresa.DefinirEmpresaAtiva(1);
        cliente(7, QStringLiteral("MARIA DA SILVA"), QStringLiteral("123.456.789-09"));
        caixa(1);
        titulo({.codigo = 10, .cliente = 7, .documento = QStringLiteral("DUP-1"), .valor = QStringLiteral("100"),
                .vencimento = QDate(2025, 7, 10)});
        titulo({.codigo = 11, .cliente = 7, .documento = QStringLiteral("DUP-2"), .valor = QStringLiteral("30"),
                .vencimento = QDate(2025, 7, 31)});
        TEdicaoBaixa e = edicao(QStringLiteral("50"));
        e.DATA_PAGTO = QDate(2025, 7, 1);
        TBaixaContaReceber(dm.DBConexao).Baixar(operacaoReceber(10), e, true);
    }
};

TEST_F(TituloAmarradoSaldo, EveryTotalOfOpenReceivablesCountsEachDebtOnce)
{
    TFiltrosRelReceber f;
    f.DataIni = QDate(2025, 7, 1);
    f.DataFim = QDate(2025, 8, 31);
    f.OrdemDados = OrdemDadosReceber(0);
    QueryModel extrato(dm.DBConexao);
    extrato.setQuery(SqlRelatorioReceber(f, TTipoRelReceber::Extrato));
    VincularRelatorioReceber(extrato, f, 1);
    extrato.refresh();
    ASSERT_EQ(extrato.rowCount(), 3);

    TFrmCadClientesLogica clientes(dm.DBConexao);
    clientes.AtualizarHistorico(1, 7);

    TdmDashboard dados(dm.DBConexao);
    std::unique_ptr<TFrmDashboard> painel(CriarFormulario<TFrmDashboard>(nullptr));

    struct Leitura
    {
        const char* nome;
        Currency valor;
    };
    const Leitura leituras[] = {
        {"statement", TotaisRelReceber(extrato).Saldo},
        {"customer register", clientes.Totais().Saldo},
        {"dashboard, this month", painel->DadosFinanceiros().RestanteReceber},
        {"dashboard, today", painel->DadosFinanceiros().ReceberHoje},
    };
    for (const Leitura& l : leituras) {
        SCOPED_TRACE(l.nome);
        EXPECT_EQ(l.valor, Currency(80));
    }
}

} // namespace
