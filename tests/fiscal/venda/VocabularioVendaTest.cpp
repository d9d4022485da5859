/*
 * Checks that the fixed words the sales code stores for fiscal documents match their literal
 * texts, and that the VENDAS table and the VIEW_VENDAS view agree with them. The first test
 * compares each VocabularioVenda constant with its expected text and needs no database. The
 * fixture tests share one TestDatabase, created before the first test and deleted after the last.
 * Rows inserted by one test stay visible to later ones, so each test finds its own row by the
 * CODIGO that its insert returns.
 */
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "fiscal/venda/VocabularioVenda.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

namespace {

namespace V = VocabularioVenda;

// Pairs a constant with the text it must hold, so one loop can check every entry of the table.
struct Palavra
{
    const char* constante;
    const char* texto;
};

// Every stored word equals the text the other writers and the reports compare with.
TEST(VocabularioVenda, EveryConstantIsTheStoredText)
{
    // A new constant added to VocabularioVenda is only checked once a row for it is added here.
    const Palavra tabela[] = {
        {V::TipoNF::NFE, "NFE"}, {V::TipoNF::NFCE, "NFCE"}, {V::TipoNF::PDV, "PDV"}, {V::TipoNF::SAT, "SAT"},
        {V::Modelo::NFE, "55"}, {V::Modelo::NFCE, "65"}, {V::Modelo::PDV, "PDV"}, {V::SeriePDV, "PDV"},
        {V::Cupom::SIM, "SIM"}, {V::Cupom::NAO, "NAO"}, {V::FinalidadeNormal, "0"},
        {V::Status::ABERTO, "ABERTO"}, {V::Status::TRANSMITIDO, "TRANSMITIDO"},
        {V::Status::CONTIGENCIA, "CONTIGENCIA"}, {V::Status::FATURADO, "FATURADO"},
        {V::Status::FECHADO, "FECHADO"}, {V::Status::CANCELADO, "CANCELADO"},
        {V::Status::SIM, "SIM"}, {V::Status::NAO, "NAO"},
        {V::Operacao::SAIDA, "SAIDA"}, {V::Operacao::CANCELADO, "CANCELADO"},
        {V::Transmitido::NAO, "NAO"}, {V::Transmitido::SIM, "SIM"}, {V::Transmitido::OFFLINE, "OFFLINE"},
        {V::Sim, "SIM"}, {V::Nao, "NAO"},
        {V::SituacaoCodigo::VendaAberta, "A"}, {V::SituacaoCodigo::NFeAberta, "1"},
        {V::SituacaoCodigo::Autorizada, "100"}, {V::SituacaoCodigo::AutorizadaForaPrazo, "150"},
        {V::SituacaoCodigo::Denegada, "110"}, {V::SituacaoCodigo::DenegadaEmitente, "301"},
        {V::SituacaoCodigo::DenegadaDestinatario, "302"}, {V::SituacaoCodigo::SemProtocolo, "0"},
        {V::SituacaoCodigo::Cancelada, "3"}, {V::SituacaoCodigo::DuplicidadeNFe, "4"},
        {V::SituacaoCodigo::InutilizadaNFe, "5"}, {V::SituacaoCodigo::ContingenciaNFe, "7"},
        {V::SituacaoCodigo::InutilizadaNFCe, "I"}, {V::SituacaoCodigo::Duplicidade, "D"},
        {V::SituacaoCodigo::Gravada, "G"},
        {V::SituacaoSefaz::Cancelado, "CANCELADO"}, {V::SituacaoSefaz::CanceladaNaSefaz, "Cancelada na SEFAZ"},
        {V::AcaoProcessar::FECHAR, "FECHAR"}, {V::AcaoProcessar::CANCELAR, "CANCELAR"},
        {V::AcaoProcessar::ABRIR, "ABRIR"},
    };
    // EXPECT_STREQ compares characters, not pointers, so constants that share a text such as "SIM"
    // each pass on their own contents.
    for (const Palavra& p : tabela)
        EXPECT_STREQ(p.constante, p.texto);
    // The key of a voided-number row, with its accented letter, fits the key column.
    EXPECT_EQ(QString::fromUtf8(V::ChaveNaoGerada), QStringLiteral("CHAVE N\u00C3O GERADA"));
    // This constant is an integer, not a word, so it is compared as a number.
    EXPECT_EQ(V::CancelamentoRegistrado, 135);
}

// The database is built once per suite rather than once per test, because the tests only add rows
// and never depend on the table being empty.
class VendaNoBanco : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; every test reaches the database through
    // conexao().
    static void SetUpTestSuite() { banco = new TestDatabase; }
    static void TearDownTestSuite()
    {
        // Setting the pointer to null after the delete keeps a stale pointer from reaching
        // conexao() after teardown.
        delete banco;
        banco = nullptr;
    }
    static Connection& conexao() { return banco->connection(); }
    static TestDatabase* banco;
};
// A static data member needs this definition outside the class.
TestDatabase* VendaNoBanco::banco = nullptr;

// Every VENDAS column the fiscal documents read or write exists (the referenced key included),
// and the stored words fit their columns. The three bases of IBS and CBS are one column,
// VLR_BASE_IBS_CBS, since the upgrade that merged them.
TEST_F(VendaNoBanco, FiscalColumnsExistAndHoldTheVocabulary)
{
    const QStringList colunas = {
        "CODIGO", "EMPRESA", "ID_CAIXA", "ID_USUARIO", "NOME_TERMINAL", "ID_CLIENTE", "CLIENTE_CPFCNPJ",
        "ID_PLANO_CONTAS", "ID_VENDEDOR", "CFOP", "TIPO_NF", "MODELO", "SERIE", "NUMERO_NOTAFISCAL",
        "EMISSAO", "DATA_ENTRADASAIDA", "HORA", "CUPOM", "FINALIDADE", "STATUS", "OPERACAO",
        "NFE_SITUACAOCODIGO", "NFE_SITUACAOSEFAZ", "NFE_TRANSMITIDO", "NFE_VALIDADO", "NFE_ASSINADO",
        "NFE_CERTIFICADO", "NFE_NFECANCELADA", "NFE_APROVADA", "NFE_CHAVEACESSO", "NFE_PROTOCOLOUSO",
        "NFE_RECIBO", "NFE_ARQUIVO", "CANCELAMENTO_DATA", "CANCELAMENTO_MOTIVO", "CANCELAMENTO_PROTOCOLO",
        "CANCELAMENTO_CODIGORETORNO", "CANCELAMENTO_SITUACAO", "CANCELAMENTO_USUARIO",
        "CHAVE_NFE_REFERENCIADA", "TOTAL_NF", "VALORDINHEIRO", "TROCO", "VLR_PIX", "VALOR_PRODUTOS",
        "QTDE_PRODUTOS", "VLR_DESCONTO", "VLR_BASE_IBS_CBS", "VLR_BASE_IS", "VLR_IBS_UF", "VLR_IBS_MUN", "VLR_CBS", "VLR_IS",
    };
    // Firebird lists each column of each table in RDB$RELATION_FIELDS, so the count is 1 for a
    // column that exists and 0 for a missing one. The names are compared as given, so they are
    // listed in upper case, as Firebird stores unquoted identifiers.
    Query q(conexao(), QStringLiteral("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS "
                                      "WHERE RDB$RELATION_NAME = 'VENDAS' AND RDB$FIELD_NAME = :NOME"));
    for (const QString& coluna : colunas) {
        // The same query is reused for every column, so it is closed before the parameter is
        // rebound and it is opened again.
        q.close();
        q.param(QStringLiteral("NOME")).setString(coluna);
        q.open();
        // Streaming the column name makes a failure report which column is missing.
        EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 1) << coluna.toStdString();
    }

    // A voided-number row and a full referenced key are stored as they stand.
    const QString chave = QStringLiteral("35240112345678000195550010000000011000000011");
    // RETURNING CODIGO hands back the key the database generated, so the test can find its own row
    // among rows left by other tests.
    Query ins(conexao(), QStringLiteral(
        "INSERT INTO VENDAS (EMPRESA, TIPO_NF, MODELO, STATUS, OPERACAO, NFE_SITUACAOCODIGO, "
        "NFE_TRANSMITIDO, NFE_CHAVEACESSO, CHAVE_NFE_REFERENCIADA, NFE_SITUACAOSEFAZ) "
        "VALUES (1, :TIPO, :MODELO, :STATUS, :OPERACAO, :COD, :TRANS, :CHAVE, :REF, :SEFAZ) "
        "RETURNING CODIGO"));
    ins.param(QStringLiteral("TIPO")).setString(QString::fromUtf8(V::TipoNF::NFCE));
    ins.param(QStringLiteral("MODELO")).setString(QString::fromUtf8(V::Modelo::NFCE));
    ins.param(QStringLiteral("STATUS")).setString(QString::fromUtf8(V::Status::CONTIGENCIA));
    ins.param(QStringLiteral("OPERACAO")).setString(QString::fromUtf8(V::Operacao::CANCELADO));
    ins.param(QStringLiteral("COD")).setString(QString::fromUtf8(V::SituacaoCodigo::InutilizadaNFCe));
    ins.param(QStringLiteral("TRANS")).setString(QString::fromUtf8(V::Transmitido::OFFLINE));
    ins.param(QStringLiteral("CHAVE")).setString(QString::fromUtf8(V::ChaveNaoGerada));
    ins.param(QStringLiteral("REF")).setString(chave);
    ins.param(QStringLiteral("SEFAZ")).setString(QString::fromUtf8(V::SituacaoSefaz::CanceladaNaSefaz));
    // open() is used instead of a plain execute because RETURNING yields one row to read.
    ins.open();
    const int codigo = ins.field(QStringLiteral("CODIGO")).asInteger();

    // The row is read back by its key, so each value below is what the column actually kept.
    Query sel(conexao(), QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :CODIGO"));
    sel.param(QStringLiteral("CODIGO")).setInteger(codigo);
    sel.open();
    // A column too short or with the wrong character set would cut or alter the accented key, and
    // this comparison would then fail.
    EXPECT_EQ(sel.field(QStringLiteral("NFE_CHAVEACESSO")).asString(), QString::fromUtf8(V::ChaveNaoGerada));
    EXPECT_EQ(sel.field(QStringLiteral("CHAVE_NFE_REFERENCIADA")).asString(), chave);
    EXPECT_EQ(sel.field(QStringLiteral("STATUS")).asString(), QStringLiteral("CONTIGENCIA"));
    EXPECT_EQ(sel.field(QStringLiteral("NFE_TRANSMITIDO")).asString(), QStringLiteral("OFFLINE"));
    EXPECT_EQ(sel.field(QStringLiteral("NFE_SITUACAOSEFAZ")).asString(), QStringLiteral("Cancelada na SEFAZ"));
}

// A row written to VENDAS reads back through VIEW_VENDAS under each of the view's names.
TEST_F(VendaNoBanco, ViewPresentsTheRowUnderItsOwnNames)
{
    // Each entry gives a column's name in VENDAS, its name in VIEW_VENDAS, and a value written as
    // text.
    struct Mapa
    {
        const char* tabela;
        const char* visao;
        const char* valor;
    };
    const Mapa mapas[] = {
        {"NUMERO_NOTAFISCAL", "NOTAFISCAL", "123"},
        {"DATA_ENTRADASAIDA", "DATA_ENTRADA_SAIDA", "2024-01-15"},
        {"NFE_CHAVEACESSO", "NFE_CHAVE_ACESSO", "35240112345678000195650010000001231000001234"},
        {"NFE_PROTOCOLOUSO", "NFE_PROTOCOLO_USO", "135240000012345"},
        {"NFE_SITUACAOCODIGO", "NFE_SITUACAO_CODIGO", "100"},
        {"NFE_SITUACAOSEFAZ", "NFE_SITUACAO_SEFAZ", "Autorizado o uso da NF-e"},
        {"NFE_RECIBO", "NFE_RECIBO", "135240000012345"},
        {"NFE_ARQUIVO", "NFE_ARQUIVO", "/tmp/nfce.xml"},
        {"NFE_TRANSMITIDO", "NFE_TRANSMITIDO", "SIM"},
        {"NFE_VALIDADO", "NFE_VALIDADO", "SIM"},
        {"ID_CLIENTE", "CODIGO_CLIENTE", "0"},
        {"CLIENTE_CPFCNPJ", "CLIENTE_CPF_CNPJ", "12345678909"},
        {"ID_FORMAPAGTO", "CODIGO_FORMA_PAGTO", "1"},
        {"VALORDINHEIRO", "VALOR_DINHEIRO", "50.0000"},
        {"VALORCARTAODEBITO", "VALOR_CARTAO_DEBITO", "10.0000"},
        {"VALORCARTAOCREDITO", "VALOR_CARTAO_CREDITO", "20.0000"},
        {"VALORACRESCIMO", "VALOR_ACRESCIMO", "1.5000"},
        {"NATUREZAACRESCIMO", "NATUREZA_ACRESCIMO", "FRETE"},
        {"QTDE_PRODUTOS", "QTDE_PRODUTOS", "3.0000"},
        {"VALOR_PRODUTOS", "VALOR_PRODUTOS", "79.0000"},
        {"VLR_DESCONTO", "VLR_DESCONTO", "0.5000"},
        {"TOTAL_NF", "TOTAL_NF", "80.0000"},
        {"TROCO", "TROCO", "0.2500"},
        {"SERIE", "SERIE", "1"},
        {"TIPO_NF", "TIPO_NF", "NFCE"},
        {"STATUS", "STATUS", "TRANSMITIDO"},
        {"OPERACAO", "OPERACAO", "SAIDA"},
        {"ID_CAIXA", "ID_CAIXA", "7"},
        {"EMPRESA", "EMPRESA", "1"},
    };
    QStringList colunas, valores;
    // Placeholders are numbered after the append, so the first column gets :P1 and the third gets
    // :P3.
    for (const Mapa& m : mapas) {
        colunas << QString::fromLatin1(m.tabela);
        valores << QStringLiteral(":P%1").arg(colunas.size());
    }
    // EMISSAO is set with a date literal outside the mapped list, so the row has an issue date
    // without a placeholder of its own.
    Query ins(conexao(), QStringLiteral("INSERT INTO VENDAS (%1, EMISSAO) VALUES (%2, DATE '2024-01-15') "
                                        "RETURNING CODIGO")
                             .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    // i + 1 matches the numbering built above, which starts at :P1.
    for (int i = 0; i < colunas.size(); ++i)
        ins.param(QStringLiteral("P%1").arg(i + 1)).setString(QString::fromUtf8(mapas[i].valor));
    ins.open();
    const int codigo = ins.field(QStringLiteral("CODIGO")).asInteger();

    for (const Mapa& m : mapas) {
        // Both sides are cast to VARCHAR(60) so that numbers and dates come out as text in the
        // same format. The join on CODIGO pairs the view row with its table row, and %1 takes the
        // view name while %2 takes the table name.
        Query q(conexao(), QStringLiteral("SELECT CAST(V.%1 AS VARCHAR(60)) AS VISTO, "
                                          "CAST(T.%2 AS VARCHAR(60)) AS GRAVADO "
                                          "FROM VIEW_VENDAS V JOIN VENDAS T ON T.CODIGO = V.CODIGO "
                                          "WHERE V.CODIGO = :CODIGO")
                               .arg(QString::fromLatin1(m.visao), QString::fromLatin1(m.tabela)));
        q.param(QStringLiteral("CODIGO")).setInteger(codigo);
        q.open();
        // ASSERT stops the test here, because reading fields with no row would be meaningless.
        ASSERT_FALSE(q.eof()) << m.visao;
        EXPECT_EQ(q.field(QStringLiteral("VISTO")).asString(), q.field(QStringLiteral("GRAVADO")).asString())
            << m.visao;
        // Without this check, a column that came back empty on both sides would still pass the
        // equality above.
        EXPECT_FALSE(q.field(QStringLiteral("GRAVADO")).asString().isEmpty()) << m.tabela;
    }
}

} // namespace
