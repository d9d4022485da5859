/*
 * Checks the splitting of schema scripts and the reading of seed files. DividirComandosEsquema
 * takes a script that sets "SET TERM ^" and returns one TComandoEsquema per statement: the object
 * kind, the name in upper case, and the SQL without its terminator. Text it cannot split throws
 * std::invalid_argument. The shipped schema files are split as well, and their statement count
 * must equal their "^\n" count. TSementeEsquema::Ler parses a tab-separated seed with a header
 * line, and ComandoGravar builds the upsert that matches on its key columns.
 */
#include <stdexcept>

#include <QFile>

#include <gtest/gtest.h>

#include "core/TComandoEsquema.h"
#include "core/TSementeEsquema.h"
#include "tests/support/QtPrinters.h"

namespace {

// Reads a shipped schema file from the source tree. A file that cannot be opened fails the current
// test and yields empty text.
QString Recurso(const QString& nome)
{
    QFile f(QStringLiteral(ZAVO_SOURCE_DIR "/core/esquema/") + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return QString::fromUtf8(f.readAll());
}

TEST(TComandoEsquema, DividesStatementsAndNamesTheirObjects)
{
    // The text mixes comment lines, a blank line, a lower-case domain name, a comment inside a
    // table, an index with modifiers, and a trigger whose body holds its own ";" and whose last
    // "^" is followed by CRLF. Only "^" ends a statement, so four come out.
    const QString texto = QStringLiteral(
        "-- heading comment\n"
        "SET TERM ^ ;\n"
        "\n"
        "CREATE DOMAIN fnumero AS INTEGER^\n"
        "-- a table\n"
        "CREATE TABLE T1 (\n"
        "  A FNUMERO -- inner comment stays\n"
        ")^\n"
        "CREATE UNIQUE DESC INDEX IDX_T1 ON T1 (A)^\n"
        "CREATE TRIGGER T1_BI FOR T1 ACTIVE BEFORE INSERT AS\n"
        "BEGIN\n"
        "  IF (NEW.A IS NULL) THEN NEW.A = 0;\n"
        "END^\r\n");
    const std::vector<TComandoEsquema> c = DividirComandosEsquema(texto);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].tipo, QStringLiteral("DOMAIN"));
    EXPECT_EQ(c[0].nome, QStringLiteral("FNUMERO"));
    EXPECT_EQ(c[1].tipo, QStringLiteral("TABLE"));
    EXPECT_TRUE(c[1].sql.contains(QStringLiteral("-- inner comment stays")));
    // The terminator is removed from the statement's SQL.
    EXPECT_FALSE(c[1].sql.contains(QLatin1Char('^')));
    EXPECT_EQ(c[2].tipo, QStringLiteral("INDEX"));
    EXPECT_EQ(c[2].nome, QStringLiteral("IDX_T1"));
    EXPECT_EQ(c[3].tipo, QStringLiteral("TRIGGER"));
    EXPECT_TRUE(c[3].sql.endsWith(QStringLiteral("END")));
}

TEST(TComandoEsquema, RefusesWhatItCannotTellApart)
{
    // Each text must throw. The first creates no named object, the second never reaches a
    // terminator, and the third leaves text after the last terminator.
    const char* const ruins[] = {
        "SET TERM ^ ;\nALTER TABLE X ADD Y INTEGER^\n",       // creates no named object
        "SET TERM ^ ;\nCREATE TABLE X (A INTEGER)\n",         // no terminator
        "SET TERM ^ ;\nCREATE TABLE X (A INTEGER)^\nGRANT\n",  // text after the last statement
    };
    for (const char* texto : ruins)
        EXPECT_THROW((void)DividirComandosEsquema(QString::fromUtf8(texto)), std::invalid_argument) << texto;
}

TEST(TComandoEsquema, ShippedFilesSplitWholly)
{
    // The files that make up the full schema.
    const char* const arquivos[] = {
        "01_dominios.sql", "02_tabelas_sistema.sql", "03_tabelas_cadastros.sql",
        "04_tabelas_estoque.sql", "05_tabelas_vendas.sql", "06_tabelas_financeiro.sql",
        "07_gatilhos.sql", "08_visoes.sql", "09_procedimentos.sql", "99_config_versao.sql",
    };
    for (const char* arquivo : arquivos) {
        const QString texto = Recurso(QString::fromLatin1(arquivo));
        const std::vector<TComandoEsquema> comandos = DividirComandosEsquema(texto);
        // Every terminator of the file ends one statement: nothing is dropped on the way.
        EXPECT_EQ(static_cast<qsizetype>(comandos.size()), texto.count(QStringLiteral("^\n"))) << arquivo;
        // No object name may exceed 31 characters, the identifier length Firebird 3 accepts.
        for (const TComandoEsquema& c : comandos)
            EXPECT_LE(c.nome.size(), 31) << arquivo << ": " << c.nome.toStdString();
    }
}

TEST(TSementeEsquema, ReadsKeysTypesAndNulls)
{
    // In the header, "*" marks a key column and ":I" an integer one. Rows follow tab-separated.
    // The CRLF row ending and the trailing empty line are tolerated, so two rows result. The empty
    // field in row 1 reads as a null QString.
    const TSementeEsquema s = TSementeEsquema::Ler(
        QStringLiteral("PLANO_CONTAS_DETALHES"),
        QStringLiteral("*CODIGO:I\tID_PAI:I\tNOME\n1\t\tRECEITAS\r\n205\t2\tVENDAS\n\n"));
    ASSERT_EQ(s.colunas.size(), 3u);
    EXPECT_TRUE(s.colunas[0].chave);
    EXPECT_TRUE(s.colunas[0].inteiro);
    EXPECT_FALSE(s.colunas[2].chave);
    EXPECT_FALSE(s.colunas[2].inteiro);
    ASSERT_EQ(s.linhas.size(), 2u);
    EXPECT_EQ(s.linhas[0].at(1), QString());
    // Every column becomes a named parameter, and MATCHING lists only the starred key.
    EXPECT_EQ(s.ComandoGravar(),
              QStringLiteral("UPDATE OR INSERT INTO PLANO_CONTAS_DETALHES (CODIGO, ID_PAI, NOME) "
                             "VALUES (:CODIGO, :ID_PAI, :NOME) MATCHING (CODIGO)"));
}

TEST(TSementeEsquema, RefusesDamagedFiles)
{
    // Damaged files: a header with no "*" key, a row with fewer fields than the header, and empty
    // text.
    EXPECT_THROW((void)TSementeEsquema::Ler(QStringLiteral("T"), QStringLiteral("A\tB\n1\t2\n")),
                 std::invalid_argument);
    EXPECT_THROW((void)TSementeEsquema::Ler(QStringLiteral("T"), QStringLiteral("*A\tB\n1\n")),
                 std::invalid_argument);
    EXPECT_THROW((void)TSementeEsquema::Ler(QStringLiteral("T"), QString()), std::invalid_argument);
}

} // namespace
