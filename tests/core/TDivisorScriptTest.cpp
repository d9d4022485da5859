/*
 * Tests TDivisorScript table by table. Dividir takes an execution kind and a script's lines. It
 * returns the statements, each with the rule that later decides which of its errors may be passed
 * over, plus the lines it skipped, the blocks it dropped and any unfinished tail. DeveIgnorar
 * takes such a rule, the statement and the database's message and answers whether that error is
 * ignored. The three kinds split the same lines differently, and the cases pin each rule,
 * including those that lose text.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/TDivisorScript.h"

namespace {

// One statement Dividir is expected to give: its joined text and the rule later handed to
// DeveIgnorar.
struct Comando
{
    QString sql;
    TRegraIgnorar regra;
};

// Expected results are compared field by field. comandos are checked in order, and ignoradas holds
// the trimmed lines skipped. descartados holds one list of trimmed lines per dropped block.
// incompleto holds the joined tail left without ";", which only the teScriptMemo3 case sets.
struct CasoDivisao
{
    const char* nome;
    TTipoExecucao tipo;
    QStringList linhas;
    QList<Comando> comandos;
    QStringList ignoradas;
    QList<QStringList> descartados;
    QString incompleto;
};

// Lets gtest print the case's name instead of the struct's raw bytes.
void PrintTo(const CasoDivisao& caso, std::ostream* os)
{
    *os << caso.nome;
}

// teLinhaALinha puts this after every line it keeps, including a statement's last.
const QString CRLF = QStringLiteral("\r\n");

QList<CasoDivisao> casos()
{
    using enum TTipoExecucao;
    using R = TRegraIgnorar;
    // teFDScript also trims lines but joins them with CRLF and adds none after the last.
    // Procedures run to their "END;" and get Nenhuma, while COMMIT, EXECUTE BLOCK and GRANT pass
    // as plain statements with DropProcedureInexistente. teScriptMemo3 joins lines with one space,
    // even inside a quoted string ('quebra aqui'), so a "--" after code also comments out the
    // lines joined after it. Its tail without ";" goes to Incompleto, not to the dropped blocks.
    return {
        {"gatilho_com_bloco_interno_termina_no_end",
         teLinhaALinha,
         {"CREATE TABLE T (ID INTEGER);", "RECREATE TRIGGER TRG FOR T", "ACTIVE BEFORE INSERT AS",
          "BEGIN", "  IF (NEW.ID IS NULL) THEN", "  BEGIN", "    NEW.ID = 1;", "  END",
          "  NEW.ID = NEW.ID + 1;", "END;", "CREATE INDEX I ON T (ID);"},
         {{"CREATE TABLE T (ID INTEGER);" + CRLF, R::JaExiste},
          {"RECREATE TRIGGER TRG FOR T" + CRLF + "ACTIVE BEFORE INSERT AS" + CRLF + "BEGIN" + CRLF
               + "IF (NEW.ID IS NULL) THEN" + CRLF + "BEGIN" + CRLF + "NEW.ID = 1;" + CRLF + "END"
               + CRLF + "NEW.ID = NEW.ID + 1;" + CRLF + "END;" + CRLF,
           R::DropTrigger},
          {"CREATE INDEX I ON T (ID);" + CRLF, R::JaExiste}},
         {},
         {},
         {}},
        {"execute_block_em_minusculas_termina_no_end",
         teLinhaALinha,
         {"execute block as", "begin", "  if (1 = 1) then", "  begin", "    exit;", "  end",
          "end;"},
         {{"execute block as" + CRLF + "begin" + CRLF + "if (1 = 1) then" + CRLF + "begin" + CRLF
               + "exit;" + CRLF + "end" + CRLF + "end;" + CRLF,
           R::DropTrigger}},
         {},
         {},
         {}},
        {"funcao_com_declaracoes_termina_no_end",
         teLinhaALinha,
         {"CREATE OR ALTER FUNCTION F (X INTEGER)", "RETURNS INTEGER", "AS", "DECLARE VARIABLE Y INTEGER;",
          "BEGIN", "  Y = X + 1;", "  IF (Y > 2) THEN", "  BEGIN", "    RETURN Y;", "  END", "  RETURN 0;", "END;",
          "UPDATE T SET ID = 1;"},
         {{"CREATE OR ALTER FUNCTION F (X INTEGER)" + CRLF + "RETURNS INTEGER" + CRLF + "AS" + CRLF
               + "DECLARE VARIABLE Y INTEGER;" + CRLF + "BEGIN" + CRLF + "Y = X + 1;" + CRLF + "IF (Y > 2) THEN" + CRLF
               + "BEGIN" + CRLF + "RETURN Y;" + CRLF + "END" + CRLF + "RETURN 0;" + CRLF + "END;" + CRLF,
           R::DropTrigger},
          {"UPDATE T SET ID = 1;" + CRLF, R::JaExiste}},
         {},
         {},
         {}},
        {"bloco_fechado_por_commit_e_descartado",
         teLinhaALinha,
         {"EXECUTE BLOCK AS", "BEGIN", "  EXIT;", "COMMIT;", "UPDATE T SET ID = 1;"},
         {{"UPDATE T SET ID = 1;" + CRLF, R::JaExiste}},
         {},
         {{"EXECUTE BLOCK AS", "BEGIN", "EXIT;", "COMMIT;"}},
         {}},
        {"commit_fora_de_bloco_e_pulado",
         teLinhaALinha,
         {"UPDATE T SET ID = 1;", "  commit;  ", "UPDATE T SET ID = 2;"},
         {{"UPDATE T SET ID = 1;" + CRLF, R::JaExiste}, {"UPDATE T SET ID = 2;" + CRLF, R::JaExiste}},
         {"commit;"},
         {},
         {}},
        {"comando_final_sem_ponto_e_virgula_e_descartado",
         teLinhaALinha,
         {"UPDATE T", "SET ID = 1;", "UPDATE T", "SET ID = 2"},
         {{"UPDATE T" + CRLF + "SET ID = 1;" + CRLF, R::JaExiste}},
         {},
         {{"UPDATE T", "SET ID = 2"}},
         {}},
        // A block on one line never meets a line "END;": it runs on to the end and is lost.
        {"linhas_pendentes_cortadas_pelo_inicio_de_um_bloco",
         teLinhaALinha,
         {"UPDATE T", "EXECUTE BLOCK AS BEGIN EXIT; END;"},
         {},
         {},
         {{"UPDATE T"}, {"EXECUTE BLOCK AS BEGIN EXIT; END;"}},
         {}},
        {"comentarios_de_linha_pulados_e_no_meio_mantidos",
         teLinhaALinha,
         {"-- header", "\t  -- indented comment", "", "   ", "UPDATE T SET ID = 1 -- after code",
          "WHERE ID = 0; /* block */ ;"},
         {{"UPDATE T SET ID = 1 -- after code" + CRLF + "WHERE ID = 0; /* block */ ;" + CRLF,
           R::JaExiste}},
         {"-- header", "-- indented comment"},
         {},
         {}},
        {"espaco_sem_quebra_nao_e_aparado",
         teLinhaALinha,
         {QStringLiteral("UPDATE T SET ID = 1;\u00A0"), "UPDATE T SET ID = 2;\r"},
         {{QStringLiteral("UPDATE T SET ID = 1;\u00A0") + CRLF + "UPDATE T SET ID = 2;" + CRLF,
           R::JaExiste}},
         {},
         {},
         {}},
        {"procedimento_com_blocos_internos_termina_no_end",
         teFDScript,
         {"CREATE OR ALTER PROCEDURE P (A INTEGER)", "AS", "BEGIN", "  IF (A = 1) THEN",
          "  BEGIN", "    EXIT;", "  END", "END;", "GRANT EXECUTE ON PROCEDURE P TO SYSDBA;"},
         {{"CREATE OR ALTER PROCEDURE P (A INTEGER)" + CRLF + "AS" + CRLF + "BEGIN" + CRLF
               + "IF (A = 1) THEN" + CRLF + "BEGIN" + CRLF + "EXIT;" + CRLF + "END" + CRLF + "END;",
           R::Nenhuma},
          {"GRANT EXECUTE ON PROCEDURE P TO SYSDBA;", R::DropProcedureInexistente}},
         {},
         {},
         {}},
        {"fdscript_nao_trata_commit_nem_execute_block",
         teFDScript,
         {"COMMIT;", "EXECUTE BLOCK AS", "BEGIN", "  EXIT; END;", "create procedure Q as",
          "begin", "end;", "DROP PROCEDURE X"},
         {{"COMMIT;", R::DropProcedureInexistente},
          {"EXECUTE BLOCK AS" + CRLF + "BEGIN" + CRLF + "EXIT; END;", R::DropProcedureInexistente},
          {"create procedure Q as" + CRLF + "begin" + CRLF + "end;", R::Nenhuma}},
         {},
         {{"DROP PROCEDURE X"}},
         {}},
        {"memo3_junta_as_linhas_com_um_espaco",
         teScriptMemo3,
         {"-- rows", "INSERT INTO T (A, B)", "  VALUES ('x',", "'quebra", "aqui');", "",
          "UPDATE T SET A = 'y';"},
         {{"INSERT INTO T (A, B) VALUES ('x', 'quebra aqui');", R::Nenhuma},
          {"UPDATE T SET A = 'y';", R::Nenhuma}},
         {"-- rows"},
         {},
         {}},
        {"memo3_comentario_depois_do_codigo_engole_o_resto",
         teScriptMemo3,
         {"UPDATE T -- note", "SET A = 1;"},
         {{"UPDATE T -- note SET A = 1;", R::Nenhuma}},
         {},
         {},
         {}},
        {"memo3_ultimo_comando_incompleto",
         teScriptMemo3,
         {"UPDATE T SET A = 1;", "UPDATE T", "SET A = 2"},
         {{"UPDATE T SET A = 1;", R::Nenhuma}},
         {},
         {},
         "UPDATE T SET A = 2"},
    };
}

class DivisaoDeScript : public testing::TestWithParam<CasoDivisao>
{
};

TEST_P(DivisaoDeScript, SegueAsRegrasDoTipo)
{
    const CasoDivisao& caso = GetParam();
    const TScriptDividido r = TDivisorScript::Dividir(caso.tipo, caso.linhas);

    // Sizes are asserted first so that the loop indexes both lists within range.
    ASSERT_EQ(r.Comandos.size(), caso.comandos.size());
    for (qsizetype i = 0; i < r.Comandos.size(); ++i) {
        EXPECT_EQ(r.Comandos[i].Sql, caso.comandos[i].sql) << "comando " << i;
        EXPECT_EQ(r.Comandos[i].Regra, caso.comandos[i].regra) << "comando " << i;
    }
    // The three lists are compared whole, so an extra or a missing entry fails as well.
    EXPECT_EQ(r.LinhasIgnoradas, caso.ignoradas);
    EXPECT_EQ(r.BlocosDescartados, caso.descartados);
    EXPECT_EQ(r.Incompleto, caso.incompleto);
}

// Test names come from nome, which gtest takes only as letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tipos, DivisaoDeScript, testing::ValuesIn(casos()),
                         [](const testing::TestParamInfo<CasoDivisao>& p) {
                             return std::string(p.param.nome);
                         });

// One message check for DeveIgnorar. JaExiste ignores only a message holding "already exists" in
// lower case, so a repeated column, whose message never says it, still fails. DropTrigger ignores
// any failure of a statement that drops a trigger, but not a block without one, even on "already
// exists". DropProcedureInexistente needs both a procedure drop and "does not exist", so "not
// found" is not enough. Nenhuma ignores nothing.
struct CasoIgnorar
{
    const char* nome;
    TRegraIgnorar regra;
    const char* sql;
    const char* mensagem;
    bool ignora;
};

// Prints the case's name for gtest, as for the split cases.
void PrintTo(const CasoIgnorar& caso, std::ostream* os)
{
    *os << caso.nome;
}

// The messages are Firebird 3's own, as the data layer hands them over (lines joined by "\n").
const CasoIgnorar kCasosIgnorar[] = {
    {"tabela_repetida", TRegraIgnorar::JaExiste, "CREATE TABLE T (ID INTEGER);",
     "unsuccessful metadata update\n-CREATE TABLE T failed\n-Table T already exists", true},
    {"indice_repetido", TRegraIgnorar::JaExiste, "CREATE INDEX I ON T (ID);",
     "unsuccessful metadata update\n-CREATE INDEX I failed\n-Index I already exists", true},
    {"coluna_repetida_nao_diz_already_exists", TRegraIgnorar::JaExiste,
     "ALTER TABLE T ADD C INTEGER;",
     "unsuccessful metadata update\n-ALTER TABLE T failed\n-violation of PRIMARY or UNIQUE KEY "
     "constraint \"RDB$INDEX_15\" on table \"RDB$RELATION_FIELDS\"\n-Problematic key value is "
     "(\"RDB$FIELD_NAME\" = 'C', \"RDB$RELATION_NAME\" = 'T')",
     false},
    {"maiusculas_nao_contam", TRegraIgnorar::JaExiste, "CREATE TABLE T (ID INTEGER);",
     "Table T ALREADY EXISTS", false},
    {"drop_trigger_qualquer_falha", TRegraIgnorar::DropTrigger,
     "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'drop trigger X'; END;",
     "unsuccessful metadata update\n-DROP TRIGGER X failed\n-Trigger X not found", true},
    {"bloco_sem_drop_trigger", TRegraIgnorar::DropTrigger, "EXECUTE BLOCK AS BEGIN EXIT; END;",
     "Table T already exists", false},
    {"drop_procedure_inexistente_exige_does_not_exist", TRegraIgnorar::DropProcedureInexistente,
     "DROP PROCEDURE X;",
     "unsuccessful metadata update\n-DROP PROCEDURE X failed\n-Procedure X not found", false},
    {"drop_procedure_does_not_exist", TRegraIgnorar::DropProcedureInexistente, "drop procedure X;",
     "Procedure X does not exist", true},
    {"does_not_exist_sem_drop_procedure", TRegraIgnorar::DropProcedureInexistente,
     "ALTER TABLE T DROP CONSTRAINT C;", "CONSTRAINT C does not exist.", false},
    {"nenhuma", TRegraIgnorar::Nenhuma, "DROP PROCEDURE X;", "Procedure X does not exist", false},
};

class RegrasDeIgnorar : public testing::TestWithParam<CasoIgnorar>
{
};

TEST_P(RegrasDeIgnorar, DecidemPeloComandoEPelaMensagem)
{
    const CasoIgnorar& caso = GetParam();
    EXPECT_EQ(TDivisorScript::DeveIgnorar(caso.regra, QString::fromUtf8(caso.sql),
                                          QString::fromUtf8(caso.mensagem)),
              caso.ignora);
}

// Named by nome, under the same gtest rule as the split cases.
INSTANTIATE_TEST_SUITE_P(Mensagens, RegrasDeIgnorar, testing::ValuesIn(kCasosIgnorar),
                         [](const testing::TestParamInfo<CasoIgnorar>& p) {
                             return std::string(p.param.nome);
                         });

} // namespace
