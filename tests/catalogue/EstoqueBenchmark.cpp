// Stock movements and sale items per second on the embedded database, beside the data layer's
// single-row round trip (INSERT plus SELECT by key, each committed) measured in the same run on
// the same database. Figures from a run by hand
// (ctest runs it once at a tiny size):
//
//     build/tests/catalogue/zavo_estoque_benchmark [count]
//
// The database is a new one with the whole schema and forced writes on, as a shop's is.

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "catalogue/estoque/TEstoqueController.h"
#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/BenchmarkBanco.h"

using namespace benchmark_banco;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The run count comes from the first argument and defaults to 1000; std::atoi gives 0 for text
    // that is not a number, and then each timed run does no work.
    const int vezes = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir pasta;
    // ZAVO_HOME points inside the temporary directory and is set before TdmConexao is built, so
    // whatever the program keeps under it is removed with the directory when main returns.
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toUtf8());
    TEstadoMensagensLog estado;
    TdmConexao dm;
    // The global dmConexao points at this stack object, so it is reset to nullptr before both
    // returns and never outlives dm.
    dmConexao = &dm;
    try {
        Connection& c = dm.DBConexao;
        criarBanco(c, pasta.filePath(QStringLiteral("estoque.fdb")));
        // The company allows negative stock, so no exit in any run is refused for lack of balance.
        executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CONF_ESTOQUENEGATIVO, "
                                   "NFCE_CFOP_DENTRO_ET) VALUES (1, 'Loja', 'SIM', 5102)"));
        executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                   "ESTOQUESALDO, ID_NCM) VALUES (1, 1, 'CERV', 'Cerveja', 5.99, 1000000, '22030000')"));
        // Sale 1 stays open, and every timed sale item is written into it.
        executar(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (1, 1, 'ABERTO')"));
        TSessaoUsuario usuario;
        TSessaoEmpresa empresa;
        // Company 1 is made active so that the stock and item postings read its settings row.
        empresa.DefinirEmpresaAtiva(1);

        IdaEVolta idaEVolta(c);
        TEstoqueController estoque(c);
        // Odd i posts a sale exit and even i posts a purchase entry, so the balance stays close to
        // where it started across a run.
        auto movimento = [&](int i) {
            TMovimentacaoEstoque m;
            m.ProdutoID = 1;
            m.Quantidade = Currency(1);
            m.TipoMovimento = i % 2 ? TTipoMovimento::tmSaida : TTipoMovimento::tmEntrada;
            m.SubtipoMovimento = i % 2 ? TSubtipoMovimento::stVenda : TSubtipoMovimento::stCompra;
            m.Documento = QStringLiteral("BENCH");
            estoque.MovimentarEstoque(m);
        };
        // The product row is opened once and reused for every item, so the item figure leaves out
        // a product SELECT per sale.
        Query produto(c, QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = 1"));
        produto.open();
        // Either posting returning false throws, which ends the whole run through the catch below.
        // Item numbers are taken from i, and the warm-up uses 100000 + i so that its item numbers
        // never repeat those of the timed run, 0 to vezes-1.
        auto itemVendido = [&](int i) {
            if (!TUtilitarios::MovimentarEstoqueVenda(1, Currency(1), Currency::fromRaw(59900), QStringLiteral("1"), 1,
                                                      QStringLiteral("PDV")) ||
                !TUtilitarios::SQLInserirItemVenda(1, 1, i, Currency(1), produto, false, Currency(), Currency()))
                throw DbError(QStringLiteral("item %1 não gravado").arg(i));
        };

        // Warm-up: page cache and prepared statements.
        porSegundo(50, [&](int i) { idaEVolta(1000000 + i); });
        porSegundo(50, movimento);
        porSegundo(50, [&](int i) { itemVendido(100000 + i); });

        const double base = porSegundo(vezes, [&](int i) { idaEVolta(i); });
        const double movimentos = porSegundo(vezes, movimento);
        const double itens = porSegundo(vezes, itemVendido);
        // The round trip is timed again after the two workloads, with keys from vezes upward so
        // that none repeats a key from the first run. The mean of the before and after figures is
        // the reference, so drift over the run is shared: 900 /s before and 1100 /s after gives
        // 1000.
        const double baseDepois = porSegundo(vezes, [&](int i) { idaEVolta(vezes + i); });
        const double referencia = (base + baseDepois) / 2;
        std::printf("embedded, forced writes on, %d of each:\n", vezes);
        std::printf("  single-row round trip (committed):   %8.0f /s (before %.0f, after %.0f)\n", referencia, base,
                    baseDepois);
        // A ratio below 1 means the posting is slower than one committed single-row round trip.
        std::printf("  MovimentarEstoque (own transaction):  %8.0f /s = %.2f x the round trip\n", movimentos,
                    movimentos / referencia);
        std::printf("  sale item (stock exit + item row):    %8.0f /s = %.2f x the round trip\n", itens,
                    itens / referencia);
    } catch (const std::exception& e) {
        // Any failure ends with TClassificacaoErro's text on stderr and exit code 1, so a ctest
        // run of this program fails.
        std::fprintf(stderr, "%s\n", TClassificacaoErro::Mensagem(e).toUtf8().constData());
        dmConexao = nullptr;
        return 1;
    }
    dmConexao = nullptr;
    return 0;
}
