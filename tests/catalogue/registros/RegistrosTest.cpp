// The five data records on a real embedded database: IBPT rates by origin, customers by id and
// by document, suppliers and carriers by document and id, products by code and maker code, and
// which loads clear the record and which keep it.

#include <type_traits>

#include <gtest/gtest.h>

#include "catalogue/registros/TClienteRecord.h"
#include "catalogue/registros/TFornecedorRecord.h"
#include "catalogue/registros/TIBPT.h"
#include "catalogue/registros/TProduto.h"
#include "catalogue/registros/TTransporta.h"
#include "nfe/model/NFeTotais.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestCatalogo.h"

namespace {

using Registros::TClienteRecord;
using Registros::TFornecedorRecord;
using Registros::TIBPT;
using Registros::TProduto;
using Registros::TTransporta;

// Fixture for every test below: SetUp runs prepararEmpresa before each test, and the helpers write
// rows through executar with named bindings, so values such as the quote in a maker code go in as
// data and not as SQL text.
class RegistrosTeste : public TestCatalogo
{
protected:
    // Every IBPT row gets the same four rates (national 13.45, imported 24.5, state 18, municipal
    // 2.25), and only the NCM in ID and the exception code vary, so the rate a test reads back
    // shows which column or row the lookup chose.
    void inserirIBPT(const QString& ncm, const QString& ex)
    {
        executar(QStringLiteral("INSERT INTO CAD_IBPT (ID, EXTIPI, ALIQ_NACIONAL, ALIQ_IMPORTADO, ALIQ_ESTADUAL, "
                                "ALIQ_MUNICIPAL) VALUES (:ID, :EX, 13.45, 24.5, 18, 2.25)"),
                 {{"ID", ncm}, {"EX", ex}});
    }

    // The row is stored untidy on purpose: the name has spaces around it, the phone is split into
    // DDD '(11)' and '9999-9999', and the CEP has a hyphen, so the tests can see how loading trims
    // and strips. The code returned is MAX(CODIGO), which is the new row's only while codes grow
    // with each insert.
    int inserirCliente(const QString& documento)
    {
        executar(QStringLiteral(
                     "INSERT INTO CAD_CLIENTES (NOME, NOME_FANTASIA, CPF_CNPJ, EMAIL, END_ENDERECO, END_NUMERO, "
                     "END_COMPLEMENTO, END_REFERENCIA, END_BAIRRO, END_IDCIDADE, END_CIDADE, END_IDUF, END_UF, "
                     "END_CEP, DDD_FONE, FONE) VALUES ('  Maria Souza ', 'Mercadinho', :DOC, 'maria@exemplo.com.br', "
                     "'Av. Paulista', '1000', 'ap 5', 'perto do metrô', 'Bela Vista', 3550308, 'São Paulo', 35, "
                     "'SP', '01310-100', '(11)', '9999-9999')"),
                 {{"DOC", documento}});
        return valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM CAD_CLIENTES"));
    }

    // The table name is spliced in with arg because identifiers cannot be bound, while name and
    // document are bound. Suppliers and carriers get the same address, phone, IE and e-mail, and
    // the return is that table's MAX(CODIGO).
    int inserirParte(const QString& tabela, const QString& documento, const QString& nome)
    {
        executar(QStringLiteral("INSERT INTO %1 (NOME, CPF_CNPJ, RG_IE, END_ENDERECO, END_NUMERO, END_COMPLEMENTO, "
                                "END_BAIRRO, END_IDCIDADE, END_CIDADE, END_IDUF, END_UF, END_CEP, FONE, EMAIL) "
                                "VALUES (:NOME, :DOC, '123456789', 'Rua A', '10', 'sala 2', 'Centro', 3304557, "
                                "'Rio de Janeiro', 33, 'RJ', '20040-020', '2133334444', 'contato@parte.com.br')")
                     .arg(tabela),
                 {{"NOME", nome}, {"DOC", documento}});
        return valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM %1").arg(tabela));
    }

    // Each test starts by preparing the company through the base fixture, before any helper writes
    // to the database.
    void SetUp() override { prepararEmpresa(); }
};

// One row of the origin table: the product origin code and the expected federal rate as decimal
// text, which the test turns into money with dinheiro.
struct CasoOrigem
{
    int origem;
    const char* federal;
};

// Adds GoogleTest parameters to the records fixture, so each CasoOrigem runs on its own freshly
// prepared database.
class OrigemIBPT : public RegistrosTeste, public ::testing::WithParamInterface<CasoOrigem>
{
};

// With no exception code, origins 0, 3, 4 and 5 must pick the national column (13.45) and 1, 2, 6,
// 7 and 8 the imported one (24.5). The state and municipal rates are the same whatever the origin.
TEST_P(OrigemIBPT, NationalOrImportedRateByOrigin)
{
    inserirIBPT(QStringLiteral("22030000"), QString());
    TIBPT ibpt;
    ibpt.GetIBPT(QStringLiteral("22030000"), QString(), GetParam().origem);
    EXPECT_EQ(ibpt.NCM, QStringLiteral("22030000"));
    EXPECT_EQ(ibpt.EXTIPI, QString());
    EXPECT_EQ(ibpt.ALiquotaFederal, dinheiro(GetParam().federal));
    EXPECT_EQ(ibpt.AliquotaEstadual, dinheiro("18"));
    EXPECT_EQ(ibpt.AliquotaMunicipal, dinheiro("2.25"));
}

// The lambda names each case after its origin, e.g. Origem6, so a failure shows which origin took
// the wrong rate.
INSTANTIATE_TEST_SUITE_P(Tabela, OrigemIBPT,
                         ::testing::Values(CasoOrigem{0, "13.45"}, CasoOrigem{3, "13.45"}, CasoOrigem{4, "13.45"},
                                           CasoOrigem{5, "13.45"}, CasoOrigem{1, "24.5"}, CasoOrigem{2, "24.5"},
                                           CasoOrigem{6, "24.5"}, CasoOrigem{7, "24.5"}, CasoOrigem{8, "24.5"}),
                         [](const auto& caso) { return "Origem" + std::to_string(caso.param.origem); });

// A lookup must match both NCM and exception code. A miss leaves the earlier values in place, as
// the planted "anterior" and state rate 1 show, and only Limpar resets them.
TEST_F(RegistrosTeste, IbptPairAndExceptionCode)
{
    inserirIBPT(QStringLiteral("22030000"), QStringLiteral("01"));
    TIBPT ibpt;
    ibpt.NCM = QStringLiteral("anterior");
    ibpt.AliquotaEstadual = dinheiro("1");
    ibpt.GetIBPT(QStringLiteral("22030000"), QString(), 0);  // only the "01" exception exists
    EXPECT_EQ(ibpt.NCM, QStringLiteral("anterior"));
    EXPECT_EQ(ibpt.AliquotaEstadual, dinheiro("1"));
    // Same exception but unknown NCM: the pair still fails to match, so the planted NCM stays.
    ibpt.GetIBPT(QStringLiteral("99999999"), QStringLiteral("01"), 0);
    EXPECT_EQ(ibpt.NCM, QStringLiteral("anterior"));
    // Both parts now match the "01" row, so the load overwrites the planted values with the row's
    // exception and state rate 18.
    ibpt.GetIBPT(QStringLiteral("22030000"), QStringLiteral("01"), 0);
    EXPECT_EQ(ibpt.EXTIPI, QStringLiteral("01"));
    EXPECT_EQ(ibpt.AliquotaEstadual, dinheiro("18"));
    ibpt.Limpar();
    EXPECT_EQ(ibpt.NCM, QString());
    EXPECT_EQ(ibpt.ALiquotaFederal, Currency(0));

    // A product without an exception (NULL) reads '' and finds the row stored without one.
    inserirIBPT(QStringLiteral("22030000"), QString());
    // Origin 2 is imported, so the product's nested IBPT must show 24.5. This shows that
    // GetIDProduto looks up the rates using the product's own origin.
    const int produto = inserirProduto({{"EXTIPI", QVariant()}, {"ID_CST_ORIGEM", 2}});
    TProduto p;
    p.GetIDProduto(produto);
    EXPECT_EQ(p.IBPT.NCM, QStringLiteral("22030000"));
    EXPECT_EQ(p.IBPT.ALiquotaFederal, dinheiro("24.5"));
}

// Both stored forms are tried against both typed forms, four lookups in all, and each must find
// the one row. The DELETE keeps a single customer per pass, and c is reused so each lookup
// overwrites the one before.
TEST_F(RegistrosTeste, CustomerByDocumentStoredWithOrWithoutPunctuation)
{
    for (const QString& armazenado : {QStringLiteral("11144477735"), QStringLiteral("111.444.777-35")}) {
        executar(QStringLiteral("DELETE FROM CAD_CLIENTES"));
        const int codigo = inserirCliente(armazenado);
        TClienteRecord c;
        for (const QString& digitado : {QStringLiteral("111.444.777-35"), QStringLiteral(" 11144477735 ")}) {
            c.GetCliente(digitado);
            EXPECT_EQ(c.IDCliente, codigo) << armazenado.toStdString() << " / " << digitado.toStdString();
            EXPECT_EQ(c.Documento, digitado);  // the text passed, untouched
            EXPECT_EQ(c.Nome, QStringLiteral("Maria Souza"));
            EXPECT_EQ(c.NomeFantasia, QStringLiteral("Mercadinho"));
            EXPECT_EQ(c.Email, QStringLiteral("maria@exemplo.com.br"));
        }
    }
    // A well-formed but unknown CPF finds nothing: id 0 and an empty name. Still, the typed
    // document is kept and the country is set to 1058 BRASIL even without a row.
    TClienteRecord c;
    c.GetCliente(QStringLiteral("529.982.247-25"));
    EXPECT_EQ(c.IDCliente, 0);
    EXPECT_EQ(c.Nome, QString());
    EXPECT_EQ(c.Documento, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(c.IDPais, 1058);
    EXPECT_EQ(c.Pais, QStringLiteral("BRASIL"));
}

// Loaded by id, the stored document comes back trimmed. The phone joins DDD and number with
// punctuation removed, '(11)' + '9999-9999' giving "1199999999", and CEP '01310-100' becomes the
// integer 1310100, losing its leading zero.
TEST_F(RegistrosTeste, CustomerById)
{
    const int codigo = inserirCliente(QStringLiteral(" 12.345.678/0001-95 "));
    TClienteRecord c;
    c.GetByID(codigo);
    EXPECT_EQ(c.IDCliente, codigo);
    EXPECT_EQ(c.Documento, QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(c.Nome, QStringLiteral("Maria Souza"));
    EXPECT_EQ(c.NomeFantasia, QString());  // only GetCliente reads them
    EXPECT_EQ(c.Email, QString());
    EXPECT_EQ(c.Endereco, QStringLiteral("Av. Paulista"));
    EXPECT_EQ(c.Numero, QStringLiteral("1000"));
    EXPECT_EQ(c.Complemento, QStringLiteral("ap 5"));
    EXPECT_EQ(c.Referencia, QStringLiteral("perto do metrô"));
    EXPECT_EQ(c.Bairro, QStringLiteral("Bela Vista"));
    EXPECT_EQ(c.IDCidade, 3550308);
    EXPECT_EQ(c.Cidade, QStringLiteral("São Paulo"));
    EXPECT_EQ(c.IDUF, 35);
    EXPECT_EQ(c.UF, QStringLiteral("SP"));
    EXPECT_EQ(c.Fone, QStringLiteral("1199999999"));
    EXPECT_EQ(c.CEP, 1310100);
    EXPECT_EQ(c.IDPais, 1058);
    EXPECT_EQ(c.Pais, QStringLiteral("BRASIL"));
    // codigo is the largest code, so codigo + 1 has no row, and the load leaves id 0 and an empty
    // name.
    c.GetByID(codigo + 1);
    EXPECT_EQ(c.IDCliente, 0);
    EXPECT_EQ(c.Nome, QString());
}

// The supplier is stored with punctuation and searched with digits only, yet it is still found,
// and CNPJCPF shows the stored punctuated text. The carrier is searched with the exact stored
// text.
TEST_F(RegistrosTeste, SupplierAndCarrierByPunctuatedDocument)
{
    const int fornecedor = inserirParte(QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("12.345.678/0001-95"),
                                        QStringLiteral("Distribuidora"));
    const int transportadora = inserirParte(QStringLiteral("CAD_TRANSPORTADORA"), QStringLiteral("98.765.432/0001-98"),
                                            QStringLiteral("Transportes"));
    TFornecedorRecord f;
    f.GetByCNPJ(QStringLiteral("12345678000195"));
    EXPECT_EQ(f.IDFornec, fornecedor);
    EXPECT_EQ(f.CNPJCPF, QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(f.xNome, QStringLiteral("Distribuidora"));
    EXPECT_EQ(f.xLgr, QStringLiteral("Rua A"));
    EXPECT_EQ(f.nro, QStringLiteral("10"));
    EXPECT_EQ(f.xCpl, QStringLiteral("sala 2"));
    EXPECT_EQ(f.xBairro, QStringLiteral("Centro"));
    EXPECT_EQ(f.cMun, 3304557);
    EXPECT_EQ(f.xMun, QStringLiteral("Rio de Janeiro"));
    EXPECT_EQ(f.cUF, 33);
    EXPECT_EQ(f.UF, QStringLiteral("RJ"));
    EXPECT_EQ(f.CEP, 20040020);
    EXPECT_EQ(f.cPais, 1058);
    EXPECT_EQ(f.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(f.fone, QStringLiteral("2133334444"));
    EXPECT_EQ(f.IE, QStringLiteral("123456789"));
    EXPECT_EQ(f.email, QStringLiteral("contato@parte.com.br"));
    // indIEDest reads 0 even though an IE '123456789' is stored.
    EXPECT_EQ(f.indIEDest, 0);

    TTransporta t;
    t.GetByCNPJ(QStringLiteral("98.765.432/0001-98"));
    EXPECT_EQ(t.IDTransp, transportadora);
    EXPECT_EQ(t.CNPJCPF, QStringLiteral("98.765.432/0001-98"));
    EXPECT_EQ(t.xNome, QStringLiteral("Transportes"));
    EXPECT_EQ(t.CEP, 20040020);

    // By id: the supplier's document put into layout, the carrier's as stored.
    executar(QStringLiteral("UPDATE CAD_FORNECEDOR SET CPF_CNPJ = '12345678000195'"));
    // These UPDATEs have no WHERE, so they change every row, and each table holds just the one
    // inserted here.
    executar(QStringLiteral("UPDATE CAD_TRANSPORTADORA SET CPF_CNPJ = '98765432000198'"));
    // The stored 14 digits come back in the 12.345.678/0001-95 layout. The carrier's GetByID just
    // below returns its document as stored.
    f.GetByID(fornecedor);
    EXPECT_EQ(f.CNPJCPF, QStringLiteral("12.345.678/0001-95"));
    t.GetByID(transportadora);
    EXPECT_EQ(t.CNPJCPF, QStringLiteral("98765432000198"));
    EXPECT_EQ(t.xMun, QStringLiteral("Rio de Janeiro"));
}

// Checks which loads wipe a record before reading and which return early, leaving the earlier
// state in place.
TEST_F(RegistrosTeste, ClearOrKeep)
{
    const int fornecedor = inserirParte(QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("12345678000195"),
                                        QStringLiteral("Distribuidora"));
    const int transportadora = inserirParte(QStringLiteral("CAD_TRANSPORTADORA"), QStringLiteral("98765432000198"),
                                            QStringLiteral("Transportes"));

    // Supplier: an empty document or id 0 does nothing; an unknown one clears first.
    TFornecedorRecord f;
    // Planting a value in the nested Transporta shows later whether a clear also reaches nested
    // records.
    f.GetByID(fornecedor);
    f.Transporta.xNome = QStringLiteral("nested");
    f.GetByCNPJ(QString());
    f.GetByCNPJ(QStringLiteral("   "));
    f.GetByID(0);
    EXPECT_EQ(f.IDFornec, fornecedor);
    EXPECT_EQ(f.Transporta.xNome, QStringLiteral("nested"));
    // An unknown but non-empty document clears everything, nested Transporta included, before the
    // failed search.
    f.GetByCNPJ(QStringLiteral("11.111.111/0001-11"));
    EXPECT_EQ(f.IDFornec, 0);
    EXPECT_EQ(f.xNome, QString());
    EXPECT_EQ(f.CNPJCPF, QString());
    EXPECT_EQ(f.Transporta.xNome, QString());
    f.GetByID(fornecedor);
    // After a good load, an unknown id also clears, leaving IDFornec 0.
    f.GetByID(fornecedor + 10);
    EXPECT_EQ(f.IDFornec, 0);

    // Carrier: cleared only when the row exists.
    TTransporta t;
    // qVol and pesoL are set by hand and no load here sets them, so they show whether a clear
    // happened. Unknown document, unknown id, id 0 and an empty document all keep them.
    t.GetByID(transportadora);
    t.qVol = 3;
    t.pesoL = dinheiro("12.5");
    t.GetByCNPJ(QStringLiteral("11111111000111"));
    t.GetByID(transportadora + 10);
    t.GetByID(0);
    t.GetByCNPJ(QString());
    EXPECT_EQ(t.IDTransp, transportadora);
    EXPECT_EQ(t.qVol, 3);
    t.GetByCNPJ(QStringLiteral("98765432000198"));
    EXPECT_EQ(t.qVol, 0);  // the row exists: cleared, then loaded
    EXPECT_EQ(t.pesoL, Currency(0));
    EXPECT_EQ(t.IDTransp, transportadora);

    // Product: an unknown code keeps the previous product.
    const int produto = inserirProduto({{"DESCRICAO", QStringLiteral("Cerveja")}});
    // xPed is set by hand after the load. Unknown code and 0 keep it, and reloading the same
    // product empties it, so only a found product is cleared before loading.
    TProduto p;
    p.GetIDProduto(produto);
    p.xPed = QStringLiteral("PED-1");
    p.GetIDProduto(produto + 10);
    p.GetIDProduto(0);
    EXPECT_EQ(p.IDProduto, produto);
    EXPECT_EQ(p.xPed, QStringLiteral("PED-1"));
    p.GetIDProduto(produto);
    EXPECT_EQ(p.xPed, QString());
    p.Limpar();
    EXPECT_EQ(p.IDProduto, 0);
}

// Loads a product by supplier and maker code, with almost every column set, and checks how each
// column maps to its field.
TEST_F(RegistrosTeste, ProductFieldsAndMakerCode)
{
    const int fornecedor = inserirParte(QStringLiteral("CAD_FORNECEDOR"), QStringLiteral("12345678000195"),
                                        QStringLiteral("Distribuidora"));
    inserirIBPT(QStringLiteral("22030000"), QStringLiteral("01"));
    const int produto = inserirProduto(
        {{"REFERENCIA", QStringLiteral("CERV-1")}, {"CODIGO_FABRICANTE", QStringLiteral("O'BRIEN-7")},
         {"FORNECEDOR", fornecedor}, {"DESCRICAO", QStringLiteral("Cerveja")}, {"UNIDADE", QStringLiteral("LT")},
         {"CODIGO_BARRA", QStringLiteral("7891234567895")}, {"EXTIPI", QStringLiteral("01")},
         {"PRC_CUSTO", moeda("3.1")}, {"PRC_VENDA", moeda("5.99")}, {"ID_CEST", QStringLiteral("0302100")},
         {"ID_CST_ORIGEM", 0}, {"ID_CST_ICMS", 60}, {"ID_CSOSN_ICMS", 500}, {"ID_ANP", QStringLiteral("ANP1")},
         {"INDESCALA", QStringLiteral("S")}, {"ID_CST_IPI", 53}, {"ID_CST_PIS", 4}, {"ID_CST_COFINS", 6},
         {"ALIQ_ICMS", moeda("18")}, {"ALIQ_IPI", moeda("5")}, {"ALIQ_PIS", moeda("1.65")},
         {"ALIQ_COFINS", moeda("7.6")}, {"CFOP_DENTRO_ESTADO", 5405}, {"CFOP_FORA_ESTADO", 6403},
         {"CFOP_EXPORTACAO", 7102}, {"CFOP_FORA_NAO_CONT", 6108}, {"MG_LUCRO", moeda("93.2258")},
         {"QTD_FRACAO", moeda("12")}});
    TProduto p;
    ASSERT_TRUE(p.GetByCodFornecedor(1, fornecedor, QStringLiteral("O'BRIEN-7")));  // a quote is only data
    EXPECT_EQ(p.IDProduto, produto);
    EXPECT_EQ(p.CodProprio, QStringLiteral("CERV-1"));
    EXPECT_EQ(p.CodPropFornec, QStringLiteral("O'BRIEN-7"));
    EXPECT_EQ(p.IDFornec, fornecedor);
    EXPECT_EQ(p.Descricao, QStringLiteral("Cerveja"));
    EXPECT_EQ(p.Unidade, QStringLiteral("LT"));
    EXPECT_EQ(p.GTIN, QStringLiteral("7891234567895"));
    EXPECT_EQ(p.EXTIPI, QStringLiteral("01"));
    EXPECT_EQ(p.VlrCusto, dinheiro("3.1"));
    EXPECT_EQ(p.VlrVenda, dinheiro("5.99"));
    // NCM is not among the overrides, so 22030000 comes from inserirProduto's defaults. With
    // EXTIPI '01' and origin 0 it matches the IBPT row above, giving federal 13.45.
    EXPECT_EQ(p.NCM, QStringLiteral("22030000"));
    EXPECT_EQ(p.CEST, QStringLiteral("0302100"));
    // CST_ICSM is filled from ID_CST_ICMS. VlrVenda and PRC_VENDA are both read from the PRC_VENDA
    // column.
    EXPECT_EQ(p.CST_ICSM, 60);
    EXPECT_EQ(p.CSOSN, 500);
    EXPECT_EQ(p.ANP, QStringLiteral("ANP1"));
    EXPECT_EQ(p.IndEscala, QStringLiteral("S"));
    EXPECT_EQ(p.CST_IPI, 53);
    EXPECT_EQ(p.CST_PIS, 4);
    EXPECT_EQ(p.CST_COFINS, 6);
    EXPECT_EQ(p.ALIQ_ICMS, dinheiro("18"));
    EXPECT_EQ(p.ALIQ_IPI, dinheiro("5"));
    EXPECT_EQ(p.ALIQ_PIS, dinheiro("1.65"));
    EXPECT_EQ(p.ALIQ_COFINS, dinheiro("7.6"));
    EXPECT_EQ(p.CFOPSaiInt, 5405);
    EXPECT_EQ(p.CFOPSaiExt, 6403);
    EXPECT_EQ(p.CFOPExterior, 7102);
    EXPECT_EQ(p.CFOPSaiExtNaoContr, 6108);
    // CFOP_DENTRO_NAO_CONT was not set among the overrides, so its field reads 0.
    EXPECT_EQ(p.CFOPSaiIntNaoContr, 0);
    EXPECT_EQ(p.MG_LUCRO, dinheiro("93.2258"));
    EXPECT_EQ(p.PRC_VENDA, dinheiro("5.99"));
    EXPECT_EQ(p.QtdFracao, dinheiro("12"));
    EXPECT_EQ(p.IBPT.ALiquotaFederal, dinheiro("13.45"));
    EXPECT_EQ(p.CNPJFabForn, QString());

    // Text with SQL in it is just a code that matches nothing, so the call returns false. Supplier
    // 0 also misses.
    EXPECT_FALSE(p.GetByCodFornecedor(1, fornecedor, QStringLiteral("O'BRIEN-7' OR '1'='1")));
    EXPECT_FALSE(p.GetByCodFornecedor(1, 0, QStringLiteral("O'BRIEN-7")));
    EXPECT_EQ(p.IDProduto, produto);  // unchanged by the misses
}

// The engine's carrier class and the record share a name: one file includes both.
static_assert(!std::is_same_v<TTransporta, ::TTransporta>);

} // namespace
