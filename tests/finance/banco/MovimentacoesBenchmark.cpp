// The cost of the bank-movements browser and of the balance rule on an embedded database: one
// refresh of the browser (its query, the grid's model and the totals) over a period holding
// 10 000 of the company's 100 000 movements, against the raw SELECT of the same rows plus a raw
// SUM of them; and RecalcularSaldo of an account with 100 000 movements against a raw SUM of its
// movements. Each is measured without and then with an index on (EMPRESA, DATA). Figures from
// a run by hand (ctest runs it once at a tiny size):
//
//     build/tests/finance/zavo_banco_benchmark [movements]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QCoreApplication>

#include "finance/banco/TFrmMovimentacoesBancariasLogica.h"
#include "finance/banco/TSaldoContaCorrente.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/TestDatabase.h"

namespace {

using benchmark_banco::mediana;

void medir(Connection& c, const char* rotulo)
{
    const QDate hoje = Clock::today();
    TFrmMovimentacoesBancariasLogica logica(c, 1, 1);
    logica.Filtros = TFrmMovimentacoesBancariasLogica::FiltrosPadrao();
    int linhas = 0;
    const double tela = mediana(5, [&] {
        logica.CarregarMovimentacoes();
        logica.CalcularTotais();
        linhas = logica.Modelo().rowCount();
    });
    const double bruto = mediana(5, [&] {
        Query q(c, QStringLiteral("SELECT * FROM CONTA_CORRENTE_MOVIMENTO WHERE EMPRESA = :E AND DATA BETWEEN :I AND :F"));
        q.param(QStringLiteral("E")).setInteger(1);
        q.param(QStringLiteral("I")).setDate(TDateTime::fromDate(hoje.addDays(-30)));
        q.param(QStringLiteral("F")).setDate(TDateTime::fromDate(hoje));
        for (q.open(); !q.eof(); q.next()) {
        }
        Query s(c, QStringLiteral("SELECT SUM(VLR_CREDITO), SUM(VLR_DEBITO) FROM CONTA_CORRENTE_MOVIMENTO"
                                  " WHERE EMPRESA = :E AND DATA BETWEEN :I AND :F"));
        s.param(QStringLiteral("E")).setInteger(1);
        s.param(QStringLiteral("I")).setDate(TDateTime::fromDate(hoje.addDays(-30)));
        s.param(QStringLiteral("F")).setDate(TDateTime::fromDate(hoje));
        s.open();
    });
    std::printf("%s: refresh of %d rows %.1f ms, raw SELECT + SUM %.1f ms, ratio %.2f\n", rotulo, linhas, tela, bruto,
                tela / bruto);

    TSaldoContaCorrente saldo(c);
    const double recalculo = mediana(5, [&] { saldo.RecalcularSaldo(1); });
    const double soma = mediana(5, [&] {
        Query s(c, QStringLiteral("SELECT SUM(VLR_CREDITO - VLR_DEBITO) FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = 1"));
        s.open();
    });
    std::printf("%s: RecalcularSaldo %.1f ms, raw SUM %.1f ms, ratio %.2f\n", rotulo, recalculo, soma, recalculo / soma);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::max(3100, std::atoi(argv[1])) : 100000;
    try {
        TestDatabase banco;
        Connection& c = banco.connection();
        Query(c, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO)"
                                " VALUES (1, 1, 'ITAU LOJA', 1000, 1000)"))
            .execute();
        // One movement a day in 310 spread over the days back from today: a tenth in the period.
        Query bloco(c, QStringLiteral(
                           "EXECUTE BLOCK (N INTEGER = :N, HOJE DATE = :HOJE) AS DECLARE I INTEGER = 0; BEGIN "
                           "WHILE (I < N) DO BEGIN "
                           "INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, VLR_DEBITO,"
                           " DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO, ID_USUARIO) VALUES (1, 1, :HOJE - MOD(:I, 310),"
                           " IIF(MOD(:I, 3) = 0, 'DEBITO', 'CREDITO'), IIF(MOD(:I, 3) = 0, 0, MOD(:I, 997) + 0.25),"
                           " IIF(MOD(:I, 3) = 0, MOD(:I, 499) + 0.5, 0), 'DOC' || :I, 'Movimento ' || :I,"
                           " IIF(MOD(:I, 11) = 0, 'NAO', 'SIM'), 1, 2025, 1); I = I + 1; END END"));
        bloco.param(QStringLiteral("N")).setInteger(total);
        bloco.param(QStringLiteral("HOJE")).setDate(TDateTime::fromDate(Clock::today()));
        bloco.execute();

        medir(c, "without index (EMPRESA, DATA)");
        Query(c, QStringLiteral("CREATE INDEX IDX_BENCH_EMPRESA_DATA ON CONTA_CORRENTE_MOVIMENTO (EMPRESA, DATA)")).execute();
        medir(c, "with index (EMPRESA, DATA)");
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
