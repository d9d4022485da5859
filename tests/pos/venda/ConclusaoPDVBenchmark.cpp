// F5 on a 50-item sale paid in cash, timed on the sale screen's logic: the conclusion alone
// (payment amounts, the receipt or the scripted NFC-e service, the final transaction with its
// postings) on a non-fiscal and on a fiscal terminal, and a whole sale (F3, 50 items rung up, F5);
// beside the data layer's single-row round trip (INSERT plus SELECT by key, each committed)
// measured in the same run on the same database, before and after. Each figure is given per item,
// as round trips. Figures from a run by hand (ctest runs it once
// at a tiny size, beside its server fixture):
//
//     build/tests/pos/zavo_conclusao_pdv_benchmark [sales]
//
// Two databases made from one new file with the whole schema and forced writes on: the embedded
// file, and a copy on the Firebird server of the tests' fixture (started here when it is not
// running, and stopped again; do not run it by hand while ctest runs in the same build tree).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/ui/MessagePresenter.h"
#include "pos/TModuloPDV.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/pos/venda/BenchmarkNosDoisBancos.h"
#include "tests/pos/venda/LojaPDVTeste.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/ServicoNFCeFalso.h"
#include "tests/support/TestServer.h"

using namespace benchmark_banco;

namespace {

constexpr int Itens = 50;

// Company 1 (NFC-e series 1), the non-fiscal terminal CAIXA-01 of user 7 and the fiscal CAIXA-02
// of user 8, each with an open shift, product "A1" with a stock that never runs out.
void preparar(Connection& c)
{
    executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ, CONF_ESTOQUENEGATIVO, NFCE_SERIE, "
                               "NFCE_SEQUENCIA, REGIME_TRIB, NFCE_CFOP_DENTRO_ET, NFE_CERTIFICADO_NUMSERIE, NFE_AMBIENTE) "
                               "VALUES (1, 'Loja', '11222333000181', 'NAO', '1', 0, 3, 5102, '1234', '1')"));
    TerminaisComTurnoAberto(c, 2, [](int i) { return i == 2; });
    ProdutoA1(c, QStringLiteral("5.99"), 100000000, true);
}

struct Medida
{
    double antes = 0;
    double depois = 0;
    double naoFiscal = 0;   // conclusions per second
    double fiscal = 0;
    double inteira = 0;     // whole sales per second
    bool forcedWrites = false;
    [[nodiscard]] double referencia() const { return (antes + depois) / 2; }
};

// The screen of terminal CAIXA-0<terminal> as its user, paying every sale in cash.
struct Tela
{
    Tela(TdmConexao& dm, TSessaoEmpresa& empresa, TSessaoUsuario& usuario, int terminal) : nfce(dm)
    {
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-0%1").arg(terminal));
        usuario.IniciarSessao(6 + terminal, QStringLiteral("OPERADOR"), QString());
        pdv = std::make_unique<TFrmPDVLogica>(dm);
        pdv->ServicoNFCe = &nfce;
        pdv->Dialogos.Pagamento = [this](int) -> std::optional<TFrmPDVLogica::TPagamento> {
            TFrmPDVLogica::TPagamento p;
            p.Dinheiro = pdv->Modulo().QryVenda->field(QStringLiteral("TOTAL_NF")).asCurrency().arredondarABNT(2) +
                         Currency(5);
            p.Troco = Currency(5);
            p.Recebido = p.Dinheiro;
            return p;
        };
        pdv->AoExibir();
    }
    void itens(PresenterSim& tela)
    {
        pdv->NovaVenda();
        for (int i = 0; i < Itens; ++i) {
            pdv->AlterarTexto(QStringLiteral("789A1"));
            if (!pdv->AdicionarItem())
                throw DbError(QStringLiteral("item recusado: ") + tela.ultimo);
        }
    }
    void concluir(PresenterSim& tela)
    {
        if (!pdv->ConcluirVenda())
            throw DbError(QStringLiteral("venda não concluída: ") + tela.ultimo);
    }

    ServicoNFCeFalso nfce;
    std::unique_ptr<TFrmPDVLogica> pdv;
};

// The reference before, `vezes` conclusions of each kind and whole sales, the reference after.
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
        IdaEVolta idaEVolta(c);

        // Conclusions only: the items are rung up untimed before each.
        const auto conclusoes = [&](int terminal) {
            Tela t(dm, empresa, usuario, terminal);
            std::chrono::duration<double> gasto{};
            for (int i = 0; i <= vezes; ++i) {
                t.itens(tela);
                const auto t0 = std::chrono::steady_clock::now();
                t.concluir(tela);
                if (i > 0)   // the first one warms up
                    gasto += std::chrono::steady_clock::now() - t0;
            }
            return vezes / gasto.count();
        };

        porSegundo(50, [&](int i) { idaEVolta(1000000 + i); });
        m.antes = porSegundo(vezes * Itens, [&](int i) { idaEVolta(i); });
        m.naoFiscal = conclusoes(1);
        m.fiscal = conclusoes(2);
        {
            Tela t(dm, empresa, usuario, 1);
            m.inteira = porSegundo(vezes, [&](int) {
                t.itens(tela);
                t.concluir(tela);
            });
        }
        m.depois = porSegundo(vezes * Itens, [&](int i) { idaEVolta(vezes * Itens + i); });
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
    std::printf("%s, forced writes %s, %d sales of %d items each:\n", banco, m.forcedWrites ? "on" : "OFF", vezes, Itens);
    std::printf("  single-row round trip (committed):   %8.0f /s (before %.0f, after %.0f)\n", m.referencia(), m.antes,
                m.depois);
    const auto linha = [&m](const char* nome, double porSegundo) {
        std::printf("  %-36s %8.2f /s: %.3f round trips per item\n", nome, porSegundo,
                    m.referencia() / porSegundo / Itens);
    };
    linha("F5, non-fiscal (receipt):", m.naoFiscal);
    linha("F5, fiscal (scripted NFC-e service):", m.fiscal);
    linha("whole sale (F3, 50 items, F5):", m.inteira);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int vezes = argc > 1 ? std::atoi(argv[1]) : 20;
    return benchmark_banco::medirNosDoisBancos(QStringLiteral("conclusao"), [&](const ConnectionParams& p, const char* onde) {
        imprimir(onde, medir(p, vezes), vezes);
    });
}
