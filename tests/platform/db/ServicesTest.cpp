#include <thread>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "tests/support/TestDatabase.h"

namespace {

class CopiaDeSeguranca : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Query(c, QStringLiteral("create table V (ID integer primary key, TOTAL numeric(18,4), OBS varchar(20))")).execute();
        for (int i = 1; i <= 50; ++i) {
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
    EXPECT_THROW(Services(destino).restore(FCopia, RestoreMode::Create), DbError);  // exists

    const QString peloGbak = FPasta.filePath(QStringLiteral("gbak.fdb"));
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), FCopia, peloGbak});
    ASSERT_TRUE(gbak.waitForFinished(60000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    EXPECT_EQ(linhasDe(peloGbak), originais);
}

TEST_F(CopiaDeSeguranca, SubstituiArquivoExistenteEmOutraThreadComConexaoFechada)
{
    Query(c, QStringLiteral("insert into V values (99, 1, 'só no original')")).execute();
    const ConnectionParams params = FBanco.params();
    Services(params).backup(FCopia, BackupOptions{.noGarbageCollection = true, .ignoreLimbo = true});
    Query(c, QStringLiteral("delete from V where ID > 10")).execute();
    c.close();

    std::optional<QString> erro;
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
    Services(FBanco.params()).backup(FCopia, BackupOptions{.metadataOnly = true});
    ConnectionParams destino = FBanco.params();
    destino.database = FPasta.filePath(QStringLiteral("vazio.fdb"));
    Services(destino).restore(FCopia, RestoreMode::Create);
    EXPECT_TRUE(linhasDe(destino.database).isEmpty());

    ConnectionParams inexistente = FBanco.params();
    inexistente.database = FPasta.filePath(QStringLiteral("nao/existe.fdb"));
    try {
        Services(inexistente).backup(FPasta.filePath(QStringLiteral("x.fbk")));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.codes().isEmpty()) << e.what();
    }
}

} // namespace
