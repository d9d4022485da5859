// The schema objects of the numbered upgrades, on a database at the newest version (the template
// of this executable: base schema, then every upgrade): catalogue and behaviour.

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/TFrmAtualizaBanco.h"
#include "platform/db/DbError.h"
#include "tests/core/ConsultaTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace ConsultaTeste;

class EsquemaAtualizadoTest : public testing::Test
{
protected:
    // Returns the connection owned by FBanco by reference. It is valid only while the fixture
    // lives, and every helper below goes through it.
    Connection& conexao() { return FBanco.connection(); }

    // Runs one statement with no result. A failure surfaces as an exception, and recusado depends
    // on that exception being a DbError.
    void sql(const QString& ASql) { Executar(conexao(), ASql); }

    // True when the statement is refused by the database.
    bool recusado(const QString& ASql)
    {
        // Only DbError is taken as a refusal. Any other exception leaves the helper and fails the
        // test, so a broken helper is never read as a check that fired.
        try {
            sql(ASql);
            return false;
        } catch (const DbError&) {
            return true;
        }
    }

    // Sets up company 1 and one active product with balance 0 in that company. APermiteNegativo is
    // spliced between quotes as the value of PERMITE_ESTOQUE_NEGATIVO. Tests call it with
    // different codes, for example 1 and 2, to get several products in the same company.
    void empresaEProduto(int ACodigo = 1, const QString& APermiteNegativo = QStringLiteral("SIM"))
    {
        // UPDATE OR INSERT matching EMPRESA lets the helper be called more than once in a test
        // without a second company row. Calls for products 1 and 2 both land on this one row.
        sql(QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (1) MATCHING (EMPRESA)"));
        // The balance starts at 0 so the trigger arithmetic in the tests is easy to follow. For
        // example, an exit of 2 leaves -2, and an entry of 5 on a written previous balance of 10
        // leaves 15.
        sql(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, ATIVO, ESTOQUESALDO, PERMITE_ESTOQUE_NEGATIVO)"
                           " VALUES (%1, 1, 'SIM', 0, '%2')")
                .arg(ACodigo)
                .arg(APermiteNegativo));
    }

    // Each column as "TABELA.COLUNA type [DEFAULT ...] [NOT NULL] [IDENTITY]", in table order.
    QStringList colunas(const QString& ATabela, const QStringList& ASomente = {})
    {
        // Joins each column of the table with its domain row and orders by field position. The
        // returned list therefore follows the table's physical column order, which is what the "na
        // ordem" tests compare.
        Query query(conexao(), QStringLiteral(
            "SELECT RF.RDB$FIELD_NAME, RF.RDB$FIELD_SOURCE, F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH,"
            " RF.RDB$DEFAULT_SOURCE, RF.RDB$NULL_FLAG, RF.RDB$IDENTITY_TYPE"
            " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
            " WHERE RF.RDB$RELATION_NAME = :TABELA ORDER BY RF.RDB$FIELD_POSITION"));
        // The table name is bound as a parameter here, unlike in comentario, where names are
        // spliced into the text.
        query.param(QStringLiteral("TABELA")).setString(ATabela);
        QStringList resultado;
        // One output line per column that survives the filter. A table with no columns, or a name
        // that does not exist, gives an empty list.
        for (query.open(); !query.eof(); query.next()) {
            // Catalogue names come back padded with spaces, so they are trimmed before being
            // compared with ASomente and before going into the line.
            const QString coluna = query.field(0).asString().trimmed();
            // An empty ASomente keeps every column. A name listed in ASomente that the table lacks
            // simply produces no line. This is how a test proves a column is gone: VENDAS lists
            // VLR_BASE_IBS_UF in its filter but not in its expected lines.
            if (!ASomente.isEmpty() && !ASomente.contains(coluna))
                continue;
            // A column declared on a named domain shows that domain (FINTEIRO, FVALOR). A column
            // declared with a raw type has a domain the database generated under the RDB$ prefix,
            // and that name is replaced below by a readable type.
            QString tipo = query.field(1).asString().trimmed();
            if (tipo.startsWith(QLatin1String("RDB$"))) {
                // Only three type codes get a name. The raw INTEGER of CAD_CST_IBS_CBS.ID and the
                // VARCHAR(50) of FIN_CARTAO.LOTE_DOCUMENTO take this path. Any other code becomes
                // "tipo N", so an unexpected raw type shows up as a mismatch rather than matching
                // by accident.
                switch (query.field(2).asInteger()) {
                case 8: tipo = QStringLiteral("INTEGER"); break;
                case 35: tipo = QStringLiteral("TIMESTAMP"); break;
                case 37: tipo = QStringLiteral("VARCHAR(%1)").arg(query.field(3).asInteger()); break;
                default: tipo = QStringLiteral("tipo %1").arg(query.field(2).asInteger()); break;
                }
            }
            // Builds "TABELA.COLUNA tipo", to which the default, NOT NULL and IDENTITY are
            // appended in that fixed order. The expected strings must use the same order, for
            // example "MOV_ESTOQUE.EMPRESA FINTEIRO DEFAULT 1 NOT NULL".
            QString linha = ATabela + QLatin1Char('.') + coluna + QLatin1Char(' ') + tipo;
            // The stored default source already holds the DEFAULT keyword. simplified() collapses
            // runs of spaces and line breaks, so a default written across lines still compares
            // equal to the one-line expected text.
            if (!query.field(4).isNull())
                linha += QLatin1Char(' ') + query.field(4).asString().simplified();
            // A null flag of 1 marks NOT NULL. A NULL or 0 flag leaves the column nullable, and
            // then nothing is appended.
            if (query.field(5).asInteger() == 1)
                linha += QStringLiteral(" NOT NULL");
            // Any non-NULL identity type appends IDENTITY, so the line does not tell ALWAYS apart
            // from BY DEFAULT.
            if (!query.field(6).isNull())
                linha += QStringLiteral(" IDENTITY");
            resultado << linha;
        }
        return resultado;
    }

    // With an empty AColuna it reads the table's description, otherwise the description of that
    // column. The names are spliced into the SQL text, and the first value of the result comes
    // back through Valor.
    QString comentario(const QString& ATabela, const QString& AColuna = {})
    {
        const QString consulta =
            AColuna.isEmpty()
                ? QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(ATabela)
                : QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS"
                                 " WHERE RDB$RELATION_NAME = '%1' AND RDB$FIELD_NAME = '%2'")
                      .arg(ATabela, AColuna);
        return Valor(conexao(), consulta);
    }

    // The members are built in this order and destroyed in reverse, so the database object goes
    // away before the data root. Each test gets its own fixture instance and so its own set of
    // these three.
    TempDataRoot FRaiz;
    // Records what is shown to the user. The rerun test at the end checks that it stayed empty.
    RecordingPresenter FApresentador;
    TestDatabase FBanco;
};

// The active row of CONFIG_VERSAO must hold the newest version known to TFrmAtualizaBanco, written
// as three digits padded with zeros. For example, a version 7 would be stored as "007".
TEST_F(EsquemaAtualizadoTest, TemplateEstaNaUltimaVersao)
{
    // QString::arg with field width 3, base 10 and fill '0' produces the zero-padded text that the
    // stored version is compared against.
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'")),
              QStringLiteral("%1").arg(TFrmAtualizaBanco::UltimaVersao(), 3, 10, QLatin1Char('0')));
}

// Compares the full column list with exact equality. Adding, dropping, retyping, reordering or
// changing the default or nullability of any MOV_ESTOQUE column fails the test.
TEST_F(EsquemaAtualizadoTest, MovEstoqueTemAsColunasNaOrdem)
{
    const QStringList esperado = {
        "MOV_ESTOQUE.ID FINTEIRO NOT NULL IDENTITY",
        "MOV_ESTOQUE.EMPRESA FINTEIRO DEFAULT 1 NOT NULL",
        "MOV_ESTOQUE.PRODUTO_CODIGO FINTEIRO NOT NULL",
        "MOV_ESTOQUE.DATA_MOVIMENTO FDATA DEFAULT CURRENT_DATE NOT NULL",
        "MOV_ESTOQUE.HORA_MOVIMENTO FHORA DEFAULT CURRENT_TIME NOT NULL",
        "MOV_ESTOQUE.TIPO_MOVIMENTO FCODIGO NOT NULL",
        "MOV_ESTOQUE.SUBTIPO_MOVIMENTO FCODIGO",
        "MOV_ESTOQUE.QUANTIDADE FVALOR NOT NULL",
        "MOV_ESTOQUE.SALDO_ANTERIOR FVALOR NOT NULL",
        "MOV_ESTOQUE.SALDO_ATUAL FVALOR NOT NULL",
        "MOV_ESTOQUE.VALOR_UNITARIO FVALOR DEFAULT 0",
        "MOV_ESTOQUE.VALOR_TOTAL FVALOR DEFAULT 0",
        "MOV_ESTOQUE.DOCUMENTO FCODIGO",
        "MOV_ESTOQUE.NUMERO_DOCUMENTO FCODIGO",
        "MOV_ESTOQUE.OBSERVACAO FTEXTO",
        "MOV_ESTOQUE.USUARIO_ID FINTEIRO NOT NULL",
        "MOV_ESTOQUE.LOTE FCODIGO",
        "MOV_ESTOQUE.DATA_VALIDADE FDATA",
        "MOV_ESTOQUE.CENTRO_CUSTO FINTEIRO",
        "MOV_ESTOQUE.LOCAL_ESTOQUE FNOME",
        "MOV_ESTOQUE.ORIGEM_MOVIMENTO FCODIGO DEFAULT 'MANUAL'",
        "MOV_ESTOQUE.REFERENCIA_ID FINTEIRO",
        "MOV_ESTOQUE.CANCELADO FBOOLEAN DEFAULT 'NAO'",
        "MOV_ESTOQUE.DATA_CANCELAMENTO FDATA",
        "MOV_ESTOQUE.USUARIO_CANCELAMENTO FINTEIRO",
        "MOV_ESTOQUE.MOTIVO_CANCELAMENTO FTEXTO",
        "MOV_ESTOQUE.TIMESTAMP_CRIACAO TIMESTAMP DEFAULT CURRENT_TIMESTAMP",
        "MOV_ESTOQUE.IP_USUARIO FCODIGO",
        "MOV_ESTOQUE.NOME_COMPUTADOR FCODIGO",
    };
    // colunas is called with no filter, so every column of the table must appear in the expected
    // list.
    EXPECT_EQ(colunas(QStringLiteral("MOV_ESTOQUE")), esperado);
}

// CAD_CST_IBS_CBS is checked in full. Its ID is declared with a raw INTEGER and so reads
// "INTEGER", while every other column shows its domain. The expected list is built in pieces
// because two long runs of indicator columns share one format.
TEST_F(EsquemaAtualizadoTest, CadCstIbsCbsTemAsColunasNaOrdem)
{
    QStringList esperado = {
        "CAD_CST_IBS_CBS.ID INTEGER NOT NULL IDENTITY",
        "CAD_CST_IBS_CBS.CST_CODIGO FCODIGO NOT NULL",
        "CAD_CST_IBS_CBS.NOME FNOME NOT NULL",
        "CAD_CST_IBS_CBS.DESCRICAO_DETALHADA FTEXTO",
        "CAD_CST_IBS_CBS.CCLASSTRIB FCODIGO",
        "CAD_CST_IBS_CBS.NOME_CCLASSTRIB FNOME",
        "CAD_CST_IBS_CBS.DESCRICAO_CCLASSTRIB FTEXTO",
        "CAD_CST_IBS_CBS.LC_REDACAO FTEXTO",
        "CAD_CST_IBS_CBS.LC_214_25 FNOME",
        "CAD_CST_IBS_CBS.TIPO_ALIQUOTA FNOME",
        "CAD_CST_IBS_CBS.PRED_IBS FVALOR DEFAULT 0",
        "CAD_CST_IBS_CBS.PRED_CBS FVALOR DEFAULT 0",
    };
    // Seven tax indicator columns, each an FINTEIRO defaulting to 0, in the order the table
    // declares them.
    for (const char* c : {"IND_TRIB_REGULAR", "IND_CRED_PRES_OPER", "IND_MONO_PADRAO", "IND_MONO_RETEN",
                          "IND_MONO_RET", "IND_MONO_DIF", "IND_ESTORNO_CRED"})
        esperado << QStringLiteral("CAD_CST_IBS_CBS.%1 FINTEIRO DEFAULT 0").arg(QLatin1String(c));
    // The validity dates come after the seven indicators. DATA_ATUALIZACAO uses the DATAHORA
    // domain, not a raw timestamp.
    esperado << "CAD_CST_IBS_CBS.DATA_INICIO_VIG FDATA" << "CAD_CST_IBS_CBS.DATA_FIM_VIG FDATA"
             << "CAD_CST_IBS_CBS.DATA_ATUALIZACAO DATAHORA";
    // Fifteen document indicator columns with the same format. ClassificacoesIbsCbs concatenates
    // these in this same order.
    for (const char* c : {"IND_NFE_ABI", "IND_NFE", "IND_NFCE", "IND_CTE", "IND_CTE_OS", "IND_BPE", "IND_BPE_TA",
                          "IND_BPE_TM", "IND_NF3E", "IND_NFSE", "IND_NFSE_VIA", "IND_NFCOM", "IND_NFAG",
                          "IND_NFGAS", "IND_DERE"})
        esperado << QStringLiteral("CAD_CST_IBS_CBS.%1 FINTEIRO DEFAULT 0").arg(QLatin1String(c));
    // The closing columns. ATIVO and DATA_CADASTRO are the only NOT NULL columns after ID,
    // CST_CODIGO and NOME.
    esperado << "CAD_CST_IBS_CBS.ANEXO FNOME" << "CAD_CST_IBS_CBS.LINK FTEXTO"
             << "CAD_CST_IBS_CBS.ATIVO FBOOLEAN DEFAULT 'SIM' NOT NULL" << "CAD_CST_IBS_CBS.OBSERVACOES FTEXTO"
             << "CAD_CST_IBS_CBS.DATA_CADASTRO FDATA DEFAULT CURRENT_DATE NOT NULL"
             << "CAD_CST_IBS_CBS.DATA_ALTERACAO FDATA" << "CAD_CST_IBS_CBS.USUARIO_ALTERACAO FCODIGO";
    // Exact equality with the assembled list, so the two loops must yield their names in table
    // order.
    EXPECT_EQ(colunas(QStringLiteral("CAD_CST_IBS_CBS")), esperado);
}

// For each table, only the columns the upgrades touch are read, through the filter of colunas. A
// shorter expected list means some filtered names no longer exist. VENDAS lists nine names but
// expects six, and FIN_CTAPAGAR lists IDVENDA but expects only IDCOMPRA.
TEST_F(EsquemaAtualizadoTest, ColunasAcrescentadasAsTabelasDaBase)
{
    // One table, the column names to keep, and the lines those names must produce.
    struct Caso
    {
        // Name of the table that is read.
        const char* tabela;
        // Filter passed to colunas. An empty list means the whole table, as used for
        // REFORMA_TRIBUTARIA_NCM.
        QStringList colunas;
        // Exact expected output in table order. Names in the filter that the table lacks are left
        // out here.
        QStringList esperado;
    };
    // REFORMA_TRIBUTARIA_NCM has an empty filter, so all of its columns are compared, from the
    // identity ID through USUARIO_ALTERACAO.
    const Caso casos[] = {
        {"CAD_PRODUTOS",
         {"DT_ULT_MOVIMENTACAO", "USUARIO_ULT_ALTERACAO", "CONTROLA_ESTOQUE", "PERMITE_ESTOQUE_NEGATIVO",
          "REFORMA_PERSONALIZADA", "CUSTOM_ID_CST_IBS_CBS", "CUSTOM_ALIQ_IBS_UF", "CUSTOM_ALIQ_IBS_MUN",
          "CUSTOM_ALIQ_CBS", "CUSTOM_ALIQ_IS", "CUSTOM_CCLASS_TRIB"},
         {"CAD_PRODUTOS.DT_ULT_MOVIMENTACAO FDATA", "CAD_PRODUTOS.USUARIO_ULT_ALTERACAO FINTEIRO",
          "CAD_PRODUTOS.CONTROLA_ESTOQUE FBOOLEAN DEFAULT 'SIM'",
          "CAD_PRODUTOS.PERMITE_ESTOQUE_NEGATIVO FBOOLEAN DEFAULT 'SIM'",
          "CAD_PRODUTOS.REFORMA_PERSONALIZADA FBOOLEAN DEFAULT 'NAO'", "CAD_PRODUTOS.CUSTOM_ID_CST_IBS_CBS FINTEIRO",
          "CAD_PRODUTOS.CUSTOM_ALIQ_IBS_UF FVALOR DEFAULT 0", "CAD_PRODUTOS.CUSTOM_ALIQ_IBS_MUN FVALOR DEFAULT 0",
          "CAD_PRODUTOS.CUSTOM_ALIQ_CBS FVALOR DEFAULT 0", "CAD_PRODUTOS.CUSTOM_ALIQ_IS FVALOR DEFAULT 0",
          "CAD_PRODUTOS.CUSTOM_CCLASS_TRIB FCODIGO"}},
        {"VENDAS",
         {"VLR_BASE_IBS_UF", "VLR_BASE_IBS_MUN", "VLR_BASE_CBS", "VLR_BASE_IS", "VLR_IBS_UF", "VLR_IBS_MUN", "VLR_CBS",
          "VLR_IS", "VLR_BASE_IBS_CBS"},
         {"VENDAS.VLR_BASE_IS FVALOR DEFAULT 0", "VENDAS.VLR_IBS_UF FVALOR DEFAULT 0",
          "VENDAS.VLR_IBS_MUN FVALOR DEFAULT 0", "VENDAS.VLR_CBS FVALOR DEFAULT 0", "VENDAS.VLR_IS FVALOR DEFAULT 0",
          "VENDAS.VLR_BASE_IBS_CBS FVALOR DEFAULT 0"}},
        {"VENDAS_ITENS",
         {"ID_CST_IBS_CBS", "ALIQ_IBS_UF", "ALIQ_IBS_MUN", "ALIQ_CBS", "ALIQ_IS", "VLR_BASE_IBS_UF",
          "VLR_BASE_IBS_MUN", "VLR_BASE_CBS", "VLR_BASE_IS", "VLR_IBS_UF", "VLR_IBS_MUN", "VLR_CBS", "VLR_IS",
          "CCLASS_TRIB", "CST_IS", "CCLASS_TRIB_IS", "VLR_BASE_IBS_CBS", "CST_IBS_CBS"},
         {"VENDAS_ITENS.ID_CST_IBS_CBS FINTEIRO", "VENDAS_ITENS.ALIQ_IBS_UF FVALOR DEFAULT 0",
          "VENDAS_ITENS.ALIQ_IBS_MUN FVALOR DEFAULT 0", "VENDAS_ITENS.ALIQ_CBS FVALOR DEFAULT 0",
          "VENDAS_ITENS.ALIQ_IS FVALOR DEFAULT 0", "VENDAS_ITENS.VLR_BASE_IS FVALOR DEFAULT 0",
          "VENDAS_ITENS.VLR_IBS_UF FVALOR DEFAULT 0", "VENDAS_ITENS.VLR_IBS_MUN FVALOR DEFAULT 0",
          "VENDAS_ITENS.VLR_CBS FVALOR DEFAULT 0", "VENDAS_ITENS.VLR_IS FVALOR DEFAULT 0",
          "VENDAS_ITENS.CCLASS_TRIB FCODIGO", "VENDAS_ITENS.CST_IS FCODIGO", "VENDAS_ITENS.CCLASS_TRIB_IS FCODIGO",
          "VENDAS_ITENS.VLR_BASE_IBS_CBS FVALOR DEFAULT 0", "VENDAS_ITENS.CST_IBS_CBS FCODIGO"}},
        {"FIN_CARTAO", {"LOTE_DOCUMENTO"}, {"FIN_CARTAO.LOTE_DOCUMENTO VARCHAR(50)"}},
        {"FIN_CTAPAGAR", {"IDVENDA", "IDCOMPRA"}, {"FIN_CTAPAGAR.IDCOMPRA FINTEIRO"}},
        {"COMPRAS_ITENS", {"IDPRODUTO"}, {"COMPRAS_ITENS.IDPRODUTO FINTEIRO"}},
        {"CONFIG_EMPRESAS", {"GERA_REFORMA_TRIBUTARIA"},
         {"CONFIG_EMPRESAS.GERA_REFORMA_TRIBUTARIA FBOOLEAN DEFAULT 'NAO'"}},
        {"REFORMA_TRIBUTARIA_NCM", {},
         {"REFORMA_TRIBUTARIA_NCM.ID FINTEIRO NOT NULL IDENTITY", "REFORMA_TRIBUTARIA_NCM.ID_NCM FINTEIRO NOT NULL",
          "REFORMA_TRIBUTARIA_NCM.ID_CST_IBS_CBS FINTEIRO", "REFORMA_TRIBUTARIA_NCM.ALIQUOTA_IBS_UF FVALOR DEFAULT 0",
          "REFORMA_TRIBUTARIA_NCM.ALIQUOTA_IBS_MUN FVALOR DEFAULT 0",
          "REFORMA_TRIBUTARIA_NCM.ALIQUOTA_CBS FVALOR DEFAULT 0", "REFORMA_TRIBUTARIA_NCM.ALIQUOTA_IS FVALOR DEFAULT 0",
          "REFORMA_TRIBUTARIA_NCM.TEM_IMPOSTO_SELETIVO FBOOLEAN DEFAULT 'NAO'",
          "REFORMA_TRIBUTARIA_NCM.CST_IS FCODIGO", "REFORMA_TRIBUTARIA_NCM.CCLASS_TRIB_IS FCODIGO",
          "REFORMA_TRIBUTARIA_NCM.CCRED_PRES FCODIGO", "REFORMA_TRIBUTARIA_NCM.ATIVO FBOOLEAN DEFAULT 'SIM' NOT NULL",
          "REFORMA_TRIBUTARIA_NCM.OBSERVACOES FTEXTO",
          "REFORMA_TRIBUTARIA_NCM.DATA_CADASTRO FDATA DEFAULT CURRENT_DATE NOT NULL",
          "REFORMA_TRIBUTARIA_NCM.DATA_ALTERACAO FDATA", "REFORMA_TRIBUTARIA_NCM.USUARIO_ALTERACAO FCODIGO"}},
    };
    // Streaming the table name into the failure message shows which case failed, since all cases
    // share one assertion line.
    for (const Caso& caso : casos)
        EXPECT_EQ(colunas(QLatin1String(caso.tabela), caso.colunas), caso.esperado) << caso.tabela;
}

// Checks three catalogue views of the upgrades: constraints by name, kind and table; foreign keys
// with their columns, target and delete rule; and indexes with their unique flag and columns.
TEST_F(EsquemaAtualizadoTest, ChavesIndicesEChecagens)
{
    // Constraints: name, kind and table.
    const QStringList restricoes = Linhas(conexao(), QStringLiteral(
        "SELECT TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$CONSTRAINT_TYPE) || ' ' || TRIM(RDB$RELATION_NAME)"
        " FROM RDB$RELATION_CONSTRAINTS"));
    // Constraints are checked by membership, not equality. Constraints of the base schema may
    // exist alongside these without failing the test.
    const char* esperadas[] = {
        "PK_MOV_ESTOQUE PRIMARY KEY MOV_ESTOQUE", "FK_MOV_ESTOQUE_EMPRESA FOREIGN KEY MOV_ESTOQUE",
        "FK_MOV_ESTOQUE_PRODUTO FOREIGN KEY MOV_ESTOQUE", "CHK_TIPO_MOVIMENTO CHECK MOV_ESTOQUE",
        "CHK_SUBTIPO_MOVIMENTO CHECK MOV_ESTOQUE", "CHK_QUANTIDADE_POSITIVA CHECK MOV_ESTOQUE",
        "CHK_ESTOQUE_POSITIVO CHECK CAD_PRODUTOS", "CHK_ESTOQUE_MINIMO_POSITIVO CHECK CAD_PRODUTOS",
        "CHK_ESTOQUE_MAXIMO_VALIDO CHECK CAD_PRODUTOS", "CHK_PRODUTOS_REFORMA_PERS CHECK CAD_PRODUTOS",
        "FK_PRODUTOS_CST_IBS_CBS FOREIGN KEY CAD_PRODUTOS", "PK_INVENTARIO PRIMARY KEY INVENTARIO",
        "FK_INVENTARIO_EMPRESA FOREIGN KEY INVENTARIO", "CHK_INVENTARIO_STATUS CHECK INVENTARIO",
        "PK_INVENTARIO_ITENS PRIMARY KEY INVENTARIO_ITENS", "FK_INVENTARIO_ITENS_INV FOREIGN KEY INVENTARIO_ITENS",
        "FK_INVENTARIO_ITENS_PRODUTO FOREIGN KEY INVENTARIO_ITENS",
        "PK_ESTOQUE_BLOQUEIOS PRIMARY KEY ESTOQUE_BLOQUEIOS",
        "FK_ESTOQUE_BLOQUEIOS_EMPRESA FOREIGN KEY ESTOQUE_BLOQUEIOS",
        "FK_ESTOQUE_BLOQUEIOS_PRODUTO FOREIGN KEY ESTOQUE_BLOQUEIOS",
        "CHK_QTDE_BLOQUEIO_POSITIVA CHECK ESTOQUE_BLOQUEIOS", "CHK_TIPO_BLOQUEIO CHECK ESTOQUE_BLOQUEIOS",
        "CHK_STATUS_BLOQUEIO CHECK ESTOQUE_BLOQUEIOS", "PK_CONTROLE_LOTES PRIMARY KEY CONTROLE_LOTES",
        "FK_CONTROLE_LOTES_PRODUTO FOREIGN KEY CONTROLE_LOTES",
        "FK_FIN_CTAPAGAR_IDCOMPRA FOREIGN KEY FIN_CTAPAGAR", "FK_COMPRAS_ITENS_IDPRODUTO FOREIGN KEY COMPRAS_ITENS",
        "CHK_CAD_PRODUTOS_CODBARRAS_COD CHECK CAD_PRODUTOS_CODBARRAS",
        "FK_CAD_PRODUTOS_CODBARRAS_1 FOREIGN KEY CAD_PRODUTOS_CODBARRAS",
        "PK_CAD_CST_IBS_CBS PRIMARY KEY CAD_CST_IBS_CBS", "CHK_CAD_CST_IBS_CBS_PRED_IBS CHECK CAD_CST_IBS_CBS",
        "CHK_CAD_CST_IBS_CBS_PRED_CBS CHECK CAD_CST_IBS_CBS", "CHK_IBS_CBS_IND_TRIB_REGULAR CHECK CAD_CST_IBS_CBS",
        "CHK_IBS_CBS_IND_CRED_PRES_OPER CHECK CAD_CST_IBS_CBS", "CHK_IBS_CBS_IND_MONO_PADRAO CHECK CAD_CST_IBS_CBS",
        "CHK_IBS_CBS_IND_MONO_RETEN CHECK CAD_CST_IBS_CBS", "CHK_IBS_CBS_IND_MONO_RET CHECK CAD_CST_IBS_CBS",
        "CHK_IBS_CBS_IND_MONO_DIF CHECK CAD_CST_IBS_CBS", "CHK_IBS_CBS_IND_ESTORNO_CRED CHECK CAD_CST_IBS_CBS",
        "CHK_CAD_CST_IBS_CBS_ATIVO CHECK CAD_CST_IBS_CBS",
        "PK_REFORMA_TRIBUTARIA_NCM PRIMARY KEY REFORMA_TRIBUTARIA_NCM",
        "FK_REFORMA_NCM_CAD_NCM FOREIGN KEY REFORMA_TRIBUTARIA_NCM",
        "FK_REFORMA_NCM_CST_IBS_CBS FOREIGN KEY REFORMA_TRIBUTARIA_NCM",
        "CHK_REFORMA_NCM_IS CHECK REFORMA_TRIBUTARIA_NCM", "CHK_REFORMA_NCM_ATIVO CHECK REFORMA_TRIBUTARIA_NCM",
        "FK_VENDAS_ITENS_CST_IBS_CBS FOREIGN KEY VENDAS_ITENS",
    };
    // Each expected name is streamed on failure so the missing constraint is named.
    for (const char* r : esperadas)
        EXPECT_TRUE(restricoes.contains(QLatin1String(r))) << r;
    // These names must not exist under any constraint kind. Counting by bare name is stricter than
    // searching the combined "name kind table" lines, which would only rule out one kind.
    for (const char* ausente : {"FK_FIN_CTAPAGAR_IDVENDA", "CHK_CAD_CST_IBS_CBS_ID", "CHK_CAD_CST_IBS_CBS_TIPO_OP"})
        EXPECT_EQ(Inteiro(conexao(), QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS"
                                                    " WHERE RDB$CONSTRAINT_NAME = '%1'").arg(QLatin1String(ausente))),
                  0)
            << ausente;

    // Foreign keys: columns, target and delete rule.
    const QStringList chaves = Linhas(conexao(), QStringLiteral(
        "SELECT TRIM(C.RDB$CONSTRAINT_NAME) || ' (' || TRIM(S.RDB$FIELD_NAME) || ') -> ' || TRIM(P.RDB$RELATION_NAME)"
        " || ' ' || TRIM(R.RDB$DELETE_RULE)"
        " FROM RDB$RELATION_CONSTRAINTS C"
        " JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME"
        " JOIN RDB$RELATION_CONSTRAINTS P ON P.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ"
        " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"));
    // The query walks from each foreign key to the constraint it references, to get the target
    // table, and to its index segments, to get the columns. A key over several columns would give
    // one line per column. Only the barcode key cascades deletes; every other key listed restricts
    // them.
    for (const char* k : {"FK_MOV_ESTOQUE_EMPRESA (EMPRESA) -> CONFIG_EMPRESAS RESTRICT",
                          "FK_MOV_ESTOQUE_PRODUTO (PRODUTO_CODIGO) -> CAD_PRODUTOS RESTRICT",
                          "FK_FIN_CTAPAGAR_IDCOMPRA (IDCOMPRA) -> COMPRAS RESTRICT",
                          "FK_COMPRAS_ITENS_IDPRODUTO (IDPRODUTO) -> CAD_PRODUTOS RESTRICT",
                          "FK_CAD_PRODUTOS_CODBARRAS_1 (ID_PRODUTO) -> CAD_PRODUTOS CASCADE",
                          "FK_PRODUTOS_CST_IBS_CBS (CUSTOM_ID_CST_IBS_CBS) -> CAD_CST_IBS_CBS RESTRICT",
                          "FK_REFORMA_NCM_CAD_NCM (ID_NCM) -> CAD_NCM RESTRICT",
                          "FK_REFORMA_NCM_CST_IBS_CBS (ID_CST_IBS_CBS) -> CAD_CST_IBS_CBS RESTRICT",
                          "FK_VENDAS_ITENS_CST_IBS_CBS (ID_CST_IBS_CBS) -> CAD_CST_IBS_CBS RESTRICT",
                          "FK_INVENTARIO_ITENS_INV (INVENTARIO_ID) -> INVENTARIO RESTRICT",
                          "FK_CONTROLE_LOTES_PRODUTO (PRODUTO_CODIGO) -> CAD_PRODUTOS RESTRICT"})
        EXPECT_TRUE(chaves.contains(QLatin1String(k))) << k;

    // Indexes: unique flag and columns (or expression).
    const QStringList indices = Linhas(conexao(), QStringLiteral(
        "SELECT TRIM(I.RDB$INDEX_NAME) || ' ' || TRIM(I.RDB$RELATION_NAME) || ' '"
        " || IIF(I.RDB$UNIQUE_FLAG = 1, CAST('UNIQUE ' AS VARCHAR(7)), CAST('' AS VARCHAR(7)))"
        " || COALESCE((SELECT LIST(TRIM(S.RDB$FIELD_NAME), ',') FROM (SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS"
        "    WHERE RDB$INDEX_NAME = I.RDB$INDEX_NAME ORDER BY RDB$FIELD_POSITION) S), 'COMPUTED')"
        " FROM RDB$INDICES I WHERE I.RDB$INDEX_NAME NOT STARTING WITH 'RDB$'"));
    // Index lines carry "UNIQUE " only when the unique flag is 1. An index with no segments, as an
    // expression index has, shows COMPUTED. Names starting with RDB$ are excluded, so only indexes
    // with user-given names can match.
    for (const char* i : {"MOV_ESTOQUE_IDX_PRODUTO MOV_ESTOQUE PRODUTO_CODIGO",
                          "MOV_ESTOQUE_IDX_DATA MOV_ESTOQUE DATA_MOVIMENTO",
                          "MOV_ESTOQUE_IDX_TIPO MOV_ESTOQUE TIPO_MOVIMENTO",
                          "MOV_ESTOQUE_IDX_DOCUMENTO MOV_ESTOQUE DOCUMENTO",
                          "MOV_ESTOQUE_IDX_USUARIO MOV_ESTOQUE USUARIO_ID",
                          "MOV_ESTOQUE_IDX_EMPRESA_PRODUTO MOV_ESTOQUE EMPRESA,PRODUTO_CODIGO",
                          "MOV_ESTOQUE_IDX_ORIGEM MOV_ESTOQUE ORIGEM_MOVIMENTO",
                          "MOV_ESTOQUE_IDX_CANCELADO MOV_ESTOQUE CANCELADO",
                          "INVENTARIO_IDX_NUMERO INVENTARIO UNIQUE EMPRESA,NUMERO_INVENTARIO",
                          "INVENTARIO_IDX_STATUS INVENTARIO STATUS", "INVENTARIO_IDX_DATA INVENTARIO DATA_INICIO",
                          "INVENTARIO_ITENS_IDX_UNICO INVENTARIO_ITENS UNIQUE INVENTARIO_ID,PRODUTO_CODIGO,LOTE",
                          "ESTOQUE_BLOQUEIOS_IDX_PRODUTO ESTOQUE_BLOQUEIOS PRODUTO_CODIGO",
                          "ESTOQUE_BLOQUEIOS_IDX_STATUS ESTOQUE_BLOQUEIOS STATUS",
                          "ESTOQUE_BLOQUEIOS_IDX_TIPO ESTOQUE_BLOQUEIOS TIPO_BLOQUEIO",
                          "ESTOQUE_BLOQUEIOS_IDX_DATA ESTOQUE_BLOQUEIOS DATA_BLOQUEIO",
                          "CONTROLE_LOTES_IDX_UNICO CONTROLE_LOTES UNIQUE EMPRESA,PRODUTO_CODIGO,NUMERO_LOTE",
                          "CONTROLE_LOTES_IDX_VALIDADE CONTROLE_LOTES DATA_VALIDADE",
                          "CONTROLE_LOTES_IDX_STATUS CONTROLE_LOTES STATUS",
                          "IDX_CAD_PRODUTOS_CODBARRAS_COD CAD_PRODUTOS_CODBARRAS UNIQUE COMPUTED",
                          "IDX_CAD_CST_IBS_CBS_ATIVO CAD_CST_IBS_CBS ATIVO",
                          "IDX_CAD_CST_IBS_CBS_CST_CODIGO CAD_CST_IBS_CBS CST_CODIGO",
                          "IDX_CAD_CST_IBS_CBS_CCLASSTRIB CAD_CST_IBS_CBS CCLASSTRIB",
                          "UNQ_CAD_CST_IBS_CBS_CST_CCLASS CAD_CST_IBS_CBS UNIQUE CST_CODIGO,CCLASSTRIB",
                          "IDX_CAD_CST_IBS_CBS_TIPO_ALIQ CAD_CST_IBS_CBS TIPO_ALIQUOTA",
                          "IDX_CAD_CST_IBS_CBS_VIGENCIA CAD_CST_IBS_CBS DATA_INICIO_VIG,DATA_FIM_VIG",
                          "IDX_REFORMA_NCM_UNICO REFORMA_TRIBUTARIA_NCM UNIQUE ID_NCM,ATIVO",
                          "IDX_REFORMA_NCM_CST REFORMA_TRIBUTARIA_NCM ID_CST_IBS_CBS",
                          "IDX_VENDAS_ITENS_CST_IBS_CBS VENDAS_ITENS ID_CST_IBS_CBS",
                          "IDX_VENDAS_ITENS_CST_IBS_CBS_CD VENDAS_ITENS CST_IBS_CBS"})
        EXPECT_TRUE(indices.contains(QLatin1String(i))) << i;
    // The base's plain unique index on the barcode is gone: only the computed one is left.
    EXPECT_EQ(Inteiro(conexao(), QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES I"
                                                " WHERE I.RDB$RELATION_NAME = 'CAD_PRODUTOS_CODBARRAS'"
                                                " AND I.RDB$UNIQUE_FLAG = 1 AND NOT EXISTS (SELECT 1 FROM"
                                                " RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)")),
              1);
}

// The listed descriptions must match exactly. For a further set of CAD_CST_IBS_CBS columns, the
// test only requires that comentario does not return the "<sem linha>" marker.
TEST_F(EsquemaAtualizadoTest, Comentarios)
{
    // One description to check. A null coluna means the description of the table itself.
    struct Caso
    {
        // Table whose description, or column description, is read.
        const char* tabela;
        // Column name, or nullptr for the table-level description.
        const char* coluna;
        // Expected text as UTF-8, since several descriptions carry accented letters.
        const char* texto;
    };
    // The same text is expected on VLR_BASE_IBS_CBS in both VENDAS and VENDAS_ITENS.
    const Caso casos[] = {
        {"FIN_CTAPAGAR", "IDCOMPRA", "Referência para a tabela COMPRAS"},
        {"CAD_PRODUTOS", "DT_ULT_MOVIMENTACAO", "Data da última movimentação de estoque"},
        {"CAD_PRODUTOS", "USUARIO_ULT_ALTERACAO", "Último usuário que alterou o produto"},
        {"CAD_PRODUTOS", "CONTROLA_ESTOQUE", "Define se o produto terá controle de estoque"},
        {"CAD_PRODUTOS", "PERMITE_ESTOQUE_NEGATIVO", "Permite que o estoque fique negativo"},
        {"CAD_PRODUTOS", "REFORMA_PERSONALIZADA", "SIM = usa config personalizada, NAO = usa config padrão do NCM"},
        {"MOV_ESTOQUE", nullptr, "Registra todas as movimentações de estoque do sistema"},
        {"MOV_ESTOQUE", "SALDO_ANTERIOR", "Saldo antes da movimentação (para auditoria)"},
        {"MOV_ESTOQUE", "SALDO_ATUAL", "Saldo após a movimentação"},
        {"MOV_ESTOQUE", "ORIGEM_MOVIMENTO", "Identifica de onde veio a movimentação"},
        {"MOV_ESTOQUE", "REFERENCIA_ID", "ID do documento que originou a movimentação"},
        {"INVENTARIO", nullptr, "Controle de inventários físicos realizados"},
        {"INVENTARIO_ITENS", nullptr, "Itens contados em cada inventário"},
        {"ESTOQUE_BLOQUEIOS", nullptr, "Controla bloqueios temporários de estoque"},
        {"ESTOQUE_BLOQUEIOS", "TIPO_BLOQUEIO", "Tipo do bloqueio: RESERVA, PEDIDO, MANUTENCAO, QUARENTENA"},
        {"CONTROLE_LOTES", nullptr, "Controle de lotes para rastreabilidade de produtos"},
        {"CAD_CST_IBS_CBS", nullptr,
         "Cadastro de CST IBS/CBS - Código de Situação Tributária da Reforma Tributária (LC 214/2025)"},
        {"CAD_CST_IBS_CBS", "ID", "ID único do registro"},
        {"CAD_CST_IBS_CBS", "CST_CODIGO", "Código CST IBS/CBS"},
        {"CAD_CST_IBS_CBS", "NOME", "Nome/Descrição do CST"},
        {"CAD_CST_IBS_CBS", "CCLASSTRIB", "Código da Classificação Tributária"},
        {"CAD_CST_IBS_CBS", "PRED_IBS", "Percentual de redução IBS (0 a 100)"},
        {"CAD_CST_IBS_CBS", "IND_MONO_DIF", "Indicador de monofasia com diferimento: 0=Não, 1=Sim"},
        {"CAD_CST_IBS_CBS", "ATIVO", "Status do registro: SIM=Ativo, NAO=Inativo"},
        {"REFORMA_TRIBUTARIA_NCM", nullptr, "Vinculação entre NCM e classificações tributárias da Reforma Tributária"},
        {"VENDAS", "VLR_BASE_IBS_CBS", "Base de cálculo única compartilhada entre IBS-UF, IBS-Municipal e CBS"},
        {"VENDAS_ITENS", "VLR_BASE_IBS_CBS", "Base de cálculo única compartilhada entre IBS-UF, IBS-Municipal e CBS"},
        {"VENDAS_ITENS", "CST_IBS_CBS", "Código de Situação Tributária IBS/CBS (ex: 000, 010, 020, etc.)"},
    };
    // A null coluna is turned into an empty QString, which makes comentario read the table
    // description. The text is decoded from UTF-8 so accented expected values compare correctly.
    for (const Caso& caso : casos)
        EXPECT_EQ(comentario(QLatin1String(caso.tabela), caso.coluna ? QLatin1String(caso.coluna) : QString()),
                  QString::fromUtf8(caso.texto))
            << caso.tabela << "." << (caso.coluna ? caso.coluna : "");
    // These columns are only checked for not giving that marker string. Their wording is not
    // pinned down.
    for (const char* c : {"IND_TRIB_REGULAR", "IND_CRED_PRES_OPER", "IND_MONO_PADRAO", "IND_MONO_RETEN",
                          "IND_MONO_RET", "IND_ESTORNO_CRED", "PRED_CBS", "DATA_INICIO_VIG", "DATA_FIM_VIG"})
        EXPECT_NE(comentario(QStringLiteral("CAD_CST_IBS_CBS"), QLatin1String(c)), QStringLiteral("<sem linha>")) << c;
}

// Rows refused (or accepted) by the checks, keys and unique indexes of the upgrades.
TEST_F(EsquemaAtualizadoTest, RestricoesRecusamOQueDevem)
{
    // Products 1 and 2 both allow negative stock, so the balance rule cannot be what refuses the
    // movements below.
    empresaEProduto(1);
    // A second product is needed for the barcode cases, which test one code across two products.
    empresaEProduto(2);
    // Movement template with %1 as type, %2 as subtype and %3 as quantity. The type and subtype
    // arguments carry their own quotes, or the word NULL. Both balances are written as 0.
    const QString mov = QStringLiteral(
        "INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR,"
        " SALDO_ATUAL, USUARIO_ID) VALUES (1, %1, %2, %3, 0, 0, 1)");
    // A statement and whether the database must refuse it.
    struct Caso
    {
        // Full statement text, run through recusado.
        QString sql;
        // True when the statement must raise a DbError.
        bool recusa;
    };
    // The cases run in order on one database, so accepted rows stay and shape later cases. Barcode
    // '789' is accepted for product 1 and then refused for product 2. 'SEM GTIN' is accepted for
    // both products. A minimum of 5 is refused with maximum 4 but accepted with maximum 0.
    // CUSTOM_ID_CST_IBS_CBS 999 has no CST row, while 1 does. The last insert repeats CST '000'
    // with classification '000001', which a seeded row already holds.
    const Caso casos[] = {
        {mov.arg("'E'", "NULL", "0"), true},
        {mov.arg("'S'", "NULL", "-1"), true},
        {mov.arg("'X'", "NULL", "1"), true},
        {mov.arg("'E'", "'OUTRO'", "1"), true},
        {mov.arg("'E'", "'COMPRA'", "1"), false},
        // A stock count may set a balance to 0: an adjustment of quantity 0 is allowed.
        {mov.arg("'A'", "'INVENTARIO'", "0"), false},
        {mov.arg("'A'", "NULL", "-1"), true},
        {QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, 'SEM GTIN')"), false},
        {QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (2, 'SEM GTIN')"), false},
        {QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, '789')"), false},
        {QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (2, '789')"), true},
        {QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (2, '')"), true},
        {QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUEMINIMO = -1 WHERE CODIGO = 1"), true},
        {QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUEMINIMO = 5, ESTOQUEMAXIMO = 4 WHERE CODIGO = 1"), true},
        {QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUEMINIMO = 5, ESTOQUEMAXIMO = 0 WHERE CODIGO = 1"), false},
        {QStringLiteral("UPDATE CAD_PRODUTOS SET REFORMA_PERSONALIZADA = 'TALVEZ' WHERE CODIGO = 1"), true},
        {QStringLiteral("UPDATE CAD_PRODUTOS SET REFORMA_PERSONALIZADA = 'SIM', CUSTOM_ID_CST_IBS_CBS = 999"
                        " WHERE CODIGO = 1"),
         true},
        {QStringLiteral("UPDATE CAD_PRODUTOS SET REFORMA_PERSONALIZADA = 'SIM', CUSTOM_ID_CST_IBS_CBS = 1"
                        " WHERE CODIGO = 1"),
         false},
        {QStringLiteral("INSERT INTO ESTOQUE_BLOQUEIOS (EMPRESA, PRODUTO_CODIGO, QUANTIDADE_BLOQUEADA, TIPO_BLOQUEIO,"
                        " USUARIO_BLOQUEIO) VALUES (1, 1, 0, 'RESERVA', 1)"),
         true},
        {QStringLiteral("UPDATE CAD_CST_IBS_CBS SET PRED_IBS = 101 WHERE ID = 1"), true},
        {QStringLiteral("UPDATE CAD_CST_IBS_CBS SET IND_MONO_DIF = 2 WHERE ID = 1"), true},
        {QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (CST_CODIGO, NOME, CCLASSTRIB) VALUES ('000', 'x', '000001')"),
         true},
    };
    // The statement text is streamed on failure, so the failing case can be found among the many
    // rows.
    for (const Caso& caso : casos)
        EXPECT_EQ(recusado(caso.sql), caso.recusa) << caso.sql.toStdString();
}

// The barcode key is declared with ON DELETE CASCADE, so deleting a product removes all of its
// codes. Here two codes become zero rows.
TEST_F(EsquemaAtualizadoTest, ExcluirProdutoLevaSeusCodigosDeBarras)
{
    // Company and product 1 must exist before barcodes can point at the product.
    empresaEProduto(1);
    // Two distinct codes for one product, so the cascade has more than one row to remove.
    sql(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, '7891')"));
    sql(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (1, '7892')"));

    // Deleting the product is the only step between the inserts and the count.
    sql(QStringLiteral("DELETE FROM CAD_PRODUTOS WHERE CODIGO = 1"));

    // COUNT over the whole table is 0 only if both barcode rows went with the product.
    EXPECT_EQ(Inteiro(conexao(), QStringLiteral("SELECT COUNT(*) FROM CAD_PRODUTOS_CODBARRAS")), 0);
}

// Product 1 forbids a negative balance, product 2 allows it, and product 3 has the setting NULL.
// The exits from balance 0 are refused only for product 1.
TEST_F(EsquemaAtualizadoTest, SaldoNegativoSoQuandoOProdutoPermite)
{
    // Product 1 is created with PERMITE_ESTOQUE_NEGATIVO 'NAO'.
    empresaEProduto(1, QStringLiteral("NAO"));
    // Product 2 is created with 'SIM'.
    empresaEProduto(2, QStringLiteral("SIM"));
    // Product 3 is inserted without the setting, so it takes the column default of 'SIM'.
    sql(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, ESTOQUESALDO) VALUES (3, 1, 0)"));
    // The explicit update is what leaves product 3 with a NULL setting, because the insert alone
    // would have stored the default.
    sql(QStringLiteral("UPDATE CAD_PRODUTOS SET PERMITE_ESTOQUE_NEGATIVO = NULL WHERE CODIGO = 3"));
    // An exit of 2 from balance 0, with product code %1. SALDO_ATUAL is written as 0, but the
    // trigger recomputes it, as shown by product 2 ending at -2.
    const QString saida = QStringLiteral(
        "INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, TIPO_MOVIMENTO, QUANTIDADE, SALDO_ANTERIOR, SALDO_ATUAL,"
        " USUARIO_ID) VALUES (%1, 'S', 2, 0, 0, 1)");

    // A direct update to a negative balance is refused for the product that forbids it, even
    // without any movement.
    EXPECT_TRUE(recusado(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = -1 WHERE CODIGO = 1")));
    // The exit on product 1 would take its balance to -2, so the whole insert is refused.
    EXPECT_TRUE(recusado(saida.arg(1)));
    // No movement row remains after the refusal, so the rejected exit left nothing in MOV_ESTOQUE.
    EXPECT_EQ(Inteiro(conexao(), QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")), 0);
    // Product 2 allows a negative balance, so the same exit is accepted.
    EXPECT_FALSE(recusado(saida.arg(2)));
    // A product from before version 3 has no setting (NULL), and the check lets it pass.
    EXPECT_FALSE(recusado(saida.arg(3)));
    // Product 2 went from 0 to 0 - 2 = -2. The balance column's text carries four decimals, hence
    // "-2.0000".
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT CAST(ESTOQUESALDO AS VARCHAR(20)) FROM CAD_PRODUTOS"
                                              " WHERE CODIGO = 2")),
              QStringLiteral("-2.0000"));
}

// One movement type for the trigger test. Every field is text spliced into SQL. subtipo carries
// its own quotes. saldoAtualEscrito is the SALDO_ATUAL the insert writes, which the trigger may
// overwrite.
struct CasoGatilho
{
    // Test name suffix. It must be a valid name for gtest: letters, digits and underscores only.
    const char* nome;
    // TIPO_MOVIMENTO letter, spliced between quotes.
    const char* tipo;
    // SUBTIPO_MOVIMENTO already quoted, for example "'COMPRA'".
    const char* subtipo;
    const char* quantidade;
    // SALDO_ANTERIOR as an integer text. The expected row appends ".0000" to it.
    const char* saldoAnterior;
    // SALDO_ATUAL written by the insert. The trigger ignores it for entries, exits and
    // adjustments.
    const char* saldoAtualEscrito;
    // Exact text, with four decimals, that both the movement and CAD_PRODUTOS.ESTOQUESALDO must
    // show.
    const char* saldoGuardado;  // SALDO_ATUAL stored and copied to the product
    // Whether DT_ULTIMA_COMPRA must be set after the insert.
    bool dataCompra;
    // Whether DT_ULTIMA_VENDA must be set after the insert.
    bool dataVenda;
};

// Lets gtest print a case by its name instead of dumping raw bytes of the struct.
void PrintTo(const CasoGatilho& caso, std::ostream* os)
{
    *os << caso.nome;
}

// Parameterized fixture that reuses every helper and member of EsquemaAtualizadoTest, with one
// CasoGatilho per instantiation.
class GatilhosDeEstoque : public EsquemaAtualizadoTest, public testing::WithParamInterface<CasoGatilho>
{
};

// A single insert must fix SALDO_ATUAL by type and copy it, with the date and the user, to the
// product. An entry gives 10 + 5 = 15 and ignores the written 0. An exit gives 10 - 4 = 6 and
// ignores 99. An adjustment takes the quantity, 7. A transfer keeps the written 8. VALOR_TOTAL
// becomes quantity × 2.5, for example 5 × 2.5 = "12.5000".
TEST_P(GatilhosDeEstoque, CorrigemOSaldoECopiamParaOProduto)
{
    // Reference to the current instantiation's case.
    const CasoGatilho& caso = GetParam();
    // Product 1 starts at balance 0 and allows negatives, so no case is refused by the balance
    // check.
    empresaEProduto(1);
    // Fixed VALOR_UNITARIO 2.5, user 9 and a fixed date, so the product's copied fields can be
    // checked exactly.
    sql(QStringLiteral("INSERT INTO MOV_ESTOQUE (PRODUTO_CODIGO, TIPO_MOVIMENTO, SUBTIPO_MOVIMENTO, QUANTIDADE,"
                       " SALDO_ANTERIOR, SALDO_ATUAL, VALOR_UNITARIO, USUARIO_ID, DATA_MOVIMENTO)"
                       " VALUES (1, '%1', %2, %3, %4, %5, 2.5, 9, DATE '2025-03-10')")
            .arg(QLatin1String(caso.tipo), QLatin1String(caso.subtipo), QLatin1String(caso.quantidade),
                 QLatin1String(caso.saldoAnterior), QLatin1String(caso.saldoAtualEscrito)));

    // The expected VALOR_TOTAL is computed in C++ with four decimals, matching the text the cast
    // gives. For quantity 4 that is 4 × 2.5 = "10.0000".
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT CAST(SALDO_ATUAL AS VARCHAR(20)), CAST(SALDO_ANTERIOR AS VARCHAR(20)),"
                  " CAST(VALOR_TOTAL AS VARCHAR(20)) FROM MOV_ESTOQUE")),
              QStringList{QStringLiteral("%1|%2.0000|%3")
                              .arg(QLatin1String(caso.saldoGuardado), QLatin1String(caso.saldoAnterior),
                                   QStringLiteral("%1").arg(QString::number(QString::fromLatin1(caso.quantidade).toDouble() * 2.5, 'f', 4)))});
    // The expected date is taken from the database for the same literal, so its text format
    // matches whatever the query returns, whatever the locale. The last two columns are 'S' or 'N'
    // depending on whether the purchase and sale dates were filled.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT CAST(ESTOQUESALDO AS VARCHAR(20)), DT_ULT_MOVIMENTACAO, USUARIO_ULT_ALTERACAO,"
                  " IIF(DT_ULTIMA_COMPRA IS NULL, 'N', 'S'), IIF(DT_ULTIMA_VENDA IS NULL, 'N', 'S')"
                  " FROM CAD_PRODUTOS WHERE CODIGO = 1")),
              QStringList{QStringLiteral("%1|%2|9|%3|%4")
                              .arg(QLatin1String(caso.saldoGuardado),
                                   Valor(conexao(), QStringLiteral("SELECT DATE '2025-03-10' FROM RDB$DATABASE")),
                                   caso.dataCompra ? "S" : "N", caso.dataVenda ? "S" : "N")});

    // Updating a movement afterwards leaves the product alone.
    sql(QStringLiteral("UPDATE MOV_ESTOQUE SET QUANTIDADE = 1, SALDO_ATUAL = 999, CANCELADO = 'SIM'"));
    // The update above changed the quantity and set SALDO_ATUAL to 999, yet the product keeps the
    // insert's balance. The copy to the product happens on insert, not on update.
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT CAST(ESTOQUESALDO AS VARCHAR(20)) FROM CAD_PRODUTOS")),
              QLatin1String(caso.saldoGuardado));
}

// Four cases, one per movement type. The name generator returns nome, so the cases appear as, for
// example, Tipos/GatilhosDeEstoque.CorrigemOSaldoECopiamParaOProduto/entrada_recalcula.
INSTANTIATE_TEST_SUITE_P(
    Tipos, GatilhosDeEstoque,
    testing::Values(CasoGatilho{"entrada_recalcula", "E", "'COMPRA'", "5", "10", "0", "15.0000", true, false},
                    CasoGatilho{"saida_recalcula", "S", "'VENDA'", "4", "10", "99", "6.0000", false, true},
                    CasoGatilho{"ajuste_vale_a_quantidade", "A", "'AJUSTE'", "7", "10", "3", "7.0000", false, false},
                    CasoGatilho{"transferencia_fica_como_escrita", "T", "'TRANSFERENCIA'", "2", "10", "8",
                                "8.0000", false, false}),
    [](const testing::TestParamInfo<CasoGatilho>& p) { return std::string(p.param.nome); });

// SPNFE_PROCESSAR is called with company, sale and action. FECHAR closes the sale and bills the
// linked order. CANCELAR and ABRIR are refused as a whole and nothing changes. An unknown action,
// or a sale number that does not exist, changes nothing and raises no error.
TEST_F(EsquemaAtualizadoTest, SpnfeProcessarTrocaOsEstadosDaVendaEDoPedido)
{
    // One call of the procedure and the states it must leave behind.
    struct Caso
    {
        // Action text passed as the third argument.
        const char* acao;
        // Sale number passed. 11 matches no sale, since only sale 10 is ever inserted.
        int venda;
        // Whether sale 10 is linked to order 5 through ID_PEDIDO.
        bool comPedido;
        // Sale state after the call, as the '|' joined text of the query below.
        const char* vendaEsperada;   // STATUS|NFE_APROVADA|VLR_RECEBIDO|VLR_CAIXA
        // Order state after the call. "S" and "N" tell whether the billing and cancelling dates
        // equal today.
        const char* pedidoEsperado;  // STATUS|APROVADO|faturado hoje|cancelado hoje|USUARIO_CANCELAMENTO
        // True when the call must fail with a DbError of meaning Refusal.
        bool recusada = false;       // a move of the sale's situation no operation names (the guard of 083)
    };
    // The sale's mark holds nothing ('APROVADO'): closing it keeps it so; cancelling or opening it
    // would move it with no operation of the program, and the database refuses the whole call.
    const Caso casos[] = {
        {"FECHAR", 10, true, "FECHADO|SIM|50|50", "FATURADO|SIM|S|N|<null>"},
        {"FECHAR", 10, false, "FECHADO|SIM|50|50", "APROVADO|SIM|N|N|<null>"},
        {"CANCELAR", 10, true, "APROVADO|SIM|50|50", "APROVADO|SIM|N|N|<null>", true},
        {"ABRIR", 10, true, "APROVADO|SIM|50|50", "APROVADO|SIM|N|N|<null>", true},
        {"OUTRO", 10, true, "APROVADO|SIM|50|50", "APROVADO|SIM|N|N|<null>"},
        {"FECHAR", 11, true, "APROVADO|SIM|50|50", "APROVADO|SIM|N|N|<null>"},
    };
    // Company 1 is created once. Only sales and orders are reset for each case.
    sql(QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (1) MATCHING (EMPRESA)"));
    // Each case starts from one approved order 5 and one approved sale 10, so the cases do not
    // depend on each other.
    for (const Caso& caso : casos) {
        // SCOPED_TRACE tags every failure in this iteration with the action and whether an order
        // is linked.
        SCOPED_TRACE(std::string(caso.acao) + (caso.comPedido ? " com pedido" : " sem pedido"));
        // Both tables are emptied so the single-row queries below see only this case's rows.
        sql(QStringLiteral("DELETE FROM VENDAS"));
        sql(QStringLiteral("DELETE FROM PEDIDOS"));
        // The order starts as 'APROVADO' with no billing or cancelling date, which gives the
        // "N|N|<null>" tail when it stays untouched.
        sql(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS, APROVADO) VALUES (5, 1, 'APROVADO', 'SIM')"));
        // %1 is 5 to link the order, or NULL to leave the sale unlinked. Received and cash values
        // of 50 must survive every case.
        sql(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, ID_PEDIDO, STATUS, NFE_APROVADA, VLR_RECEBIDO,"
                           " VLR_CAIXA) VALUES (10, 1, %1, 'APROVADO', 'SIM', 50, 50)")
                .arg(caso.comPedido ? QStringLiteral("5") : QStringLiteral("NULL")));

        // The refusal must be a DbError whose meaning is Refusal and whose user text says nothing
        // was written. Any other exception ends the test.
        bool recusada = false;
        // Only the procedure call sits in the try block, so the setup statements above still fail
        // the test loudly.
        try {
            sql(QStringLiteral("EXECUTE PROCEDURE SPNFE_PROCESSAR(1, %1, '%2')").arg(caso.venda).arg(QLatin1String(caso.acao)));
        } catch (const DbError& e) {
            // Records the refusal so it can be compared with the case both ways. An unexpected
            // refusal fails, and so does a missing one.
            recusada = true;
            EXPECT_EQ(e.meaning(), DbError::Meaning::Refusal);
            EXPECT_TRUE(e.userText().contains(QStringLiteral("nada foi gravado"))) << e.userText().toStdString();
        }
        // Refused cases expect the starting states, showing that the refused call left neither row
        // changed.
        EXPECT_EQ(recusada, caso.recusada);

        // Values are cast to INTEGER so 50 compares as "50" and not with decimals.
        EXPECT_EQ(Valor(conexao(), QStringLiteral(
                      "SELECT STATUS || '|' || NFE_APROVADA || '|' || CAST(VLR_RECEBIDO AS INTEGER) || '|'"
                      " || CAST(VLR_CAIXA AS INTEGER) FROM VENDAS")),
                  QLatin1String(caso.vendaEsperada));
        // Linhas must return exactly one row, the order 5 inserted for this case.
        EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                      "SELECT STATUS, APROVADO, IIF(DATA_FATURAMENTO = CURRENT_DATE, 'S', 'N'),"
                      " IIF(DATA_CANCELAMENTO = CURRENT_DATE, 'S', 'N'), USUARIO_CANCELAMENTO FROM PEDIDOS")),
                  QStringList{QLatin1String(caso.pedidoEsperado)});
    }
}

// SPCOMPRA_ESTOQUE is called with a purchase and an action. BAIXAR sets the purchase's ATUALIZADO
// and the linked order's EFETIVADO to SIM. ESTORNAR sets both to NAO. Lowercase and accented
// spellings act the same, and any other action leaves both flags alone.
TEST_F(EsquemaAtualizadoTest, SpcompraEstoqueMarcaACompraEOPedido)
{
    // One call and the flags it must leave.
    struct Caso
    {
        // Action text, possibly lowercase or accented.
        const char* acao;
        // Whether purchase 20 points at order 3 through PEDIDOINTERNO.
        bool comPedido;
        // Expected ATUALIZADO of the purchase after the call.
        const char* compra;  // ATUALIZADO of the purchase
        // Expected EFETIVADO of the purchase order after the call.
        const char* pedido;  // EFETIVADO of the purchase order
    };
    // Both flags start as 'X', so any value the procedure writes shows up. "OUTRO" expects 'X' in
    // both, meaning nothing was written.
    const Caso casos[] = {
        {"BAIXAR", true, "SIM", "SIM"},   {"BAIXAR", false, "SIM", "NAO"},
        {"baixar", true, "SIM", "SIM"},   {"ESTORNAR", true, "NAO", "NAO"},
        {"estornár", true, "NAO", "NAO"}, {"OUTRO", true, "X", "X"},
    };
    // Each case resets both tables, so every expectation reflects a single call.
    for (const Caso& caso : casos) {
        // SCOPED_TRACE labels any failure with the action being tested.
        SCOPED_TRACE(caso.acao);
        sql(QStringLiteral("DELETE FROM COMPRAS"));
        sql(QStringLiteral("DELETE FROM COMPRA_PEDIDOS"));
        // 'X' is outside the values the procedure writes, so a kept 'X' shows the row was not
        // touched.
        sql(QStringLiteral("INSERT INTO COMPRA_PEDIDOS (CODIGO, EFETIVADO) VALUES (3, 'X')"));
        // %1 links order 3, or leaves the purchase without an order when NULL.
        sql(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, PEDIDOINTERNO, ATUALIZADO) VALUES (20, 1, %1, 'X')")
                .arg(caso.comPedido ? QStringLiteral("3") : QStringLiteral("NULL")));
        // Without a link, the order is set to 'NAO' first. Its staying 'NAO' after BAIXAR then
        // shows the procedure did not mark an order the purchase does not point at.
        if (!caso.comPedido)
            sql(QStringLiteral("UPDATE COMPRA_PEDIDOS SET EFETIVADO = 'NAO'"));

        // The action is decoded from UTF-8 because "estornár" carries an accent.
        sql(QStringLiteral("EXECUTE PROCEDURE SPCOMPRA_ESTOQUE(20, '%1')").arg(QString::fromUtf8(caso.acao)));

        // A single purchase row exists, so Valor reads that one row.
        EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT ATUALIZADO FROM COMPRAS")), QLatin1String(caso.compra));
        // Compares the order flag after the call. A single order row exists.
        EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT EFETIVADO FROM COMPRA_PEDIDOS")), QLatin1String(caso.pedido));
    }
    // A purchase that does not exist changes nothing.
    sql(QStringLiteral("EXECUTE PROCEDURE SPCOMPRA_ESTOQUE(999, 'BAIXAR')"));
    // The loop ended with the "OUTRO" case, so purchase 20 still holds 'X'. Calling for purchase
    // 999 must leave it so.
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT ATUALIZADO FROM COMPRAS")), QStringLiteral("X"));
}

// Each product is inserted as code, balance, minimum and maximum. A balance equal to the minimum
// is CRITICO, 11 against a minimum of 10 is BAIXO, 12.5 is NORMAL, and 20 against a maximum of 20
// is EXCESSO. Product 7 does not control stock and is missing from the view.
TEST_F(EsquemaAtualizadoTest, VisaoDeEstoqueClassificaOSaldo)
{
    // The blocks below name company 1, so the company row must exist first.
    sql(QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (1) MATCHING (EMPRESA)"));
    // Each entry fills the four-column VALUES list of the insert below.
    const char* produtos[] = {"1, 11, 10, 0", "2, 10, 10, 0", "3, 0, 0, 0", "4, 12.5, 10, 0", "5, 20, 5, 20",
                              "6, 8, 5, 20"};
    for (const char* p : produtos)
        sql(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, ESTOQUESALDO, ESTOQUEMINIMO, ESTOQUEMAXIMO) VALUES (%1)")
                .arg(QLatin1String(p)));
    // CONTROLA_ESTOQUE 'NAO' keeps product 7 out of VW_ESTOQUE_ATUAL, even with a balance of 5.
    sql(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, ESTOQUESALDO, CONTROLA_ESTOQUE) VALUES (7, 5, 'NAO')"));
    // Active block of 3 on product 6. It is the only block the view counts.
    sql(QStringLiteral("INSERT INTO ESTOQUE_BLOQUEIOS (EMPRESA, PRODUTO_CODIGO, QUANTIDADE_BLOQUEADA, TIPO_BLOQUEIO,"
                       " USUARIO_BLOQUEIO, STATUS) VALUES (1, 6, 3, 'RESERVA', 1, 'ATIVO')"));
    // The released block of 4 on product 6 is not counted. Otherwise blocked stock would be 7 and
    // available stock 1 instead of 3 and 5.
    sql(QStringLiteral("INSERT INTO ESTOQUE_BLOQUEIOS (EMPRESA, PRODUTO_CODIGO, QUANTIDADE_BLOQUEADA, TIPO_BLOQUEIO,"
                       " USUARIO_BLOQUEIO, STATUS) VALUES (1, 6, 4, 'RESERVA', 1, 'LIBERADO')"));

    // Available stock is the balance minus the active blocks: product 6 has 8 - 3 = 5, and every
    // other product has its full balance.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT CODIGO, STATUS_ESTOQUE, CAST(ESTOQUE_BLOQUEADO AS VARCHAR(20)),"
                  " CAST(ESTOQUE_DISPONIVEL AS VARCHAR(20)) FROM VW_ESTOQUE_ATUAL ORDER BY CODIGO")),
              (QStringList{"1|BAIXO|0.0000|11.0000", "2|CRITICO|0.0000|10.0000", "3|ZERADO|0.0000|0.0000",
                           "4|NORMAL|0.0000|12.5000", "5|EXCESSO|0.0000|20.0000", "6|NORMAL|3.0000|5.0000"}));
}

// One open, unapproved order with no client, due two days ago. Total 200, discount 20 and products
// 160 give a net of 180, a discount of 20/200 = 10.00, a margin of 200 - 160 = 40, and a margin
// percentage of 40/160 = 25.00.
TEST_F(EsquemaAtualizadoTest, VisaoDePedidosAtrasadoESemCliente)
{
    // The order names company 1, which must exist first.
    sql(QStringLiteral("UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (1) MATCHING (EMPRESA)"));
    // The delivery date is relative to today, so the two days late hold on any run day. The order
    // date is fixed, so year, month and quarter are fixed too: month 8 falls in quarter 3.
    sql(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, STATUS, APROVADO, DATA, DATA_ENTREGA, VLR_TOTAL,"
                       " VLR_DESCONTO, VLR_PRODUTOS) VALUES (1, 1, 'ABERTO', 'NAO', DATE '2025-08-15',"
                       " CURRENT_DATE - 2, 200, 20, 160)"));

    // Both percentages are cast to two decimals before text, so the expected strings do not depend
    // on the precision the view returns.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT TITULO, CLIENTE_NOME, STATUS_PEDIDO, SITUACAO_DETALHADA, DIAS_ATRASO_ENTREGA,"
                  " DIAS_PARA_ENTREGA, PRIORIDADE_ENTREGA, CAST(VALOR_LIQUIDO AS VARCHAR(20)),"
                  " CAST(CAST(PERCENTUAL_DESCONTO AS DECIMAL(9,2)) AS VARCHAR(20)), CAST(MARGEM_BRUTA AS VARCHAR(20)),"
                  " CAST(CAST(PERCENTUAL_MARGEM AS DECIMAL(9,2)) AS VARCHAR(20)), ANO_PEDIDO, MES_PEDIDO, TRIMESTRE_PEDIDO, CLIENTE_TIPO,"
                  " IMPRESSO, VENDEDOR_ATIVO, PEDIDO_COMPLETO FROM VIEW_PEDIDOSVENDAS")),
              QStringList{QStringLiteral(
                  "PEDIDO: 1 | CLIENTE: NÃO INFORMADO | CNPJ: NÃO INFORMADO||AGUARDANDO APROVAÇÃO|"
                  "AGUARDANDO APROVAÇÃO|2|0|CRÍTICA|180.0000|10.00|40.0000|25.00|2025|8|3|NÃO INFORMADO|NAO|SIM|"
                  "PEDIDO: 1 | CLIENTE: NÃO INFORMADO | VENDEDOR: NÃO INFORMADO | VALOR: R$ 200.0000 | STATUS: PENDENTE")});
}

// A card receivable of 100, due 45 days ago and unpaid. Discount 5 and card fees 3 give a net of
// 100 - 5 - 3 = 92. Card fees 3 plus total fees 1 give 4. The pending amount stays 100, and 45
// days overdue falls in the "up to 60 days" band.
TEST_F(EsquemaAtualizadoTest, VisaoDeCartaoVencidoHa45Dias)
{
    // The issue and due dates are relative to today, so the overdue day count holds on any run
    // day.
    sql(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, VALOR, VALOR_PAGO, DESCONTOVALOR, DESPESAS_CARTAO_VALOR,"
                       " DESPESAS_TOTAL, DATA, VENCIMENTO, QUITADO) VALUES (1, 100, 0, 5, 3, 1,"
                       " CURRENT_DATE - 75, CURRENT_DATE - 45, 'NAO')"));

    // No client, brand or payment form is linked, so the view fills each name with its "not found"
    // text and leaves the batch document empty.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT STATUS_PAGAMENTO, DIAS_ATRASO, SITUACAO_DETALHADA, CAST(VALOR_LIQUIDO AS VARCHAR(20)),"
                  " CAST(VALOR_TOTAL_DESPESAS AS VARCHAR(20)), CAST(VALOR_PENDENTE AS VARCHAR(20)),"
                  " CAST(CAST(PERCENTUAL_PAGO AS DECIMAL(9,2)) AS VARCHAR(20)), NOME_CLIENTE, CIDADE_UF_CLIENTE, BANDEIRA_NOME,"
                  " FORMA_PAGAMENTO_NOME, LOTE_DOCUMENTO, QUITADO, DIAS_PAGAMENTO_ANTECIPADO, PRAZO_PAGAMENTO_DIAS"
                  " FROM VIEW_FIN_CARTAO")),
              QStringList{QStringLiteral(
                  "VENCIDO|45|VENCIDO ATÉ 60 DIAS|92.0000|4.0000|100.0000|0.00|CLIENTE NÃO ENCONTRADO|NÃO INFORMADO|"
                  "BANDEIRA NÃO ENCONTRADA|FORMA NÃO ENCONTRADA||NAO|0|0")});
}

// Reads each view's column names joined by commas in position order. Any added, removed or
// reordered view column fails the test.
TEST_F(EsquemaAtualizadoTest, VisoesTemAsColunasNaOrdem)
{
    // The inner ORDER BY on field position sets the order LIST joins in. %1 is the view name.
    const QString consulta = QStringLiteral(
        "SELECT LIST(TRIM(RDB$FIELD_NAME), ',') FROM (SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS"
        " WHERE RDB$RELATION_NAME = '%1' ORDER BY RDB$FIELD_POSITION)");
    // VIEW_FIN_CARTAO must end with LOTE_DOCUMENTO and CONTACAIXA, after the computed columns.
    EXPECT_EQ(Valor(conexao(), consulta.arg(QStringLiteral("VIEW_FIN_CARTAO"))),
              QStringLiteral(
                  "EMPRESA,CODIGO,DOCUMENTO,ESPECIE,NOTAFISCAL,VALOR_ORIGINAL,VALOR_PAGO,VALOR_SALDO,HISTORICO,"
                  "COMPLEMENTAR,CONTA_CAIXA,CARTEIRA,CONTA_CORRENTE,DESCONTO_PERCENTUAL,DESCONTO_VALOR,"
                  "DESPESAS_CARTAO_PERCENTUAL,DESPESAS_CARTAO_VALOR,DESPESAS_TOTAL,DESCONTADO,PAGAMENTO_TITULO,"
                  "CODIGO_CLIENTE,CODIGO_VENDEDOR,DATA_EMISSAO,VENCIMENTO,DATA_PAGAMENTO,CODIGO_PLANO_CONTA,"
                  "FORMA_PAGAMENTO_NOME,CLIENTE_BLOQUEADO,NOME_CLIENTE,CIDADE_UF_CLIENTE,NOME_VENDEDOR,"
                  "PLANO_CONTA_NOME,DIAS_PAGAMENTO_ANTECIPADO,DIAS_ATRASO,PRAZO_PAGAMENTO_DIAS,VALOR_DIFERENCA,"
                  "QUITADO,CARTAO_NSU,CODIGO_BANDEIRA_CARTAO,CARTAO_TIPO,BANDEIRA_NOME,STATUS_PAGAMENTO,"
                  "VALOR_LIQUIDO,VALOR_TOTAL_DESPESAS,PERCENTUAL_PAGO,SITUACAO_DETALHADA,VALOR_PENDENTE,"
                  "CLIENTE_ATIVO,VENDEDOR_ATIVO,ANO_VENCIMENTO,MES_VENCIMENTO,TRIMESTRE_VENCIMENTO,LOTE_DOCUMENTO,"
                  "CONTACAIXA"));
    // VIEW_PEDIDOSVENDAS must end with CLIENTE_TIPO, TRANSPORTADORA_PLACA and VENDEDOR_ATIVO.
    EXPECT_EQ(Valor(conexao(), consulta.arg(QStringLiteral("VIEW_PEDIDOSVENDAS"))),
              QStringLiteral(
                  "EMPRESA,CODIGO,DOCUMENTO,TITULO,DATA_PEDIDO,DATA_FATURAMENTO,DATA_ENTREGA,TIPO,CODIGO_CLIENTE,"
                  "CLIENTE_NOME,CLIENTE_CNPJ,CLIENTE_IE,CLIENTE_ENDERECO,CLIENTE_NUMERO,CLIENTE_BAIRRO,CLIENTE_CEP,"
                  "CLIENTE_CIDADE,CLIENTE_UF,CLIENTE_DDD,CLIENTE_FONE,CLIENTE_CELULAR,CLIENTE_CONTATO,CLIENTE_EMAIL,"
                  "CLIENTE_ENDERECO_COMPLETO,CODIGO_VENDEDOR,VENDEDOR_NOME,CODIGO_TRANSPORTADORA,"
                  "TRANSPORTADORA_NOME,CODIGO_FORMA_PAGTO,FORMA_PAGTO_NOME,TIPO_PAGAMENTO,VLR_DESCONTO,QTDE_TOTAL,"
                  "VLR_TOTAL,VLR_PRODUTOS,APROVADO,STATUS,IMPRESSO,IMPORTADO,SITUACAO,OBSERVACAO,STATUS_PEDIDO,"
                  "SITUACAO_DETALHADA,DIAS_PARA_ENTREGA,DIAS_ATRASO_ENTREGA,VALOR_LIQUIDO,PERCENTUAL_DESCONTO,"
                  "MARGEM_BRUTA,PERCENTUAL_MARGEM,PRIORIDADE_ENTREGA,PEDIDO_COMPLETO,ANO_PEDIDO,MES_PEDIDO,"
                  "TRIMESTRE_PEDIDO,CLIENTE_TIPO,TRANSPORTADORA_PLACA,VENDEDOR_ATIVO"));
}

// The unique index on (ID_NCM, ATIVO) allows one active and one inactive link per NCM. A second
// active one is refused. A link to an NCM that does not exist is refused as well.
TEST_F(EsquemaAtualizadoTest, NcmTemUmVinculoAtivoEUmInativo)
{
    // NCM 900 must exist, or the links below would be refused by the key to CAD_NCM.
    sql(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO) VALUES (900, '22030000')"));
    // Every link points at CST row 1, which the seeded classifications provide. %1 is the ATIVO
    // value.
    const QString vinculo = QStringLiteral("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ID_CST_IBS_CBS, ATIVO)"
                                           " VALUES (900, 1, '%1')");
    // The first active link for NCM 900 is accepted.
    EXPECT_FALSE(recusado(vinculo.arg(QStringLiteral("SIM"))));
    // An inactive link alongside it is accepted, because ATIVO differs.
    EXPECT_FALSE(recusado(vinculo.arg(QStringLiteral("NAO"))));
    // A second active link repeats the pair (900, 'SIM') and is refused.
    EXPECT_TRUE(recusado(vinculo.arg(QStringLiteral("SIM"))));
    // NCM 901 was never inserted, so the key to CAD_NCM refuses the link.
    EXPECT_TRUE(recusado(QStringLiteral("INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM) VALUES (901)")));
}

// The 145 classification rows of versions 30 to 34.
TEST_F(EsquemaAtualizadoTest, ClassificacoesIbsCbs)
{
    // Count 145 with IDs from 1 to 145 leaves no gaps, since ID is the primary key.
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT COUNT(*) || '|' || MIN(ID) || '|' || MAX(ID) FROM CAD_CST_IBS_CBS")),
              QStringLiteral("145|1|145"));
    // IDs follow the code order; none of the first form's rows (no classification code) survive.
    EXPECT_EQ(Inteiro(conexao(), QStringLiteral(
                  "SELECT COUNT(*) FROM CAD_CST_IBS_CBS A JOIN CAD_CST_IBS_CBS B ON B.ID = A.ID + 1"
                  " WHERE B.CCLASSTRIB <= A.CCLASSTRIB")),
              0);
    // Every classification code is six characters long and starts with its CST code. For example,
    // '011001' belongs to CST '011'.
    EXPECT_EQ(Inteiro(conexao(), QStringLiteral(
                  "SELECT COUNT(*) FROM CAD_CST_IBS_CBS WHERE CCLASSTRIB IS NULL OR CCLASSTRIB NOT STARTING WITH CST_CODIGO"
                  " OR CHAR_LENGTH(CCLASSTRIB) <> 6")),
              0);

    // Rows per CST in code order. The counts add up to 4 + 2 + 5 + 52 + 3 + 1 + 1 + 1 + 32 + 1 + 1
    // + 21 + 6 + 2 + 1 + 3 + 8 + 1 = 145.
    EXPECT_EQ(Valor(conexao(), QStringLiteral(
                  "SELECT LIST(CST_CODIGO || ':' || N, ' ') FROM (SELECT CST_CODIGO, COUNT(*) AS N FROM CAD_CST_IBS_CBS"
                  " GROUP BY CST_CODIGO ORDER BY CST_CODIGO)")),
              QStringLiteral("000:4 010:2 011:5 200:52 220:3 221:1 222:1 400:1 410:32 510:1 515:1 550:21 620:6 "
                             "800:2 810:1 811:3 820:8 830:1"));
    // The split per script: first and last code of IDs 1-30, 31-70, 71-95, 96-116, 117-145.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT (SELECT CCLASSTRIB FROM CAD_CST_IBS_CBS WHERE ID = A), (SELECT CCLASSTRIB FROM CAD_CST_IBS_CBS"
                  " WHERE ID = B) FROM (SELECT 1 AS A, 30 AS B FROM RDB$DATABASE UNION ALL SELECT 31, 70 FROM RDB$DATABASE"
                  " UNION ALL SELECT 71, 95 FROM RDB$DATABASE UNION ALL SELECT 96, 116 FROM RDB$DATABASE"
                  " UNION ALL SELECT 117, 145 FROM RDB$DATABASE)")),
              (QStringList{"000001|200019", "200020|410001", "410002|410026", "410027|550013", "550014|830001"}));

    // Rows per kind of rate, largest first: 70 + 58 + 8 + 5 + 4 = 145.
    EXPECT_EQ(Valor(conexao(), QStringLiteral(
                  "SELECT LIST(TIPO_ALIQUOTA || ':' || N, ' ') FROM (SELECT TIPO_ALIQUOTA, COUNT(*) AS N"
                  " FROM CAD_CST_IBS_CBS GROUP BY TIPO_ALIQUOTA ORDER BY 2 DESC)")),
              QStringLiteral("Sem alíquota:70 Padrão:58 Uniforme setorial:8 Uniforme nacional (referência):5 Fixa:4"));

    // Rate reductions: the rows of each pair of values.
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT CAST(PRED_IBS AS INTEGER) || '/' || CAST(PRED_CBS AS INTEGER), COUNT(*), MIN(CCLASSTRIB),"
                  " MAX(CCLASSTRIB) FROM CAD_CST_IBS_CBS WHERE PRED_IBS <> 0 OR PRED_CBS <> 0"
                  " GROUP BY PRED_IBS, PRED_CBS ORDER BY PRED_IBS DESC, PRED_CBS DESC")),
              (QStringList{"100/100|24|200001|200024", "80/80|1|200026|200026", "70/70|1|200027|200027",
                           "60/100|1|200025|200025", "60/60|22|011001|515001", "50/50|1|200046|200046",
                           "40/40|5|200047|200051", "30/30|2|011005|200052"}));
    // The 22 rows at 60/60 are the 18 codes from '200028' to '200045' plus the four listed here.
    EXPECT_EQ(Valor(conexao(), QStringLiteral(
                  "SELECT LIST(CCLASSTRIB, ',') FROM (SELECT CCLASSTRIB FROM CAD_CST_IBS_CBS WHERE PRED_IBS = 60"
                  " AND PRED_CBS = 60 AND CCLASSTRIB NOT BETWEEN '200028' AND '200045' ORDER BY CCLASSTRIB)")),
              QStringLiteral("011001,011002,011003,515001"));

    // Indicators: the codes with 1 (and the two rows whose regular-taxation indicator is NULL).
    struct Indicador
    {
        const char* coluna;
        const char* codigos;
    };
    // For each indicator, the exact codes whose value is 1. Every other row must hold 0 or NULL in
    // that column.
    const Indicador indicadores[] = {
        {"IND_CRED_PRES_OPER", "000003,000004,410014,410016"},
        {"IND_MONO_PADRAO", "620001,620002,620003,620004"},
        {"IND_MONO_RETEN", "620002"},
        {"IND_MONO_RET", "620004,620005,620006"},
        {"IND_MONO_DIF", "620003"},
        {"IND_ESTORNO_CRED", "410026,410030"},
    };
    // LIST over an ordered subquery gives the codes in ascending order, so the comparison is
    // exact. The column name is streamed on failure.
    for (const Indicador& ind : indicadores)
        EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT LIST(CCLASSTRIB, ',') FROM (SELECT CCLASSTRIB FROM"
                                                  " CAD_CST_IBS_CBS WHERE %1 = 1 ORDER BY CCLASSTRIB)")
                                       .arg(QLatin1String(ind.coluna))),
                  QLatin1String(ind.codigos))
            << ind.coluna;
    // All 21 rows of CST 550 counted earlier have the regular-taxation indicator set to 1.
    EXPECT_EQ(Valor(conexao(), QStringLiteral(
                  "SELECT COUNT(*) || '|' || MIN(CCLASSTRIB) || '|' || MAX(CCLASSTRIB) FROM CAD_CST_IBS_CBS"
                  " WHERE IND_TRIB_REGULAR = 1 AND CCLASSTRIB STARTING WITH '550'")),
              QStringLiteral("21|550001|550021"));
    // Among CST 200, only these two rows have the regular-taxation indicator set to 1.
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT LIST(CCLASSTRIB, ',') FROM (SELECT CCLASSTRIB FROM"
                                              " CAD_CST_IBS_CBS WHERE IND_TRIB_REGULAR = 1 AND CCLASSTRIB STARTING"
                                              " WITH '200' ORDER BY CCLASSTRIB)")),
              QStringLiteral("200022,200024"));
    // Only these two rows have a NULL regular-taxation indicator. Concatenating that NULL makes
    // their whole indicator text NULL.
    EXPECT_EQ(Valor(conexao(), QStringLiteral("SELECT LIST(CCLASSTRIB, ',') FROM (SELECT CCLASSTRIB FROM"
                                              " CAD_CST_IBS_CBS WHERE IND_TRIB_REGULAR IS NULL ORDER BY CCLASSTRIB)")),
              QStringLiteral("820006,830001"));

    // The telling rows: name, kind of rate, reductions, indicators and documents.
    const QString documentos = QStringLiteral(
        "IND_NFE_ABI || IND_NFE || IND_NFCE || IND_CTE || IND_CTE_OS || IND_BPE || IND_BPE_TA || IND_BPE_TM"
        " || IND_NF3E || IND_NFSE || IND_NFSE_VIA || IND_NFCOM || IND_NFAG || IND_NFGAS || IND_DERE");
    // For six sample rows: the name, kind of rate and reductions; the seven tax indicators joined
    // as digits; the fifteen document indicators joined in the documentos order; and ANEXO. Only
    // '200034' has an annex, the others show "<null>".
    EXPECT_EQ(Linhas(conexao(), QStringLiteral(
                  "SELECT CST_CODIGO, CCLASSTRIB, NOME_CCLASSTRIB, TIPO_ALIQUOTA, CAST(PRED_IBS AS INTEGER),"
                  " CAST(PRED_CBS AS INTEGER), IND_TRIB_REGULAR || IND_CRED_PRES_OPER || IND_MONO_PADRAO"
                  " || IND_MONO_RETEN || IND_MONO_RET || IND_MONO_DIF || IND_ESTORNO_CRED, %1, ANEXO"
                  " FROM CAD_CST_IBS_CBS WHERE CCLASSTRIB IN ('000001', '011001', '200034', '410999', '550001',"
                  " '620001') ORDER BY ID").arg(documentos)),
              (QStringList{
                  "000|000001|Situações tributadas integralmente pelo IBS e CBS.|Padrão|0|0|0000000|011111111101110|<null>",
                  "011|011001|Planos de assistência funerária.|Uniforme nacional (referência)|60|60|0000000|"
                  "000000000000001|<null>",
                  "200|200034|Fornecimento dos alimentos destinados ao consumo humano (Anexo VII)|Padrão|60|60|0000000|"
                  "011000000000000|7",
                  "410|410999|Operações não onerosas sem previsão de tributação, não especificadas anteriormente|"
                  "Sem alíquota|0|0|0000000|111111111101110|<null>",
                  "550|550001|Exportações de bens materiais|Sem alíquota|0|0|1000000|010000000000000|<null>",
                  "620|620001|Tributação monofásica sobre combustíveis|Uniforme setorial|0|0|0010000|"
                  "011000000000000|<null>"}));

    // Every one of the 145 rows shares the same validity start and registration date, is active,
    // has no end date, and repeats NOME in DESCRICAO_DETALHADA.
    EXPECT_EQ(Valor(conexao(), QStringLiteral(
                  "SELECT COUNT(*) FROM CAD_CST_IBS_CBS WHERE DATA_INICIO_VIG = DATE '2026-01-01'"
                  " AND DATA_CADASTRO = DATE '2026-01-05' AND ATIVO = 'SIM' AND DATA_FIM_VIG IS NULL"
                  " AND DESCRICAO_DETALHADA = NOME")),
              QStringLiteral("145"));
}

// Versions 35 and 36 leave one IBS/CBS base and succeed again on the new form.
TEST_F(EsquemaAtualizadoTest, Versoes35E36DeixamUmaBaseERodamDeNovo)
{
    // Lists the VLR_BASE_ columns of both sales tables except VLR_BASE_IS. Only the single shared
    // IBS/CBS base may be left in each.
    const QString bases = QStringLiteral(
        "SELECT LIST(TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME), ',') FROM (SELECT RDB$RELATION_NAME,"
        " RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME IN ('VENDAS', 'VENDAS_ITENS')"
        " AND RDB$FIELD_NAME STARTING WITH 'VLR_BASE_' AND RDB$FIELD_NAME <> 'VLR_BASE_IS'"
        " ORDER BY RDB$RELATION_NAME)");
    // The expected text holds one base per table, in table name order.
    const QString esperado = QStringLiteral("VENDAS.VLR_BASE_IBS_CBS,VENDAS_ITENS.VLR_BASE_IBS_CBS");
    // Checks the single base before the rerun.
    EXPECT_EQ(Valor(conexao(), bases), esperado);
    // Snapshot of the whole catalogue, to prove below that the rerun changes nothing.
    const QStringList antes = Catalogo(conexao());

    // The runner works on the test's own connection, so its statements and the checks after it see
    // the same database.
    TFrmAtualizaBanco runner(conexao());
    // Registration comes before indexing Atualizacoes(), so the entries read below exist.
    runner.RegistrarAtualizacoes();
    // Reruns the script of entry 33 line by line on a database that has already applied it. No
    // exception may escape.
    EXPECT_NO_THROW(runner.ExecutarLinhaALinha(runner.Atualizacoes()[33].Memo));
    // Reruns the script of entry 34 the same way.
    EXPECT_NO_THROW(runner.ExecutarLinhaALinha(runner.Atualizacoes()[34].Memo));

    // The rerun left the single base column in each sales table.
    EXPECT_EQ(Valor(conexao(), bases), esperado);
    // The catalogue is unchanged, so the rerun created, dropped or altered nothing.
    EXPECT_EQ(Catalogo(conexao()), antes);
    // Nothing was shown to the user during the rerun.
    EXPECT_TRUE(FApresentador.messages().isEmpty());
}

} // namespace
