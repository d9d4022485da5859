// The standing check of the program's SQL: every SQL text of the sources is prepared against a
// fresh database with the full schema (base + upgrades), so a statement that names a missing
// table, view, column or procedure fails here, with its file and line, before a shop meets it.
// It scans every source folder of the program, so the SQL of later modules is checked as they
// land. A text assembled at run time is checked through its fixed alternatives, which the code
// keeps as complete literals (see tests/support/SqlLiterals.h).

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include "core/TVezAtualizacao.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/SqlLiterals.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/QtPrinters.h"

namespace {

TEST(SqlLiterals, FindsTheSqlTextsOfASource)
{
    const QString fonte = QStringLiteral(R"CPP(
// "SELECT in a comment" is no text
const char* a = "SELECT CODIGO "
                "FROM CAD_CLIENTES" /* joined across a comment */ " WHERE CODIGO = :ID";
auto b = QStringLiteral("  update VENDAS SET STATUS = 'X'\n WHERE CODIGO = 1");
auto c = u"DELETE FROM \"VENDAS\""_s;
auto d = QStringLiteral("SELECT * FROM VIEW_X WHERE A = ") + valor;
auto e = valor + "DELETE FROM VENDAS";
auto f = QStringLiteral("SELECT %1 FROM CAD_CLIENTES").arg(coluna);
auto g = "SELECTION of goods";
auto k = "EXECUTE BLOCK";
auto h = R"SQL(INSERT INTO T (A)
VALUES (1))SQL";
char i = '"';
auto j = "WITH X AS (SELECT 1 AS A FROM RDB$DATABASE) SELECT A FROM X";
)CPP");
    const std::vector<SqlLiteral> achados = findSqlLiterals(fonte);
    ASSERT_EQ(achados.size(), 5u);
    EXPECT_EQ(achados[0].sql, QStringLiteral("SELECT CODIGO FROM CAD_CLIENTES WHERE CODIGO = :ID"));
    EXPECT_EQ(achados[0].line, 3);
    EXPECT_EQ(achados[1].sql, QStringLiteral("  update VENDAS SET STATUS = 'X'\n WHERE CODIGO = 1"));
    EXPECT_EQ(achados[2].sql, QStringLiteral("DELETE FROM \"VENDAS\""));
    EXPECT_EQ(achados[3].sql, QStringLiteral("INSERT INTO T (A)\nVALUES (1)"));
    EXPECT_EQ(achados[3].line, 12);
    EXPECT_EQ(achados[4].line, 15);
}

// A statement that names something the schema lacks is caught, naming it.
TEST(SqlDoCodigo, PreparingReportsWhatIsMissing)
{
    TestDatabase db;
    Query q(db.connection(), QStringLiteral("SELECT NAO_EXISTE FROM CAD_CLIENTES WHERE CODIGO = :ID"));
    try {
        q.prepare();
        FAIL() << "prepared a statement over a missing column";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("NAO_EXISTE"))) << e.mensagem().toStdString();
    }
    Query boa(db.connection(), QStringLiteral("UPDATE VENDAS SET STATUS = :S WHERE CODIGO = :ID"));
    EXPECT_NO_THROW(boa.prepare());
}

TEST(SqlDoCodigo, EveryStatementOfTheProgramPrepares)
{
    TestDatabase db;
    {
        // The upgrade's turn makes its own table the first time a computer takes it.
        TVezAtualizacao vez(db.params(), QStringLiteral("TESTE"));
        ASSERT_TRUE(vez.Tomar(std::chrono::seconds(5), {}));
        vez.Liberar();
    }
    const char* const pastas[] = {"app", "core", "catalogue", "pos", "fiscal", "finance", "platform", "nfe"};
    int preparados = 0;
    for (const char* pasta : pastas) {
        QDirIterator it(QStringLiteral(ZAVO_SOURCE_DIR "/") + QString::fromLatin1(pasta),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString caminho = it.next();
            QFile arquivo(caminho);
            ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << caminho.toStdString();
            const QString relativo = caminho.mid(static_cast<qsizetype>(sizeof(ZAVO_SOURCE_DIR)));
            for (const SqlLiteral& sql : findSqlLiterals(QString::fromUtf8(arquivo.readAll()))) {
                Query q(db.connection(), sql.sql);
                try {
                    q.prepare();
                    ++preparados;
                } catch (const DbError& e) {
                    ADD_FAILURE() << relativo.toStdString() << ':' << sql.line << ": " << e.mensagem().toStdString()
                                  << "\n    " << sql.sql.simplified().toStdString();
                }
            }
        }
    }
    EXPECT_GT(preparados, 0);
}

} // namespace
