/*
 * Runs Connection against the embedded engine. It checks the engine version and word size, the
 * creation of a database together with its folders and storage settings, the error from opening a
 * missing file, and the lock that keeps a second process off an open database. Every failure
 * surfaces as DbError.
 */
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineInfo.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

namespace {

TEST(Conexao, InformaVersaoETamanhoDePalavraDoMotor)
{
    TestDatabase banco;
    // engineInfo needs an open attachment: once the connection is closed, the same call throws
    // DbError.
    const EngineInfo info = engineInfo(banco.connection());
    EXPECT_TRUE(info.version.startsWith(QStringLiteral("3."))) << info.version.toStdString();
    // The embedded engine runs inside this process.
    EXPECT_EQ(info.bits, static_cast<int>(sizeof(void*) * 8));
    banco.connection().close();
    EXPECT_THROW((void)engineInfo(banco.connection()), DbError);
}

TEST(Conexao, CriaPastasEBancoUtf8Dialeto3)
{
    QTemporaryDir pasta;
    ConnectionParams p;
    // Neither a nor a/b exists yet, so createDatabase must make both folders before it creates the
    // file.
    p.database = pasta.filePath(QStringLiteral("a/b/Novo.FDB"));
    Connection c;
    c.createDatabase(p);
    EXPECT_TRUE(QFileInfo::exists(p.database));
    // Joining the two single-row tables gives one row with charset, page size, dialect and the
    // forced-writes flag at once.
    Query q(c, QStringLiteral("select rdb$character_set_name as CS, mon$page_size as PAGINA, mon$sql_dialect as DIALETO, "
                              "mon$forced_writes as SINCRONO from rdb$database cross join mon$database"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("CS")).asString(), QStringLiteral("UTF8"));
    EXPECT_EQ(q.field(QStringLiteral("PAGINA")).asInteger(), 16384);
    EXPECT_EQ(q.field(QStringLiteral("DIALETO")).asInteger(), 3);
    EXPECT_EQ(q.field(QStringLiteral("SINCRONO")).asInteger(), 1);  // the shop's database waits for the disk
    q.close();
    c.close();
    EXPECT_FALSE(c.isOpen());

    // The same Connection and Query are reused after close. The query opens again against the
    // newly created database, so it follows the connection rather than the first file.
    p.database = pasta.filePath(QStringLiteral("descartavel.fdb"));
    // With forced writes turned off, mon$forced_writes must read 0.
    p.forcedWrites = false;
    c.createDatabase(p);
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("SINCRONO")).asInteger(), 0);
    q.close();
    c.close();
}

TEST(Conexao, BancoEmbutidoInexistenteEErroDoFirebird)
{
    QTemporaryDir pasta;
    ConnectionParams p;
    // The file is never created, and open must not create it either.
    p.database = pasta.filePath(QStringLiteral("naoexiste.fdb"));
    Connection c;
    try {
        c.open(p);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.codes().isEmpty());
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("naoexiste.fdb"))) << e.what();
    }
    EXPECT_FALSE(c.isOpen());
    // After the failed open the connection stays closed, and a query on it fails with DbError
    // instead of running.
    EXPECT_THROW(Query(c, QStringLiteral("select 1 from rdb$database")).open(), DbError);
}

// The embedded engine gives the file to one process: another program gets Firebird's lock error.
TEST(Conexao, SegundoProgramaNoMesmoBancoEmbutidoRecebeErroDeTrava)
{
    TestDatabase banco;
    // isql-fb is a separate process that opens the same file while banco still holds it. Its
    // combined stderr and stdout must mention a lock, and it gets at most 30 seconds to finish.
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), banco.path()});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write("select 1 from rdb$database;\nquit;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    const QString saida = QString::fromLocal8Bit(isql.readAllStandardError() + isql.readAllStandardOutput());
    EXPECT_TRUE(saida.contains(QStringLiteral("lock"))) << saida.toStdString();
}

} // namespace
