// Bank postings on the shop's Firebird server: a transfer killed with SIGKILL just before its
// commit leaves nothing, and two terminals transferring out of one account at the same moment
// cannot overdraw it between them.

#include <future>
#include <thread>

#include "finance/banco/TPostagemBancaria.h"
#include "platform/money/Clock.h"
#include "tests/finance/ServidorFinanceiroTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"

namespace {

class ServidorPostagemBancaria : public ServidorFinanceiro
{
protected:
    void SetUp() override
    {
        prepararBanco(QStringLiteral("postagem-bancaria"));
        if (IsSkipped())
            return;
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO)"
                                " VALUES (1, 1, 'ORIGEM', 100, 100)"));
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO)"
                                " VALUES (2, 1, 'DESTINO', 10, 10)"));
    }
    // "balance 1|balance 2|debits|credits", read through an attachment of its own.
    QString estado()
    {
        Connection c;
        c.open(*FParams);
        Query q(c, QStringLiteral("SELECT (SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1),"
                                  " (SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 2),"
                                  " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE DC = 'DEBITO'),"
                                  " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE DC = 'CREDITO')"
                                  " FROM RDB$DATABASE"));
        q.open();
        QStringList r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r << q.field(i).asString();
        q.close();
        c.close();
        return r.join(u'|');
    }
    TDadosTransferencia transferencia() const
    {
        TDadosTransferencia d;
        d.EMPRESA = 1;
        d.ID_USUARIO = 1;
        d.DATA = Clock::today();
        d.ORIGEM = 1;
        d.DESTINO = 2;
        d.VALOR = Currency(80);
        d.HISTORICO = QStringLiteral("Transferência entre contas");
        d.DOCUMENTO = QStringLiteral("TRANSF1");
        return d;
    }
};

TEST_F(ServidorPostagemBancaria, KilledTransferLeavesNothing)
{
    const QString programa = QStringLiteral(ZAVO_POSTAGEM_FINANCEIRA);
    const QStringList args{QStringLiteral("transferencia"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("80")};
    {
        ProgramaDriver driver(programa, *FParams, args + QStringList{QStringLiteral("--parar-em"),
                                                                     QStringLiteral("postagem.confirmar")});
        ASSERT_TRUE(driver.esperarParada(QStringLiteral("postagem.confirmar")));
        // Every write is made and not committed: another attachment sees none of it.
        EXPECT_EQ(estado(), QStringLiteral("100|10|0|0"));
        driver.matar();
    }
    EXPECT_EQ(estado(), QStringLiteral("100|10|0|0"));
    {
        ProgramaDriver driver(programa, *FParams, args);
        EXPECT_EQ(driver.terminar(), QStringList{QStringLiteral("TRANSFERIDO")}) << driver.erros().toStdString();
    }
    EXPECT_EQ(estado(), QStringLiteral("20|90|1|1"));
}

// The first terminal is held at its hook with its transfer written; the second transfers from the
// same account, is seen waiting on the account's row (CONTA_CORRENTE: the first holds its two
// accounts, the origin taken first by ascending id) and, once the first commits, reads the balance
// it left and is refused.
TEST_F(ServidorPostagemBancaria, TwoTerminalsCannotOverdraw)
{
    Connection primeiro, segundo, monitor;
    primeiro.open(*FParams);
    // The second outlasts the first's commit, however long a loaded machine takes.
    segundo.open(EsperaNaTrava::ComEspera(*FParams, EsperaNaTrava::Longa));
    monitor.open(*FParams);
    const EsperaNaTrava::TLado lado = EsperaNaTrava::DoAnexo(segundo);
    std::promise<void> chegou, soltar;
    std::shared_future<void> solta = soltar.get_future().share();

    TPostagemBancaria a(primeiro);
    a.DefinirAntesDeConfirmar([&chegou, solta] {
        chegou.set_value();
        solta.wait();
    });
    std::future<QString> resultadoA = std::async(std::launch::async, [&] {
        try {
            a.Transferir(transferencia());
            return QStringLiteral("OK");
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    chegou.get_future().wait();

    TPostagemBancaria b(segundo);
    std::future<QString> resultadoB = std::async(std::launch::async, [&] {
        try {
            b.Transferir(transferencia());
            return QStringLiteral("OK");
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    EXPECT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, lado, QStringLiteral("CONTA_CORRENTE")))
        << "the second terminal never waited on the account";
    soltar.set_value();
    EXPECT_EQ(resultadoA.get(), QStringLiteral("OK"));
    EXPECT_EQ(resultadoB.get(), QStringLiteral("Saldo insuficiente na conta de origem."));
    primeiro.close();
    segundo.close();
    monitor.close();
    EXPECT_EQ(estado(), QStringLiteral("20|90|1|1"));
}

} // namespace
