/*
 * Exercises Services backup, restore and validation on an embedded test database filled with 50
 * rows in V. linhas turns every row into ID|TOTAL|OBS text in ID order. linhasDe opens a separate
 * connection to a given file and reads it the same way, so two databases can be compared as string
 * lists. Restores are checked in Create and Replace modes, from another thread, metadata-only, and
 * through a stream to a local file, with gbak restoring the same files as an outside check.
 * Failures must throw DbError and leave an existing backup file untouched, and validation must
 * tell a clean database from one with a damaged page.
 */
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "tests/support/Gbak.h"
#include "tests/support/TestDatabase.h"

namespace {

class CopiaDeSeguranca : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Query(c, QStringLiteral("create table V (ID integer primary key, TOTAL numeric(18,4), OBS varchar(20))")).execute();
        for (int i = 1; i <= 50; ++i) {
            // Each row gets its own Query. ID i has a raw total of i × 12345 and a note carrying
            // its number.
            Query q(c, QStringLiteral("insert into V values (:ID, :TOTAL, :OBS)"));
            q.param(QStringLiteral("ID")).setInteger(i);
            q.param(QStringLiteral("TOTAL")).setCurrency(Currency::fromRaw(i * 12345));
            q.param(QStringLiteral("OBS")).setString(QStringLiteral("venda nº %1").arg(i));
            q.execute();
        }
    }

    static QStringList linhas(Connection& conexao)
    {
        Query q(conexao, QStringLiteral("select ID, TOTAL, OBS from V order by ID"));
        QStringList r;
        // Reading stops at eof, so an empty table gives an empty list, while a missing table V
        // would throw instead.
        for (q.open(); !q.eof(); q.next())
            r.append(q.field(QStringLiteral("ID")).asString() + QLatin1Char('|') + q.field(QStringLiteral("TOTAL")).asString()
                     + QLatin1Char('|') + q.field(QStringLiteral("OBS")).asString());
        return r;
    }

    static QStringList linhasDe(const QString& caminho)
    {
        ConnectionParams p;
        p.database = caminho;
        Connection outra;
        outra.open(p);
        QStringList r = linhas(outra);
        outra.close();
        return r;
    }

    TestDatabase FBanco;
    Connection& c = FBanco.connection();
    QTemporaryDir FPasta;
    // Initialized from FPasta, which must be declared before it so that the folder already exists.
    QString FCopia = FPasta.filePath(QStringLiteral("copia.fbk"));
};

TEST_F(CopiaDeSeguranca, RestauradaComCriacaoDaAsMesmasLinhasTambemPeloGbak)
{
    const QStringList originais = linhas(c);
    ASSERT_EQ(originais.size(), 50);
    QStringList verbosas;
    Services(FBanco.params()).backup(FCopia, {}, [&](const QString& l) { verbosas.append(l); });
    EXPECT_TRUE(QFile::exists(FCopia));
    EXPECT_FALSE(verbosas.isEmpty());

    ConnectionParams destino = FBanco.params();
    destino.database = FPasta.filePath(QStringLiteral("restaurado.fdb"));
    Services(destino).restore(FCopia, RestoreMode::Create);
    EXPECT_EQ(linhasDe(destino.database), originais);
    // Create refuses a target that already exists.
    EXPECT_THROW(Services(destino).restore(FCopia, RestoreMode::Create), DbError);  // exists

    const QString peloGbak = FPasta.filePath(QStringLiteral("gbak.fdb"));
    ASSERT_EQ(restoreWithGbak(FCopia, peloGbak), QString());
    EXPECT_EQ(linhasDe(peloGbak), originais);
}

TEST_F(CopiaDeSeguranca, SubstituiArquivoExistenteEmOutraThreadComConexaoFechada)
{
    // Row 99 exists only in the backup. After the copy, rows above 10 are deleted, so 51 rows
    // after the restore prove that the file was replaced.
    Query(c, QStringLiteral("insert into V values (99, 1, 'só no original')")).execute();
    const ConnectionParams params = FBanco.params();
    Services(params).backup(FCopia, BackupOptions{.noGarbageCollection = true, .ignoreLimbo = true});
    Query(c, QStringLiteral("delete from V where ID > 10")).execute();
    // Replace runs with no attachment open from this test.
    c.close();

    std::optional<QString> erro;
    // The restore runs on its own thread. A DbError is caught there and kept in erro, since an
    // exception escaping a std::thread would end the program.
    std::thread trabalhador([&] {
        try {
            Services(params).restore(FCopia, RestoreMode::Replace);
        } catch (const DbError& e) {
            erro = e.mensagem();
        }
    });
    trabalhador.join();
    ASSERT_FALSE(erro) << erro->toStdString();
    c.open(params);
    EXPECT_EQ(linhas(c).size(), 51);
}

TEST_F(CopiaDeSeguranca, SomenteMetadadosEFalhaComDbError)
{
    // metadataOnly copies structure without data. The restored database still has table V, since
    // linhasDe would otherwise throw, but it has no rows.
    Services(FBanco.params()).backup(FCopia, BackupOptions{.metadataOnly = true});
    ConnectionParams destino = FBanco.params();
    destino.database = FPasta.filePath(QStringLiteral("vazio.fdb"));
    Services(destino).restore(FCopia, RestoreMode::Create);
    EXPECT_TRUE(linhasDe(destino.database).isEmpty());

    ConnectionParams inexistente = FBanco.params();
    // A path under a folder that does not exist makes the backup fail inside the engine, which is
    // why codes are expected.
    inexistente.database = FPasta.filePath(QStringLiteral("nao/existe.fdb"));
    try {
        Services(inexistente).backup(FPasta.filePath(QStringLiteral("x.fbk")));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.codes().isEmpty()) << e.what();
    }
}

// Overwrites the page-type byte of the first page that RDB$PAGES lists for table V with
// `tipoPagina`; the database must be closed.
void danificarPagina(Connection& c, const QString& caminho, int tipoPagina)
{
    Query q(c, QStringLiteral("select P.RDB$PAGE_NUMBER, (select MON$PAGE_SIZE from MON$DATABASE) "
                              "from RDB$PAGES P join RDB$RELATIONS R on R.RDB$RELATION_ID = P.RDB$RELATION_ID "
                              "where R.RDB$RELATION_NAME = 'V' and P.RDB$PAGE_TYPE = :TIPO"));
    q.param(QStringLiteral("TIPO")).setInteger(tipoPagina);
    q.open();
    ASSERT_FALSE(q.eof());
    // The page's byte offset is its page number times the page size; for example, page 200 with
    // 16384-byte pages begins at 3276800.
    const qint64 inicio = qint64(q.field(0).asInteger()) * q.field(1).asInteger();
    q.close();
    // The caller's connection is closed here, so later steps reach the database only through its
    // params.
    c.close();
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
    ASSERT_TRUE(arquivo.seek(inicio));
    ASSERT_TRUE(arquivo.putChar(5));  // a data page
}

TEST_F(CopiaDeSeguranca, PeloFluxoDeDadosParaArquivoLocalEDeVolta)
{
    const QStringList originais = linhas(c);
    Services(FBanco.params()).backupToLocalFile(FCopia);
    ASSERT_TRUE(QFile::exists(FCopia));
    // Only the final copy is left in the folder: no temporary file remains after streaming.
    EXPECT_EQ(QDir(FPasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("copia.fbk")});

    const QString peloGbak = FPasta.filePath(QStringLiteral("gbak.fdb"));
    ASSERT_EQ(restoreWithGbak(FCopia, peloGbak), QString());
    EXPECT_EQ(linhasDe(peloGbak), originais);

    ConnectionParams destino = FBanco.params();
    destino.database = FPasta.filePath(QStringLiteral("restaurado.fdb"));
    QStringList relatorio;
    Services(destino).restoreFromLocalFile(FCopia, RestoreMode::Create, [&](const QString& l) { relatorio.append(l); });
    EXPECT_EQ(linhasDe(destino.database), originais);
    // The restore's report lines include the count of restored records, 50 here.
    EXPECT_TRUE(relatorio.join(u'\n').contains(QStringLiteral("50 records restored"))) << relatorio.join(u'\n').toStdString();
    EXPECT_THROW(Services(destino).restoreFromLocalFile(FCopia, RestoreMode::Create), DbError);  // exists
    // The refused second restore leaves the restored database unchanged.
    EXPECT_EQ(linhasDe(destino.database), originais);
}

TEST_F(CopiaDeSeguranca, PeloFluxoUmaFalhaDeixaOArquivoExistenteComoEstava)
{
    // A previous backup with known content, which the failing backup below must not touch.
    QFile anterior(FCopia);
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write("backup anterior");
    anterior.close();
    ConnectionParams inexistente = FBanco.params();
    inexistente.database = FPasta.filePath(QStringLiteral("nao-existe.fdb"));
    EXPECT_THROW(Services(inexistente).backupToLocalFile(FCopia), DbError);
    ASSERT_TRUE(anterior.open(QIODevice::ReadOnly));
    EXPECT_EQ(anterior.readAll(), QByteArray("backup anterior"));
    // No temporary file is left beside it either.
    EXPECT_EQ(QDir(FPasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("copia.fbk")});
    // A restore from a local file that does not exist throws as well.
    EXPECT_THROW(Services(FBanco.params()).restoreFromLocalFile(FPasta.filePath(QStringLiteral("x.fbk")),
                                                                RestoreMode::Create),
                 DbError);
}

TEST_F(CopiaDeSeguranca, ValidacaoLimpaEComPaginaDanificada)
{
    QStringList limpa;
    // A clean database finishes validation without any ERRORS line.
    Services(FBanco.params()).validate([&](const QString& l) { limpa.append(l); });
    EXPECT_TRUE(limpa.join(u'\n').contains(QStringLiteral("Validation finished"))) << limpa.join(u'\n').toStdString();
    EXPECT_FALSE(limpa.join(u'\n').contains(QStringLiteral("ERRORS"))) << limpa.join(u'\n').toStdString();

    // The index root page: the data stay readable, so a backup still runs.
    danificarPagina(c, FBanco.path(), 6);
    // backup must return without throwing even with the damaged page.
    Services(FBanco.params()).backup(FCopia);
    QStringList danificada;
    Services(FBanco.params()).validate([&](const QString& l) { danificada.append(l); });
    // Validation must report the damaged page as errors.
    EXPECT_TRUE(danificada.join(u'\n').contains(QStringLiteral("ERRORS found"))) << danificada.join(u'\n').toStdString();
}

} // namespace
