// Figures from a run by hand; ctest runs it once at a tiny size.
// How long one refresh of the dashboard takes on a busy month, as a ratio to a raw
// single-row insert committed on the same database.
//
//     build/tests/core/zavo_dashboard_benchmark [sales]      (default 20000 sales of 5 items)
//
// The database is a throw-away copy of the test template (full schema, forced writes off), with
// the sales spread over this month and the one before, 50 products, an open till and
// receivables. It prints the median of 5 refreshes, the median single-row insert and their ratio.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "core/TEstadoMensagensLog.h"
#include "core/TSessaoEmpresa.h"
#include "core/TTransicaoVenda.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/dashboard/TdmDashboard.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"

namespace {

// Sorts its own copy and takes the element at index size/2, so callers must pass a non-empty
// vector; with 5 values that is index 2, the true middle, and with 200 it is index 100, the upper
// of the two middle values rather than their average.
double Mediana(std::vector<double> valores)
{
    std::sort(valores.begin(), valores.end());
    return valores[valores.size() / 2];
}

// Builds and runs a one-off statement with no parameters, for fixed SQL that needs no binding.
void Executar(Connection& c, const QString& sql)
{
    Query(c, sql).execute();
}

void Preencher(Connection& c, int vendas)
{
    // The company row goes in before the transaction guard is opened, so it is not part of the
    // batch committed at the end.
    Executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (1, 'MERCADO', '11222333000181')"));
    // Every product, sale, till and receivable row below shares this one transaction and is
    // committed only at the end.
    TransactionGuard guarda(c.defaultTransaction());
    for (int p = 1; p <= 50; ++p) {
        Query q(c, QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, ATIVO) "
                                  "VALUES (:C, 1, :R, :D, 'SIM')"));
        q.param(QStringLiteral("C")).setInteger(p);
        q.param(QStringLiteral("R")).setString(QStringLiteral("REF%1").arg(p));
        q.param(QStringLiteral("D")).setString(QStringLiteral("PRODUTO %1").arg(p));
        q.execute();
    }
    const QDate hoje = Clock::today();
    // Starts on the first day of the previous month, so the data covers last month and this month
    // up to today.
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    // Inclusive day count: if today is 10 March in a non-leap year, inicio is 1 February, daysTo
    // gives 37 and dias is 38.
    const int dias = static_cast<int>(inicio.daysTo(hoje)) + 1;
    // Non-fiscal sales concluded at the counter, as it writes them: the items rung up while open.
    Query venda(c, QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, EMISSAO, STATUS, OPERACAO, NFE_TRANSMITIDO, "
                                  "TIPO_NF, TOTAL_NF) VALUES (:C, 1, :E, 'ABERTO', 'SAIDA', 'NAO', 'PDV', :T)"));
    Query item(c, QStringLiteral("INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, QUANTIDADE, VLR_TOTAL) "
                                 "VALUES (:C, :I, 1, :P, :Q, :V)"));
    for (int v = 1; v <= vendas; ++v) {
        venda.param(QStringLiteral("C")).setInteger(v);
        // v % dias stays in 0..dias-1, so sale dates cycle from inicio through today; with dias
        // 38, sale 38 lands back on inicio.
        venda.param(QStringLiteral("E")).setDate(TDateTime::fromDate(inicio.addDays(v % dias)));
        venda.param(QStringLiteral("T")).setCurrency(Currency(50));
        venda.execute();
        for (int i = 1; i <= 5; ++i) {
            item.param(QStringLiteral("C")).setInteger(v);
            item.param(QStringLiteral("I")).setInteger(i);
            // (v * 7 + i) % 50 + 1 stays in 1..50, the product codes inserted above; for v 1 and i
            // 1 that is product 9.
            item.param(QStringLiteral("P")).setInteger((v * 7 + i) % 50 + 1);
            item.param(QStringLiteral("Q")).setCurrency(Currency(i));
            item.param(QStringLiteral("V")).setCurrency(Currency(10));
            item.execute();
        }
    }
    // Then concluded, each through the counter's conclusion move.
    for (int v = 1; v <= vendas; ++v) {
        TTransicaoVenda::TEscrita concluir;
        concluir.Operacao = TTransicaoVenda::TOperacao::ConclusaoBalcao;
        concluir.Colunas = {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}}};
        // Any refused conclusion aborts the fill by throwing, so the benchmark never runs against
        // sales left open.
        if (!TTransicaoVenda::Escrever(c, v, concluir))
            throw DbError(QStringLiteral("venda %1 recusada na conclusão").arg(v));
    }
    Executar(c, QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, STATUS) VALUES (1, 1, 'ABERTO')"));
    for (int m = 0; m < 500; ++m) {
        Query q(c, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, ESPECIE, DC, VLR_CREDITO) "
                                  "VALUES (1, 1, :D, :E, 'CREDITO', 10)"));
        q.param(QStringLiteral("D")).setDate(TDateTime::fromDate(hoje));
        // Odd m gives DINHEIRO and even m gives PIX, so the 500 movements split 250 each.
        q.param(QStringLiteral("E")).setString(m % 2 ? QStringLiteral("DINHEIRO") : QStringLiteral("PIX"));
        q.execute();
    }
    for (int r = 0; r < 1000; ++r) {
        Query q(c, QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, VENCIMENTO, VALOR, VALOR_SALDO, QUITADO) "
                                  "VALUES (1, :V, 100, 100, 'NAO')"));
        // r % 60 spreads due dates over 60 days from inicio, so depending on month lengths some
        // fall after today.
        q.param(QStringLiteral("V")).setDate(TDateTime::fromDate(inicio.addDays(r % 60)));
        q.execute();
    }
    guarda.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built so widgets can be created without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument makes toInt return 0, which seeds no sales at all.
    const int vendas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;

    TempDataRoot raiz;
    TEstadoMensagensLog estado;
    RecordingPresenter tela;
    TestDmConexao banco;
    Connection& c = banco.dm().DBConexao;
    std::printf("Preenchendo %d vendas de 5 itens...\n", vendas);
    Preencher(c, vendas);
    TSessaoEmpresa empresa;
    // Company 1 matches the EMPRESA value every seeded row uses.
    empresa.DefinirEmpresaAtiva(1);
    TdmDashboard dashboard(c);

    std::unique_ptr<TFrmDashboard> janela(CriarFormulario<TFrmDashboard>(nullptr));
    janela->resize(1280, 820);
    // One run of each loading step, then whole refreshes.
    for (auto [nome, passo] : std::initializer_list<std::pair<const char*, void (TFrmDashboard::*)()>>{
             {"CarregarCards", &TFrmDashboard::CarregarCards},
             {"CarregarDadosGraficos", &TFrmDashboard::CarregarDadosGraficos},
             {"CarregarFinanceiro", &TFrmDashboard::CarregarFinanceiro}}) {
        QElapsedTimer t;
        t.start();
        (janela.get()->*passo)();
        std::printf("%s: %.1f ms\n", nome, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::vector<double> atualizacoes;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        // Five whole refreshes feed the median; the separate step runs above leave the form
        // already loaded before these start.
        janela->AtualizarGrafico();
        atualizacoes.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }

    Executar(c, QStringLiteral("CREATE TABLE BENCH_INSERT (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
    // The statement is prepared once and reused, so each timed iteration covers binding a new ID
    // and executing it.
    Query insercao(c, QStringLiteral("INSERT INTO BENCH_INSERT (ID, NOME) VALUES (:ID, 'linha')"));
    std::vector<double> insercoes;
    for (int i = 1; i <= 200; ++i) {
        QElapsedTimer t;
        t.start();
        // IDs 1..200 are distinct, keeping the primary key from rejecting any insert.
        insercao.param(QStringLiteral("ID")).setInteger(i);
        insercao.execute();
        insercoes.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const double atualizar = Mediana(atualizacoes);
    const double inserir = Mediana(insercoes);
    std::printf("AtualizarGrafico: %.1f ms (mediana de 5)\n", atualizar);
    std::printf("INSERT de uma linha, confirmado: %.3f ms (mediana de 200)\n", inserir);
    // Ratio of the two medians in milliseconds: a 300 ms refresh against a 0.5 ms insert prints
    // 600.
    std::printf("Razão: %.0f inserções de uma linha por atualização do dashboard\n", atualizar / inserir);
    std::printf("Mensagens mostradas: %lld\n", static_cast<long long>(tela.messages().size()));
    // Exit status is 1 if the presenter recorded any message during the run, 0 otherwise.
    return tela.messages().isEmpty() ? 0 : 1;
}
