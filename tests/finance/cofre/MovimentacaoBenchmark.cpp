// The cost of a move between the safe and a bank account on an embedded database: one move
// (both movements, both holders' totals recomputed from their movements, committed) whose
// recomputation covers a bank account of 100 000 movements and a safe holding a year of
// movements, against the raw SUM statements of the same two recomputations. Figures from a
// run by hand (ctest runs it once at a tiny size):
//
//     build/tests/finance/zavo_movimentacao_benchmark [bank movements]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QCoreApplication>

#include "finance/cofre/TPostagemMovimentacao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/TestDatabase.h"

namespace {

using benchmark_banco::mediana;

// Binds N to n and HOJE to today's date only when the statement names them, so the same helper
// runs both the plain inserts and the two EXECUTE BLOCK loaders.
void executar(Connection& c, const QString& sql, int n = 0)
{
    Query q(c, sql);
    if (q.paramNames().contains(QStringLiteral("N")))
        q.param(QStringLiteral("N")).setInteger(n);
    if (q.paramNames().contains(QStringLiteral("HOJE")))
        q.param(QStringLiteral("HOJE")).setDate(TDateTime::fromDate(Clock::today()));
    q.execute();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The bank size comes from the first argument and is raised to at least 1000; a non-numeric
    // argument reads as 0 and becomes 1000. With no argument the size is 100 000.
    const int banco = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    // A year of a shop's safe: some twenty movements a day.
    const int cofre = 365 * 20;
    try {
        TestDatabase bd;
        Connection& c = bd.connection();
        // Bank account 1 starts at 1000 and safe 3 is open with a zero initial balance; these are
        // the two holders the measured move touches.
        executar(c, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, AGENCIA, CTA_CORRENTE,"
                                   " SALDOINICIAL, SALDO, ATIVO) VALUES (1, 1, 'ITAU LOJA', '0001', '123', 1000, 1000, 'SIM')"));
        executar(c, QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS, SALDO_INICIAL) VALUES (3, 1, 'ABERTO', 0)"));
        // Loads banco movements into account 1, dated over the last 365 days. Every third one is a
        // debit and every eleventh is not effective, so I = 0 gives a debit of 0.50 marked NAO and
        // I = 1 gives a credit of 1.25 marked SIM.
        executar(c, QStringLiteral(
                        "EXECUTE BLOCK (N INTEGER = :N, HOJE DATE = :HOJE) AS DECLARE I INTEGER = 0; BEGIN "
                        "WHILE (I < N) DO BEGIN "
                        "INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO, VLR_DEBITO,"
                        " DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO, ID_USUARIO) VALUES (1, 1, :HOJE - MOD(:I, 365),"
                        " IIF(MOD(:I, 3) = 0, 'DEBITO', 'CREDITO'), IIF(MOD(:I, 3) = 0, 0, MOD(:I, 997) + 0.25),"
                        " IIF(MOD(:I, 3) = 0, MOD(:I, 499) + 0.5, 0), 'DOC' || :I, 'Movimento ' || :I,"
                        " IIF(MOD(:I, 11) = 0, 'NAO', 'SIM'), 1, 2025, 1); I = I + 1; END END"),
                 banco);
        // Loads the year of safe movements for safe 3, spread over registers 0 to 39. Every fourth
        // one is a SANGRIA debit and the rest are SUPRIMENTO credits; every thirteenth is left
        // unconferred.
        executar(c, QStringLiteral(
                        "EXECUTE BLOCK (N INTEGER = :N, HOJE DATE = :HOJE) AS DECLARE I INTEGER = 0; BEGIN "
                        "WHILE (I < N) DO BEGIN "
                        "INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, ID_CAIXA, DATA_LANCAMENTO, DC, ESPECIE,"
                        " VL_CREDITO, VL_DEBITO, CONFERIDO, TIPO_MOVIMENTO, HISTORICO) VALUES (3, 1, MOD(:I, 40),"
                        " :HOJE - MOD(:I, 365), IIF(MOD(:I, 4) = 0, 'DEBITO', 'CREDITO'), 'DINHEIRO',"
                        " IIF(MOD(:I, 4) = 0, 0, MOD(:I, 313) + 0.1), IIF(MOD(:I, 4) = 0, MOD(:I, 97) + 0.2, 0),"
                        " IIF(MOD(:I, 13) = 0, 'NAO', 'SIM'), IIF(MOD(:I, 4) = 0, 'SANGRIA', 'SUPRIMENTO'),"
                        " 'Movimento ' || :I); I = I + 1; END END"),
                 cofre);

        TPostagemMovimentacao postagem(c);
        TDadosMovimentacao d;
        // The measured move takes 10 in cash out of safe 3 into bank account 1.
        d.TipoOrigem = TTipoOrigem::toCofre;
        d.IdOrigem = 3;
        d.Destino = {TTipoOrigem::toBanco, 1, QStringLiteral("ITAU LOJA - Ag: 0001 Cc: 123")};
        d.IdEmpresa = 1;
        d.IdUsuario = 1;
        d.Valor = Currency(10);
        d.Especie = QStringLiteral("DINHEIRO");
        d.Data = Clock::today();
        d.Documento = QStringLiteral("BENCH");
        d.Historico = QStringLiteral("SANGRIA DE COFRE #3 PARA ITAU LOJA");
        // Median of five moves; each run posts a further 10, so both holders gain one movement per
        // run.
        const double mover = mediana(5, [&] { postagem.Executar(d); });
        // The baseline only reads the two holders' sums over the same movement tables, without
        // writing or committing anything.
        const double somas = mediana(5, [&] {
            Query b(c, QStringLiteral("SELECT SUM(VLR_CREDITO), SUM(VLR_DEBITO) FROM CONTA_CORRENTE_MOVIMENTO"
                                      " WHERE CTA_CORRENTE = 1"));
            b.open();
            Query s(c, QStringLiteral("SELECT SUM(VL_CREDITO), SUM(VL_DEBITO) FROM COFRE_MOVIMENTO WHERE ID_COFRE = 3"));
            s.open();
        });
        // A ratio above 1 tells how many times more the whole move costs than the bare sums.
        std::printf("bank of %d movements, safe of %d: move %.1f ms, raw SUMs %.1f ms, ratio %.2f\n", banco, cofre, mover,
                    somas, mover / somas);
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const PlatformError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
