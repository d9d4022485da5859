// Stock movements and sale items per second on the embedded database, beside the data layer's
// single-row round trip (INSERT plus SELECT by key, each committed) measured in the same run on
// the same database. Not a test; run it by hand:
//
//     build/tests/catalogue/zavo_estoque_benchmark [count]
//
// The database is a new one with the whole schema and forced writes on, as a shop's is.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "catalogue/estoque/TEstoqueController.h"
#include "core/CriarEsquemaBase.h"
#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TFrmAtualizaBanco.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace {

void executar(Connection& c, const QString& sql)
{
    Query q(c, sql);
    q.execute();
}

// Operations per second of `passo` called `vezes` times (1, 2, 3 ...).
double porSegundo(int vezes, const std::function<void(int)>& passo)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= vezes; ++i)
        passo(i);
    const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
    return vezes / s.count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int vezes = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir pasta;
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toUtf8());
    TEstadoMensagensLog estado;
    TdmConexao dm;
    dmConexao = &dm;
    try {
        ConnectionParams p;
        p.database = pasta.filePath(QStringLiteral("estoque.fdb"));
        Connection& c = dm.DBConexao;
        c.createDatabase(p);
        CriarEsquemaBase(c);
        TFrmAtualizaBanco(c).ExecutarAtualizacoes();
        executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CONF_ESTOQUENEGATIVO, "
                                   "NFCE_CFOP_DENTRO_ET) VALUES (1, 'Loja', 'SIM', 5102)"));
        executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                   "ESTOQUESALDO, ID_NCM) VALUES (1, 1, 'CERV', 'Cerveja', 5.99, 1000000, '22030000')"));
        executar(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (1, 1, 'ABERTO')"));
        executar(c, QStringLiteral("CREATE TABLE BENCH (ID INTEGER NOT NULL PRIMARY KEY, DESCRICAO VARCHAR(60), "
                                   "TOTAL NUMERIC(18,4))"));
        TSessaoUsuario usuario;
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);

        Query ins(c, QStringLiteral("INSERT INTO BENCH (ID, DESCRICAO, TOTAL) VALUES (:ID, :DESCRICAO, :TOTAL)"));
        Query sel(c, QStringLiteral("SELECT ID, DESCRICAO, TOTAL FROM BENCH WHERE ID = :ID"));
        auto idaEVolta = [&](int i) {
            ins.param(QStringLiteral("ID")).setInteger(i);
            ins.param(QStringLiteral("DESCRICAO")).setString(QStringLiteral("Venda número %1").arg(i));
            ins.param(QStringLiteral("TOTAL")).setCurrency(Currency::fromRaw(i * 125));
            ins.execute();
            sel.param(QStringLiteral("ID")).setInteger(i);
            sel.open();
            if (sel.eof())
                throw DbError(QStringLiteral("linha %1 não encontrada").arg(i));
            sel.close();
        };
        TEstoqueController estoque(c);
        auto movimento = [&](int i) {
            TMovimentacaoEstoque m;
            m.ProdutoID = 1;
            m.Quantidade = Currency(1);
            m.TipoMovimento = i % 2 ? TTipoMovimento::tmSaida : TTipoMovimento::tmEntrada;
            m.SubtipoMovimento = i % 2 ? TSubtipoMovimento::stVenda : TSubtipoMovimento::stCompra;
            m.Documento = QStringLiteral("BENCH");
            estoque.MovimentarEstoque(m);
        };
        Query produto(c, QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = 1"));
        produto.open();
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

        const double base = porSegundo(vezes, idaEVolta);
        const double movimentos = porSegundo(vezes, movimento);
        const double itens = porSegundo(vezes, itemVendido);
        const double baseDepois = porSegundo(vezes, [&](int i) { idaEVolta(vezes + i); });
        const double referencia = (base + baseDepois) / 2;
        std::printf("embedded, forced writes on, %d of each:\n", vezes);
        std::printf("  single-row round trip (committed):   %8.0f /s (before %.0f, after %.0f)\n", referencia, base,
                    baseDepois);
        std::printf("  MovimentarEstoque (own transaction):  %8.0f /s = %.2f x the round trip\n", movimentos,
                    movimentos / referencia);
        std::printf("  sale item (stock exit + item row):    %8.0f /s = %.2f x the round trip\n", itens,
                    itens / referencia);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", TClassificacaoErro::Mensagem(e).toUtf8().constData());
        dmConexao = nullptr;
        return 1;
    }
    dmConexao = nullptr;
    return 0;
}
