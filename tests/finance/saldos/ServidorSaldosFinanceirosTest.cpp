// Card batches on the shop's Firebird server, two terminals at once on one bank account: one
// reverses a row of a settled batch while the other settles another batch, the first held just
// before its commit. Afterwards the account's balance is its opening balance plus its effective
// movements, every batch is whole (all its rows settled on its one movement, or all open) and a
// lone reversal of a batch row has changed nothing.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "finance/cartao/TBaixaCartao.h"
#include "platform/money/Clock.h"
#include "tests/finance/ServidorFinanceiroTeste.h"
#include "tests/support/EsperaNaTrava.h"

namespace {

struct CasoCorrida
{
    const char* nome;
    // What the held terminal does: "estornar lote", "estornar titulo" (of row 1, batch A) or
    // "baixar lote" (rows 3 and 4, batch B); the other does the other side.
    const char* primeiro;
    const char* segundo;
    // The table of the row held by the first on which the second is seen waiting before the first
    // commits; empty: the second is refused before it meets a held row, and the first commits
    // after.
    const char* esperaEm;
    const char* resultadoPrimeiro;
    const char* resultadoSegundo;
    // "balance|settled rows|movements" afterwards.
    const char* estado;
};

void PrintTo(const CasoCorrida& c, std::ostream* os)
{
    *os << c.nome;
}

class ServidorSaldosFinanceiros : public ServidorFinanceiro, public ::testing::WithParamInterface<CasoCorrida>
{
protected:
    void SetUp() override
    {
        // A copy of the server's template per case ("/" of a case's name is no file name).
        const QString caso = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                 .replace(u'/', u'-');
        FParams = TestServer::templateCopy(QStringLiteral("saldos-%1.fdb").arg(caso));
        if (!FParams)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FParams->forcedWrites = false;
        executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO)"
                                " VALUES (1, 1, 'LOJA', 100, 100, 'SIM')"));
        for (int codigo = 1; codigo <= 4; ++codigo)
            executar(QStringLiteral("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, DOCUMENTO, VALOR, ESPECIE, QUITADO, DATA,"
                                    " VENCIMENTO) VALUES (%1, 1, '9/00%1', 10, 'CARTAO CREDITO', 'NAO', DATE '2025-07-01',"
                                    " DATE '2025-08-01')")
                         .arg(codigo));
        // Batch A: rows 1 and 2, 20 in the bank.
        Connection c;
        c.open(*FParams);
        TBaixaCartao(c, origem()).BaixarLote({{1, 2}, Clock::today(), 1, Currency(20)});
        c.close();
    }
    static TOrigemBaixaCartao origem()
    {
        TOrigemBaixaCartao o;
        o.EMPRESA = 1;
        o.ID_USUARIO = 1;
        o.NOME_TERMINAL = QStringLiteral("CAIXA");
        return o;
    }
    static void fazer(TBaixaCartao& p, const QString& acao)
    {
        if (acao == u"estornar lote")
            p.EstornarLote(p.LerLote(1));
        else if (acao == u"estornar titulo")
            p.EstornarTitulo(1);
        else
            p.BaixarLote({{3, 4}, Clock::today(), 1, Currency(20)});
    }
    // The first terminal's action held at its hook until the second waits on the row AEsperaEm
    // the first holds (or, with none, until the second has run to its end while the first is
    // held: it meets no row of the first, and would give up in a second if it did); the outcomes.
    std::pair<QString, QString> correr(const QString& primeiro, const QString& segundo, const QString& AEsperaEm)
    {
        Connection c1, c2, monitor;
        c1.open(*FParams);
        // The second outlasts the first's commit, however long a loaded machine takes.
        c2.open(EsperaNaTrava::ComEspera(*FParams, AEsperaEm.isEmpty() ? EsperaNaTrava::Curta : EsperaNaTrava::Longa));
        monitor.open(*FParams);
        const EsperaNaTrava::TLado lado = EsperaNaTrava::DoAnexo(c2);
        TBaixaCartao a(c1, origem()), b(c2, origem());
        std::promise<void> chegou, soltar;
        std::shared_future<void> solta = soltar.get_future().share();
        // Set by the first's thread, read by this one.
        std::atomic<bool> segurou = false;
        a.DefinirAntesDeConfirmar([&, solta] {
            if (segurou.exchange(true))
                return;
            chegou.set_value();
            solta.wait();
        });
        auto rodar = [](TBaixaCartao& p, const QString& acao) {
            try {
                fazer(p, acao);
                return QStringLiteral("OK");
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        };
        std::future<QString> ra = std::async(std::launch::async, [&] { return rodar(a, primeiro); });
        auto chegada = chegou.get_future();
        // Until the first is held at its hook, or has ended without reaching it (a refusal before
        // any write): a condition looked at, never a wait that runs out.
        while (chegada.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
               ra.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        }
        const bool preso = chegada.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        EXPECT_TRUE(preso) << "o primeiro terminal não chegou ao ponto de confirmação";
        std::future<QString> rb = std::async(std::launch::async, [&] { return rodar(b, segundo); });
        QString resultadoB;
        if (AEsperaEm.isEmpty()) {
            resultadoB = rb.get();
        } else {
            EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, lado, AEsperaEm))
                << "the second terminal never waited on " << AEsperaEm.toStdString();
        }
        // Let go once, only when held (a first that ended without its hook is not waiting).
        if (preso)
            soltar.set_value();
        std::pair<QString, QString> r{ra.get(), AEsperaEm.isEmpty() ? resultadoB : rb.get()};
        c1.close();
        c2.close();
        monitor.close();
        return r;
    }
};

TEST_P(ServidorSaldosFinanceiros, ABatchReversalAndAnotherBatchOnOneAccountLoseNothing)
{
    const CasoCorrida& c = GetParam();
    const auto [a, b] = correr(QString::fromLatin1(c.primeiro), QString::fromLatin1(c.segundo), QString::fromLatin1(c.esperaEm));
    EXPECT_TRUE(a.startsWith(QString::fromUtf8(c.resultadoPrimeiro))) << a.toStdString();
    EXPECT_TRUE(b.startsWith(QString::fromUtf8(c.resultadoSegundo))) << b.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT (SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1) || '|' ||"
                                   " (SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'SIM') || '|' ||"
                                   " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO) FROM RDB$DATABASE")),
              QString::fromLatin1(c.estado));
    // Balance = opening balance + effective movements.
    EXPECT_EQ(diferencaConta(1), QStringLiteral("0,00"));
    // Every batch whole: a settled row holds an existing movement, shared only by its own batch,
    // and an open row holds none.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO F WHERE"
                                   " (F.QUITADO = 'SIM' AND NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE_MOVIMENTO M"
                                   "   WHERE M.CODIGO = F.ID_MOVIMENTO_BANCO AND M.DOCUMENTO = F.LOTE_DOCUMENTO))"
                                   " OR (F.QUITADO = 'NAO' AND (F.ID_MOVIMENTO_BANCO IS NOT NULL OR F.LOTE_DOCUMENTO IS NOT NULL))")),
              QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Corridas, ServidorSaldosFinanceiros,
    ::testing::Values(
        // Each batch waits on the account the other holds, and posts on the balance it left.
        CasoCorrida{"EstornoDoLoteRetidoEnquantoOutroLoteBaixa", "estornar lote", "baixar lote", "CONTA_CORRENTE", "OK",
                    "OK", "120.0000|2|1"},
        CasoCorrida{"BaixaDoLoteRetidaEnquantoOutroLoteEstorna", "baixar lote", "estornar lote", "CONTA_CORRENTE", "OK",
                    "OK", "120.0000|2|1"},
        // The single reversal runs to its end while the batch is held: refused before any row.
        CasoCorrida{"EstornoAvulsoRecusadoComOLoteRetido", "baixar lote", "estornar titulo", "", "OK",
                    "Este título faz parte da baixa em lote", "140.0000|4|2"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
