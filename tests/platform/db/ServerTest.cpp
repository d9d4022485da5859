/*
 * Runs Connection and Services against a Firebird server that TestServer describes, and skips each
 * test with its reason when none is set up. Each test's database path is named after the test and
 * is deleted before and after it, together with any extra files listed in FArquivos. The server's
 * database paths are also reachable as local files here. The tests cover creating a database and
 * connecting over TCP, a backup with progress lines, login errors that do not echo the password,
 * opening a missing database, and backup and restore through a file on this computer.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "tests/support/Gbak.h"
#include "tests/support/TestServer.h"

namespace {

// Databases made through the server; each test removes its own.
class Servidor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // params returns an empty optional when no server is available. The file name comes from
        // the current test's name, so tests do not share a database.
        const auto p = TestServer::params(QStringLiteral("%1.fdb").arg(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        if (!p)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FParams = *p;
        // Removes leftovers from an earlier run, so createDatabase starts with no file.
        QFile::remove(FParams.database);
    }

    void TearDown() override
    {
        for (const QString& arquivo : FArquivos)
            QFile::remove(arquivo);
        QFile::remove(FParams.database);
    }

    ConnectionParams FParams;
    QStringList FArquivos;
};

TEST_F(Servidor, CriaEConectaPelaPortaComASenhaDoArquivo)
{
    Connection c;
    c.createDatabase(FParams);
    {
        Query q(c, QStringLiteral("create table T (ID integer, NOME varchar(20))"));
        q.execute();
        Query ins(c, QStringLiteral("insert into T values (1, :NOME)"));
        ins.param(QStringLiteral("NOME")).setString(QStringLiteral("pão de queijo"));
        ins.execute();
    }
    c.close();

    c.open(FParams);
    // mon$remote_protocol of the current attachment reading TCPv4 shows that this connection went
    // through the network port. The subselect reads back the UTF-8 text written before
    // reconnecting.
    Query q(c, QStringLiteral("select mon$remote_protocol as PROTOCOLO, (select NOME from T) as NOME "
                              "from mon$attachments where mon$attachment_id = current_connection"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("PROTOCOLO")).asString(), QStringLiteral("TCPv4"));
    EXPECT_EQ(q.field(QStringLiteral("NOME")).asString(), QStringLiteral("pão de queijo"));
    q.close();

    const QString copia = FParams.database + QStringLiteral(".fbk");
    FArquivos.append(copia);
    QStringList linhas;
    // The callback receives each progress line of the backup.
    Services(FParams).backup(copia, {}, [&](const QString& l) { linhas.append(l); });
    EXPECT_FALSE(linhas.isEmpty());
    c.close();
}

TEST_F(Servidor, SenhaErradaDaErroDeLoginSemASenha)
{
    ConnectionParams errado = FParams;
    // The error text must contain neither the wrong password nor the right one.
    errado.password = QStringLiteral("Senha#Errada-123");
    Connection c;
    try {
        c.open(errado);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasCode(335544472)) << e.what();  // isc_login
        EXPECT_FALSE(e.mensagem().contains(errado.password));
        EXPECT_FALSE(e.mensagem().contains(FParams.password));
    }
    try {
        // Services logs in on its own, so a wrong password fails there too, with the same code.
        Services(errado).backup(FParams.database + QStringLiteral(".fbk"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasCode(335544472)) << e.what();
        EXPECT_FALSE(e.mensagem().contains(errado.password));
    }
}

TEST_F(Servidor, BancoInexistenteNoServidorNaoECriado)
{
    Connection c;
    try {
        c.open(FParams);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.codes().isEmpty());
    }
    // SetUp removed the file, so this shows that a failed open does not create the database.
    EXPECT_FALSE(QFile::exists(FParams.database));
}

TEST_F(Servidor, BackupERestorePeloFluxoComArquivoNesteComputador)
{
    Connection c;
    c.createDatabase(FParams);
    Query(c, QStringLiteral("create table T (ID integer, NOME varchar(20))")).execute();
    Query(c, QStringLiteral("insert into T values (7, 'açúcar')")).execute();
    c.close();

    QTemporaryDir local;
    const QString copia = local.filePath(QStringLiteral("servidor.fbk"));
    // The backup arrives over the service connection and is written to a file on this computer.
    Services(FParams).backupToLocalFile(copia);
    ASSERT_TRUE(QFile::exists(copia));

    // Debian's gbak restores the file that arrived here into a local database.
    const QString peloGbak = local.filePath(QStringLiteral("gbak.fdb"));
    // restoreWithGbak returns an empty string on success and the error text otherwise.
    ASSERT_EQ(restoreWithGbak(copia, peloGbak), QString());
    ConnectionParams embarcado;
    embarcado.database = peloGbak;
    Connection e;
    e.open(embarcado);
    Query q(e, QStringLiteral("select ID || ' ' || NOME from T"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("7 açúcar"));
    q.close();
    e.close();

    // And back into a new database on the server, from this computer's file.
    ConnectionParams novo = FParams;
    novo.database = FParams.database + QStringLiteral(".novo.fdb");
    FArquivos.append(novo.database);
    // Create mode needs the target to be absent, so any leftover is removed first.
    QFile::remove(novo.database);
    Services(novo).restoreFromLocalFile(copia, RestoreMode::Create);
    c.open(novo);
    Query r(c, QStringLiteral("select ID || ' ' || NOME from T"));
    r.open();
    EXPECT_EQ(r.field(0).asString(), QStringLiteral("7 açúcar"));
    r.close();
    c.close();
}

} // namespace
