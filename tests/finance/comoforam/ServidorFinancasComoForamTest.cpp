// Two terminals meet on one bank account on the shop's server: the first holds its entry at its
// hook before the commit while the second writes an entry into the same account. The second waits
// for the first, is written again over the balance the first left, and both count.

#include <chrono>
#include <future>

#include <QDeadlineTimer>
#include <QThread>

#include "finance/banco/TPostagemBancaria.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "tests/finance/ServidorFinanceiroTeste.h"
#include "tests/support/EsperaNaTrava.h"

namespace {

class ServidorFinancasComoForam : public ServidorFinanceiro
{
protected:
    void SetUp() override
    {
        prepararBanco(QStringLiteral("financas-como-foram"));
        if (IsSkipped())
            return;
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, NOME_CORRENTISTA, SALDOINICIAL, SALDO)"
                                " VALUES (1, 1, 'LOJA', 100, 100)"));
    }
    static TMovimentoBancario entrada(const QString& documento, int valor)
    {
        TMovimentoBancario m;
        m.EMPRESA = 1;
        m.DATA = QDate(2025, 7, 10);
        m.CTA_CORRENTE = 1;
        m.DC = QStringLiteral("CREDITO");
        m.VLR_CREDITO = Currency(valor);
        m.DOCUMENTO = documento;
        m.HISTORICO = QStringLiteral("DEPÓSITO");
        m.EFETIVADO = QStringLiteral("SIM");
        return m;
    }
    // True once attachment AId waits on an account's row (CONTA_CORRENTE) the first holds
    // (bounded wait).
    bool esperandoNaConta(int AId)
    {
        Connection c;
        c.open(*FParams);
        const bool esperando = EsperaNaTrava::EsperarNaLinha(c, EsperaNaTrava::TLado{0, AId}, QStringLiteral("CONTA_CORRENTE"));
        c.close();
        return esperando;
    }
    // "balance|movements|their sum", through an attachment of its own.
    QString estado()
    {
        Connection c;
        c.open(*FParams);
        Query q(c, QStringLiteral("SELECT (SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 1),"
                                  " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO),"
                                  " (SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CONTA_CORRENTE_MOVIMENTO)"
                                  " FROM RDB$DATABASE"));
        q.open();
        QStringList r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r << q.field(i).asString();
        q.close();
        c.close();
        return r.join(u'|');
    }
};

TEST_F(ServidorFinancasComoForam, TwoBankEntriesIntoOneAccountAtOnceBothCount)
{
    Connection primeiro, segundo;
    primeiro.open(*FParams);
    // The second outlasts the first's commit, however long a loaded machine takes.
    segundo.open(EsperaNaTrava::ComEspera(*FParams, EsperaNaTrava::Longa));
    std::promise<void> chegou, soltar;
    std::shared_future<void> solta = soltar.get_future().share();
    TPostagemBancaria a(primeiro);
    a.DefinirAntesDeConfirmar([&chegou, solta] {
        chegou.set_value();
        solta.wait();
    });
    std::future<QString> resultadoA = std::async(std::launch::async, [&] {
        try {
            (void)a.Lancar(entrada(QStringLiteral("DOC-A"), 30));
            return QStringLiteral("OK");
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    chegou.get_future().wait();
    // The first holds the account, written and not committed; the second is let go only once it
    // waits on that account's row.
    int idSegundo = 0;
    {
        Query q(segundo, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
        q.open();
        idSegundo = q.field(0).asInteger();
    }
    std::future<QString> resultadoB = std::async(std::launch::async, [&] {
        try {
            (void)TPostagemBancaria(segundo).Lancar(entrada(QStringLiteral("DOC-B"), 50));
            return QStringLiteral("OK");
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    EXPECT_TRUE(esperandoNaConta(idSegundo));
    soltar.set_value();
    EXPECT_EQ(resultadoA.get(), QStringLiteral("OK"));
    EXPECT_EQ(resultadoB.get(), QStringLiteral("OK"));
    primeiro.close();
    segundo.close();
    EXPECT_EQ(estado(), QStringLiteral("180|2|80"));
}

} // namespace
