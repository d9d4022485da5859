/*
 * Checks the routine that builds the base schema on an empty database: a new database gets the
 * full schema and its seed data, a second run changes nothing, and a run stopped at a chosen step
 * is finished by the next call. Databases are compared through Catalogo, which turns the system
 * tables, the row counts of the seeded tables and the identity positions into a set of text lines.
 * Two databases match when their sets are equal. The reference set is built once per process from
 * an uninterrupted run and shared by every test. Other tests check the seed contents, the identity
 * positions after the seed, the re-registration of system forms and the form list's lookup rules.
 */
#include <set>
#include <stdexcept>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/CriarEsquemaBase.h"
#include "core/TFormulariosSistema.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/QtPrinters.h"

namespace {

// Everything the base schema is made of, as comparable lines: columns with type, nullability
// and default, relations, indexes with their columns, constraints, triggers, procedures with
// their parameters, row counts of the seeded tables and the next key of each identity.
std::set<QString> Catalogo(Connection& c)
{
    // A set keeps the lines sorted and stores a repeated line only once, so the order in which
    // catalogue rows arrive does not affect comparisons.
    std::set<QString> linhas;
    const char* const consultas[] = {
        "SELECT 'COL ' || TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || "
        "F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$FIELD_LENGTH, 0) || '/' || COALESCE(F.RDB$FIELD_SCALE, 0) || "
        "'/' || COALESCE(RF.RDB$NULL_FLAG, 0) || '/' || "
        "COALESCE(CAST(SUBSTRING(RF.RDB$DEFAULT_SOURCE FROM 1 FOR 200) AS VARCHAR(200)), '') || '/' || "
        "COALESCE(F.RDB$COLLATION_ID, 0) AS L "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'REL ' || TRIM(RDB$RELATION_NAME) || IIF(RDB$VIEW_BLR IS NULL, ' T', ' V') AS L "
        "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'IDX ' || TRIM(I.RDB$INDEX_NAME) || ' ' || TRIM(I.RDB$RELATION_NAME) || ' ' || "
        "COALESCE(I.RDB$UNIQUE_FLAG, 0) || ' ' || COALESCE(TRIM(S.RDB$FIELD_NAME), 'EXPR') AS L "
        "FROM RDB$INDICES I LEFT JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$INDEX_NAME NOT STARTING WITH 'RDB$'",
        "SELECT 'CON ' || TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$CONSTRAINT_TYPE) || ' ' || "
        "TRIM(RDB$RELATION_NAME) AS L FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME NOT STARTING WITH 'INTEG_'",
        "SELECT 'TRG ' || TRIM(RDB$TRIGGER_NAME) || ' ' || TRIM(RDB$RELATION_NAME) || ' ' || "
        "RDB$TRIGGER_TYPE AS L FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$TRIGGER_NAME NOT STARTING WITH 'CHECK_'",
        "SELECT 'PRM ' || TRIM(RDB$PROCEDURE_NAME) || '.' || TRIM(RDB$PARAMETER_NAME) || ' ' || "
        "RDB$PARAMETER_TYPE || ' ' || RDB$PARAMETER_NUMBER AS L FROM RDB$PROCEDURE_PARAMETERS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'DOM ' || TRIM(RDB$FIELD_NAME) || ' ' || RDB$FIELD_TYPE || '/' || RDB$FIELD_LENGTH AS L "
        "FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'",
    };
    // Every query names its single text column L, so each kind of object is read the same way.
    for (const char* sql : consultas) {
        Query q(c, QString::fromLatin1(sql));
        for (q.open(); !q.eof(); q.next())
            linhas.insert(q.field(QStringLiteral("L")).asString());
    }
    // Row counts of the seeded tables catch a rerun that inserts its seed a second time, and a
    // stopped run that leaves a table half filled.
    const char* const tabelas[] = {"ESTADOS", "MUNICIPIOS", "CAD_CST_ORIGEM", "CAD_CST_ICMS",
                                   "CAD_CSOSN_ICMS", "CAD_CST_IPI", "CAD_CST_PIS", "CAD_CST_COFINS",
                                   "CAD_CFOP", "CAD_BANDEIRACARTAO", "ESTRUTURA_DRE",
                                   "PLANO_CONTAS_DETALHES", "FORMULARIO", "CONFIG_VERSAO"};
    for (const char* t : tabelas) {
        Query q(c, QStringLiteral("SELECT COUNT(*) AS N FROM %1").arg(QString::fromLatin1(t)));
        q.open();
        linhas.insert(QStringLiteral("ROWS %1 %2").arg(QString::fromLatin1(t)).arg(q.field(QStringLiteral("N")).asInt64()));
    }
    // Only identity columns carry a generator name in the field catalogue. Each one is paired with
    // its table, so the line names the table rather than the generator.
    Query ids(c, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) AS T, TRIM(RDB$GENERATOR_NAME) AS G "
                                "FROM RDB$RELATION_FIELDS WHERE RDB$GENERATOR_NAME IS NOT NULL"));
    for (ids.open(); !ids.eof(); ids.next()) {
        // GEN_ID with step 0 reads the identity's current value without advancing it, so building
        // the catalogue leaves the database unchanged. The generator name is quoted because it is
        // used exactly as the catalogue stores it.
        Query g(c, QStringLiteral("SELECT GEN_ID(\"%1\", 0) AS V FROM RDB$DATABASE")
                       .arg(ids.field(QStringLiteral("G")).asString()));
        g.open();
        linhas.insert(QStringLiteral("GEN %1 %2").arg(ids.field(QStringLiteral("T")).asString())
                          .arg(g.field(QStringLiteral("V")).asInt64()));
    }
    return linhas;
}

// A new, empty database of its own (the test template already holds the schema).
class BancoNovo
{
public:
    BancoNovo()
    {
        ConnectionParams p;
        p.database = FPasta.filePath(QStringLiteral("novo.fdb"));
        // With a one-second lock wait, a blocked statement fails quickly instead of hanging the
        // test. Forced writes are off for this disposable file.
        p.lockTimeoutSeconds = 1;
        p.forcedWrites = false;
        FConexao.createDatabase(p);
    }
    // This close runs before any member is destroyed. Members go in reverse order, so the
    // connection is released before the temporary folder, built first, removes the file.
    ~BancoNovo() { FConexao.close(); }
    Connection& conexao() { return FConexao; }

private:
    QTemporaryDir FPasta;
    Connection FConexao;
};

std::set<QString> CatalogoDeReferencia()
{
    // Built once, on first use, from a separate new database with an uninterrupted build. Every
    // later call returns a copy of the same set.
    static const std::set<QString> referencia = [] {
        BancoNovo banco;
        CriarEsquemaBase(banco.conexao());
        return Catalogo(banco.conexao());
    }();
    return referencia;
}

TEST(CriarEsquemaBase, BuildsOnANewDatabaseAndAgainChangesNothing)
{
    BancoNovo banco;
    // The base reports itself incomplete before the build and complete after it.
    EXPECT_FALSE(EsquemaBaseCompleto(banco.conexao()));
    CriarEsquemaBase(banco.conexao());
    EXPECT_TRUE(EsquemaBaseCompleto(banco.conexao()));
    const std::set<QString> primeiro = Catalogo(banco.conexao());
    EXPECT_EQ(primeiro, CatalogoDeReferencia());
    // The base build leaves CONFIG_VERSAO empty.
    EXPECT_TRUE(primeiro.count(QStringLiteral("ROWS CONFIG_VERSAO 0"))) << "the runner writes the first version";

    int passos = 0;
    // The callback is called once per build step with that step's name. Zero calls shows that a
    // complete base skips every step, and the catalogue comparison below shows nothing changed.
    CriarEsquemaBase(banco.conexao(), [&](const QString&) { ++passos; });
    EXPECT_EQ(passos, 0) << "a complete base is left alone";
    EXPECT_EQ(Catalogo(banco.conexao()), primeiro);
}

// The build step whose report makes the callback throw.
struct FalhaInjetada
{
    const char* passo;
};

class CriarEsquemaBaseInterrompido : public ::testing::TestWithParam<FalhaInjetada>
{
};

// A start interrupted half-way (a power cut, a lost server) finishes the base at the next start.
TEST_P(CriarEsquemaBaseInterrompido, FinishesAtTheNextStart)
{
    BancoNovo banco;
    const QString alvo = QString::fromLatin1(GetParam().passo);
    bool interrompido = false;
    try {
        // Throwing from the callback aborts the build at the named step, and the exception leaves
        // CriarEsquemaBase.
        CriarEsquemaBase(banco.conexao(), [&](const QString& passo) {
            if (passo == alvo)
                throw std::runtime_error("queda de energia");
        });
    } catch (const std::runtime_error&) {
        interrompido = true;
    }
    // If no step carries this name, the callback never throws and the case fails here instead of
    // passing without any interruption.
    ASSERT_TRUE(interrompido) << "no step " << GetParam().passo;
    EXPECT_FALSE(EsquemaBaseCompleto(banco.conexao()));

    // The second, uninterrupted build must reach the reference catalogue, including seed row
    // counts and identity positions. Steps done before the break must therefore not change them
    // when the build runs again.
    CriarEsquemaBase(banco.conexao());
    EXPECT_EQ(Catalogo(banco.conexao()), CatalogoDeReferencia());
}

// One case for each kind of step seen in the names: a table, a seed load, an identity and the
// version table.
INSTANTIATE_TEST_SUITE_P(Passos, CriarEsquemaBaseInterrompido,
                         ::testing::Values(FalhaInjetada{"TABLE CAD_PRODUTOS"},
                                           FalhaInjetada{"DADOS CAD_CFOP"},
                                           FalhaInjetada{"IDENTIDADE ESTRUTURA_DRE"},
                                           FalhaInjetada{"TABLE CONFIG_VERSAO"}));

TEST(EsquemaBase, ReferenceRows)
{
    // TestDatabase provides a database that already holds the schema, so these checks read its
    // seed directly.
    TestDatabase db;
    Connection& c = db.connection();
    const struct
    {
        const char* sql;
        qint64 esperado;
    } contagens[] = {
        {"SELECT COUNT(*) AS N FROM ESTADOS", 27},
        {"SELECT COUNT(*) AS N FROM MUNICIPIOS", 5571},
        {"SELECT COUNT(*) AS N FROM CAD_CST_ORIGEM", 9},
        {"SELECT COUNT(*) AS N FROM CAD_CSOSN_ICMS", 10},
        {"SELECT COUNT(*) AS N FROM CAD_BANDEIRACARTAO WHERE ID = IDFIS", 28},
        {"SELECT COUNT(*) AS N FROM CAD_CFOP WHERE CODIGO = 5102 AND OPERACAO = 'S'", 1},
        {"SELECT COUNT(*) AS N FROM CAD_CST_PIS WHERE ID = 1 AND ALIQUOTA_TIPO = 'BASICA'", 1},
        {"SELECT COUNT(*) AS N FROM CAD_CST_COFINS WHERE ID = 3 AND ALIQUOTA_TIPO = 'UNIDADE'", 1},
        {"SELECT COUNT(*) AS N FROM PLANO_CONTAS_DETALHES WHERE TIPO = 'ANALITICA' AND ATIVO = 'SIM' "
         "AND CODIGO IN (205, 212, 229, 283, 330, 331, 333, 334, 335, 377)", 10},
        {"SELECT COUNT(*) AS N FROM PLANO_CONTAS_DETALHES P JOIN ESTRUTURA_DRE D ON D.CODIGO = P.ID_DRE "
         "WHERE D.OPERACAO <> 'TOTALIZADOR'", 11},
    };
    for (const auto& caso : contagens) {
        Query q(c, QString::fromLatin1(caso.sql));
        q.open();
        EXPECT_EQ(q.field(QStringLiteral("N")).asInt64(), caso.esperado) << caso.sql;
    }

    Query sp(c, QStringLiteral("SELECT NOME_MUNICIPIO, UF_SIGLA, CODIGO_UF, NOME_UF FROM VIEW_MUNICIPIO_ESTADO "
                               "WHERE CODIGO_MUNICIPIO = :CODIGO"));
    // The view is expected to join this municipality code to its state and return the names and
    // state code checked below.
    sp.param(QStringLiteral("CODIGO")).setInteger(3550308);
    sp.open();
    ASSERT_FALSE(sp.eof());
    EXPECT_EQ(sp.field(QStringLiteral("NOME_MUNICIPIO")).asString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(sp.field(QStringLiteral("UF_SIGLA")).asString(), QStringLiteral("SP"));
    EXPECT_EQ(sp.field(QStringLiteral("CODIGO_UF")).asInteger(), 35);
    EXPECT_EQ(sp.field(QStringLiteral("NOME_UF")).asString(), QStringLiteral("São Paulo"));

    // One query is reused for every system form. Its parameter is set, the query is opened and
    // checked, then closed so it can be opened again for the next form.
    Query formulario(c, QStringLiteral("SELECT STATUS_FORMULARIO, CATEGORIA FROM FORMULARIO "
                                       "WHERE NOME_FORMULARIO = :NOME"));
    for (const TFormularioSistema& f : FormulariosSistema()) {
        formulario.param(QStringLiteral("NOME")).setString(f.codigo);
        formulario.open();
        EXPECT_FALSE(formulario.eof()) << f.codigo.toStdString();
        EXPECT_EQ(formulario.field(QStringLiteral("STATUS_FORMULARIO")).asString(), QStringLiteral("ATIVO"));
        EXPECT_EQ(formulario.field(QStringLiteral("CATEGORIA")).asString(), f.categoria);
        formulario.close();
    }
}

// After the seed's explicit keys, a row the database numbers takes a free key.
TEST(EsquemaBase, IdentitiesGoPastTheSeed)
{
    TestDatabase db;
    Connection& c = db.connection();
    const struct
    {
        const char* insert;
        const char* chave;
        qint64 minimo;
    } casos[] = {
        {"INSERT INTO CAD_BANDEIRACARTAO (BANDEIRA, IDFIS) VALUES ('NOVA', 100) RETURNING ID", "ID", 100},
        {"INSERT INTO PLANO_CONTAS_DETALHES (CODIGO_PLANO, NOME, TIPO) VALUES ('9', 'NOVA', 'SINTETICA') "
         "RETURNING CODIGO", "CODIGO", 378},
        {"INSERT INTO ESTRUTURA_DRE (DESCRICAO, OPERACAO) VALUES ('NOVA', 'SOMA') RETURNING CODIGO", "CODIGO", 10},
        {"INSERT INTO FORMULARIO (NOME_FORMULARIO) VALUES ('FrmNovo') RETURNING IDFORMULARIO", "IDFORMULARIO",
         static_cast<qint64>(FormulariosSistema().size()) + 1},
    };
    // Each insert leaves the key column out, so the identity supplies the key and RETURNING hands
    // it back through the same query.
    for (const auto& caso : casos) {
        Query q(c, QString::fromLatin1(caso.insert));
        EXPECT_NO_THROW(q.execute()) << caso.insert;
        // The key must equal exactly the first one past the seed. For FORMULARIO that is the
        // number of system forms plus one; for example, 40 forms give 41.
        EXPECT_EQ(q.field(QString::fromLatin1(caso.chave)).asInt64(), caso.minimo) << caso.insert;
    }
}

TEST(RegistrarFormularios, InsertsOnlyTheMissingCodes)
{
    TestDatabase db;
    Connection& c = db.connection();
    // Three edits: one form is removed, one is retitled and set inactive, and one is renamed in
    // letter case only.
    Query(c, QStringLiteral("DELETE FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmCofre'")).execute();
    Query(c, QStringLiteral("UPDATE FORMULARIO SET TITULO_FORMULARIO = 'Meu título', STATUS_FORMULARIO = 'INATIVO' "
                            "WHERE NOME_FORMULARIO = 'FrmCaixa'")).execute();
    // Codes compare without regard to case, as the rights do.
    Query(c, QStringLiteral("UPDATE FORMULARIO SET NOME_FORMULARIO = 'FRMPDV' WHERE NOME_FORMULARIO = 'FrmPDV'")).execute();

    // Only the removed form counts as missing. The renamed one still matches when case is ignored,
    // and the edited one still exists, so one row is inserted and a second call finds nothing to
    // add.
    EXPECT_EQ(RegistrarFormularios(c), 1);
    EXPECT_EQ(RegistrarFormularios(c), 0);

    Query q(c, QStringLiteral("SELECT NOME_FORMULARIO, TITULO_FORMULARIO, STATUS_FORMULARIO FROM FORMULARIO "
                              "WHERE NOME_FORMULARIO IN ('FrmCofre', 'FrmCaixa', 'FRMPDV', 'FrmPDV') "
                              "ORDER BY NOME_FORMULARIO"));
    q.open();
    QStringList linhas;
    for (; !q.eof(); q.next())
        linhas << q.field(QStringLiteral("NOME_FORMULARIO")).asString() + QLatin1Char('|')
                      + q.field(QStringLiteral("TITULO_FORMULARIO")).asString() + QLatin1Char('|')
                      + q.field(QStringLiteral("STATUS_FORMULARIO")).asString();
    // The re-inserted form gets its default title and active status. The edited form keeps the
    // user's title and status. The renamed form keeps its new spelling, and no second row appears
    // under the old one.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("FRMPDV|PDV|ATIVO"),
                                   QStringLiteral("FrmCaixa|Meu título|INATIVO"),
                                   QStringLiteral("FrmCofre|Cofre|ATIVO")}));
}

TEST(FormulariosSistema, CodesAreUniqueAndFound)
{
    std::set<QString> codigos;
    for (const TFormularioSistema& f : FormulariosSistema()) {
        // Codes go into the set upper-cased, so two codes that differ only in letter case make the
        // insert fail.
        EXPECT_TRUE(codigos.insert(f.codigo.toUpper()).second) << f.codigo.toStdString();
        EXPECT_FALSE(f.titulo.isEmpty());
        EXPECT_FALSE(f.categoria.isEmpty());
        // 60 is the longest code length the test allows.
        EXPECT_LE(f.codigo.size(), 60);
    }
    // Lookup trims spaces and ignores case, and it returns the entry with the code's registered
    // spelling. An unknown code gives nullptr.
    ASSERT_NE(FormularioSistema(QStringLiteral(" fcfincaixa ")), nullptr);
    EXPECT_EQ(FormularioSistema(QStringLiteral("fcFinCaixa"))->codigo, QStringLiteral("fcFinCaixa"));
    EXPECT_EQ(FormularioSistema(QStringLiteral("FrmInexistente")), nullptr);
}

} // namespace
