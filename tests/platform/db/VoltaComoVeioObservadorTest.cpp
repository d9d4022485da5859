// The connection tells the program when a writing transaction starts and when it ends, so that
// nothing waits for the person while one may hold locks: every start told is followed by exactly
// one end, however the transaction ends (commit, rollback, a guard left by an error, the
// connection closed under it), a failed commit ends nothing, and a read-only transaction is never
// told.

#include <functional>

#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/TestDatabase.h"

namespace {

class VoltaComoVeioObservador : public ::testing::Test
{
public:
    void SetUp() override
    {
        executar(QStringLiteral("create table T (ID integer not null primary key, V integer)"));
        executar(QStringLiteral("insert into T values (1, 0)"));
        c.setWriteTransactionObserver([this](bool iniciou) {
            avisos << (iniciou ? QStringLiteral("inicio") : QStringLiteral("fim"));
            abertas += iniciou ? 1 : -1;
        });
    }
    void TearDown() override { c.setWriteTransactionObserver({}); }
    void executar(const QString& sql, Transaction* t = nullptr)
    {
        Query q(c, sql);
        if (t)
            q.setTransaction(t);
        q.execute();
    }

    TestDatabase FBanco;
    Connection& c = FBanco.connection();
    QStringList avisos;
    int abertas = 0;
};

struct CasoFim
{
    const char* nome;
    std::function<void(VoltaComoVeioObservador&, Connection&)> transacao;
    // The observer's calls, in order.
    QStringList esperados;
};

class VoltaComoVeioObservadorFins : public VoltaComoVeioObservador, public ::testing::WithParamInterface<CasoFim>
{
};

TEST_P(VoltaComoVeioObservadorFins, EachStartToldHasOneEnd)
{
    avisos.clear();
    GetParam().transacao(*this, c);
    EXPECT_EQ(avisos, GetParam().esperados);
    EXPECT_EQ(abertas, 0);
}

const QStringList UmaTransacao{QStringLiteral("inicio"), QStringLiteral("fim")};

INSTANTIATE_TEST_SUITE_P(
    VoltaComoVeio, VoltaComoVeioObservadorFins,
    ::testing::Values(
        CasoFim{"Committed",
                [](VoltaComoVeioObservador&, Connection& c) {
                    Transaction t(c);
                    t.start();
                    t.commit();
                },
                UmaTransacao},
        CasoFim{"RolledBack",
                [](VoltaComoVeioObservador&, Connection& c) {
                    c.defaultTransaction().start();
                    c.defaultTransaction().rollback();
                },
                UmaTransacao},
        CasoFim{"GuardLeftByAnError",
                [](VoltaComoVeioObservador& t, Connection& c) {
                    try {
                        TransactionGuard guarda(c);
                        t.executar(QStringLiteral("update T set V = 1 where ID = 1"));
                        t.executar(QStringLiteral("insert into T values (1, 0)"));  // duplicate key
                        guarda.commit();
                    } catch (const DbError&) {
                    }
                },
                UmaTransacao},
        CasoFim{"DestroyedActive",
                [](VoltaComoVeioObservador&, Connection& c) {
                    Transaction t(c);
                    t.start();
                },
                UmaTransacao},
        CasoFim{"StatementCommittingAlone",
                [](VoltaComoVeioObservador& t, Connection&) { t.executar(QStringLiteral("update T set V = 2 where ID = 1")); },
                UmaTransacao},
        CasoFim{"ReadOnlyNeverTold",
                [](VoltaComoVeioObservador&, Connection& c) {
                    Transaction t(c, Transaction::Mode::ReadOnly);
                    t.start();
                    Query q(c, QStringLiteral("select V from T"));
                    q.setTransaction(&t);
                    q.open();
                    q.close();
                    t.commit();
                    Query avulsa(c, QStringLiteral("select V from T"));
                    avulsa.open();
                },
                QStringList{}},
        CasoFim{"TwoAtOnceInTheirOrder",
                [](VoltaComoVeioObservador&, Connection& c) {
                    Transaction a(c);
                    Transaction b(c);
                    a.start();
                    b.start();
                    a.commit();
                    b.rollback();
                },
                QStringList{QStringLiteral("inicio"), QStringLiteral("inicio"), QStringLiteral("fim"),
                            QStringLiteral("fim")}}),
    [](const ::testing::TestParamInfo<CasoFim>& p) { return std::string(p.param.nome); });

// A commit the database refuses ends nothing: the transaction stays open for its rollback, which
// is the one end told.
TEST_F(VoltaComoVeioObservador, AFailedCommitEndsNothingUntilTheRollback)
{
    avisos.clear();
    Transaction t(c);
    t.start();
    // Firebird builds an index at the commit: over duplicate values the commit itself fails.
    executar(QStringLiteral("insert into T values (2, 0)"), &t);
    executar(QStringLiteral("create unique index T_V_UNICO on T (V)"), &t);
    EXPECT_THROW(t.commit(), DbError);
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(avisos, QStringList{QStringLiteral("inicio")});
    t.rollback();
    EXPECT_EQ(avisos, UmaTransacao);
    EXPECT_EQ(abertas, 0);
}

// The connection closed under an open transaction rolls it back and tells its end.
TEST_F(VoltaComoVeioObservador, ClosingTheConnectionEndsWhatItHeld)
{
    avisos.clear();
    c.defaultTransaction().start();
    executar(QStringLiteral("update T set V = 3 where ID = 1"));
    c.close();
    EXPECT_EQ(avisos, UmaTransacao);
    EXPECT_EQ(abertas, 0);
}

} // namespace
