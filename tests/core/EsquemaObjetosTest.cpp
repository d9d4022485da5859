/*
 * Checks the database schema the tests build: every object in a tab-separated list exists, every
 * user view can be opened, inserts with few columns get the values the database fills in, register
 * totals follow their movements, and the views give the expected values over a small fixture. Each
 * test opens its own TestDatabase, so no rows pass from one test to another. Two helpers either
 * run a statement or read the first column of the first row as text. Each case compares that text
 * with a fixed string, so the engine's text form of numbers and dates is part of what is checked.
 */
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/QtPrinters.h"

namespace {

// Runs a statement that returns no rows. Errors reach the caller as exceptions, which the tests
// catch with EXPECT_THROW as DbError.
void Executar(Connection& c, const char* sql)
{
    Query q(c, QString::fromUtf8(sql));
    q.execute();
}

// Gives the first column of the first row as text, or the marker "<sem linha>" when the query
// returns nothing. An empty result then fails its comparison with a readable value and does not
// read a field that is not there.
QString Texto(Connection& c, const char* sql)
{
    Query q(c, QString::fromUtf8(sql));
    q.open();
    return q.eof() ? QStringLiteral("<sem linha>") : q.field(0).asString();
}

// Gives the highest VERSAO_BANCO among active CONFIG_VERSAO rows. It is read as text and converted
// with toInt, which gives 0 for text that is not a whole number.
int VersaoDoBanco(Connection& c)
{
    Query q(c, QStringLiteral("SELECT MAX(VERSAO_BANCO) AS V FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'"));
    q.open();
    return q.field(QStringLiteral("V")).asString().toInt();
}

// Every table, view and column, and every procedure with its parameters, that the program
// relies on exists after base + upgrades (a column an upgrade adds is checked once
// the database has reached that version).
TEST(EsquemaObjetos, EverythingTheProgramReliesOnExists)
{
    TestDatabase db;
    Connection& c = db.connection();
    // List entries tagged with a version above this one are skipped below.
    const int versao = VersaoDoBanco(c);

    // The list is found in the source tree through ZAVO_SOURCE_DIR, which is set at build time.
    // ASSERT_TRUE stops the test if the file cannot be opened, so a missing list never passes.
    QFile arquivo(QStringLiteral(ZAVO_SOURCE_DIR "/tests/core/dados/objetos_esquema.tsv"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The three lookups are prepared once and reused for every entry with new parameter values.
    // Each counts matching rows in the engine's system tables, so an object that is present gives
    // exactly 1.
    Query coluna(c, QStringLiteral("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME = :OBJETO AND RDB$FIELD_NAME = :NOME"));
    Query parametro(c, QStringLiteral("SELECT COUNT(*) AS N FROM RDB$PROCEDURE_PARAMETERS "
                                      "WHERE RDB$PROCEDURE_NAME = :OBJETO AND RDB$PARAMETER_NAME = :NOME"));
    Query visao(c, QStringLiteral("SELECT COUNT(*) AS N FROM RDB$RELATIONS "
                                  "WHERE RDB$RELATION_NAME = :OBJETO AND RDB$VIEW_BLR IS NOT NULL"));
    // Counts only the entries actually checked. Comment lines and entries for later versions are
    // not counted.
    int conferidos = 0;
    // SkipEmptyParts drops blank lines, including the one after a trailing newline.
    const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& linha : linhas) {
        // Lines starting with '#' are comments in the list.
        if (linha.startsWith(QLatin1Char('#')))
            continue;
        // Each entry has five tab-separated fields: kind, object, member name, a description shown
        // on failure, and an optional minimum database version.
        const QStringList campos = linha.split(QLatin1Char('\t'));
        ASSERT_EQ(campos.size(), 5) << linha.toStdString();
        // An empty version field means the entry holds from the base schema. For example, an entry
        // tagged 12 on a database at version 11 is skipped and not counted.
        if (!campos[4].isEmpty() && campos[4].toInt() > versao)
            continue;
        // PROCEDURE entries look up a parameter. Every other kind, views and tables alike, looks
        // up a column of the relation.
        Query& q = campos[0] == QLatin1String("PROCEDURE") ? parametro : coluna;
        q.param(QStringLiteral("OBJETO")).setString(campos[1]);
        q.param(QStringLiteral("NOME")).setString(campos[2]);
        // The shared query is closed right after its check, so the next entry can open it again.
        q.open();
        EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 1)
            << campos[0].toStdString() << ' ' << campos[1].toStdString() << '.' << campos[2].toStdString()
            << " (" << campos[3].toStdString() << ")";
        q.close();
        // A VIEW entry must also have view BLR, so a plain table with the same name and column
        // would fail here.
        if (campos[0] == QLatin1String("VIEW")) {
            visao.param(QStringLiteral("OBJETO")).setString(campos[1]);
            visao.open();
            EXPECT_EQ(visao.field(QStringLiteral("N")).asInteger(), 1) << campos[1].toStdString() << " is a view";
            visao.close();
        }
        ++conferidos;
    }
    // A lower bound, so an empty or cut-short list cannot pass with nothing checked.
    EXPECT_GT(conferidos, 900);
}

// Every view answers on a database that holds only the reference rows.
TEST(EsquemaObjetos, EveryViewAnswersOnAnEmptyDatabase)
{
    TestDatabase db;
    Connection& c = db.connection();
    // Only user views are listed: a NULL system flag counts as 0, so only views with a non-zero
    // flag are left out.
    Query visoes(c, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) AS NOME FROM RDB$RELATIONS "
                                   "WHERE RDB$VIEW_BLR IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    int n = 0;
    for (visoes.open(); !visoes.eof(); visoes.next()) {
        const QString nome = visoes.field(QStringLiteral("NOME")).asString();
        // The name comes from the catalogue and is placed straight into the SQL. Opening the query
        // makes the engine prepare and run the view's query, which is enough to surface a broken
        // dependency.
        Query q(c, QStringLiteral("SELECT * FROM %1").arg(nome));
        EXPECT_NO_THROW(q.open()) << nome.toStdString();
        ++n;
    }
    // A lower bound, so a catalogue query that finds no views does not pass.
    EXPECT_GE(n, 17);
}

// Minimal inserts: what the database fills in by itself.
TEST(EsquemaObjetos, DefaultsAndUpkeep)
{
    TestDatabase db;
    Connection& c = db.connection();
    // Each insert gives only a few columns. The cases below read what the database filled in for
    // the columns left out.
    Executar(c, "INSERT INTO CAD_USUARIO (NOME, USERNAME) VALUES ('ANA', 'ANA')");
    Executar(c, "INSERT INTO PERMISSAO_USUARIO (IDFORMULARIO, IDUSUARIO, IDEMPRESA) VALUES (1, 1, 1)");
    Executar(c, "INSERT INTO LOG_SISTEMA (ID_USUARIO, ACAO) VALUES (0, 'X')");
    Executar(c, "INSERT INTO LOG_OPERACOES (ID_USUARIO, TABELA) VALUES (0, 'X')");
    Executar(c, "INSERT INTO LOG_ACESSOS (ID_USUARIO) VALUES (0)");
    Executar(c, "INSERT INTO FIN_CTAPAGAR (EMPRESA, VALOR) VALUES (1, 10)");
    Executar(c, "INSERT INTO FIN_CTARECEBER (EMPRESA, VALOR) VALUES (1, 10)");
    Executar(c, "INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL) VALUES (1, 1, 'T1')");
    Executar(c, "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, VLR_CREDITO) VALUES (1, 1, 5)");
    Executar(c, "INSERT INTO COFRE_MOVIMENTO (ID_COFRE, ID_EMPRESA, VL_CREDITO) VALUES (1, 1, 5)");
    Executar(c, "INSERT INTO COFRE (ID_EMPRESA) VALUES (1)");

    // Each table holds one row here, so each query returns one value. Several columns are joined
    // in SQL so one string comparison covers them all; for example, ATIVO 'SIM', BLOQUEADO 'NAO',
    // TENTATIVAS_LOGIN 0 and ONLINE 'NAO' give SIMNAO0NAO.
    const struct
    {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT FK_EMPRESA FROM CAD_USUARIO", "1"},
        {"SELECT ATIVO || BLOQUEADO || TENTATIVAS_LOGIN || ONLINE FROM CAD_USUARIO", "SIMNAO0NAO"},
        {"SELECT STATUS_PERMISSAO FROM PERMISSAO_USUARIO", "ATIVA"},
        {"SELECT PERMISSAO_VISUALIZAR FROM PERMISSAO_USUARIO WHERE DATA_FIM IS NULL", "NAO"},
        {"SELECT IIF(DATA_HORA IS NOT NULL AND ID_LOG > 0, 'SIM', 'NAO') FROM LOG_SISTEMA", "SIM"},
        {"SELECT IIF(DATA_HORA IS NOT NULL AND ID_LOG > 0, 'SIM', 'NAO') FROM LOG_OPERACOES", "SIM"},
        {"SELECT IIF(DATA_HORA_LOGIN IS NOT NULL AND ID_LOG > 0 AND DATA_HORA_LOGOUT IS NULL, 'SIM', 'NAO') "
         "FROM LOG_ACESSOS", "SIM"},
        {"SELECT QUITADO FROM FIN_CTAPAGAR", "NAO"},
        {"SELECT QUITADO FROM FIN_CTARECEBER", "NAO"},
        {"SELECT CONFERIDO_COFRE || STATUS FROM CAIXA", "NAOABERTO"},
        {"SELECT CAST(VLR_SANGRIA + VLR_SUPRIMENTO + QTD_SANGRIAS + QTD_SUPRIMENTOS AS INTEGER) FROM CAIXA", "0"},
        {"SELECT STATUS_MOVIMENTO || ESTORNADO FROM CAIXA_MOVIMENTO", "ATIVONAO"},
        {"SELECT CAST(VLR_DEBITO AS INTEGER) FROM CAIXA_MOVIMENTO", "0"},
        {"SELECT CONFERIDO FROM COFRE_MOVIMENTO", "SIM"},
        {"SELECT CAST(SALDO_FINAL + TOTAL_SANGRIAS + QTD_SANGRIAS AS INTEGER) FROM COFRE", "0"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(Texto(c, caso.sql), QString::fromUtf8(caso.esperado)) << caso.sql;

    // One user name whatever its case, as the login compares them.
    EXPECT_THROW(Executar(c, "INSERT INTO CAD_USUARIO (NOME, USERNAME) VALUES ('ANA 2', 'ana')"), DbError);
}

// An open register's takings follow its movements in force; the closing's count stays.
TEST(EsquemaObjetos, CashRegisterTotalsKeptByTheDatabase)
{
    TestDatabase db;
    Connection& c = db.connection();
    // Register 7 opens with 100. The movements below are credits of 100 (opening), 30 in cash, 20
    // and 8 on credit terms, and a debit of 40 (withdrawal).
    Executar(c, "INSERT INTO CAIXA (ID, EMPRESA, STATUS, VLR_ABRE_CAIXA) VALUES (7, 1, 'ABERTO', 100)");
    const char* const movimentos[] = {
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
        "VALUES (7, 1, 'ABERTURA', 'DINHEIRO', 'CREDITO', 100)",
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
        "VALUES (7, 1, 'A VISTA', 'DINHEIRO', 'CREDITO', 30)",
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
        "VALUES (7, 1, 'A PRAZO', 'PRAZO', 'CREDITO', 20)",
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
        "VALUES (7, 1, 'A PRAZO', 'PRAZO', 'CREDITO', 8)",
        "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_DEBITO) "
        "VALUES (7, 1, 'SANGRIA', 'DINHEIRO', 'DEBITO', 40)",
    };
    for (const char* sql : movimentos)
        Executar(c, sql);
    // A reversed movement no longer counts.
    Executar(c, "UPDATE CAIXA_MOVIMENTO SET STATUS_MOVIMENTO = 'ESTORNADO', ESTORNADO = 'SIM' WHERE VLR_CREDITO = 8");
    // The cash 30 plus the remaining credit-terms 20 gives 50 received, so neither the opening 100
    // nor the withdrawal counts as takings. The reversed 8 leaves VLR_CAIXA_PRAZO at 20, and the
    // engine prints the NUMERIC values with four decimals.
    EXPECT_EQ(Texto(c, "SELECT VLR_TOTAL_RECEBIDO || '|' || VLR_CAIXA_PRAZO FROM CAIXA"), QStringLiteral("50.0000|20.0000"));

    // The closing writes the counted totals by hand. The 45 received differs from the 50 the
    // movements give, so the last check can tell a stored value from a recalculated one.
    Executar(c, "UPDATE CAIXA SET STATUS = 'FECHADO', VLR_CAIXA_DINHEIRO = 30, VLR_CAIXA_DEBITO = 12, "
                "VLR_CAIXA_CREDITO = 3, VLR_TOTAL_RECEBIDO = 45 WHERE ID = 7");
    // A closed register takes no new movement, and a reversal marked on one of its movements
    // leaves the totals its closing stored.
    EXPECT_THROW(Executar(c, "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC, VLR_CREDITO) "
                             "VALUES (7, 1, 'A VISTA', 'DINHEIRO', 'CREDITO', 1000)"),
                 DbError);
    Executar(c, "UPDATE CAIXA_MOVIMENTO SET STATUS_MOVIMENTO = 'ESTORNADO', ESTORNADO = 'SIM' WHERE VLR_CREDITO = 30");
    // The refused insert left no row behind.
    EXPECT_EQ(Texto(c, "SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE VLR_CREDITO = 1000"), QStringLiteral("0"));
    // VLR_CAIXA_CARTAO is 15, the debit 12 plus the credit 3 written at closing. The received
    // total stays at 45 even after the 30 cash sale is reversed.
    EXPECT_EQ(Texto(c, "SELECT VLR_TOTAL_RECEBIDO || '|' || VLR_CAIXA_CARTAO FROM CAIXA"), QStringLiteral("45.0000|15.0000"));
}

} // namespace

namespace {

// The views on a small fixture: each gives the columns its windows read, with their meaning.
TEST(EsquemaObjetos, ViewsOnAFixture)
{
    TestDatabase db;
    Connection& c = db.connection();
    // Rows use explicit codes so the views' joins resolve. Sale 40 ties together client 10, seller
    // 4, payment form 2, order 30 and carrier 6, and receivables 50 to 52 are instalments of sale
    // 40.
    const char* const fixture[] = {
        "INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, END_CIDADE, END_UF, TELEFONE) "
        "VALUES (1, 'LOJA DO ZE LTDA', 'CAMPINAS', 'SP', '1933334444')",
        "INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, SENHA) VALUES (3, 'MARIA', 'MARIA', 'hash')",
        "INSERT INTO CAD_CLIENTES (CODIGO, NOME, CPF_CNPJ, TIPO, DDD_FONE, FONE, END_ENDERECO, END_NUMERO, "
        "END_BAIRRO, END_CIDADE, END_UF, END_CEP, BLOQUEADO) VALUES (10, 'ANA SILVA', '123.456.789-09', 'FISICA', "
        "'19', '99998888', 'RUA A', '12', 'CENTRO', 'CAMPINAS', 'SP', '13010-000', 'NAO')",
        "INSERT INTO CAD_COLABORADOR (CODIGO, NOME) VALUES (4, 'JOAO VENDEDOR')",
        "INSERT INTO CAD_TRANSPORTADORA (CODIGO, NOME, END_CIDADE, END_UF) VALUES (6, 'TRANSPORTES X', 'JUNDIAI', 'SP')",
        "INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME, TIPO_PAGAMENTO) VALUES (2, 'CREDIARIO', 'FPCREDITOLOJA')",
        "INSERT INTO CAD_FORNECEDOR (CODIGO, NOME) VALUES (8, 'DISTRIBUIDORA Y')",
        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO) VALUES (20, 1, 'P20', 'CAFE 500G')",
        "INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (341, 'ITAU')",
        "INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, CTA_CORRENTE_DIG, NOME_CORRENTISTA) "
        "VALUES (1, 1, 341, '0001', '12345', '6', 'LOJA DO ZE')",
        "INSERT INTO PEDIDOS (CODIGO, EMPRESA, CLIENTE, VENDEDOR, DATA_ENTREGA) VALUES (30, 1, 10, 4, CURRENT_DATE - 2)",
        "INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA, DESCRICAO, QTDE, VLR_UNIT, "
        "VLR_DESCONTO) VALUES (30, 1, 1, 20, 'P20', 'CAFE 500G', 2, 15, 3)",
        "INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, STATUS, DATA_ABRE_CAIXA) VALUES (1, 1, 3, 'ABERTO', '2026-03-10')",
        "INSERT INTO VENDAS (CODIGO, EMPRESA, ID_CAIXA, ID_CLIENTE, ID_VENDEDOR, ID_FORMAPAGTO, ID_PEDIDO, "
        "ID_TRANSPORTADORA, TIPO_NF, MODELO, SERIE, NUMERO_NOTAFISCAL, EMISSAO, HORA, STATUS, OPERACAO, "
        "NFE_TRANSMITIDO, NFE_CHAVEACESSO, VALOR_PRODUTOS, VLR_DESCONTO, TOTAL_NF, VALORDINHEIRO, VALORPRAZO, "
        "FRETE, FRETE_QUANTIDADE, QTDE_PRODUTOS) VALUES (40, 1, 1, 10, 4, 2, 30, 6, 'NFE', '55', '1', 123, "
        "'2026-03-10', '10:30:00', 'ABERTO', 'SAIDA', 'SIM', '35260312345678000195550010000001231000001230', "
        "200, 20, 180, 100, 80, 1, 3, 2)",
        "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, REFERENCIA_PRODUTO, DESCRICAO, QUANTIDADE, "
        "VLR_UNIT, VLR_DESCONTO, VLR_TOTAL, IDCSTORIGEM, IN_VL_FEDERAL, IN_VL_ESTADUAL) "
        "VALUES (40, 1, 1, 20, 'P20', 'CAFE 500G', 2, 100, 20, 180, 0, 8.5, 12)",
        "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, EMPRESA, ID_PRODUTO, DESCRICAO, QUANTIDADE, VLR_UNIT, VLR_TOTAL, "
        "STATUS) VALUES (40, 2, 1, 20, 'CANCELADO', 1, 50, 50, 'C')",
        "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, VENDEDOR, IDVENDA, PARCELA, DOCUMENTO, DATA, "
        "VENCIMENTO, VALOR, VALOR_PAGO, FORMA_PAGTO, ESPECIE) VALUES (50, 1, 10, 4, 40, 1, '40/001', '2026-03-10', "
        "'2026-04-10', 40, 15, 2, 'CREDITOLOJA')",
        "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, IDVENDA, PARCELA, DOCUMENTO, DATA, VENCIMENTO, "
        "VALOR, ESPECIE) VALUES (51, 1, 10, 40, 2, '40/002', '2026-03-10', '2026-05-10', 40, 'CREDITOLOJA')",
        "INSERT INTO FIN_CTARECEBER (CODIGO, EMPRESA, CLIENTE, IDVENDA, PARCELA, DOCUMENTO, VALOR, QUITADO, "
        "ESPECIE) VALUES (52, 1, 10, 40, 3, '40/003', 40, 'CENCELADO', 'CREDITOLOJA')",
        // The items and the instalments were written while the sale was open; then it was authorised, by the send's
        // operation named to the database's guard as the program names it.
        "EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN X = RDB$SET_CONTEXT('USER_TRANSACTION', 'ZAVO_TRANSICAO_VENDA', "
        "'TRANSMISSAO:40'); UPDATE VENDAS SET STATUS = 'TRANSMITIDO' WHERE CODIGO = 40; X = RDB$SET_CONTEXT("
        "'USER_TRANSACTION', 'ZAVO_TRANSICAO_VENDA', NULL); END",
        "INSERT INTO COMPRAS (CODIGO, EMPRESA, FORNECEDOR, NOTAFISCAL, DATAENTRADA, TOTAL_NF, QTDE_PRODUTOS, "
        "ATUALIZADO) VALUES (60, 1, 8, '777', '2026-03-09', 900, 12, 'SIM')",
        "INSERT INTO BALANCO_ESTOQUE (CODIGO, FK_EMPRESA) VALUES (70, 1)",
        "INSERT INTO BALANCO_ESTOQUE_ITENS (FK_BALANCO, FK_PRODUTO, QTD_ATUAL, QTD_NOVO) VALUES (70, 20, 5, 3.5)",
    };
    for (const char* sql : fixture)
        Executar(c, sql);

    // Some expected values follow from the fixture. VIEW_VENDAS shows a discount of 10.00 percent,
    // from 20 off 200 in products. VIEW_FIN_CTARECEBER shows a balance of 25, from 40 less 15
    // paid. VIEW_BALANCO_ESTOQUE shows -1.5, from 3.5 counted against 5 on hand. VIEW_VENDAITEM
    // counts one of sale 40's two items; the item left out is the one with status 'C'.
    const struct
    {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT EMPRESA || '|' || EMP_NOME || '|' || EMP_CIDADE || '|' || EMP_UF || '|' || EMP_FONE FROM VIEW_EMPRESA",
         "1|LOJA DO ZE LTDA|CAMPINAS|SP|1933334444"},
        {"SELECT CODIGO || '|' || NOME || '|' || ATIVO FROM VIEW_CLIENTES", "10|ANA SILVA|SIM"},
        {"SELECT NOTAFISCAL || '|' || CLIENTE_NOME || '|' || CLIENTE_CPF_CNPJ || '|' || VENDEDOR_NOME || '|' || "
         "FORMA_PAGTO_NOME || '|' || CAST(VALOR_LIQUIDO AS VARCHAR(20)) || '|' || PERCENTUAL_DESCONTO_CALCULADO || '|' || "
         "NFE_CHAVE_ACESSO || '|' || STATUS_NFE || '|' || SITUACAO_FISCAL || '|' || MEIO_PAGAMENTO || '|' || "
         "IBPT_TRIB_FEDERAL || '|' || IBPT_TRIB_ESTADUAL FROM VIEW_VENDAS WHERE CODIGO = 40",
         "123|ANA SILVA|123.456.789-09|JOAO VENDEDOR|CREDIARIO|180.0000|10.00|"
         "35260312345678000195550010000001231000001230|AUTORIZADA|FISCAL|PRAZO|8.5000|12.0000"},
        {"SELECT COUNT(*) || '|' || MIN(PRODUTO_DESCRICAO) || '|' || MIN(VALOR_TOTAL_ITEM) || '|' || MIN(DATA_VENDA) "
         "FROM VIEW_VENDAITEM WHERE CODIGO_CLIENTE = 10", "1|CAFE 500G|180.0000|2026-03-10"},
        {"SELECT ID || '|' || USER_NOME || '|' || STATUS FROM VIEW_CAIXA", "1|MARIA|ABERTO"},
        {"SELECT LIST(PARCELA || ':' || VENCIMENTO || ':' || VALOR_ORIGINAL, ' ') FROM "
         "(SELECT * FROM VIEW_FATURAS WHERE EMPRESA = 1 AND ID_VENDA = 40 ORDER BY DATA_EMISSAO, VENCIMENTO, DOCUMENTO)",
         "1:2026-04-10:40.0000 2:2026-05-10:40.0000"},
        {"SELECT NOME_CLIENTE || '|' || BLOQUEADO || '|' || FORMAPAGAMENTO || '|' || VALOR_PAGO || '|' || "
         "VALOR_SALDO || '|' || VALOR_DIFERENCA || '|' || QUITADO FROM VIEW_FIN_CTARECEBER WHERE CODIGO = 50",
         "ANA SILVA|NAO|CREDIARIO|15.0000|25.0000|25.0000|NAO"},
        {"SELECT COUNT(*) || '|' || MIN(PARCELA_INFO) || '|' || MIN(NOME_VENDEDOR) || '|' || MIN(ENDERECO_COMPLETO) "
         "FROM VIEW_BOLETOS WHERE IDVENDA = 40",
         "2|1/2|JOAO VENDEDOR|RUA A, 12 - CENTRO - CAMPINAS/SP - CEP: 13010-000"},
        {"SELECT FORNECEDOR_NOME || '|' || DATA_ENTRADA || '|' || VLR_TOTAL || '|' || QTDE_TOTAL || '|' || BAIXADO "
         "FROM VIEW_COMPRAS", "DISTRIBUIDORA Y|2026-03-09|900.0000|12.0000|SIM"},
        {"SELECT CODIGO_BANCO || '|' || NOME_BANCO || '|' || DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS",
         "341|ITAU|ITAU AG: 0001 C/C: 12345 - LOJA DO ZE"},
        {"SELECT CODIGO_PLANO || '|' || NOME || '|' || NOME_PAI FROM VIEW_PLANOCONTAS WHERE CODIGO = 205",
         "1.1.01|VENDAS DE MERCADORIAS|RECEITAS OPERACIONAIS"},
        {"SELECT CODIGO_PEDIDO || '|' || PRODUTO_REFERENCIA || '|' || VALOR_UNITARIO || '|' || QUANTIDADE || '|' || "
         "VALOR_DESCONTO FROM VIEW_PEDIDOSITENS", "30|P20|15.0000|2.0000|3.0000"},
        {"SELECT REFERENCIA || '|' || PRODUTO_DESCRICAO || '|' || QTD_DIFERENCA FROM VIEW_BALANCO_ESTOQUE "
         "WHERE FK_BALANCO = 70", "P20|CAFE 500G|-1.5000"},
        {"SELECT ROMANEIO || '|' || CLIENTE_DDD || '|' || TRANSPORTADORA_NOME || '|' || TRANSPORTADORA_VOLUME || '|' || "
         "TRANSPORTADORA_FRETE_STATUS || '|' || SITUACAO_ENTREGA || '|' || DIAS_ATRASO_ENTREGA || '|' || "
         "VENDEDOR_NOME FROM VIEW_ROMANEIO WHERE EMPRESA = 1 AND NUMERO_NOTAFISCAL = 123",
         "40|19|TRANSPORTES X|3.0000|POR CONTA DO DESTINATARIO|ATRASADA|2|JOAO VENDEDOR"},
        {"SELECT TIPONF || '|' || PEDIDO || '|' || NOTAFISCAL || '|' || EMISSAO || '|' || CLIENTE_NOME || '|' || "
         "NF_VALOR_TOTAL FROM VIEW_NOTAFISCAL WHERE TIPONF = 'NFE'",
         "NFE|30|123|2026-03-10 10:30:00.0000|ANA SILVA|180.0000"},
        {"SELECT ID_USUARIO || '|' || SENHA FROM USUARIOS WHERE ID_USUARIO = 3", "3|hash"},
    };
    // Some cases also rest on rows the base schema provides, such as chart entry 205 and its
    // parent, and on CURRENT_DATE. Order 30 was due two days ago, so VIEW_ROMANEIO reads ATRASADA
    // with 2 days late, and VIEW_BOLETOS counts 2 of the 3 instalments.
    for (const auto& caso : casos)
        EXPECT_EQ(Texto(c, caso.sql), QString::fromUtf8(caso.esperado)) << caso.sql;
}

} // namespace
