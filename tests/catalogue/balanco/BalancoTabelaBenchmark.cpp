// A complete stock count of N products finalised in its one transaction, and a price table of
// M products generated item by item, on the embedded database, beside the data layer's single-row
// round trip (INSERT plus SELECT by key, each committed) measured in the same run on the same
// database. Figures from a run by hand (ctest runs it once at a tiny size):
//
//     build/tests/catalogue/zavo_balanco_tabela_benchmark [products of the count] [products of the table]
//
// The database is a new one with the whole schema and forced writes on, as a shop's is.

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "catalogue/balanco/TBalancoEstoqueLogica.h"
#include "catalogue/tabelapreco/TTabelaPrecoLogica.h"
#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/BenchmarkBanco.h"

using namespace benchmark_banco;

namespace {

class SemJanelaBalanco : public IBalancoJanela
{
public:
    bool EditarNovoBalanco(TNovoBalanco&) override { return false; }
    std::optional<Currency> PedirQuantidade() override { return std::nullopt; }
    std::optional<int> EscolherBalancoFechado(Connection&, int) override { return std::nullopt; }
    void Ocupado(bool) override {}
    void EstadoCarregado() override {}
};

class SemJanelaTabela : public ITabelaPrecoJanela
{
public:
    void Executando(bool) override {}
    void Progresso(int, int) override {}
    void ProcessarMensagens() override {}
};

double segundos(const std::function<void()>& passo)
{
    const auto t0 = std::chrono::steady_clock::now();
    passo();
    const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
    return s.count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int contagem = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int tabela = argc > 2 ? std::atoi(argv[2]) : 10000;
    QTemporaryDir pasta;
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toUtf8());
    TEstadoMensagensLog estado;
    TdmConexao dm;
    dmConexao = &dm;
    try {
        Connection& c = dm.DBConexao;
        criarBanco(c, pasta.filePath(QStringLiteral("balanco.fdb")));
        executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        TSessaoUsuario usuario;
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        {
            Query p(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, ESTOQUESALDO)"
                                      " VALUES (1, :REFERENCIA, :DESCRICAO, :PRC_VENDA, :ESTOQUESALDO)"));
            TransactionGuard guarda(c);
            for (int i = 1; i <= std::max(contagem, tabela); ++i) {
                p.param(QStringLiteral("REFERENCIA")).setString(QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')));
                p.param(QStringLiteral("DESCRICAO")).setString(QStringLiteral("Produto %1").arg(i));
                p.param(QStringLiteral("PRC_VENDA")).setCurrency(Currency::fromRaw(10000 + i));
                // The count covers the first `contagem` products; the others are inactive.
                p.param(QStringLiteral("ESTOQUESALDO")).setCurrency(Currency(i % 7 + 1));
                p.execute();
            }
            guarda.commit();
            executar(c, QStringLiteral("UPDATE CAD_PRODUTOS SET ATIVO = 'NAO' WHERE CODIGO > ") + QString::number(contagem));
        }

        IdaEVolta idaEVolta(c);
        porSegundo(50, [&](int i) { idaEVolta(1000000 + i); });
        const double base = porSegundo(1000, [&](int i) { idaEVolta(i); });

        // A complete count with nothing entered: every product goes to 0.
        executar(c, QStringLiteral("INSERT INTO BALANCO_ESTOQUE (FK_EMPRESA, STATUS, TIPO) VALUES (1, 'ABERTO', 'COMPLETO')"));
        SemJanelaBalanco janelaBalanco;
        TBalancoEstoqueLogica balanco(c, janelaBalanco, 1, 1, QStringLiteral("Bench"));
        balanco.CarregarEstado();
        bool fechou = false;
        const double sBalanco = segundos([&] { fechou = balanco.FinalizarConfirmado(); });
        if (!fechou)
            throw std::runtime_error("o balanço não fechou");

        EditBuffer tabelas(c);
        tabelas.setSql(QStringLiteral("SELECT * FROM TPRECO"));
        tabelas.setTable(QStringLiteral("TPRECO"), QStringLiteral("CODIGO"));
        tabelas.open();
        tabelas.insert();
        tabelas.setValue(QStringLiteral("NOME"), QStringLiteral("BENCH"));
        tabelas.setValue(QStringLiteral("AJUSTE_TIPO"), QStringLiteral("DESCONTO"));
        tabelas.setValue(QStringLiteral("AJUSTE_VALOR"), 10);
        EditBuffer itens(c);
        itens.setSql(QStringLiteral("SELECT * FROM TPRECO_REFERENCIAS WHERE CODIGO = :CODIGO"));
        itens.param(QStringLiteral("CODIGO")).setInteger(0);
        itens.open();
        SemJanelaTabela janelaTabela;
        TTabelaPrecoLogica precos(c, tabelas, itens, janelaTabela);
        const double sTabela = segundos([&] { precos.GerarTabela(false, false); });
        const double baseDepois = porSegundo(1000, [&](int i) { idaEVolta(2000 + i); });
        const double referencia = (base + baseDepois) / 2;

        std::printf("embedded, forced writes on:\n");
        std::printf("  single-row round trip (committed):     %8.0f /s (before %.0f, after %.0f)\n", referencia, base,
                    baseDepois);
        std::printf("  complete count of %d products:        %8.2f s in one transaction = %.0f products/s = %.2f x the "
                    "round trip\n",
                    contagem, sBalanco, contagem / sBalanco, contagem / sBalanco / referencia);
        std::printf("  price table of %d products:           %8.2f s = %.0f items/s = %.2f x the round trip (%d items)\n",
                    tabela, sTabela, tabela / sTabela, tabela / sTabela / referencia, itens.rowCount());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", TClassificacaoErro::Mensagem(e).toUtf8().constData());
        dmConexao = nullptr;
        return 1;
    }
    dmConexao = nullptr;
    return 0;
}
