// Items rung up per second on the sale screen's logic (the code typed, Enter: the product list,
// the locked stock exit, the item row, its taxes and the sale's totals, committed as one), beside
// the data layer's single-row round trip (INSERT plus SELECT by key, each committed) measured in
// the same run on the same database, before and after. Figures from a run by hand
// (ctest runs it once at a tiny size, beside its server fixture):
//
//     build/tests/pos/zavo_venda_pdv_benchmark [items]
//
// Two databases made from one new file with the whole schema and forced writes on, as a shop's
// is: the embedded file, and a copy of it on the Firebird server of the tests' fixture (started
// here when it is not running, and stopped again; do not run it by hand while ctest runs in the same
// build tree). Sales of 20 items: closing one and starting the next is not timed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TTransicaoVenda.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/MessagePresenter.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/venda/BenchmarkNosDoisBancos.h"
#include "tests/pos/venda/LojaPDVTeste.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/TestServer.h"

using namespace benchmark_banco;

namespace {

constexpr int PorVenda = 20;

// Company 1 (negative stock refused), the non-fiscal terminal CAIXA-01, user 7 with an open shift
// there, product "A1" (barcode 789A1) with a stock that never runs out.
void preparar(Connection& c)
{
    executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CONF_ESTOQUENEGATIVO, NFCE_SERIE, "
                               "REGIME_TRIB, NFCE_CFOP_DENTRO_ET) VALUES (1, 'Loja', 'NAO', '1', 3, 5102)"));
    TerminaisComTurnoAberto(c, 1, [](int) { return false; });
    ProdutoA1(c, QStringLiteral("5.99"), 100000000, true);
}

struct Medida
{
    double antes = 0;
    double depois = 0;
    double itens = 0;
    bool forcedWrites = false;
    [[nodiscard]] double referencia() const { return (antes + depois) / 2; }
};

// The reference before, `vezes` items, the reference after, on the database of `p`.
Medida medir(const ConnectionParams& p, int vezes)
{
    PresenterSim tela;
    MessagePresenter* anterior = MessagePresenter::install(&tela);
    TdmConexao dm;
    dmConexao = &dm;
    Medida m;
    try {
        Connection& c = dm.DBConexao;
        c.open(p);
        preparar(c);
        m.forcedWrites = forcedWrites(c);
        TSessaoUsuario usuario;
        TSessaoEmpresa empresa;
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        usuario.IniciarSessao(7, QStringLiteral("OPERADOR 7"), QString());

        IdaEVolta idaEVolta(c);
        TFrmPDVLogica pdv(dm);
        pdv.AoExibir();
        pdv.NovaVenda();
        // One item, timed; a full sale is closed and the next one started first, untimed.
        std::chrono::duration<double> gasto{};
        auto item = [&](int) {
            if (pdv.FItemID >= PorVenda) {
                // Concluded as the counter concludes a non-fiscal sale.
                TTransicaoVenda::TEscrita fechar;
                fechar.Operacao = TTransicaoVenda::TOperacao::ConclusaoBalcao;
                fechar.Colunas = {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}},
                                  {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO"), {}}};
                if (!TTransicaoVenda::Escrever(c, pdv.VendaID(), fechar))
                    throw DbError(QStringLiteral("venda %1 recusada na conclusão").arg(pdv.VendaID()));
                pdv.EncerrarVenda(false);
                pdv.NovaVenda();
            }
            if (!pdv.FVendaIniciada)
                throw DbError(QStringLiteral("venda não iniciada: ") + tela.ultimo);
            const auto t0 = std::chrono::steady_clock::now();
            pdv.AlterarTexto(QStringLiteral("789A1"));
            const bool ok = pdv.AdicionarItem();
            gasto += std::chrono::steady_clock::now() - t0;
            if (!ok)
                throw DbError(QStringLiteral("item recusado: ") + tela.ultimo);
        };
        auto itensPorSegundo = [&](int n) {
            gasto = {};
            for (int i = 1; i <= n; ++i)
                item(i);
            return n / gasto.count();
        };

        // Warm-up: page cache and prepared statements.
        porSegundo(50, [&](int i) { idaEVolta(1000000 + i); });
        itensPorSegundo(50);

        m.antes = porSegundo(vezes, [&](int i) { idaEVolta(i); });
        m.itens = itensPorSegundo(vezes);
        m.depois = porSegundo(vezes, [&](int i) { idaEVolta(vezes + i); });
        c.close();
    } catch (...) {
        dmConexao = nullptr;
        MessagePresenter::install(anterior);
        throw;
    }
    dmConexao = nullptr;
    MessagePresenter::install(anterior);
    return m;
}

void imprimir(const char* banco, const Medida& m, int vezes)
{
    std::printf("%s, forced writes %s, %d of each, sales of %d items:\n", banco, m.forcedWrites ? "on" : "OFF", vezes,
                PorVenda);
    std::printf("  single-row round trip (committed):  %8.0f /s (before %.0f, after %.0f)\n", m.referencia(), m.antes,
                m.depois);
    std::printf("  item rung up (one transaction):     %8.0f /s: one item costs %.2f round trips\n", m.itens,
                m.referencia() / m.itens);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int vezes = argc > 1 ? std::atoi(argv[1]) : 500;
    return benchmark_banco::medirNosDoisBancos(QStringLiteral("venda"), [&](const ConnectionParams& p, const char* onde) {
        imprimir(onde, medir(p, vezes), vezes);
    });
}
