/*
 * Tests transactions on a fresh TestDatabase whose table CLI starts with the single row (1, 'Ana',
 * 10). The tests cover the following behaviours: a guarded batch failing at its last row leaves
 * nothing behind; a guard reuses an already open transaction; a write made outside any started
 * transaction is seen at once by another connection; two connections updating one row end in a
 * lock conflict; constraint errors carry their predicate, code, SQL code and state; closing the
 * connection rolls back every transaction; a retaining commit keeps the cursor open; and a
 * read-only transaction refuses writes. Most tests end by counting CLI rows to show which writes
 * survived.
 */
#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/TestDatabase.h"

namespace {

class Transacoes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unique NOME, the primary key and the SALDO >= 0 check are what the Violacoes cases
        // below break. PED's reference to CLI gives the foreign-key case.
        executar(c, QStringLiteral("create table CLI (ID integer not null primary key, NOME varchar(30) not null unique, "
                                   "SALDO numeric(18,4) check (SALDO >= 0))"));
        executar(c, QStringLiteral("create table PED (ID integer not null primary key, CLI integer references CLI(ID))"));
        // This is the one row every later expectation of a count of 1 refers to.
        executar(c, QStringLiteral("insert into CLI values (1, 'Ana', 10)"));
    }

    static void executar(Connection& conexao, const QString& sql)
    {
        Query q(conexao, sql);
        q.execute();
    }

    static int contar(Connection& conexao, const QString& tabela)
    {
        Query q(conexao, QStringLiteral("select count(*) as N from ") + tabela);
        q.open();
        // The count is read through its alias N, not by position.
        return q.field(QStringLiteral("N")).asInteger();
    }

    static void inserirCliente(Connection& conexao, int id, const QString& nome)
    {
        // SALDO is fixed at 0, so the check never fails here and only ID or NOME can collide. The
        // name 'Ana' collides with the seeded row.
        Query q(conexao, QStringLiteral("insert into CLI (ID, NOME, SALDO) values (:ID, :NOME, 0)"));
        q.param(QStringLiteral("ID")).setInteger(id);
        q.param(QStringLiteral("NOME")).setString(nome);
        q.execute();
    }

    TestDatabase FBanco;
    // c is declared after FBanco and members initialize in declaration order, so the reference
    // binds to an already built database.
    Connection& c = FBanco.connection();
};

TEST_F(Transacoes, LancamentoQueFalhaNaUltimaLinhaNaoDeixaNada)
{
    try {
        // No transaction is open, so the guard starts one and owns it. Leaving the scope by the
        // exception without commit rolls it back, so Bia and Caio vanish with the failed Ana and
        // the count stays 1.
        TransactionGuard guarda(c);
        EXPECT_TRUE(guarda.started());
        inserirCliente(c, 2, QStringLiteral("Bia"));
        inserirCliente(c, 3, QStringLiteral("Caio"));
        inserirCliente(c, 4, QStringLiteral("Ana"));  // unique key violation
        guarda.commit();
        FAIL() << "a última linha deveria falhar";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueKeyViolation()) << e.what();
    }
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(contar(c, QStringLiteral("CLI")), 1);
}

TEST_F(Transacoes, GuardaAproveitaATransacaoJaAberta)
{
    // The default transaction is already open, so the guard does not own it. started() is false
    // and the guard's commit leaves the transaction running. The outer rollback then undoes Bia.
    c.defaultTransaction().start();
    {
        TransactionGuard guarda(c);
        EXPECT_FALSE(guarda.started());
        inserirCliente(c, 2, QStringLiteral("Bia"));
        guarda.commit();  // the owner commits
    }
    EXPECT_TRUE(c.inTransaction());
    c.defaultTransaction().rollback();
    EXPECT_EQ(contar(c, QStringLiteral("CLI")), 1);
}

TEST_F(Transacoes, EscritaAvulsaEVistaNaHoraPorOutraConexao)
{
    Connection outra;
    outra.open(FBanco.params());
    Query leitura(outra, QStringLiteral("select count(*) as N from CLI"));
    // No transaction was started on c, so the insert commits by itself. The other connection's
    // query, prepared earlier, counts 2 when opened.
    inserirCliente(c, 2, QStringLiteral("Bia"));
    leitura.open();
    EXPECT_EQ(leitura.field(QStringLiteral("N")).asInteger(), 2);
    leitura.close();
    outra.close();
}

TEST_F(Transacoes, DuasConexoesNaMesmaLinhaTerminamEmConflito)
{
    Connection outra;
    outra.open(FBanco.params());
    c.defaultTransaction().start();
    // c holds an uncommitted update of row 1. The second connection's update of the same row fails
    // as a lock conflict. After c commits, that connection reads 20.
    executar(c, QStringLiteral("update CLI set SALDO = 20 where ID = 1"));
    try {
        executar(outra, QStringLiteral("update CLI set SALDO = 30 where ID = 1"));
        FAIL() << "a segunda atualização deveria esperar e falhar";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.what();
        EXPECT_FALSE(e.isUniqueKeyViolation());
    }
    c.defaultTransaction().commit();
    Query q(outra, QStringLiteral("select SALDO from CLI where ID = 1"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("SALDO")).asCurrency(), Currency(20));
}

struct CasoViolacao
{
    const char* nome;
    const char* sql;
    // This member pointer names the DbError predicate that must hold for the case. codigo is the
    // code hasCode must find.
    bool (DbError::*predicado)() const;
    std::intptr_t codigo;
};

class Violacoes : public Transacoes, public ::testing::WithParamInterface<CasoViolacao>
{
};

TEST_P(Violacoes, TrazemSeusCodigos)
{
    const CasoViolacao& caso = GetParam();
    try {
        executar(c, QString::fromUtf8(caso.sql));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE((e.*caso.predicado)()) << e.what();
        EXPECT_TRUE(e.hasCode(caso.codigo)) << e.what();
        EXPECT_FALSE(e.isLockConflict());
        EXPECT_NE(e.sqlCode(), 0);
        EXPECT_EQ(e.sqlState().size(), 5);
        EXPECT_FALSE(e.mensagem().isEmpty());
    }
    // The failed statement left nothing, so the seed row is still the only one.
    EXPECT_EQ(contar(c, QStringLiteral("CLI")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Restricoes, Violacoes,
    ::testing::Values(CasoViolacao{"unica", "insert into CLI values (2, 'Ana', 0)", &DbError::isUniqueKeyViolation, 335544665},
                      CasoViolacao{"primaria", "insert into CLI values (1, 'Bia', 0)", &DbError::isUniqueKeyViolation, 335544665},
                      CasoViolacao{"estrangeira", "insert into PED values (1, 99)", &DbError::isForeignKeyViolation, 335544466},
                      CasoViolacao{"checagem", "update CLI set SALDO = -1", &DbError::isCheckViolation, 335544558}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(Transacoes, FecharDesfazTodasAsTransacoesENaoConfirmaNada)
{
    // This is a second transaction on the connection, apart from the default one. The close below
    // must roll back both.
    Transaction propria(c);
    propria.start();
    Query q(c, QStringLiteral("insert into CLI values (5, 'Eva', 0)"));
    q.setTransaction(&propria);
    q.execute();
    c.defaultTransaction().start();
    inserirCliente(c, 2, QStringLiteral("Bia"));
    c.close();
    EXPECT_FALSE(propria.isActive());
    EXPECT_FALSE(c.inTransaction());

    c.open(FBanco.params());
    // Reopening shows that neither Eva (own transaction) nor Bia (default transaction) was
    // committed.
    EXPECT_EQ(contar(c, QStringLiteral("CLI")), 1);
}

TEST_F(Transacoes, ConfirmacaoRetendoMantemTransacaoECursor)
{
    c.defaultTransaction().start();
    inserirCliente(c, 2, QStringLiteral("Bia"));
    Query q(c, QStringLiteral("select ID from CLI order by ID"));
    q.open();
    // The retaining commit makes Bia permanent but keeps both the transaction and the open cursor.
    // The later rollback therefore undoes nothing and the count is 2.
    c.defaultTransaction().commitRetaining();
    EXPECT_TRUE(c.inTransaction());
    // open leaves the cursor on ID 1, so next reaches ID 2. After the rollback there is no row
    // after it.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.field(QStringLiteral("ID")).asInteger(), 2);
    c.defaultTransaction().rollback();  // the retained commit stays
    EXPECT_FALSE(q.next());
    EXPECT_EQ(contar(c, QStringLiteral("CLI")), 2);
}

TEST_F(Transacoes, SomenteLeituraRecusaEscrita)
{
    // Inside the read-only transaction the delete throws, and the count shows nothing was removed.
    Transaction leitura(c, Transaction::Mode::ReadOnly);
    leitura.start();
    Query q(c, QStringLiteral("delete from CLI"));
    q.setTransaction(&leitura);
    EXPECT_THROW(q.execute(), DbError);
    leitura.rollback();
    EXPECT_EQ(contar(c, QStringLiteral("CLI")), 1);
}

} // namespace
