// The fiscal rules of TUtilitarios on a database with the full schema (base and upgrades) and an
// active company: CFOP choice and texts, state and NCM checks, the IBS/CBS look-ups and the
// fiscal values of a product's last purchase.

#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSessoes.h"

namespace {

// Runs TUtilitarios' fiscal look-ups against a test database and compares their results with rows
// each test inserts. The UtilitariosFiscal fixture registers companies 1 and 2, gives company 1 a
// state and its default in-state and out-of-state CFOPs, and activates it. Each test then adds
// customers, products, NCM rows or purchases through executar and calls the look-ups.
// CompraComoChegouRetido extends that fixture with six purchases that differ in company, posting
// and cancellation, so the purchase-item tests can see which item is chosen and how its stored
// totals become per-unit values. Failures show up either as log lines read through textoDoLog or
// as a thrown DbError.
Currency dinheiro(const char* texto) { return *Currency::fromXml(QString::fromLatin1(texto)); }

// Company 1 in SP (CFOP 5102 in the state, 6102 outside), active.
class UtilitariosFiscal : public TestSessoes
{
protected:
    // Company 2 is registered but left inactive: the NCM test gives it a product and the purchase
    // fixture gives it a purchase, and each must stay invisible while company 1 is active. The
    // ASSERT stops the test here if activation failed, so no later expectation runs without a
    // company.
    void SetUp() override
    {
        inserirEmpresa(1, QStringLiteral("Loja"));
        inserirEmpresa(2, QStringLiteral("Filial"));
        // These two CFOPs are what GetCFOP falls back on when a customer has none of its own: 5102
        // when the customer's state equals 'SP' and 6102 otherwise, as customers 3 and 4 of
        // CfopOfACustomer show.
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_UF = 'SP', NFE_CFOP_DENTRO_ET = 5102,"
                                " NFE_CFOP_FORA_ET = 6102 WHERE EMPRESA = 1"));
        empresa.DefinirEmpresaAtiva(1);
        ASSERT_TRUE(empresa.EmpresaSelecionada());
    }

    // The lines are joined with newlines so a test can either require an empty log by comparing
    // with QString() or look for one message with contains.
    [[nodiscard]] QString textoDoLog() const { return linhasMensagens().join(u'\n'); }

    // No test here inserts CAD_CST_IBS_CBS rows, so their ids are read by classification code, and
    // the caller asserts that each id is positive before using it.
    int idDaClassificacao(const char* cClassTrib)
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT ID FROM CAD_CST_IBS_CBS WHERE CCLASSTRIB = :C"));
        q.param(QStringLiteral("C")).setString(QString::fromLatin1(cClassTrib));
        q.open();
        return q.field(QStringLiteral("ID")).asInteger();
    }

};

// Every customer case runs through three look-ups, so one table of cases shows how an own CFOP,
// the customer's state and the product's two CFOPs combine.
TEST_F(UtilitariosFiscal, CfopOfACustomer)
{
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF, CFOP) VALUES (1, 'Própria SP', 'SP', 5405)"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF, CFOP) VALUES (2, 'Própria RJ', 'RJ', 5405)"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF) VALUES (3, 'Mesmo estado', 'SP')"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF, CFOP) VALUES (4, 'Outro estado', 'MG', 0)"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF) VALUES (5, 'Minúsculas', 'sp')"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (6, 'Sem estado')"));
    executar(QStringLiteral(
        "INSERT INTO CAD_PRODUTOS (CODIGO, DESCRICAO, CFOP_DENTRO_ESTADO, CFOP_FORA_ESTADO) VALUES (25, 'P', 5405, 6404)"));

    struct Caso
    {
        int cliente;
        int cfop;             // GetCFOP
        int cfopProduto;      // GetCFOPProduto of product 25
        bool mesmaUF;         // GetChecarMesmaUF
        const char* nome;
    };
    // Traced: customer 2 has its own 5405, which GetCFOP returns even though the customer is in
    // RJ, yet GetCFOPProduto gives product 25's out-of-state 6404 because RJ differs from SP.
    // Customer 4's CFOP 0 counts as none, so the company's 6102 applies. Customer 5's 'sp' does
    // not equal 'SP', and customer 6 has no state, so both fall out of state. An unknown customer
    // and customer 0 give 0 and true.
    const Caso casos[] = {
        {1, 5405, 5405, true, "own CFOP, same state"},
        {2, 5405, 6404, false, "own CFOP whatever the state"},
        {3, 5102, 5405, true, "same state"},
        {4, 6102, 6404, false, "other state"},
        {5, 6102, 6404, false, "states compared exactly"},
        {6, 6102, 6404, false, "no state"},
        {99, 0, 0, true, "unknown customer"},
        {0, 0, 0, true, "customer 0"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TUtilitarios::GetCFOP(c.cliente), c.cfop) << c.nome;
        EXPECT_EQ(TUtilitarios::GetCFOPProduto(c.cliente, 25), c.cfopProduto) << c.nome;
        EXPECT_EQ(TUtilitarios::GetChecarMesmaUF(c.cliente), c.mesmaUF) << c.nome;
    }
    // A known in-state customer with an unknown product still gives 0, and the empty log below
    // shows that none of these missing rows counts as an error.
    EXPECT_EQ(TUtilitarios::GetCFOPProduto(3, 999), 0);
    EXPECT_EQ(textoDoLog(), QString());
}

// Each look-up here catches its failure, logs it and returns a neutral value instead of throwing:
// 0 for a CFOP, true for the same-state check, false for the NCM check and an empty text for a
// description.
TEST_F(UtilitariosFiscal, WithoutACompanyOrADatabaseTheNeutralValuesAreLogged)
{
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, END_UF) VALUES (4, 'Outro estado', 'MG')"));
    empresa.LimparSessao();
    EXPECT_EQ(TUtilitarios::GetCFOP(4), 0);
    EXPECT_TRUE(TUtilitarios::GetChecarMesmaUF(4));
    EXPECT_FALSE(TUtilitarios::ChecarNCMProduto(QStringLiteral("MART")));
    // The log line carries the method's name and the reason 'Nenhuma empresa ativa.'. For
    // GetChecarMesmaUF only the prefix is checked.
    EXPECT_TRUE(textoDoLog().contains(QStringLiteral("[ERRO] SQL_ERRO: Erro em GetCFOP: Nenhuma empresa ativa.")));
    EXPECT_TRUE(textoDoLog().contains(QStringLiteral("Erro em GetChecarMesmaUF: ")));

    // The company is restored and the connection closed, so this time each call gets past the
    // company check, reaches the database and fails there, and still gives the same neutral
    // values.
    empresa.DefinirEmpresaAtiva(1);
    dm.DBConexao.close();
    EXPECT_EQ(TUtilitarios::GetCFOP(4), 0);
    EXPECT_EQ(TUtilitarios::GetCFOPProduto(4, 25), 0);
    EXPECT_TRUE(TUtilitarios::GetChecarMesmaUF(4));
    EXPECT_FALSE(TUtilitarios::ChecarNCMProduto(QStringLiteral("MART")));
    // CFOP 5102 has a description in the schema's own CFOP rows, as CfopOfTheCustomerAndItsTexts
    // shows, so the empty text here comes from the failure.
    EXPECT_EQ(TUtilitarios::GetCFOPDescricao(5102), QString());
    EXPECT_TRUE(textoDoLog().contains(QStringLiteral("Erro em ChecarNCMProduto: ")));
}

// In the cases below, ChecarNCMProduto is true for a reference of the active company whose product
// has no NCM or has an NCM code missing from CAD_NCM. It is false otherwise.
TEST_F(UtilitariosFiscal, NcmMissingFromTheNcmTable)
{
    executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (10, '22021000', 'Águas')"));
    // Each row holds company, reference and ID_NCM as SQL literals spliced into the insert. ID_NCM
    // holds an NCM code that is matched against CAD_NCM.CODIGO: 'CONHECIDO' with '22021000' is
    // found, although that row's ID is 10.
    const char* produtos[][3] = {
        {"1", "'SEMNCM'", "NULL"},
        {"1", "'DESCONHECIDO'", "'99999999'"},
        {"1", "'CONHECIDO'", "'22021000'"},
        {"2", "'OUTRA'", "'99999999'"},
    };
    for (const auto& p : produtos) {
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (EMPRESA, REFERENCIA, DESCRICAO, ID_NCM) VALUES (%1, %2, 'P', %3)")
                     .arg(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]), QString::fromLatin1(p[2])));
    }
    // 'OUTRA' also has an unknown NCM but belongs to company 2, so it gives false, just like
    // 'NENHUMA', a reference that no product has.
    const std::pair<const char*, bool> casos[] = {
        {"SEMNCM", true}, {"DESCONHECIDO", true}, {"CONHECIDO", false}, {"OUTRA", false}, {"NENHUMA", false},
    };
    for (const auto& [referencia, esperado] : casos)
        EXPECT_EQ(TUtilitarios::ChecarNCMProduto(QString::fromLatin1(referencia)), esperado) << referencia;
}

// GetCFOPCliente returns the customer's own CFOP column, and 0 when that column is NULL or the
// customer does not exist. It does not fall back to the company's CFOPs as GetCFOP does for
// customer 2.
TEST_F(UtilitariosFiscal, CfopOfTheCustomerAndItsTexts)
{
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME, CFOP) VALUES (1, 'Ana', 6108)"));
    executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, NOME) VALUES (2, 'Bruno')"));
    EXPECT_EQ(TUtilitarios::GetCFOPCliente(1), 6108);
    EXPECT_EQ(TUtilitarios::GetCFOPCliente(2), 0);
    EXPECT_EQ(TUtilitarios::GetCFOPCliente(99), 0);

    executar(QStringLiteral(
        "INSERT INTO CAD_CFOP (CODIGO, DESCRICAO, DETALHE) VALUES (7, 'Venda de produção do estabelecimento "
        "em operação com substituição tributária, na condição de contribuinte substituto', 'Classificam-se neste código as "
        "operações de ação')"));
    const QString descricao = TUtilitarios::GetCFOPDescricao(7);
    // The description comes back upper-cased, accents included, and cut to 60 characters: the
    // stored text is longer, and the cut falls inside 'SUBSTITUIÇÃO', leaving 'SUBSTIT'.
    EXPECT_EQ(descricao, QStringLiteral("VENDA DE PRODUÇÃO DO ESTABELECIMENTO EM OPERAÇÃO COM SUBSTIT"));
    EXPECT_EQ(descricao.size(), 60);
    // The detail is upper-cased the same way; it is shorter than 60 characters, so it comes back
    // whole.
    EXPECT_EQ(TUtilitarios::GetCFOPDetalhe(7), QStringLiteral("CLASSIFICAM-SE NESTE CÓDIGO AS OPERAÇÕES DE AÇÃO"));
    // This test does not insert CFOP 5102, so its text comes from the CFOP rows that the schema
    // itself holds.
    EXPECT_EQ(TUtilitarios::GetCFOPDescricao(5102), QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS"));
    // An unknown code gives empty texts, and the empty log shows that this is not treated as an
    // error.
    EXPECT_EQ(TUtilitarios::GetCFOPDescricao(1), QString());
    EXPECT_EQ(TUtilitarios::GetCFOPDetalhe(1), QString());
    EXPECT_EQ(textoDoLog(), QString());
}

// GetCSTIBSCBSCampo returns a column of the classification row as text and GetCSTIBSCBSCampoValor
// returns one as Currency. Unlike the CFOP look-ups, they let errors reach the caller as DbError
// instead of logging them.
TEST_F(UtilitariosFiscal, IbsCbsSituationColumns)
{
    const int integral = idDaClassificacao("000001");
    const int reduzida = idDaClassificacao("200028");
    ASSERT_GT(integral, 0);
    ASSERT_GT(reduzida, 0);
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(integral, QStringLiteral("CST_CODIGO")), QStringLiteral("000"));
    // The column name is matched without regard to case: 'cclasstrib' reads CCLASSTRIB.
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(integral, QStringLiteral("cclasstrib")), QStringLiteral("000001"));
    // Classification 200028 carries a reduction of 60 for both IBS and CBS in the schema's rows,
    // read back here as Currency(60).
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampoValor(reduzida, QStringLiteral("PRED_IBS")), Currency(60));
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampoValor(reduzida, QStringLiteral("PRED_CBS")), Currency(60));
    // Ids 0 and -1, and one beyond the table, give an empty text or a zero Currency without
    // throwing.
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(0, QStringLiteral("CST_CODIGO")), QString());
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampoValor(-1, QStringLiteral("PRED_IBS")), Currency());
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(100000, QStringLiteral("CST_CODIGO")), QString());

    // Marking the classification inactive hides it from both look-ups, exactly as a missing id
    // would.
    executar(QStringLiteral("UPDATE CAD_CST_IBS_CBS SET ATIVO = 'NAO' WHERE CCLASSTRIB = '200028'"));
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampo(reduzida, QStringLiteral("CST_CODIGO")), QString());
    EXPECT_EQ(TUtilitarios::GetCSTIBSCBSCampoValor(reduzida, QStringLiteral("PRED_IBS")), Currency());

    // Only the table's own columns reach the statement; anything else is refused before SQL.
    for (const char* campo : {"NAO_EXISTE", "CST_CODIGO FROM RDB$DATABASE --", "1", ""}) {
        // Each refused name throws DbError from both methods, the same type that the database
        // failure below gives.
        EXPECT_THROW((void)TUtilitarios::GetCSTIBSCBSCampo(integral, QString::fromLatin1(campo)), DbError) << campo;
        EXPECT_THROW((void)TUtilitarios::GetCSTIBSCBSCampoValor(integral, QString::fromLatin1(campo)), DbError) << campo;
    }
    // Database errors reach the caller.
    dm.DBConexao.close();
    EXPECT_THROW((void)TUtilitarios::GetCSTIBSCBSCampo(integral, QStringLiteral("CST_CODIGO")), DbError);
}

// GetAliquotaNCM takes an NCM code, finds its CAD_NCM row and returns the named rate from that
// row's active REFORMA_TRIBUTARIA_NCM entry, or a zero Currency when there is none.
TEST_F(UtilitariosFiscal, AliquotaNcmThroughTheNcmTable)
{
    executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (10, '22021000', 'Águas')"));
    executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (11, '10063021', 'Arroz')"));
    executar(QStringLiteral(
        "INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ALIQUOTA_CBS, ALIQUOTA_IBS_UF, ATIVO) VALUES (10, 0.9, 0.1, 'SIM')"));
    // NCM 10 also gets an inactive row with a CBS rate of 5; the expected 0.9 below shows that
    // only the active row is read.
    executar(QStringLiteral(
        "INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ALIQUOTA_CBS, ATIVO) VALUES (10, 5, 'NAO')"));
    // NCM 11's only rate row is inactive, so its look-up gives zero.
    executar(QStringLiteral(
        "INSERT INTO REFORMA_TRIBUTARIA_NCM (ID_NCM, ALIQUOTA_CBS, ATIVO) VALUES (11, 3, 'NAO')"));

    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(QStringLiteral("22021000"), QStringLiteral("ALIQUOTA_CBS")), dinheiro("0.9"));
    // The column name is accepted in lower case as well.
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(QStringLiteral("22021000"), QStringLiteral("aliquota_ibs_uf")), dinheiro("0.1"));
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(QStringLiteral("10063021"), QStringLiteral("ALIQUOTA_CBS")), Currency());
    // An NCM code unknown to CAD_NCM and a blank code both give zero without throwing.
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(QStringLiteral("99999999"), QStringLiteral("ALIQUOTA_CBS")), Currency());
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(QStringLiteral("  "), QStringLiteral("ALIQUOTA_CBS")), Currency());
    // The NCM is compared as passed: the link's id is not an NCM code.
    EXPECT_EQ(TUtilitarios::GetAliquotaNCM(QStringLiteral("10"), QStringLiteral("ALIQUOTA_CBS")), Currency());
    // PRED_IBS belongs to the IBS/CBS classification table, not to the rate table, and 'N.CODIGO'
    // is a qualified name; both are refused with DbError.
    EXPECT_THROW((void)TUtilitarios::GetAliquotaNCM(QStringLiteral("22021000"), QStringLiteral("PRED_IBS")), DbError);
    EXPECT_THROW((void)TUtilitarios::GetAliquotaNCM(QStringLiteral("22021000"), QStringLiteral("N.CODIGO")), DbError);
    dm.DBConexao.close();
    // With the connection closed this look-up throws rather than logging, like the classification
    // look-ups.
    EXPECT_THROW((void)TUtilitarios::GetAliquotaNCM(QStringLiteral("22021000"), QStringLiteral("ALIQUOTA_CBS")), DbError);
}

// The purchases a sale's retained ST may come from: product 25 bought by the box of 12 in the
// active company, then later, sharing the supplier's code "ABC-1", product 26; product 25 again
// later in the other company, in a purchase not posted and in one its supplier cancelled.
class CompraComoChegouRetido : public UtilitariosFiscal
{
protected:
    // Purchases are inserted not posted and not cancelled, their items are added, and only then
    // are they given their real states from estados. Purchase 1 is product 25's only purchase that
    // is in company 1, posted and not cancelled: purchases 3, 4 and 5 also hold 25 but each fails
    // one of those conditions, and purchase 2 holds 26.
    void SetUp() override
    {
        UtilitariosFiscal::SetUp();
        // All five products share the manufacturer code 'ABC-1', and every item stores that code
        // in PRODUTO, so only IDPRODUTO tells product 25's items apart from product 26's.
        for (int p : {25, 26, 27, 28, 29})
            executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, DESCRICAO, CODIGO_FABRICANTE) VALUES (%1, 'P', 'ABC-1')")
                         .arg(p));
        // Purchases 2 to 5 are dated after purchase 1, so product 25 has later purchases in every
        // excluded form. Purchase 6 is the earliest and holds only products 27 and 28.
        compra(1, 1, "2025-06-01", "SIM", "NAO");
        compra(2, 1, "2025-07-01", "SIM", "NAO");
        compra(3, 2, "2025-08-01", "SIM", "NAO");
        compra(4, 1, "2025-09-01", "NAO", "NAO");
        compra(5, 1, "2025-10-01", "SIM", "SIM");
        compra(6, 1, "2025-05-01", "SIM", "NAO");
        // Two boxes of 12: 24 units.
        item(1, 25, "DESCRICAO, QUANTIDADE, QTDE_FRACIONADO, ICMS, ICMS_VALOR, PREDBCST, VBCST, PICMSST, VICMSST, PST,"
                    " VBCSTRET, VICMSSTRET, VICMSSUBSTITUTO, PREDBCEFET, VBCEFET, PICMSEFET, VICMSEFET",
             "'Caixa', 2, 12, 18, 43.2, 10, 264, 12, 31.68, 18, 240, 43.2, 12, 5, 240, 17, 40.8");
        // Purchase 2's item is product 26 and the others are product 25. All of them carry a
        // retained base of 999 and a tax of 99, so choosing any of them instead of purchase 1
        // shows at once in VBCSTRet.
        for (int c : {2, 3, 4, 5})
            item(c, c == 2 ? 26 : 25, "QUANTIDADE, VBCSTRET, VICMSSTRET", "1, 999, 99");
        // Product 27: bought by the unit, with no quantity; product 28: a tail of exactly 5.
        item(6, 27, "QUANTIDADE, ICMS, PICMSST, PST, PREDBCEFET, PICMSEFET, PREDBCST", "0, 18, 12, 1.5, 5, 17, 10");
        // Product 28's 2 units split the values 0.0001 and 0.0003, and each half lies exactly
        // midway between two four-place amounts.
        item(6, 28, "QUANTIDADE, ICMS_VALOR, VBCST", "2, 0.0001, 0.0003");
        // Posted (and cancelled) once their items are in, as the program writes them.
        for (const auto& [codigo, baixada, cancelada] : estados)
            executar(QStringLiteral("UPDATE COMPRAS SET ATUALIZADO = '%2' WHERE CODIGO = %1")
                         .arg(codigo)
                         .arg(QString::fromLatin1(baixada)));
        // ATUALIZADO is written for every purchase before any CANCELADA_FORNECEDOR, each as a
        // separate UPDATE issued after the items exist.
        for (const auto& [codigo, baixada, cancelada] : estados)
            executar(QStringLiteral("UPDATE COMPRAS SET CANCELADA_FORNECEDOR = '%2' WHERE CODIGO = %1")
                         .arg(codigo)
                         .arg(QString::fromLatin1(cancelada)));
    }

    // Inserts the purchase as not posted and not cancelled and records its intended flags in
    // estados, which SetUp applies once the items are in.
    void compra(int codigo, int empresaCompra, const char* data, const char* baixada, const char* cancelada)
    {
        executar(QStringLiteral("INSERT INTO COMPRAS (CODIGO, EMPRESA, DATAENTRADA, ATUALIZADO, CANCELADA_FORNECEDOR) "
                                "VALUES (%1, %2, '%3', 'NAO', 'NAO')")
                     .arg(codigo)
                     .arg(empresaCompra)
                     .arg(QString::fromLatin1(data)));
        estados.push_back({codigo, baixada, cancelada});
    }
    // One entry per compra call, in call order: the purchase code, then the ATUALIZADO and
    // CANCELADA_FORNECEDOR values to write later.
    std::vector<std::tuple<int, const char*, const char*>> estados;
    // colunas and valores are spliced into the statement as raw SQL, so valores must be SQL
    // literals in the same order as colunas. CODIGO is set to the purchase code, and the tests
    // read it back as the item's ID.
    void item(int compraItem, int produto, const char* colunas, const char* valores)
    {
        executar(QStringLiteral("INSERT INTO COMPRAS_ITENS (CODIGO, IDPRODUTO, ASSOCIAR_AUTO, PRODUTO, %1) "
                                "VALUES (%2, %3, 'SIM', 'ABC-1', %4)")
                     .arg(QString::fromLatin1(colunas))
                     .arg(compraItem)
                     .arg(produto)
                     .arg(QString::fromLatin1(valores)));
    }
};

TEST_F(CompraComoChegouRetido, TheProductsOwnPostedPurchasePerUnit)
{
    // Both operations run over the same data and must agree field by field.
    for (const auto& operacao : {&TUtilitarios::GetCompraItemFiscal, &TUtilitarios::GetItemFiscal}) {
        const auto item = operacao(QStringLiteral("25"));
        ASSERT_NE(item, nullptr);
        // Not product 26's later item of the same supplier's code, nor the other company's, the
        // one not posted or the cancelled one.
        EXPECT_EQ(item->ID, 1);
        EXPECT_EQ(item->Descricao, QStringLiteral("Caixa"));
        EXPECT_EQ(item->QTDE, Currency(2));
        // UNIDADES is QUANTIDADE times QTDE_FRACIONADO: 2 boxes of 12 give 24, while QTDE keeps
        // the 2 boxes.
        EXPECT_EQ(item->UNIDADES, Currency(24));
        EXPECT_EQ(item->PICMS, Currency(18));
        // Stored values are divided by the 24 units, so ICMS_VALOR 43.2 / 24 = 1.8, while the rate
        // PICMS 18 is copied unchanged.
        EXPECT_EQ(item->VICMS, dinheiro("1.8"));
        EXPECT_EQ(item->PREDBCST, Currency(10));
        // VBCST 264 / 24 = 11.
        EXPECT_EQ(item->VBCST, Currency(11));
        EXPECT_EQ(item->PICMSST, Currency(12));
        // VICMSST 31.68 / 24 = 1.32.
        EXPECT_EQ(item->VICMSST, dinheiro("1.32"));
        EXPECT_EQ(item->PST, Currency(18));
        // The retained values are divided too: VBCSTRET 240 / 24 = 10, VICMSSTRET 43.2 / 24 = 1.8
        // and VICMSSUBSTITUTO 12 / 24 = 0.5.
        EXPECT_EQ(item->VBCSTRet, Currency(10));
        EXPECT_EQ(item->VICMSSTRet, dinheiro("1.8"));
        EXPECT_EQ(item->VICMSSubstituto, dinheiro("0.5"));
        // The Total fields keep the item's stored values undivided.
        EXPECT_EQ(item->TotalVBCSTRet, Currency(240));
        EXPECT_EQ(item->TotalVICMSSTRet, dinheiro("43.2"));
        EXPECT_EQ(item->TotalVICMSSubstituto, Currency(12));
        EXPECT_EQ(item->PREDBCEfet, Currency(5));
        // VBCEFET 240 / 24 = 10 and VICMSEFET 40.8 / 24 = 1.7.
        EXPECT_EQ(item->VBCEfet, Currency(10));
        EXPECT_EQ(item->PICMSEfet, Currency(17));
        EXPECT_EQ(item->VICMSEfet, dinheiro("1.7"));
    }
    // Product 26's own purchase is its own, whatever code product 25 shares with it.
    const auto outro = TUtilitarios::GetCompraItemFiscal(QStringLiteral("26"));
    ASSERT_NE(outro, nullptr);
    // Purchase 2 holds product 26 with QUANTIDADE 1 and no QTDE_FRACIONADO, so the 999 is divided
    // by a single unit.
    EXPECT_EQ(outro->ID, 2);
    EXPECT_EQ(outro->VBCSTRet, Currency(999));
}

// With zero units no value is divided, so every per-unit amount stays zero while the rates are
// copied as stored.
TEST_F(CompraComoChegouRetido, QuantityZeroKeepsTheRatesOnly)
{
    const auto item = TUtilitarios::GetCompraItemFiscal(QStringLiteral("27"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->UNIDADES, Currency());
    EXPECT_EQ(item->PICMS, Currency(18));
    EXPECT_EQ(item->PICMSST, Currency(12));
    EXPECT_EQ(item->PST, dinheiro("1.5"));
    EXPECT_EQ(item->PREDBCEfet, Currency(5));
    EXPECT_EQ(item->PICMSEfet, Currency(17));
    EXPECT_EQ(item->PREDBCST, Currency(10));
    for (Currency unitario : {item->VICMS, item->VBCST, item->VICMSST, item->VBCSTRet, item->VICMSSTRet,
                              item->VICMSSubstituto, item->VBCEfet, item->VICMSEfet})
        EXPECT_EQ(unitario, Currency());
}

TEST_F(CompraComoChegouRetido, PerUnitValuesRoundOnceToEven)
{
    // Product 28 has 2 units: 0.0001 / 2 = 0.00005 and 0.0003 / 2 = 0.00015, each exactly half a
    // step of the fourth decimal, so rounding to the even digit gives 0 and 0.0002.
    const auto item = TUtilitarios::GetCompraItemFiscal(QStringLiteral("28"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->VICMS, Currency());          // 0.00005 -> 0.0000
    EXPECT_EQ(item->VBCST, dinheiro("0.0002"));  // 0.00015 -> 0.0002
}

TEST_F(CompraComoChegouRetido, NothingWithoutAPostedPurchaseOfTheCompany)
{
    // 29 was never bought; the other company sees only its own purchase of 25.
    for (const char* produto : {"29", "999", "", "   ", "abc"})
        EXPECT_EQ(TUtilitarios::GetCompraItemFiscal(QString::fromLatin1(produto)), nullptr) << produto;
    // None of those look-ups counts as an error, so the log stays empty.
    EXPECT_EQ(textoDoLog(), QString());
    // Company 2's only purchase of product 25 is purchase 3, and product 27 was bought only in
    // company 1.
    empresa.DefinirEmpresaAtiva(2);
    const auto daFilial = TUtilitarios::GetCompraItemFiscal(QStringLiteral("25"));
    ASSERT_NE(daFilial, nullptr);
    EXPECT_EQ(daFilial->ID, 3);
    EXPECT_EQ(TUtilitarios::GetCompraItemFiscal(QStringLiteral("27")), nullptr);

    // A failure gives nothing and is logged under one name for both operations.
    dm.DBConexao.close();
    EXPECT_EQ(TUtilitarios::GetItemFiscal(QStringLiteral("25")), nullptr);
    EXPECT_TRUE(textoDoLog().contains(QStringLiteral("[ERRO] SQL_ERRO: Erro em GetCompraItemFiscal: ")));
}

} // namespace
