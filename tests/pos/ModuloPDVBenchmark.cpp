// Item tax computations per second (CalcularImpostoItem: locate, compute, write the row) on the
// embedded database, beside the data layer's single-row round trip (INSERT plus SELECT by key,
// each committed) measured in the same run on the same database. Figures from a run by hand
// (ctest runs it once at a tiny size):
//
//     build/tests/pos/zavo_modulo_pdv_benchmark [count]
//
// The database is a new one with the whole schema and forced writes on, as a shop's is.

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/BenchmarkBanco.h"
#include "pos/TModuloPDV.h"

using namespace benchmark_banco;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int vezes = argc > 1 ? std::atoi(argv[1]) : 500;
    QTemporaryDir pasta;
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toUtf8());
    TEstadoMensagensLog estado;
    TdmConexao dm;
    dmConexao = &dm;
    try {
        Connection& c = dm.DBConexao;
        criarBanco(c, pasta.filePath(QStringLiteral("pdv.fdb")));
        executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, REGIME_TRIB, "
                                   "NFCE_CFOP_DENTRO_ET) VALUES (1, 'Loja', 3, 5102)"));
        executar(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                   "ID_NCM, ID_CST_ICMS, ALIQ_ICMS, ALIQ_PIS, ALIQ_COFINS, ALIQ_IPI, ID_CST_PIS, "
                                   "ID_CST_COFINS) VALUES (1, 1, 'CERV', 'Cerveja', 5.99, '22030000', 0, 18, 1.65, "
                                   "7.6, 5, 1, 1)"));
        TSessaoUsuario usuario;
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);

        IdaEVolta idaEVolta(c);
        Query produto(c, QStringLiteral("SELECT * FROM CAD_PRODUTOS WHERE CODIGO = 1"));
        produto.open();
        // Sales of 20 items each, one item per computation: CalcularImpostoItem reads its sale's
        // items again every time, as a sale at the counter does.
        constexpr int PorVenda = 20;
        const int itens = vezes + 50;
        auto venda = [](int i) { return (i - 1) / PorVenda + 1; };
        auto item = [](int i) { return (i - 1) % PorVenda + 1; };
        for (int i = 1; i <= itens; ++i) {
            if (item(i) == 1)
                executar(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS) VALUES (%1, 1, 'ABERTO')")
                                .arg(venda(i) + 1));
            if (!TUtilitarios::SQLInserirItemVenda(1, venda(i) + 1, item(i), Currency(3), produto, false, Currency(),
                                                   Currency()))
                throw DbError(QStringLiteral("item %1 não gravado").arg(i));
        }
        TModuloPDV modulo(dm);
        auto calcular = [&](int i) { modulo.CalcularImpostoItem(venda(i) + 1, item(i)); };

        porSegundo(50, [&](int i) { idaEVolta(1000000 + i); });
        porSegundo(50, [&](int i) { calcular(vezes + i); });

        const double base = porSegundo(vezes, [&](int i) { idaEVolta(i); });
        const double calculos = porSegundo(vezes, calcular);
        const double baseDepois = porSegundo(vezes, [&](int i) { idaEVolta(vezes + i); });
        const double referencia = (base + baseDepois) / 2;
        std::printf("embedded, forced writes on, %d of each, sales of %d items:\n", vezes, PorVenda);
        std::printf("  single-row round trip (committed):      %8.0f /s (before %.0f, after %.0f)\n", referencia, base,
                    baseDepois);
        std::printf("  CalcularImpostoItem (own commit):        %8.0f /s = %.2f x the round trip\n", calculos,
                    calculos / referencia);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", TClassificacaoErro::Mensagem(e).toUtf8().constData());
        dmConexao = nullptr;
        return 1;
    }
    dmConexao = nullptr;
    return 0;
}
