/*
 * Tests NamedParameters::parse, which turns :name markers into ? placeholders, and Query's use of
 * it on the embedded engine. The parameterized cases show markers left alone inside string
 * literals, quoted identifiers, comments, procedure and trigger bodies, execute block bodies and
 * array slices. markers holds one upper-cased name per replaced marker, in order, while names
 * holds each distinct name once. The database tests show that one value feeds every repeat of a
 * name, that PSQL reaches the engine unchanged, and that a parameter without a value is refused
 * before execution.
 */
#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/db/NamedParameters.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

namespace {

// One rewrite case: nome becomes the generated test name, esperado is the rewritten SQL, and
// marcadores lists the name of each replaced marker.
struct CasoReescrita
{
    const char* nome;
    const char* sql;
    const char* esperado;
    QStringList marcadores;
};

class Reescrita : public ::testing::TestWithParam<CasoReescrita>
{
};

TEST_P(Reescrita, TrocaSoOsMarcadoresForaDeTextoEComentario)
{
    const CasoReescrita& c = GetParam();
    const NamedParameters r = NamedParameters::parse(QString::fromUtf8(c.sql));
    EXPECT_EQ(QString::fromUtf8(r.sql), QString::fromUtf8(c.esperado));
    EXPECT_EQ(r.markers, c.marcadores);
}

// In the repetido case, :id, :ID and :Nome give ID, ID, NOME: names are folded to upper case and
// repeats stay in markers. In bloco_com_entrada only the :A in the input list before as is
// replaced, while the :A in the body stays. The last argument names each generated test after its
// nome field.
INSTANTIATE_TEST_SUITE_P(
    Casos, Reescrita,
    ::testing::Values(
        CasoReescrita{"repetido", "select * from T where A = :id or B = :ID and C = :Nome",
                      "select * from T where A = ? or B = ? and C = ?", {"ID", "ID", "NOME"}},
        CasoReescrita{"literal", "update T set H = '10:30', N = :N where X = 'a''b:c'",
                      "update T set H = '10:30', N = ? where X = 'a''b:c'", {"N"}},
        CasoReescrita{"identificador", "select \"A:B\" from T where X = :X", "select \"A:B\" from T where X = ?", {"X"}},
        CasoReescrita{"comentarios", "select 1 -- :nao\nfrom T /* :tambem\n nao */ where X = :SIM",
                      "select 1 -- :nao\nfrom T /* :tambem\n nao */ where X = ?", {"SIM"}},
        CasoReescrita{"procedimento", "create procedure P (A integer) as declare X integer; begin X = :A; end",
                      "create procedure P (A integer) as declare X integer; begin X = :A; end", {}},
        CasoReescrita{"gatilho", "  /* c */ CREATE OR ALTER TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.ID = :X; END",
                      "  /* c */ CREATE OR ALTER TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.ID = :X; END", {}},
        CasoReescrita{"bloco_com_entrada",
                      "execute block (A integer = :A) returns (R integer) as begin R = :A; suspend; end",
                      "execute block (A integer = ?) returns (R integer) as begin R = :A; suspend; end", {"A"}},
        CasoReescrita{"fatia_de_array", "select A[1:2] from T", "select A[1:2] from T", {}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// From :b, :A and :B the distinct names are B then A: they are keyed on upper case and ordered by
// first appearance.
TEST(NomesDeParametros, DistintosNaOrdemDoPrimeiroUso)
{
    const NamedParameters r = NamedParameters::parse(QStringLiteral("insert into T values (:b, :A, :B)"));
    EXPECT_EQ(r.names, QStringList({QStringLiteral("B"), QStringLiteral("A")}));
}

class ParametrosNoBanco : public ::testing::Test
{
protected:
    TestDatabase FBanco;
    Connection& c = FBanco.connection();
};

// The three markers :v, :V and :v all receive the 21 set once under V, giving 21 + 21 = 42.
// Looking up the field as soma shows that column names also match in any case.
TEST_F(ParametrosNoBanco, NomeRepetidoRecebeOMesmoValor)
{
    Query q(c, QStringLiteral("select cast(:v as integer) + cast(:V as integer) as SOMA, '10:30' as H "
                              "from rdb$database where :v = 21"));
    q.param(QStringLiteral("V")).setInteger(21);
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("soma")).asInteger(), 42);
    EXPECT_EQ(q.field(QStringLiteral("H")).asString(), QStringLiteral("10:30"));
}

TEST_F(ParametrosNoBanco, CorposPsqlEBlocoChegamIntactos)
{
    Query ddl(c, QStringLiteral("create table T (ID integer, NOME varchar(20))"));
    ddl.execute();
    Query proc(c, QStringLiteral("create procedure DOBRO (A integer) returns (R integer) as "
                                 "declare variable X integer; begin X = :A * 2; R = :X; suspend; end"));
    proc.execute();
    Query gatilho(c, QStringLiteral("create trigger T_BI for T before insert as "
                                    "declare variable N varchar(20); begin N = 'x:' || :N; "
                                    "if (new.NOME is null) then new.NOME = 'padrao'; end"));
    EXPECT_NO_THROW(gatilho.execute());

    Query dobro(c, QStringLiteral("select R from DOBRO(:A)"));
    // Set in lower case and found under A.
    dobro.param(QStringLiteral("a")).setInteger(21);
    dobro.open();
    EXPECT_EQ(dobro.field(QStringLiteral("R")).asInteger(), 42);

    // The loop inserts I = 0, 1 and 2, so the count is 3, and the trigger fills each row's null
    // NOME with padrao.
    Query bloco(c, QStringLiteral("execute block as declare variable I integer = 0; begin "
                                  "while (:I < 3) do begin insert into T (ID) values (:I); I = :I + 1; end end"));
    bloco.execute();
    Query conta(c, QStringLiteral("select count(*) as N, min(NOME) as NOME from T"));
    conta.open();
    EXPECT_EQ(conta.field(QStringLiteral("N")).asInteger(), 3);
    EXPECT_EQ(conta.field(QStringLiteral("NOME")).asString(), QStringLiteral("padrao"));

    // Only the input default :A becomes a placeholder; with 9 bound, the body computes R = 9 + 1 =
    // 10.
    Query comEntrada(c, QStringLiteral("execute block (A integer = :A) returns (R integer) as "
                                       "declare variable X integer; begin X = :A + 1; R = :X; suspend; end"));
    comEntrada.param(QStringLiteral("A")).setInteger(9);
    comEntrada.open();
    EXPECT_EQ(comEntrada.field(QStringLiteral("R")).asInteger(), 10);
}

TEST_F(ParametrosNoBanco, ParametroSemValorERecusadoAntesDeExecutar)
{
    Query q(c, QStringLiteral("select 1 from rdb$database where 1 = :UM and 2 = :DOIS"));
    q.param(QStringLiteral("UM")).setInteger(1);
    // Only UM is set, so open must throw and name DOIS. The empty codes show the refusal came
    // before execution.
    try {
        q.open();
        FAIL() << "executou com parâmetro sem valor";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("DOIS"))) << e.what();
        EXPECT_TRUE(e.codes().isEmpty());
    }
    // Asking for a name that the statement does not contain throws as well.
    EXPECT_THROW(q.param(QStringLiteral("TRES")), DbError);
}

} // namespace
