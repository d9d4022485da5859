// The cost of a card batch settlement on an embedded database: 5 000 open card instalments of
// one company (a month of a busy shop, their sales concluded) settled as one batch (one bound
// UPDATE per row, the count check, one movement and the balance) against one raw UPDATE of the same rows plus one
// raw movement insert, each committed. The rows are put back open between runs. Figures from
// a run by hand (ctest runs it once at a tiny size):
//
//     build/tests/finance/zavo_cartao_benchmark [rows]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QCoreApplication>

#include "core/TTransicaoVenda.h"
#include "finance/cartao/TBaixaCartao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"
#include "tests/support/TestDatabase.h"

namespace {

using Relogio = std::chrono::steady_clock;

// The median of `vezes` runs in milliseconds; `antes` runs untimed before each.
double mediana(int vezes, const std::function<void()>& antes, const std::function<void()>& passo)
{
    std::vector<double> tempos;
    for (int i = 0; i < vezes; ++i) {
        antes();
        const auto t0 = Relogio::now();
        passo();
        tempos.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
    }
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

void executar(Connection& c, const QString& sql)
{
    TransactionGuard guarda(c);
    Query(c, sql).execute();
    guarda.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::max(10, std::atoi(argv[1])) : 5000;
    try {
        TestDatabase banco;
        Connection& c = banco.connection();
        executar(c, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO)"
                                   " VALUES (1, 1, 'LOJA', 0, 0)"));
        Query bloco(c, QStringLiteral(
                           "EXECUTE BLOCK (N INTEGER = :N, HOJE DATE = :HOJE) AS DECLARE I INTEGER = 0; BEGIN "
                           "WHILE (I < N) DO BEGIN "
                           "IF (MOD(I, 2) = 0) THEN INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, OPERACAO, NFE_TRANSMITIDO,"
                           " TIPO_NF, MODELO, SERIE, NFE_SITUACAOCODIGO, EMISSAO, TOTAL_NF, VALORCARTAOCREDITO, NOME_TERMINAL)"
                           " VALUES (:I / 2 + 1, 1, 'ABERTO', 'SAIDA', 'NAO', 'PDV', 'PDV', 'PDV', 'A', :HOJE - 30, 100, 100,"
                           " 'CAIXA-01'); "
                           "INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, ESPECIE, TIPO, QUITADO, DOCUMENTO, DATA,"
                           " VENCIMENTO, DESPESAS_CARTAO_VALOR, HISTORICO) VALUES (1, :I / 2 + 1, MOD(:I, 500) + 10.9,"
                           " IIF(MOD(:I, 4) = 0, 'CARTAO DEBITO', 'CARTAO CREDITO'), 'RECEBER', 'NAO', (:I / 2) || '/001',"
                           " :HOJE - 30, :HOJE, 0.35, 'VENDA ' || :I); I = I + 1; END END"));
        bloco.param(QStringLiteral("N")).setInteger(total);
        bloco.param(QStringLiteral("HOJE")).setDate(TDateTime::fromDate(Clock::today()));
        {
            TransactionGuard guarda(c);
            bloco.execute();
            guarda.commit();
        }
        // Each card row's sale concluded at the counter, as the program leaves it: a batch settles
        // only rows of sales in force.
        {
            TTransicaoVenda::TEscrita concluir;
            concluir.Operacao = TTransicaoVenda::TOperacao::ConclusaoBalcao;
            concluir.Colunas = {{QStringLiteral("STATUS"), QStringLiteral("FATURADO"), {}}};
            TransactionGuard guarda(c);
            for (int venda = 1; venda <= (total + 1) / 2; ++venda)
                if (!TTransicaoVenda::Escrever(c, venda, concluir))
                    throw DbError(QStringLiteral("venda %1 não concluída").arg(venda));
            guarda.commit();
        }
        std::vector<int> codigos;
        {
            Query q(c, QStringLiteral("SELECT CODIGO FROM FIN_CARTAO ORDER BY CODIGO"));
            for (q.open(); !q.eof(); q.next())
                codigos.push_back(q.field(0).asInteger());
        }
        const auto reabrir = [&c] {
            executar(c, QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'NAO', STATUS_TRANSACAO = NULL, DATA_PAGTO = NULL,"
                                       " CONTACAIXA = NULL, LOTE_DOCUMENTO = NULL, ID_MOVIMENTO_BANCO = NULL"));
            executar(c, QStringLiteral("DELETE FROM CONTA_CORRENTE_MOVIMENTO"));
            executar(c, QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = 0"));
        };

        TOrigemBaixaCartao origem{1, 1, QStringLiteral("BENCH")};
        const double lote = mediana(3, reabrir, [&] {
            TBaixaCartao(c, origem).BaixarLote({codigos, Clock::today(), 1, Currency(123456)});
        });
        const double bruto = mediana(3, reabrir, [&] {
            TransactionGuard guarda(c);
            Query u(c, QStringLiteral("UPDATE FIN_CARTAO SET QUITADO = 'SIM', STATUS_TRANSACAO = 'APROVADA',"
                                      " DATA_PAGTO = CURRENT_DATE, CONTACAIXA = 1, LOTE_DOCUMENTO = 'LOTE-X'"
                                      " WHERE EMPRESA = 1 AND QUITADO = 'NAO'"));
            u.execute();
            Query(c, QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, VLR_CREDITO,"
                                    " VLR_DEBITO, DOCUMENTO, HISTORICO, EFETIVADO, MES, ANO, ID_USUARIO)"
                                    " VALUES (1, 1, CURRENT_DATE, 'CREDITO', 12345.6, 0, 'LOTE-X', 'LOTE', 'SIM', 1, 2025, 1)"))
                .execute();
            guarda.commit();
        });
        std::printf("batch of %d card rows: BaixarLote %.1f ms, raw UPDATE + INSERT %.1f ms, ratio %.2f\n", total, lote,
                    bruto, lote / bruto);
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
