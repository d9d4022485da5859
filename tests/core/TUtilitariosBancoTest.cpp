// TUtilitarios on a real Firebird database: queries and their lists, SQL errors in the day's
// log, grid formats, the field look-ups with the product fall-back and the price references.

#include <QFile>

#include <gtest/gtest.h>

#include "core/TArquivoMensagens.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TUtilitarios.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestDmConexao.h"

namespace {

// Parses a decimal with a dot into Currency. The literal must parse, since the result of fromXml
// is dereferenced.
Currency dinheiro(const char* texto) { return *Currency::fromXml(QString::fromLatin1(texto)); }

// The day's log file as lines, or an empty list when the file does not exist. The SQL error checks
// read it.
QStringList linhasDoLog()
{
    QFile arquivo(TArquivoMensagens::Caminho());
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class UtilitariosBanco : public ::testing::Test
{
protected:
    // Runs one statement on the data module's connection; tests use it to create tables and seed
    // rows before the calls under test.
    void executar(const QString& sql)
    {
        Query q(dm.DBConexao, sql);
        q.execute();
    }

    TempDataRoot raiz;
    ScopedClock relogio{QDateTime(QDate(2025, 7, 31), QTime(9, 0, 0))};
    TEstadoMensagensLog estado;
    // dm refers into teste, so it must stay declared after teste: members are initialized in
    // declaration order.
    TestDmConexao teste;
    TdmConexao& dm = teste.dm();
};

TEST_F(UtilitariosBanco, QueryCriarAndLiberarOnTheDataModuleConnection)
{
    std::unique_ptr<Query> q;
    // Fills the unique_ptr with a query on the data module's connection.
    TUtilitarios::QueryCriar(q);
    ASSERT_NE(q, nullptr);
    q->setSql(QStringLiteral("SELECT COUNT(*) AS N FROM CAD_CLIENTES"));
    q->open();
    EXPECT_EQ(q->field(QStringLiteral("N")).asInteger(), 0);
    // Releasing resets the pointer to null.
    TUtilitarios::QueryLiberar(q);
    EXPECT_EQ(q, nullptr);
    TUtilitarios::QueryLiberar(q);  // a second release does nothing

    // With the global dmConexao set to null, QueryCriar throws DbError. The old value is put back
    // so the rest of the fixture sees the data module.
    TdmConexao* anterior = dmConexao;
    dmConexao = nullptr;
    EXPECT_THROW(TUtilitarios::QueryCriar(q), DbError);
    dmConexao = anterior;
}

TEST_F(UtilitariosBanco, QueryListsSkipNullAndFailingEntries)
{
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (1, 'DINHEIRO')"));
    Query boa(dm.DBConexao, QStringLiteral("SELECT NOME FROM CAD_FORMAPAGTO"));
    Query ruim(dm.DBConexao, QStringLiteral("SELECT NAO_EXISTE FROM CAD_FORMAPAGTO"));
    Query outra(dm.DBConexao, QStringLiteral("SELECT CODIGO FROM CAD_FORMAPAGTO"));

    // Null entries and the failing query are skipped without stopping, so queries after the bad
    // one still open.
    TUtilitarios::AbrirQueries(QList<Query*>{nullptr, &ruim, &boa, &outra});
    EXPECT_TRUE(boa.isOpen());
    EXPECT_FALSE(ruim.isOpen());
    EXPECT_TRUE(outra.isOpen());
    EXPECT_EQ(boa.field(QStringLiteral("NOME")).asString(), QStringLiteral("DINHEIRO"));

    // Closes only the listed queries; outra stays open.
    TUtilitarios::FecharQueries(QList<Query*>{&boa, nullptr, &ruim});
    EXPECT_FALSE(boa.isOpen());
    EXPECT_TRUE(outra.isOpen());

    // A refresh sees rows written since the entry was opened.
    QueryModel grade(dm.DBConexao);
    grade.setQuery(QStringLiteral("SELECT CODIGO, NOME FROM CAD_FORMAPAGTO"));
    QueryModel gradeRuim(dm.DBConexao);
    gradeRuim.setQuery(QStringLiteral("SELECT NAO_EXISTE FROM CAD_FORMAPAGTO"));
    // The model overloads follow the same rules: null and failing entries are skipped.
    TUtilitarios::AbrirQueries(QList<QueryModel*>{&gradeRuim, &grade, nullptr});
    EXPECT_TRUE(grade.isActive());
    EXPECT_FALSE(gradeRuim.isActive());
    EXPECT_EQ(grade.rowCount(), 1);
    outra.close();
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (2, 'PIX')"));
    TUtilitarios::AtualizarQueries(QList<QueryModel*>{nullptr, &gradeRuim, &grade});
    EXPECT_EQ(grade.rowCount(), 2);
    TUtilitarios::AtualizarQueries(QList<Query*>{&boa, &ruim, nullptr});
    EXPECT_TRUE(boa.isOpen());
    // Closing a model empties it, so rowCount falls to 0.
    TUtilitarios::FecharQueries(QList<QueryModel*>{&grade, &gradeRuim});
    EXPECT_FALSE(grade.isActive());
    EXPECT_EQ(grade.rowCount(), 0);
}

TEST_F(UtilitariosBanco, TratarErroSqlReturnsAndLogsTheText)
{
    // Builds "Erro em <routine>: <message>", logs it at ERRO level after "SQL_ERRO: " and returns
    // the same text.
    const QString texto = TUtilitarios::TratarErroSQL(QStringLiteral("GravarVenda"), DbError(QStringLiteral("falhou")));
    EXPECT_EQ(texto, QStringLiteral("Erro em GravarVenda: falhou"));
    EXPECT_EQ(linhasDoLog(),
              QStringList{QStringLiteral("[31/07/2025 09:00:00] [ERRO] SQL_ERRO: Erro em GravarVenda: falhou")});
}

TEST_F(UtilitariosBanco, FormataCampoByColumnTypeAndName)
{
    executar(QStringLiteral(
        "CREATE TABLE FORMATOS (PEQUENO SMALLINT, INTEIRO INTEGER, GRANDE BIGINT, DECIMAL_ NUMERIC(18,4),"
        " TOTAL NUMERIC(18,4), REAL_ DOUBLE PRECISION, DATA DATE, HORA TIME, MOMENTO TIMESTAMP,"
        " CPF_CNPJ VARCHAR(20), CNPJ_FORNECEDOR VARCHAR(20), END_CEP CHAR(8), TELEFONE VARCHAR(20),"
        " CELULAR VARCHAR(20), NOME VARCHAR(40), OBS BLOB SUB_TYPE TEXT)"));
    executar(QStringLiteral(
        "INSERT INTO FORMATOS VALUES (12, 12345, 1234567, 1234.56, 1234.5, 1234.5, '2025-07-31', '14:05:09',"
        " '2025-07-31 14:05:09', '12345678901', '12345678000195', '01310100', '11987654321', '11987654321',"
        " 'Ana', 'obs')"));

    QueryModel grade(dm.DBConexao);
    grade.setQuery(QStringLiteral("SELECT * FROM FORMATOS"));
    // TOTAL is marked as money, so it gets the R$ format while DECIMAL_, of the same type, does
    // not.
    grade.setMoneyColumns({QStringLiteral("TOTAL")});

    // A model that is not open is left as it is.
    TUtilitarios::FormataCampo(&grade);
    // A null model is ignored.
    TUtilitarios::FormataCampo(nullptr);
    // The model is refreshed and then closed, so the next call meets a closed model and sets no
    // format.
    grade.refresh();
    grade.close();
    TUtilitarios::FormataCampo(&grade);
    grade.refresh();
    EXPECT_EQ(grade.columnFormat(QStringLiteral("INTEIRO")).displayFormat, QString());

    // The refresh just above reopened the model, so the formats now apply.
    TUtilitarios::FormataCampo(&grade);
    struct Esperado
    {
        const char* coluna;
        const char* exibicao;
        const char* edicao;
        const char* mascara;
        bool gravaLiterais;
        // Text that data() returns for row 0, showing the display format at work.
        const char* texto;
    };
    // Integer types up to INTEGER get "#,##0" with dot thousands separators, and BIGINT gets no
    // format. Fractional types get two decimals with a comma, and DATE gets a mask that keeps its
    // literals. Text columns get masks by column name, while the shown text keeps the raw digits.
    const Esperado esperados[] = {
        {"PEQUENO", "#,##0", "0", "", false, "12"},
        {"INTEIRO", "#,##0", "0", "", false, "12.345"},
        {"GRANDE", "", "", "", false, "1234567"},
        {"DECIMAL_", "#,##0.00", "0.00", "", false, "1.234,56"},
        {"TOTAL", "R$ #,##0.00", "0.00", "", false, "R$ 1.234,50"},
        {"REAL_", "#,##0.00", "0.00", "", false, "1.234,50"},
        {"DATA", "dd/mm/yyyy", "", "00/00/9999;_", true, "31/07/2025"},
        {"HORA", "hh:nn:ss", "", "", false, "14:05:09"},
        {"MOMENTO", "dd/mm/yyyy hh:nn:ss", "", "", false, "31/07/2025 14:05:09"},
        {"CPF_CNPJ", "", "", "999.999.999-99;_", false, "12345678901"},
        {"CNPJ_FORNECEDOR", "", "", "99.999.999/9999-99;_", false, "12345678000195"},
        {"END_CEP", "", "", "99999-999;_", false, "01310100"},
        {"TELEFONE", "", "", "(99)99999-9999;_", false, "11987654321"},
        {"CELULAR", "", "", "(99)99999-9999;_", false, "11987654321"},
        {"NOME", "", "", "", false, "Ana"},
        {"OBS", "", "", "", false, "obs"},
    };
    for (const Esperado& e : esperados) {
        const QString coluna = QString::fromLatin1(e.coluna);
        const QueryModel::ColumnFormat f = grade.columnFormat(coluna);
        EXPECT_EQ(f.displayFormat, QString::fromLatin1(e.exibicao)) << e.coluna;
        EXPECT_EQ(f.editFormat, QString::fromLatin1(e.edicao)) << e.coluna;
        EXPECT_EQ(f.editMask, QString::fromLatin1(e.mascara)) << e.coluna;
        EXPECT_EQ(f.editMaskKeepsLiterals, e.gravaLiterais) << e.coluna;
        EXPECT_EQ(grade.data(grade.index(0, grade.columnIndex(coluna))).toString(), QString::fromLatin1(e.texto))
            << e.coluna;
    }
}

// Customers, suppliers, carriers, products, payment methods, the accountant and a price table.
class UtilitariosConsultas : public UtilitariosBanco
{
protected:
    // Seed rows for the look-up edge cases: padded names to check trimming, and BLOQUEADO values
    // 'S', 'SIM', 'NAO' and NULL. Product 40 has EMPRESA 1 and a price, and MART has a row in
    // price table 2.
    void SetUp() override
    {
        executar(QStringLiteral(
            "INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, BLOQUEADO, CREDITO_LIMITE, DATACADASTRO, CFOP)"
            " VALUES (1, '  Ana Souza  ', '111.444.777-35', 'S', 1234.5, '2025-07-01', 5102)"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO) VALUES (2, 'Bruno', 'SIM')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO) VALUES (3, 'Carla', 'NAO')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, BLOQUEADO) VALUES (4, 'Davi', NULL)"));
        // A customer and a supplier sharing the code 5.
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ) VALUES (5, 'Cliente', '111.444.777-35')"));
        executar(QStringLiteral(
            "INSERT INTO CAD_FORNECEDOR (CODIGO, NOME, CPF_CNPJ) VALUES (5, 'Fornecedor', '12.345.678/0001-95')"));
        executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, RNTC) VALUES (8, ' Rápido ', '123')"));
        executar(QStringLiteral(
            "INSERT INTO CAD_PRODUTOS (CODIGO, REFERENCIA, DESCRICAO, PRC_VENDA, GRUPO, FORNECEDOR)"
            " VALUES (25, 'MART', '  Martelo  ', 12.5, 3, 5)"));
        executar(QStringLiteral(
            "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, GRUPO) VALUES (40, 1, 'SERR', 'Serra', 99, "
            "4)"));
        // Its reference is the other product's code.
        executar(QStringLiteral(
            "INSERT INTO CAD_PRODUTOS (CODIGO, REFERENCIA, DESCRICAO, PRC_VENDA, GRUPO) VALUES (41, '40', 'Serrote', 0, 0)"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (1, 'Dinheiro', 'fpDinheiro')"));
        executar(QStringLiteral("INSERT INTO CONTADOR (CODIGO, NOME, CNPJ) VALUES (1, 'Escritório', '98765432000110')"));
        executar(QStringLiteral("INSERT INTO TPRECO (CODIGO, NOME) VALUES (2, 'Atacado')"));
        executar(QStringLiteral(
            "INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, PRC_VENDA) VALUES (2, 'MART', 11.9)"));
    }
};

TEST_F(UtilitariosConsultas, ClienteAndTransportadoraColumnsAsText)
{
    // Column names match regardless of case, and text values come back trimmed.
    EXPECT_EQ(TUtilitarios::GetClienteCampo(1, QStringLiteral("NOME")), QStringLiteral("Ana Souza"));
    EXPECT_EQ(TUtilitarios::GetClienteCampo(1, QStringLiteral("nome")), QStringLiteral("Ana Souza"));
    EXPECT_EQ(TUtilitarios::GetClienteCampo(1, QStringLiteral("CFOP")), QStringLiteral("5102"));
    // Numbers come back with a comma decimal and no trailing zeros; dates come back as
    // day/month/year.
    EXPECT_EQ(TUtilitarios::GetClienteCampo(1, QStringLiteral("CREDITO_LIMITE")), QStringLiteral("1234,5"));
    EXPECT_EQ(TUtilitarios::GetClienteCampo(1, QStringLiteral("DATACADASTRO")), QStringLiteral("01/07/2025"));
    // A NULL column and a missing row both give an empty string.
    EXPECT_EQ(TUtilitarios::GetClienteCampo(2, QStringLiteral("CPF_CNPJ")), QString());
    EXPECT_EQ(TUtilitarios::GetClienteCampo(99, QStringLiteral("NOME")), QString());
    EXPECT_EQ(TUtilitarios::GetTransportadoraCampo(8, QStringLiteral("NOME")), QStringLiteral("Rápido"));
    EXPECT_EQ(TUtilitarios::GetTransportadoraCampo(8, QStringLiteral("RNTC")), QStringLiteral("123"));
    // Successful look-ups, including ones that find no row, write nothing to the log.
    EXPECT_TRUE(linhasDoLog().isEmpty());
}

TEST_F(UtilitariosConsultas, AColumnTheTableLacksGivesTheNeutralValueAndALogLine)
{
    // Each unknown column gives the neutral value and one SQL_ERRO line naming the routine and the
    // column.
    EXPECT_EQ(TUtilitarios::GetClienteCampo(1, QStringLiteral("NAO_EXISTE")), QString());
    EXPECT_EQ(TUtilitarios::GetProdutoCampoInteiro(QStringLiteral("MART"), QStringLiteral("NAO_EXISTE")), 0);
    // The caller's column name never reaches the statement.
    EXPECT_EQ(TUtilitarios::GetClienteCampo(1, QStringLiteral("NOME FROM CAD_CLIENTES; --")), QString());
    const QStringList linhas = linhasDoLog();
    // One line per failing look-up; the injected text fails like any unknown column.
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("[31/07/2025 09:00:00] [ERRO] SQL_ERRO: Erro em GetClienteCampo: ")))
        << linhas[0].toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("NAO_EXISTE")));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("Erro em GetProdutoCampoInteiro: ")));
}

TEST_F(UtilitariosConsultas, ProdutoByReferenceThenByCode)
{
    struct Caso
    {
        const char* produto;
        const char* coluna;
        const char* esperado;
    };
    // Each look-up tries the text as a reference first and then as a product code.
    const Caso casos[] = {
        {"MART", "DESCRICAO", "Martelo"},
        {"25", "DESCRICAO", "Martelo"},       // no reference "25": the product whose code is 25
        {"40", "DESCRICAO", "Serrote"},       // the reference "40" wins over the code 40
        {"SERR", "DESCRICAO", "Serra"},
        {"mart", "DESCRICAO", ""},            // the reference is compared as passed
        {"XYZ", "DESCRICAO", ""},
        {"999", "DESCRICAO", ""},
        {"41", "REFERENCIA", "40"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TUtilitarios::GetProdutoCampo(QString::fromLatin1(c.produto), QString::fromLatin1(c.coluna)),
                  QString::fromLatin1(c.esperado))
            << c.produto << "." << c.coluna;
    }
    // The integer look-up follows the same reference-then-code order.
    EXPECT_EQ(TUtilitarios::GetProdutoCampoInteiro(QStringLiteral("MART"), QStringLiteral("GRUPO")), 3);
    EXPECT_EQ(TUtilitarios::GetProdutoCampoInteiro(QStringLiteral("25"), QStringLiteral("GRUPO")), 3);
    // The reference "40" holds 0: the fall-back reads the product of that reference again.
    EXPECT_EQ(TUtilitarios::GetProdutoCampoInteiro(QStringLiteral("40"), QStringLiteral("GRUPO")), 0);
    EXPECT_EQ(TUtilitarios::GetProdutoCampoValor(QStringLiteral("25"), QStringLiteral("PRC_VENDA")), dinheiro("12.5"));
    // A row found by reference holding 0 is the answer, not the product of code 40.
    EXPECT_EQ(TUtilitarios::GetProdutoCampoValor(QStringLiteral("40"), QStringLiteral("PRC_VENDA")), Currency());
    EXPECT_EQ(TUtilitarios::GetProdutoCampoValor(QStringLiteral("SERR"), QStringLiteral("PRC_VENDA")), Currency(99));
    EXPECT_EQ(TUtilitarios::GetProdutoCampoValor(QStringLiteral("999"), QStringLiteral("PRC_VENDA")), Currency());
    // Returns the code of the product with that reference: " MART" with its leading space finds
    // none, and "40" gives 41 because the reference wins.
    EXPECT_EQ(TUtilitarios::GetIDProduto(QStringLiteral("MART")), 25);
    EXPECT_EQ(TUtilitarios::GetIDProduto(QStringLiteral(" MART")), 0);
    EXPECT_EQ(TUtilitarios::GetIDProduto(QStringLiteral("40")), 41);
    EXPECT_TRUE(linhasDoLog().isEmpty());
}

TEST_F(UtilitariosConsultas, CnpjFabricanteIsTheSuppliersDocument)
{
    // Follows the product's FORNECEDOR to the supplier, not the customer that shares code 5, and
    // returns its CPF_CNPJ without punctuation. No supplier, a blank reference or an unknown
    // product gives an empty string.
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(QStringLiteral("25")), QStringLiteral("12345678000195"));
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(QStringLiteral("40")), QString());  // no supplier
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(QStringLiteral("  ")), QString());
    EXPECT_EQ(TUtilitarios::GetCNPJFabricante(QStringLiteral("999")), QString());
    EXPECT_TRUE(linhasDoLog().isEmpty());
}

TEST_F(UtilitariosConsultas, CreditCheckPaymentMethodsAndAccountant)
{
    EXPECT_TRUE(TUtilitarios::ChecarCreditoCliente(1));   // 'S'
    EXPECT_TRUE(TUtilitarios::ChecarCreditoCliente(2));   // 'SIM'
    EXPECT_FALSE(TUtilitarios::ChecarCreditoCliente(3));  // 'NAO'
    EXPECT_FALSE(TUtilitarios::ChecarCreditoCliente(4));  // NULL
    EXPECT_FALSE(TUtilitarios::ChecarCreditoCliente(99));
    EXPECT_EQ(TUtilitarios::GetFormaPagamento(1), QStringLiteral("Dinheiro"));
    EXPECT_EQ(TUtilitarios::GetFormaPagamento(9), QString());
    // The stored payment type comes back upper-cased.
    EXPECT_EQ(TUtilitarios::GetTipoPagamento(1), QStringLiteral("FPDINHEIRO"));
    EXPECT_EQ(TUtilitarios::GetCNPJContador(1), QStringLiteral("98765432000110"));
    // An unknown accountant code gives an empty string.
    EXPECT_EQ(TUtilitarios::GetCNPJContador(2), QString());
}

TEST_F(UtilitariosConsultas, PriceReferencesTrimmedAndUpperCased)
{
    // The price-reference functions trim and upper-case the reference before the look-up, unlike
    // GetProdutoCampo.
    EXPECT_EQ(TUtilitarios::fncReferenciaNome(QStringLiteral(" mart ")), QStringLiteral("Martelo"));
    EXPECT_TRUE(TUtilitarios::ValidaReferencia(QStringLiteral("mart")));
    EXPECT_FALSE(TUtilitarios::ValidaReferencia(QStringLiteral("NADA")));
    EXPECT_TRUE(TUtilitarios::ValidaReferenciaTabela(2, QStringLiteral(" Mart")));
    // The reference must have a row in the given price table; MART has one only in table 2.
    EXPECT_FALSE(TUtilitarios::ValidaReferenciaTabela(3, QStringLiteral("MART")));
    EXPECT_FALSE(TUtilitarios::ValidaReferenciaTabela(2, QStringLiteral("SERR")));
    // The first argument matters: 1 finds SERR's price of 99, while 2 finds nothing and gives 0.
    EXPECT_EQ(TUtilitarios::RetornaReferenciaPrecoVenda(1, QStringLiteral("serr ")), Currency(99));
    EXPECT_EQ(TUtilitarios::RetornaReferenciaPrecoVenda(1, QStringLiteral("NADA")), Currency());
    EXPECT_EQ(TUtilitarios::RetornaReferenciaPrecoVenda(2, QStringLiteral("SERR")), Currency());
    // The price comes from the table's own row, 11.9 for MART in table 2; SERR has no row there
    // and gives 0.
    EXPECT_EQ(TUtilitarios::RetornaReferenciaPrecoTabela(2, QStringLiteral("mart")), dinheiro("11.9"));
    EXPECT_EQ(TUtilitarios::RetornaReferenciaPrecoTabela(2, QStringLiteral("SERR")), Currency());
}

TEST_F(UtilitariosConsultas, LookUpsGiveTheNeutralValueWhenTheDatabaseFails)
{
    // With the connection closed every look-up fails and returns its neutral value instead of
    // throwing; the last log line comes from the last call.
    dm.DBConexao.close();
    EXPECT_EQ(TUtilitarios::GetClienteCampo(1, QStringLiteral("NOME")), QString());
    EXPECT_EQ(TUtilitarios::GetProdutoCampoValor(QStringLiteral("MART"), QStringLiteral("PRC_VENDA")), Currency());
    EXPECT_FALSE(TUtilitarios::ChecarCreditoCliente(1));
    EXPECT_FALSE(TUtilitarios::ValidaReferencia(QStringLiteral("MART")));
    EXPECT_EQ(TUtilitarios::RetornaReferenciaPrecoTabela(2, QStringLiteral("MART")), Currency());
    const QStringList linhas = linhasDoLog();
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_TRUE(linhas.last().contains(QStringLiteral("SQL_ERRO: Erro em RetornaReferenciaPrecoTabela: ")));
}

} // namespace
