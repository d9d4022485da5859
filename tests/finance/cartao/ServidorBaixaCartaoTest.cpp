// Card settlements on the shop's Firebird server: a batch killed with SIGKILL just before its
// commit leaves every row open and no movement; two terminals settling overlapping batches, or a
// single instalment racing a batch that holds it, credit the bank once.

#include <future>

#include <QFile>

#include <gtest/gtest.h>

#include "core/caixa/TOrdemTravas.h"
#include "finance/cartao/TBaixaCartao.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestServer.h"

namespace {

class ServidorBaixaCartao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "/" of a case's name is no file name.
        const QString arquivo =
            QStringLiteral("baixa-cartao-%1.fdb")
                .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).replace(u'/', u'-'));
        FParams = TestServer::templateCopy(arquivo);
        if (!FParams)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FParams->forcedWrites = false;
        Connection c;
        c.open(*FParams);
        executar(c, QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Loja')"));
        executar(c, QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO)"
                                   " VALUES (1, 1, 'LOJA', 100, 100)"));
        for (int codigo = 1; codigo <= 3; ++codigo)
            executar(c, QStringLiteral("INSERT INTO FIN_CARTAO (CODIGO, EMPRESA, DOCUMENTO, VALOR, ESPECIE, QUITADO, DATA,"
                                       " VENCIMENTO) VALUES (%1, 1, '9/00%1', 10, 'CARTAO CREDITO', 'NAO', DATE '2025-07-01',"
                                       " DATE '2025-08-01')")
                            .arg(codigo));
        c.close();
    }
    void TearDown() override
    {
        if (FParams)
            QFile::remove(FParams->database);
    }
    static void executar(Connection& c, const QString& sql)
    {
        Query q(c, sql);
        q.execute();
    }
    // "balance|settled rows|linked rows|movements|received amounts", read through an attachment of
    // its own.
    QString estado()
    {
        Connection c;
        c.open(*FParams);
        Query q(c, QStringLiteral("SELECT (SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1),"
                                  " (SELECT COUNT(*) FROM FIN_CARTAO WHERE QUITADO = 'SIM'),"
                                  " (SELECT COUNT(*) FROM FIN_CARTAO WHERE ID_MOVIMENTO_BANCO IS NOT NULL),"
                                  " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO),"
                                  " (SELECT CAST(COALESCE(SUM(VALOR_PAGO), 0) AS NUMERIC(18,2)) FROM FIN_CARTAO)"
                                  " FROM RDB$DATABASE"));
        q.open();
        QStringList r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r << q.field(i).asString();
        q.close();
        c.close();
        return r.join(u'|');
    }
    static TOrigemBaixaCartao origem()
    {
        TOrigemBaixaCartao o;
        o.EMPRESA = 1;
        o.ID_USUARIO = 1;
        o.NOME_TERMINAL = QStringLiteral("CAIXA");
        return o;
    }
    static TBaixaLoteCartao lote(std::vector<int> codigos)
    {
        return {std::move(codigos), Clock::today(), 1, Currency(20)};
    }
    // Runs AOutro on another terminal while the first terminal's batch of rows 1 and 2 is held at
    // its hook; returns what the other terminal answered. With AEspera Longa the first commits once
    // the other is seen waiting on a card row (FIN_CARTAO: the first holds only rows 1 and 2);
    // with Curta the first stays held until the other gives up, then commits.
    QString enquantoLoteRetido(const std::function<void(Connection&)>& AOutro, int AEspera)
    {
        Connection primeiro, segundo, monitor;
        primeiro.open(*FParams);
        segundo.open(EsperaNaTrava::ComEspera(*FParams, AEspera));
        monitor.open(*FParams);
        const EsperaNaTrava::TLado outro = EsperaNaTrava::DoAnexo(segundo);
        std::promise<void> chegou, soltar;
        std::shared_future<void> solta = soltar.get_future().share();
        TBaixaCartao a(primeiro, origem());
        a.DefinirAntesDeConfirmar([&chegou, solta] {
            chegou.set_value();
            solta.wait();
        });
        std::future<QString> resultadoA = std::async(std::launch::async, [&] {
            try {
                a.BaixarLote(lote({1, 2}));
                return QStringLiteral("OK");
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        });
        chegou.get_future().wait();
        std::future<QString> resultadoB = std::async(std::launch::async, [&] {
            try {
                AOutro(segundo);
                return QStringLiteral("OK");
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        });
        QString b;
        if (AEspera == EsperaNaTrava::Curta) {
            b = resultadoB.get();
            soltar.set_value();
        } else {
            EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, outro, QStringLiteral("FIN_CARTAO")))
                << "the other terminal never waited on the held card row";
            soltar.set_value();
            b = resultadoB.get();
        }
        EXPECT_EQ(resultadoA.get(), QStringLiteral("OK"));
        primeiro.close();
        segundo.close();
        monitor.close();
        return b;
    }

    std::optional<ConnectionParams> FParams;
};

TEST_F(ServidorBaixaCartao, KilledBatchLeavesEveryRowOpen)
{
    const QString programa = QStringLiteral(ZAVO_POSTAGEM_FINANCEIRA);
    const QStringList args{QStringLiteral("lote-cartao"), QStringLiteral("1"), QStringLiteral("30"), QStringLiteral("1"),
                           QStringLiteral("2"), QStringLiteral("3")};
    {
        ProgramaDriver driver(programa, *FParams, args + QStringList{QStringLiteral("--parar-em"),
                                                                     QStringLiteral("postagem.confirmar")});
        ASSERT_TRUE(driver.esperarParada(QStringLiteral("postagem.confirmar")));
        EXPECT_EQ(estado(), QStringLiteral("100|0|0|0|0"));
        driver.matar();
    }
    EXPECT_EQ(estado(), QStringLiteral("100|0|0|0|0"));
    {
        ProgramaDriver driver(programa, *FParams, args);
        const QStringList saida = driver.terminar();
        ASSERT_EQ(saida.size(), 1) << driver.erros().toStdString();
        EXPECT_TRUE(saida.first().startsWith(QStringLiteral("LOTE LOTE-"))) << saida.first().toStdString();
    }
    // The typed 30,00 is each row's received amount, 10,00 each, the bank's movement.
    EXPECT_EQ(estado(), QStringLiteral("130|3|3|1|30"));
}

// Rows 1 and 2 held by the first terminal; the second settles rows 2 and 3, waits on row 2 and
// finds it settled once the first commits.
TEST_F(ServidorBaixaCartao, OverlappingBatchesCommitOnce)
{
    const QString b = enquantoLoteRetido([](Connection& c) { TBaixaCartao(c, origem()).BaixarLote(lote({2, 3})); },
                                         EsperaNaTrava::Longa);
    EXPECT_EQ(b, QStringLiteral("Baixa em lote cancelada: 1 dos 2 títulos selecionados já estavam baixados ou são de "
                                "outra empresa. Atualize a lista."));
    EXPECT_EQ(estado(), QStringLiteral("120|2|2|1|20"));
}

// The same batch held past the second's wait: the second batch ends whole, told by name.
TEST_F(ServidorBaixaCartao, OverlappingBatchHeldPastItsWaitIsToldBusy)
{
    const QString b = enquantoLoteRetido([](Connection& c) { TBaixaCartao(c, origem()).BaixarLote(lote({2, 3})); },
                                         EsperaNaTrava::Curta);
    EXPECT_TRUE(b.contains(TOrdemTravas::TextoOcupado(TOrdemTravas::NomeCartao(2, 0)))) << b.toStdString();
    EXPECT_EQ(estado(), QStringLiteral("120|2|2|1|20"));
}

// A single settlement of row 2 while a batch holds it, in both orders of the commit and the
// single's wait.
struct CasoAvulsa
{
    const char* nome;
    int espera;            // the single's lock wait: Longa outlasts the batch's commit
    bool ocupado;          // told the row is busy (held past its wait), else already settled
};

class ServidorBaixaCartaoAvulsa : public ServidorBaixaCartao, public ::testing::WithParamInterface<CasoAvulsa>
{
};

TEST_P(ServidorBaixaCartaoAvulsa, SingleRacingABatchCreditsOnce)
{
    const CasoAvulsa& caso = GetParam();
    const QString b = enquantoLoteRetido(
        [](Connection& c) {
            TBaixaTituloCartao t;
            t.CODIGO = 2;
            t.DATA_PAGTO = Clock::today();
            t.VALOR_PAGO = Currency(10);
            t.CONTACAIXA = 1;
            TBaixaCartao(c, origem()).BaixarTitulo(t);
        },
        caso.espera);
    EXPECT_EQ(b, caso.ocupado ? TOrdemTravas::TextoOcupado(TOrdemTravas::NomeCartao(2, 0))
                              : QStringLiteral("Documento já foi baixado"));
    EXPECT_EQ(estado(), QStringLiteral("120|2|2|1|20"));
}

INSTANTIATE_TEST_SUITE_P(ServidorBaixaCartao, ServidorBaixaCartaoAvulsa,
                         ::testing::Values(CasoAvulsa{"EsperaOLoteEAchaBaixado", EsperaNaTrava::Longa, false},
                                           CasoAvulsa{"LoteRetidoAlemDaEspera", EsperaNaTrava::Curta, true}),
                         [](const ::testing::TestParamInfo<CasoAvulsa>& i) { return std::string(i.param.nome); });

} // namespace
