// The import of a supplier's NF-e on the fiscal test shop: every column of the purchase, its
// items and payables; the supplier found or registered; duplicates refused; the file's checks
// against forged, unauthorised, malformed and hostile files (no row and no file left); and an
// import stopped at its last payable that leaves nothing.

#include <functional>
#include <map>
#include <stdexcept>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "nfe/transmission/TDFeSSL.h"
#include "platform/money/Checkpoint.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TLojaFiscalTeste.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestServer.h"
#include "tests/support/XmlCodificadoTeste.h"

namespace {

using Modificar = std::function<void(TCompraNFeTeste&)>;

// The documents of the tests, signed once per process before any test sets its clock.
std::map<QString, QByteArray>& documentos()
{
    // A function-local static, so the map is built on first use and kept for the whole process.
    // Every suite here reads the same signed documents from it, and the emptiness check in
    // SetUpTestSuite signs them only once however many suites start.
    static std::map<QString, QByteArray> feitos;
    return feitos;
}

// Sets the invoice number first and then runs the optional modifier, so a modifier can change any
// field, nNF included. Each document below uses its own number; the duplicate cases build their
// clash on purpose in preparar.
TCompraNFeTeste compra(int nNF, const Modificar& m = {})
{
    TCompraNFeTeste c;
    c.nNF = nNF;
    if (m)
        m(c);
    return c;
}

// Throws logic_error for a name that was never signed. This happens, for example, if "protocolo
// assinado" is asked for outside EstadosFiscaisEntrada, whose setup alone adds it. The returned
// reference points into the static map, which nothing here erases.
const QByteArray& documento(const QString& nome)
{
    const auto it = documentos().find(nome);
    if (it == documentos().end())
        throw std::logic_error("documento de teste não feito: " + nome.toStdString());
    return it->second;
}

// Replaces only the first occurrence of `de`. It throws when the text is absent, so a fixture
// whose wording moved fails loudly instead of importing an unchanged document. `xml` is taken by
// value, so the stored document is never altered. For example, trocar(valido, "</pag>", ...)
// inserts after the first "</pag>" only.
QByteArray trocar(QByteArray xml, const QByteArray& de, const QByteArray& para)
{
    const qsizetype i = xml.indexOf(de);
    if (i < 0)
        throw std::logic_error("texto não encontrado: " + de.toStdString());
    return xml.replace(i, de.size(), para);
}

// Fixture shared by every suite in the test program. Its SetUpTestSuite signs the documents and
// SetUp builds a fresh shop per test. The helpers read rows through the fixture's connection and
// list the copies under ENTRADA.
class ImportacaoEntrada : public TLojaFiscalTeste
{
public:
    // Each entry changes one field of a base purchase, so each import case exercises one check.
    // Derived suites call this again, and the early return keeps the documents from being signed
    // twice.
    static void SetUpTestSuite()
    {
        auto& d = documentos();
        if (!d.empty())
            return;
        // CompraCompletaTeste() is also called later, through
        // ChaveCompraTeste(CompraCompletaTeste()), to compute the expected CHAVE_NFE and
        // saved-file name from the same inputs.
        TCompraNFeTeste completa = CompraCompletaTeste();
        d["completa"] = CompraNFeTeste(completa);
        // The only document signed by CompraNFeXmlsecTeste instead of CompraNFeTeste.
        // ASignatureByAnIndependentToolIsVerified uses it.
        d["xmlsec"] = CompraNFeXmlsecTeste(compra(501));
        // This CNPJ differs from the one inserirFornecedor registers (12.345.678/0001-95), so
        // importing it must register a new supplier. The test expects the CNPJ stored with
        // punctuation, as 12.345.678/0002-76.
        d["desconhecido"] = CompraNFeTeste(compra(601, [](TCompraNFeTeste& c) {
            c.CNPJEmitente = QStringLiteral("12345678000276"); // a branch of the supplier, not registered
            c.xNomeEmitente = QStringLiteral("DISTRIBUIDORA EXEMPLO FILIAL CAMPINAS");
        }));
        // Adds a 90-unit item and a freight of 100. The expected per-unit freight and percentage
        // are traced under the freight case's check below.
        d["frete"] = CompraNFeTeste(compra(602, [](TCompraNFeTeste& c) {
            TItemCompraTeste outro;
            outro.cProd = QStringLiteral("FOR-900");
            outro.qCom = QStringLiteral("90.0000");
            c.Itens.append(outro);
            c.vFrete = QStringLiteral("100.00");
        }));
        d["isento"] = CompraNFeTeste(compra(603, [](TCompraNFeTeste& c) { c.IEDestinatario = QStringLiteral("isento"); }));
        d["semie"] = CompraNFeTeste(compra(604, [](TCompraNFeTeste& c) { c.IEDestinatario.clear(); }));
        d["outrocnpj"] = CompraNFeTeste(compra(605, [](TCompraNFeTeste& c) {
            c.CNPJDestinatario = QString::fromLatin1(TestPki::CNPJ_SEM_SAN);
        }));
        d["outraie"] = CompraNFeTeste(compra(606, [](TCompraNFeTeste& c) { c.IEDestinatario = QStringLiteral("999.888.777"); }));
        d["dup-numero"] = CompraNFeTeste(compra(607));
        d["dup-chave"] = CompraNFeTeste(compra(608));
        d["simples"] = CompraNFeTeste(compra(700));
        // Signed by the SemSan holder of the test PKI instead of the emitter. The expected refusal
        // names the signer's CNPJ 98765432000198 against the emitter's 12345678000195.
        d["outro-certificado"] = CompraNFeTeste(compra(701, [](TCompraNFeTeste& c) { c.Assinante = TestPki::Titular::SemSan; }));
        // cStat 0 and 110 both fall outside the statuses 100 and 150 that the expected
        // semProtocolo message accepts.
        d["sem-protocolo"] = CompraNFeTeste(compra(702, [](TCompraNFeTeste& c) { c.cStat = 0; }));
        d["denegada"] = CompraNFeTeste(compra(703, [](TCompraNFeTeste& c) { c.cStat = 110; }));
        // The protocol carries the key of purchase 705 while the document is 704. The refusal
        // message is expected to name the 705 key.
        d["outra-chave"] = CompraNFeTeste(compra(704, [](TCompraNFeTeste& c) {
            c.chNFeProtocolo = ChaveCompraTeste(compra(705));
        }));
        d["outro-digval"] = CompraNFeTeste(compra(706, [](TCompraNFeTeste& c) {
            c.digValProtocolo = QStringLiteral("q9b1nR2Ztg0jFpOZkQHvXk6Zlhs=");
        }));
    }

protected:
    void SetUp() override
    {
        // PLA_CONTAS_FORNECEDOR is set to 42, which the full import expects as the purchase's
        // ID_PLANO_CONTAS. The Checkpoint handler is cleared here and in TearDown, so a throwing
        // handler from one test never reaches the next.
        montarLoja({{"PLA_CONTAS_FORNECEDOR", 42}});
        Checkpoint::setHandler({});
    }
    void TearDown() override { Checkpoint::setHandler({}); }

    // Registers the supplier whose CNPJ matches the emitter of the default documents, so those
    // imports find it instead of creating one. Returns its CODIGO.
    int inserirFornecedor()
    {
        return valorInteiro(QStringLiteral("INSERT INTO CAD_FORNECEDOR (NOME, TIPO, CPF_CNPJ) VALUES "
                                           "('DISTRIBUIDORA EXEMPLO', 'J', '12.345.678/0001-95') RETURNING CODIGO"));
    }
    // The full import expects this carrier's code as TRANSPORTADORA. The freight case, run without
    // it, expects 0 in the result and null in the row.
    int inserirTransportadora()
    {
        return valorInteiro(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (NOME, TIPO, CPF_CNPJ) VALUES "
                                           "('TRANSPORTES RAPIDOS', 'J', '11.444.777/0001-61') RETURNING CODIGO"));
    }

    // The rows of a query, columns joined by "|", rows by "\n".
    QString linhas(const QString& sql, Valores valores = {})
    {
        // Each Valores entry binds to the parameter of the same name, for example {"C", r.CODIGO}
        // to :C.
        Query q(dm.DBConexao, sql);
        for (const auto& [nome, v] : valores)
            ligarValor(q.param(QString::fromLatin1(nome)), v);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c.append(q.field(i).isNull() ? QStringLiteral("null") : q.field(i).asString());
            r.append(c.join(u'|'));
        }
        return r.join(u'\n');
    }

    // The table name is pasted into the SQL text, so only the fixed names used by these tests
    // belong here.
    int contar(const char* tabela) { return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1StringView(tabela)); }

    // Files under the accepted-files folder.
    QStringList arquivosEntrada() const
    {
        QStringList r;
        // Walks subdirectories because the copy lands in a per-emitter folder tree. Paths are
        // relative to the folder, so expectations do not depend on where DataRoot points.
        const QString pasta = DataRoot::path(QStringLiteral("ENTRADA"));
        QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            r.append(QDir(pasta).relativeFilePath(it.next()));
        return r;
    }

    // Builds a new importer for each call and feeds it from memory. Tests that need the path-based
    // entry (the size check, the encoding checks) write a file and call Importar instead.
    TResultadoImportacao importar(const QByteArray& xml)
    {
        TImportacaoNFeEntrada importacao(dm.DBConexao);
        return importacao.ImportarXml(xml);
    }
};

// A known supplier's authorised invoice with a registered carrier: the purchase, each item with
// its CFOP, codes, freight share and lot, the matched product's prices, the instalments and the
// freight payable to the carrier, and the file kept under ENTRADA.
TEST_F(ImportacaoEntrada, AKnownSuppliersInvoiceWritesEveryRow)
{
    const int fornecedor = inserirFornecedor();
    const int transportadora = inserirTransportadora();
    // Only product 0 gets this supplier and CODIGO_FABRICANTE FOR-001. The first item therefore
    // matches it (IDPRODUTO set, ASSOCIAR_AUTO SIM, margin, price and fraction copied), while
    // FOR-002 to FOR-005 match nothing and keep null product data.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET FORNECEDOR = :F, CODIGO_FABRICANTE = 'FOR-001', REFERENCIA = 'CAFE500', "
                            "MG_LUCRO = 30, PRC_VENDA = 13, QTD_FRACAO = 5 WHERE CODIGO = :P"),
             {{"F", fornecedor}, {"P", produtos().at(0)}});
    // Supplier count taken before the import, to show that a known emitter adds no supplier.
    const int fornecedores = contar("CAD_FORNECEDOR");

    TImportacaoNFeEntrada importacao(dm.DBConexao);
    const QString caminho = raiz.file(QStringLiteral("compra.xml"));
    {
        // The scope closes and flushes the file before Importar reads it from the path.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(documento(QStringLiteral("completa")));
    }
    const TResultadoImportacao r = importacao.Importar(caminho);
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    EXPECT_EQ(r.FORNECEDOR, fornecedor);
    EXPECT_FALSE(r.FornecedorNovo);
    EXPECT_EQ(r.TRANSPORTADORA, transportadora);
    EXPECT_EQ(contar("CAD_FORNECEDOR"), fornecedores);
    // Recomputed from the same inputs the document was signed from. The expected rows and the
    // copy's file name use it.
    const QString chave = ChaveCompraTeste(CompraCompletaTeste());

    // QTDE_PRODUTOS 52 = 10+5+12+24+1. VALOR_PRODUTOS 276,627 = 100+20,617+78+78+0,01. TOTAL_NF
    // 306,13 = 276,627 − 0,5 discount + 30 freight, rounded to cents.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, CFOP, FORNECEDOR, NOTAFISCAL, MODELO, SERIE, CHAVE_NFE, DATA, "
                                    "DATAENTRADA, TRANSPORTADORA, FRETE_VALOR, ID_PLANO_CONTAS, QTDE_PRODUTOS, "
                                    "VALOR_PRODUTOS, VLR_DESCONTO, TOTAL_NF, ORIGEM, ATUALIZADO FROM COMPRAS WHERE "
                                    "CODIGO = :C"),
                     {{"C", r.CODIGO}}),
              // The products' sum, and the purchase's total: the invoice's value (vNF).
              QStringLiteral("1|1102|%1|1234|55|1|%2|02/03/2026 10:00:00|31/07/2025|%3|30|42|52|276,627|0,5|"
                             "306,13|XML|NAO")
                  .arg(fornecedor)
                  .arg(chave)
                  .arg(transportadora));

    // The freight of 30 is shared by item value. Item 2 gets 30×20,617/276,627 ≈ 2,236, which is
    // 0,4472 per unit over 5 units. PFRETE is that unit share ×100 / VL_TOTAL: 0,4472×100/20,617 ≈
    // 2,1691, and for the last item 0,0011×100/0,01 = 11. Only the last item carries lot data.
    EXPECT_EQ(linhas(QStringLiteral(
                  "SELECT FORNECEDOR, NOTAFISCAL, MODELO, SERIE, DATA, DATAENTRADA, IDPRODUTO, ASSOCIAR_AUTO, PRODUTO, "
                  "CODPRODFOR, MG_LUCRO, PRC_VENDA, QTDE_FRACIONADO, VLR_FRACIONADO, DESCRICAO, DESCPRODFOR, UND, "
                  "QUANTIDADE, CEAN, VL_UNITARIO, DESCONTO_VLR, VL_TOTAL, PFRETE_VALOR, PFRETE, LOTE, LOTE_QTD, VALIDADE, "
                  "LOT_FAB FROM COMPRAS_ITENS WHERE CODIGO = :C ORDER BY ID"),
                     {{"C", r.CODIGO}}),
              QStringLiteral(
                  "%1|1234|55|1|02/03/2026 10:00:00|31/07/2025|%2|SIM|CAFE500|FOR-001|30|13|5|null|CAFÉ TORRADO 500G|"
                  "CAFÉ TORRADO 500G|UN|10|7891234567895|10|0|100|1,0845|1,0845|null|null|null|null\n"
                  "%1|1234|55|1|02/03/2026 10:00:00|31/07/2025|null|NAO|FOR-002|FOR-002|null|null|null|null|"
                  "AÇÚCAR CRISTAL 1KG|AÇÚCAR CRISTAL 1KG|UN|5|7891234567895|4,1234|0,5|20,617|0,4472|2,1691|null|null|"
                  "null|null\n"
                  "%1|1234|55|1|02/03/2026 10:00:00|31/07/2025|null|NAO|FOR-003|FOR-003|null|null|null|null|"
                  "REFRIGERANTE 2L|REFRIGERANTE 2L|UN|12|SEM GTIN|6,5|0|78|0,7049|0,9037|null|null|null|null\n"
                  "%1|1234|55|1|02/03/2026 10:00:00|31/07/2025|null|NAO|FOR-004|FOR-004|null|null|null|null|"
                  "CERVEJA LATA 350ML|CERVEJA LATA 350ML|UN|24|SEM GTIN|3,25|0|78|0,3525|0,4519|null|null|null|null\n"
                  "%1|1234|55|1|02/03/2026 10:00:00|31/07/2025|null|NAO|FOR-005|FOR-005|null|null|null|null|"
                  "DISPLAY PROMOCIONAL|DISPLAY PROMOCIONAL|UN|1|7891234567895|0,01|0|0,01|0,0011|11|L2026-01|10|"
                  "10/01/2027|10/01/2026")
                  .arg(fornecedor)
                  .arg(produtos().at(0)));

    // ICMS_VALOR is base × rate, for example 20,62 × 18% = 3,71. The last two items have no ICMS
    // and IDCSTICMS −1. CFOP keeps the invoice's code, while CFOP_ENTRADA varies per item here
    // (1102, 2102, 1403, 2403).
    EXPECT_EQ(linhas(QStringLiteral(
                  "SELECT ICMS_BASECALCULO, ICMS, ICMS_VALOR, IPI_BASECALCULO, IPI, IPI_VALOR, PICMS, VICMS, IDNCM, "
                  "IDCEST, IDCSTORIGEM, IDCSTICMS, IDCSTIPI, IDCSTCOFINS, IDCSTPIS, IDANP, INDESCALA, CFOP, IDCSOSNICMS, "
                  "CFOP_ENTRADA FROM COMPRAS_ITENS WHERE CODIGO = :C ORDER BY ID"),
                     {{"C", r.CODIGO}}),
              QStringLiteral("100|18|18|0|0|0|18|18|09012100||0|0|53|7|7|||5102|102|1102\n"
                             "20,62|18|3,71|0|0|0|18|3,71|17019900||0|0|53|7|7|||5102|102|2102\n"
                             "78|18|14,04|0|0|0|18|14,04|22021000|0300700|0|0|53|7|7|||5405|500|1403\n"
                             "0|0|0|0|0|0|0|0|22030000|0300700|0|-1|53|7|7|||5405|500|2403\n"
                             "0|0|0|0|0|0|0|0|49111090||0|-1|53|7|7|||5102|102|1102"));

    // No WHERE clause, so this also proves that no payable exists beyond the three instalments.
    // Their values 100 + 100 + 106,13 add up to TOTAL_NF 306,13.
    EXPECT_EQ(linhas(QStringLiteral("SELECT EMPRESA, IDCOMPRA, FORNECEDOR, NOTAFISCAL, SERIENF, DATA, VENCIMENTO, "
                                    "DOCUMENTO, TIPO, VALOR, VALOR_SALDO, QUITADO, HISTORICO, ORIGEM, DATA_CRIACAO, "
                                    "DATA_ATUALIZACAO, USUARIO_CRIACAO, DATA_CADASTRO, DATA_ALTERACAO FROM FIN_CTAPAGAR "
                                    "ORDER BY CODIGO")),
              QStringLiteral("1|%1|%2|1234|1|02/03/2026|01/04/2026|001|PAGAR|100|100|NAO|(NOTA FISCAL DE COMPRA: 1234)|"
                             "COMPRA|31/07/2025|31/07/2025|ANA|null|null\n"
                             "1|%1|%2|1234|1|02/03/2026|01/05/2026|002|PAGAR|100|100|NAO|(NOTA FISCAL DE COMPRA: 1234)|"
                             "COMPRA|31/07/2025|31/07/2025|ANA|null|null\n"
                             "1|%1|%2|1234|1|02/03/2026|01/06/2026|003|PAGAR|106,13|106,13|NAO|(NOTA FISCAL DE COMPRA: "
                             "1234)|COMPRA|31/07/2025|31/07/2025|ANA|null|null")
                  .arg(r.CODIGO)
                  .arg(fornecedor));
    // The instalments (306,13) cover the invoice's value, freight included: the carrier is owed
    // nothing apart.

    EXPECT_EQ(arquivosEntrada(), QStringList{QStringLiteral("12345678000195/2026/03/%1-procNFe.xml").arg(chave)});
    // The saved copy must equal the imported document byte for byte.
    QFile salvo(r.ArquivoSalvo);
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    EXPECT_EQ(salvo.readAll(), documento(QStringLiteral("completa")));
}

// The cases of one import each, on one shop: what they write, or the message that stops them
// without a row.
TEST_F(ImportacaoEntrada, ImportCases)
{
    // All cases share one shop, so rows from earlier cases stay. That is why each case has its own
    // invoice number and why the refusal checks compare with counts taken just before the import,
    // not with zero.
    const int fornecedor = inserirFornecedor();
    // Company 2 holds the rows the duplicate cases insert. Their refusals show that a purchase in
    // another company with the same number or key still counts as a duplicate.
    inserirOutraEmpresa(2);
    struct Caso
    {
        const char* nome;
        const char* documento;
        std::function<void()> preparar;
        QString mensagem; // '' imported
        std::function<void(const TResultadoImportacao&)> conferir;
    };
    // The message shows both CNPJs without punctuation, with lines split by CRLF. The XML side is
    // the recipient set from TestPki::CNPJ_SEM_SAN.
    const QString recusaCnpj = QStringLiteral("CNPJ do destinatário no XML não corresponde ao CNPJ da empresa!\r\n"
                                              "CNPJ Empresa: 11222333000181\r\nCNPJ XML: 98765432000198\r\n"
                                              "Processo cancelado.");
    // The document's IE "999.888.777" appears as 999888777, so IEs are shown without punctuation.
    // The "isento" and "semie" cases import, so neither an exempt nor an absent recipient IE is
    // refused.
    const QString recusaIe = QStringLiteral("Inscrição Estadual do destinatário no XML não corresponde à IE da empresa!\r\n"
                                            "IE Empresa: 111222333444\r\nIE XML: 999888777\r\nProcesso cancelado.");
    const QString duplicada = QString::fromUtf8(TImportacaoNFeEntrada::MsgDuplicada);
    const QList<Caso> casos = {
        {"UnknownEmitterIsRegistered", "desconhecido", {}, {},
         [&](const TResultadoImportacao& r) {
             EXPECT_TRUE(r.FornecedorNovo);
             EXPECT_NE(r.FORNECEDOR, fornecedor);
             // The new supplier takes the emitter's data, with NOME_FANTASIA empty and no carrier
             // (IDTRANSPORTADORA null).
             EXPECT_EQ(linhas(QStringLiteral("SELECT DATA_CADASTRO, CPF_CNPJ, RG_IE, TIPO, NOME, NOME_FANTASIA, FONE, "
                                             "END_ENDERECO, END_NUMERO, END_COMPLEMENTO, END_BAIRRO, END_CEP, "
                                             "END_IDCIDADE, END_IDUF, END_CIDADE, END_UF, IDTRANSPORTADORA FROM "
                                             "CAD_FORNECEDOR WHERE CODIGO = :F"),
                              {{"F", r.FORNECEDOR}}),
                       QStringLiteral("31/07/2025|12.345.678/0002-76|123456789012|J|DISTRIBUIDORA EXEMPLO FILIAL "
                                      "CAMPINAS||1133334444|RUA DAS FLORES|100|GALPÃO 2|BRÁS|03001-000|3550308|35|SÃO "
                                      "PAULO|SP|null"));
             EXPECT_EQ(valorInteiro(QStringLiteral("SELECT FORNECEDOR FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}}),
                       r.FORNECEDOR);
         }},
        {"FreightSharePerUnitWithoutCarrier", "frete", {}, {},
         [&](const TResultadoImportacao& r) {
             // No carrier is registered in this test, so the result carries 0. Payables are
             // counted by IDCOMPRA because earlier cases' rows remain.
             EXPECT_EQ(r.TRANSPORTADORA, 0);
             EXPECT_EQ(linhas(QStringLiteral("SELECT TOTAL_NF, FRETE_VALOR, TRANSPORTADORA FROM COMPRAS WHERE CODIGO = :C"),
                              {{"C", r.CODIGO}}),
                       QStringLiteral("1100|100|null"));
             // Freight 100 over products of 1000 gives each unit 1: 10×1 + 90×1 = 100. TOTAL_NF is
             // 1000 + 100 = 1100. PFRETE is 1×100/100 = 1 for FOR-001 and 1×100/900 = 0,1111 for
             // FOR-900.
             EXPECT_EQ(linhas(QStringLiteral("SELECT PRODUTO, ASSOCIAR_AUTO, IDPRODUTO, PFRETE_VALOR, PFRETE FROM "
                                             "COMPRAS_ITENS WHERE CODIGO = :C ORDER BY ID"),
                              {{"C", r.CODIGO}}),
                       QStringLiteral("FOR-001|NAO|null|1|1\nFOR-900|NAO|null|1|0,1111"));
             EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"),
                                    {{"C", r.CODIGO}}),
                       0);
         }},
        {"RecipientIeIsento", "isento", {}, {}, {}},
        {"RecipientWithoutIe", "semie", {}, {}, {}},
        {"AnotherRecipientCnpj", "outrocnpj", {}, recusaCnpj, {}},
        {"AnotherRecipientIe", "outraie", {}, recusaIe, {}},
        {"SameNumberInAnotherCompany", "dup-numero",
         [&] {
             // Same supplier, number 607 and series as the dup-numero document, but in company 2.
             // The import must still refuse it as a duplicate.
             executar(QStringLiteral("INSERT INTO COMPRAS (EMPRESA, FORNECEDOR, NOTAFISCAL, SERIE) VALUES (2, :F, '607', '1')"),
                      {{"F", fornecedor}});
         },
         duplicada, {}},
        {"SameKeyAlreadyImported", "dup-chave",
         [&] {
             // Only CHAVE_NFE matches here; the supplier, number and series are placeholders. This
             // shows that the key alone triggers the duplicate refusal.
             executar(QStringLiteral("INSERT INTO COMPRAS (EMPRESA, FORNECEDOR, NOTAFISCAL, SERIE, CHAVE_NFE) VALUES "
                                     "(2, 0, 'X', 'X', :K)"),
                      {{"K", ChaveCompraTeste(compra(608))}});
         },
         duplicada, {}},
        {"NotAnNFe", "simples", {}, QString::fromUtf8(TImportacaoNFeEntrada::MsgNaoNFe), {}},
    };
    // preparar runs before the counts are taken, so its own inserted row is part of the baseline
    // the refusal compares with.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.preparar)
            caso.preparar();
        const int compras = contar("COMPRAS");
        const int itens = contar("COMPRAS_ITENS");
        const int pagar = contar("FIN_CTAPAGAR");
        const int fornecedores = contar("CAD_FORNECEDOR");
        QByteArray xml = documento(QString::fromLatin1(caso.documento));
        // The Id prefix is changed in this copy only; trocar leaves the stored "simples" untouched
        // for later tests.
        if (QByteArrayView(caso.nome) == "NotAnNFe")
            xml = trocar(xml, "Id=\"NFe", "Id=\"CTe");
        const TResultadoImportacao r = importar(xml);
        if (caso.mensagem.isEmpty()) {
            // On success, exactly one purchase must carry the returned CODIGO before the case's
            // own checks run.
            ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}}), 1);
            if (caso.conferir)
                caso.conferir(r);
        } else {
            // On refusal, the message must match exactly and none of the four tables may gain a
            // row.
            EXPECT_FALSE(r.Importou);
            EXPECT_EQ(r.Mensagem, caso.mensagem);
            EXPECT_EQ(contar("COMPRAS"), compras);
            EXPECT_EQ(contar("COMPRAS_ITENS"), itens);
            EXPECT_EQ(contar("FIN_CTAPAGAR"), pagar);
            EXPECT_EQ(contar("CAD_FORNECEDOR"), fornecedores);
        }
    }
}

// Files that must never become a purchase: each gives its message and leaves no row and no file.
TEST_F(ImportacaoEntrada, HostileAndForgedFilesLeaveNothing)
{
    // The only supplier, so every case can expect CAD_FORNECEDOR to stay at 1.
    inserirFornecedor();
    const QByteArray valido = documento(QStringLiteral("simples"));
    // Cuts the NFe element out of the signed document; 6 is the length of "</NFe>", so the closing
    // tag is kept. infNFe is cut the same way, with 9 for "</infNFe>".
    const QByteArray nfeXml = valido.mid(valido.indexOf("<NFe"), valido.indexOf("</NFe>") + 6 - valido.indexOf("<NFe"));
    const QByteArray infNFe =
        nfeXml.mid(nfeXml.indexOf("<infNFe"), nfeXml.indexOf("</infNFe>") + 9 - nfeXml.indexOf("<infNFe"));
    const QString invalido = QString::fromUtf8(TImportacaoNFeEntrada::MsgArquivoInvalido);
    const QString assinatura = QString::fromUtf8(TImportacaoNFeEntrada::MsgAssinatura);
    // Shared by the unauthorised cases (cStat 0 and 110), which must give this exact text.
    const QString semProtocolo =
        QStringLiteral("XML sem protocolo de autorização da SEFAZ (cStat 100/150). Importe o XML autorizado (nfeProc).");
    struct Caso
    {
        const char* nome;
        std::function<QByteArray()> xml;
        QString mensagem; // the whole message, or its start when it ends with "..."
    };
    const QList<Caso> casos = {
        {"ExternalEntity",
         [&] {
             // A DOCTYPE declares an external entity and xBairro references it. The expected
             // outcome is the generic invalid-file message with nothing written.
             return QByteArray("<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>")
                    + trocar(valido.mid(valido.indexOf("<nfeProc")), "<xBairro>BRÁS", "<xBairro>&x;");
         },
         invalido},
        {"EntityBomb",
         [&] {
             // Each entity from b to j holds ten references to the one before. Since a is 10
             // characters, &j; would expand to 10^10 characters (10 × 10^9).
             QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY a \"aaaaaaaaaa\">";
             for (char c = 'b'; c <= 'j'; ++c)
                 dtd += QByteArray("<!ENTITY ") + c + " \"" + QByteArray(10, ' ').replace(" ", QByteArray("&") + char(c - 1) + ";") + "\">";
             return dtd + "]>" + trocar(valido.mid(valido.indexOf("<nfeProc")), "<xBairro>BRÁS", "<xBairro>&j;");
         },
         invalido},
        {"OverTheSizeLimit",
         [&] {
             // A comment of TamanhoMaximo bytes on top of the valid document puts it over the
             // limit, and the expected message gives the limit as 10 MB.
             return trocar(valido, "</nfeProc>", "<!--" + QByteArray(TImportacaoNFeEntrada::TamanhoMaximo, 'x') + "--></nfeProc>");
         },
         QStringLiteral("Arquivo XML maior que 10 MB. Processo cancelado.")},
        {"NestedThousandsDeep",
         [&] { return trocar(valido, "</pag>", "</pag>" + QByteArray("<x>").repeated(5000) + QByteArray("</x>").repeated(5000)); },
         QStringLiteral("Documento XML recusado: tem elementos dentro de elementos em mais de 64 níveis, mais do que "
                        "qualquer documento fiscal. Processo cancelado.")},
        {"Truncated", [&] { return valido.left(valido.size() / 2); }, invalido},
        {"BinaryBytes", [&] { return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 20); }, invalido},
        {"Empty", [] { return QByteArray(); }, invalido},
        {"AnotherRoot", [] { return QByteArray("<?xml version=\"1.0\"?><cteProc><CTe/></cteProc>"); }, invalido},
        {"NoSignature",
         [&] {
             // Removes the whole Signature element; 12 is the length of "</Signature>".
             QByteArray x = valido;
             const qsizetype i = x.indexOf("<Signature");
             return x.remove(i, x.indexOf("</Signature>") + 12 - i);
         },
         assinatura + QStringLiteral("...")},
        {"ValueChangedAfterSigning", [&] { return trocar(valido, "<vNF>100.00</vNF>", "<vNF>900.00</vNF>"); },
         assinatura + QStringLiteral("...")},
        {"SecondInfNFe",
         [&] {
             // The copy gets another Id ("NFe9…") and another vNF and is appended after the signed
             // infNFe, which stays intact. The expected text asks for a single infNFe.
             QByteArray copia = infNFe;
             copia.replace("Id=\"NFe", "Id=\"NFe9");
             copia.replace("<vNF>100.00</vNF>", "<vNF>1.00</vNF>");
             return trocar(valido, "</infNFe>", "</infNFe>" + copia);
         },
         assinatura + QStringLiteral("o XML deve ter um único infNFe.")},
        {"ReferenceElsewhere", [&] { return trocar(valido, "Reference URI=\"#NFe", "Reference URI=\"#Outro"); },
         assinatura + QStringLiteral("...")},
        {"CertificateOfAnotherCnpj", [] { return documento(QStringLiteral("outro-certificado")); },
         assinatura + QStringLiteral("o certificado que assinou (98765432000198) não é do emitente (12345678000195).")},
        {"NoProtocol", [] { return documento(QStringLiteral("sem-protocolo")); }, semProtocolo},
        {"DeniedProtocol", [] { return documento(QStringLiteral("denegada")); }, semProtocolo},
        {"ProtocolOfAnotherKey", [] { return documento(QStringLiteral("outra-chave")); },
         QStringLiteral("O protocolo de autorização do XML é de outra chave de acesso: ") + ChaveCompraTeste(compra(705))},
        {"ProtocolOfAnotherDigest", [] { return documento(QStringLiteral("outro-digval")); },
         QStringLiteral("O protocolo de autorização do XML não corresponde à assinatura do documento (digVal).")},
        {"IdWithPath", [&] { return trocar(valido, "Id=\"NFe", "Id=\"NFe../../../../etc/"); },
         QString::fromUtf8(TImportacaoNFeEntrada::MsgNaoNFe)},
    };
    // A mensagem ending in "..." is matched as a prefix, and the size comparison requires the
    // importer to add some reason after it.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const TResultadoImportacao r = importar(caso.xml());
        EXPECT_FALSE(r.Importou);
        if (caso.mensagem.endsWith(QStringLiteral("...")))
            EXPECT_TRUE(r.Mensagem.startsWith(caso.mensagem.chopped(3)) && r.Mensagem.size() > caso.mensagem.size() - 3)
                << r.Mensagem.toStdString();
        else
            EXPECT_EQ(r.Mensagem, caso.mensagem);
        // Every case, including the early ones, must leave zero purchase rows, the one supplier
        // inserted above, and no copy under ENTRADA.
        EXPECT_EQ(contar("COMPRAS") + contar("COMPRAS_ITENS") + contar("FIN_CTAPAGAR"), 0);
        EXPECT_EQ(contar("CAD_FORNECEDOR"), 1);
        EXPECT_TRUE(arquivosEntrada().isEmpty());
    }
    // The file over the limit is refused by its size, before it is read.
    const QString grande = raiz.file(QStringLiteral("grande.xml"));
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize extends the empty file with zero bytes to one byte over the limit. The expected
        // answer is the size message, not the invalid-file one.
        ASSERT_TRUE(f.resize(TImportacaoNFeEntrada::TamanhoMaximo + 1));
    }
    TImportacaoNFeEntrada importacao(dm.DBConexao);
    EXPECT_EQ(importacao.Importar(grande).Mensagem, QStringLiteral("Arquivo XML maior que 10 MB. Processo cancelado."));
    // Removed so the large file does not stay in the test's folder.
    QFile::remove(grande);
}

// Shapes that hold the XML parser for minutes (libxml2 compares each attribute of an element with
// every earlier one) are refused from the file, before any parsing, with a message that says why;
// nothing is written. A signed invoice carries at most 3 attributes on an element.
TEST_F(ImportacaoEntrada, MorteEEntradaHostil_FormasQuePrendemOLeitorSaoRecusadasSemGravar)
{
    inserirFornecedor();
    const QByteArray valido = documento(QStringLiteral("simples"));
    const QString atributos = QStringLiteral("Documento XML recusado: um elemento tem mais de 32 atributos, mais do que "
                                             "qualquer documento fiscal. Processo cancelado.");
    const QString niveis = QStringLiteral("Documento XML recusado: tem elementos dentro de elementos em mais de 64 "
                                          "níveis, mais do que qualquer documento fiscal. Processo cancelado.");
    // Builds n empty attributes a0, a1, … in the given quote character, so double and single
    // quoting are both covered. Twelve bytes per attribute covers the longest, " a99999=" plus two
    // quotes, which is 10 bytes.
    const auto muitosAtributos = [](int n, const char* aspas) {
        QByteArray a;
        a.reserve(n * 12);
        for (int i = 0; i < n; ++i)
            a += " a" + QByteArray::number(i) + '=' + aspas + aspas;
        return a;
    };
    struct Caso
    {
        const char* nome;
        std::function<QByteArray()> xml;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {"CemMilAtributosNaRaiz",
         [&] { return "<?xml version=\"1.0\"?><nfeProc" + muitosAtributos(100000, "\"") + "><NFe/></nfeProc>"; }, atributos},
        {"CemMilAtributosComApostrofos",
         [&] { return trocar(valido, "<infNFe ", "<infNFe" + muitosAtributos(100000, "'") + ' '); }, atributos},
        {"TrintaETresDeclaracoesDeNamespace",
         [&] {
             // Adds 33 namespace declarations to nfeProc's own attributes, pushing it over 32. The
             // expected answer is the attribute message, so declarations count toward the limit.
             QByteArray ns;
             for (int i = 0; i < 33; ++i)
                 ns += " xmlns:p" + QByteArray::number(i) + "=\"urn:p" + QByteArray::number(i) + '"';
             return trocar(valido, "<nfeProc ", "<nfeProc" + ns + ' ');
         },
         atributos},
        {"CemMilNiveis",
         [&] { return trocar(valido, "</pag>", "</pag>" + QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000)); },
         niveis},
        {"EmUtf16",
         [&] {
             // The text is written as QString's UTF-16 code units after an FF FE mark, with 40
             // attributes. The attribute limit is expected to hold in UTF-16 too.
             const QString texto = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><nfeProc")
                                   + QString::fromLatin1(muitosAtributos(40, "\"")) + QStringLiteral("/>");
             return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
         },
         atributos},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Written to a file and read through Importar, since these refusals are expected from the
        // file before any parsing. Each case overwrites the same file.
        const QString arquivo = raiz.file(QStringLiteral("hostil.xml"));
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(caso.xml());
        }
        TImportacaoNFeEntrada importacao(dm.DBConexao);
        const TResultadoImportacao r = importacao.Importar(arquivo);
        EXPECT_FALSE(r.Importou);
        EXPECT_EQ(r.Mensagem, caso.mensagem);
        EXPECT_EQ(contar("COMPRAS") + contar("COMPRAS_ITENS") + contar("FIN_CTAPAGAR"), 0);
        EXPECT_EQ(contar("CAD_FORNECEDOR"), 1);
        EXPECT_TRUE(arquivosEntrada().isEmpty());
    }
}

// An empty subclass that gives these tests their own suite name while running ImportacaoEntrada's
// setup.
class PrimeiroDiaDaLojaXmlImportacao : public ImportacaoEntrada
{
};

// A supplier's file in an encoding that hides its markup from the bounds (UTF-7 quotes written
// "+ACI-", EBCDIC) is refused with the reason before it is parsed, from the file as from the
// distribution; the bounds hold in the encodings let through. Nothing is written.
TEST_F(PrimeiroDiaDaLojaXmlImportacao, CodificacaoQueEscondeAtributosRecusadaSemGravar)
{
    inserirFornecedor();
    const QString naoAceita = QStringLiteral("Documento XML recusado: a codificação declarada, %1, não é aceita "
                                             "(aceitas: UTF-8, UTF-16 e ISO-8859-1). Processo cancelado.");
    const QString atributos = QStringLiteral("Documento XML recusado: um elemento tem mais de 32 atributos, mais do que "
                                             "qualquer documento fiscal. Processo cancelado.");
    struct Caso
    {
        const char* nome;
        QByteArray xml;
        QString mensagem;
    };
    // UTF-7 and IBM037 are refused by name. The accepted encodings reach the attribute limit with
    // 20000 attributes. A UTF-16 mark declaring UTF-7 is refused for UTF-7, and one declaring
    // ISO-8859-1 is refused for the mismatch.
    const Caso casos[] = {
        {"Utf7", XmlCodificadoTeste("UTF-7", QStringLiteral("UTF-7"), "nfeProc", 20000), naoAceita.arg(u"UTF-7")},
        {"Ibm037", XmlCodificadoTeste("IBM037", QStringLiteral("IBM037"), "nfeProc", 20000), naoAceita.arg(u"IBM037")},
        {"Latin1", XmlCodificadoTeste("ISO-8859-1", QStringLiteral("ISO-8859-1"), "nfeProc", 20000), atributos},
        {"Utf16BESemMarca", XmlCodificadoTeste("UTF-16", QStringLiteral("UTF-16BE"), "nfeProc", 20000), atributos},
        {"MarcaUtf16DeclaraUtf7", XmlCodificadoTeste("UTF-7", QStringLiteral("UTF-16LE"), "nfeProc", 20000, "\xFF\xFE"),
         naoAceita.arg(u"UTF-7")},
        {"MarcaUtf16DeclaraLatin1",
         XmlCodificadoTeste("ISO-8859-1", QStringLiteral("UTF-16LE"), "nfeProc", 20000, "\xFF\xFE"),
         QStringLiteral("Documento XML recusado: o texto está em UTF-16, mas declara a codificação ISO-8859-1. "
                        "Processo cancelado.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString arquivo = raiz.file(QStringLiteral("hostil.xml"));
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(caso.xml);
        }
        TImportacaoNFeEntrada importacao(dm.DBConexao);
        // The same bytes go through both entries, the file and ImportarXml with origin
        // Distribuicao, and must give the same message.
        EXPECT_EQ(importacao.Importar(arquivo).Mensagem, caso.mensagem);
        EXPECT_EQ(importacao.ImportarXml(caso.xml, TImportacaoNFeEntrada::TOrigem::Distribuicao).Mensagem,
                  caso.mensagem);
        EXPECT_EQ(contar("COMPRAS") + contar("COMPRAS_ITENS") + contar("FIN_CTAPAGAR"), 0);
        EXPECT_EQ(contar("CAD_FORNECEDOR"), 1);
        EXPECT_TRUE(arquivosEntrada().isEmpty());
    }
}

// A signature made by an independent tool is accepted, and the same file with one digit of vNF
// changed is refused: the verifier does not only understand its own signer.
TEST_F(ImportacaoEntrada, ASignatureByAnIndependentToolIsVerified)
{
    const QByteArray xml = documento(QStringLiteral("xmlsec"));
    // Changing one digit of vNF (100.00 to 100.01) must break the tool's signature. The message
    // must begin with MsgAssinatura; the unchanged document then has to import.
    const TResultadoImportacao alterado = importar(trocar(xml, "<vNF>100.00</vNF>", "<vNF>100.01</vNF>"));
    EXPECT_FALSE(alterado.Importou);
    EXPECT_TRUE(alterado.Mensagem.startsWith(QString::fromUtf8(TImportacaoNFeEntrada::MsgAssinatura)))
        << alterado.Mensagem.toStdString();
    const TResultadoImportacao r = importar(xml);
    EXPECT_TRUE(r.Importou) << r.Mensagem.toStdString();
}

// Adds a document whose protocol is also signed. It calls the base first so the shared documents
// exist, and checks its own entry to sign it only once.
class EstadosFiscaisEntrada : public ImportacaoEntrada
{
public:
    static void SetUpTestSuite()
    {
        ImportacaoEntrada::SetUpTestSuite();
        auto& d = documentos();
        if (d.count(QStringLiteral("protocolo assinado")) != 0)
            return;
        // The protocol signed as the authority signs its own (here by a certificate of the test
        // PKI that is not the emitter's).
        TDFeSSL autoridade;
        // The authority's certificate is the test PKI's Filial, not the emitter's. Assinar signs
        // infProt inside protNFe, and the returned text is stored as UTF-8.
        autoridade.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::Filial));
        autoridade.setSenha(QString::fromLatin1(TestPki::SENHA));
        const QString xml = QString::fromUtf8(CompraNFeTeste(compra(801)));
        d["protocolo assinado"] = autoridade.Assinar(xml, QStringLiteral("protNFe"), QStringLiteral("infProt")).toUtf8();
    }
};

// A protocol that carries a signature is believed only when that signature checks: the signed
// one imports, the same with its protocol number changed is refused; an unsigned protocol is
// still read as before (its digest and key checked).
TEST_F(EstadosFiscaisEntrada, ASignedProtocolIsVerified)
{
    const QByteArray assinado = documento(QStringLiteral("protocolo assinado"));
    // The signature has to sit right after infProt; if it does not, the tail of the document is
    // printed to show where it went.
    ASSERT_TRUE(assinado.contains("</infProt><Signature")) << assinado.right(3000).constData();
    const qsizetype nProt = assinado.indexOf("<nProt>");
    ASSERT_GT(nProt, 0);
    QByteArray alterado = assinado;
    // "<nProt>" is 7 characters, so +8 is the protocol number's second digit. It becomes 8 if it
    // was 9 and 9 otherwise, so the text always changes.
    alterado[nProt + 8] = alterado[nProt + 8] == '9' ? '8' : '9';
    const TResultadoImportacao recusada = importar(alterado);
    EXPECT_FALSE(recusada.Importou);
    EXPECT_TRUE(recusada.Mensagem.startsWith(QString::fromUtf8(TImportacaoNFeEntrada::MsgAssinaturaProtocolo)))
        << recusada.Mensagem.toStdString();
    // The refused import must leave no purchase before the intact signed document is imported.
    EXPECT_EQ(contar("COMPRAS"), 0);
    const TResultadoImportacao r = importar(assinado);
    EXPECT_TRUE(r.Importou) << r.Mensagem.toStdString();
}

// A failure after the XML copy, the last step before the commit, rolls the whole import back,
// the new supplier included; the step's own text is logged, and the copy left on disk is
// written again by the next import, which goes through.
TEST_F(ImportacaoEntrada, AFailureBeforeTheCommitLeavesNothingButTheCopy)
{
    // Only the carrier is registered, so the import creates the supplier itself. The later count
    // of CAD_FORNECEDOR at 0 shows that the rollback removes that supplier too.
    inserirTransportadora();
    Checkpoint::setHandler([](const QString& passo) {
        if (passo == QStringLiteral("entrada.arquivo"))
            throw std::runtime_error("falha forçada");
    });
    const TResultadoImportacao r = importar(documento(QStringLiteral("completa")));
    EXPECT_FALSE(r.Importou);
    // The result wraps the exception text after "Erro ao importar XML: ", while the system log
    // records the step's own wording.
    EXPECT_EQ(r.Mensagem, QStringLiteral("Erro ao importar XML: falha forçada"));
    EXPECT_EQ(contar("COMPRAS") + contar("COMPRAS_ITENS") + contar("FIN_CTAPAGAR") + contar("CAD_FORNECEDOR"), 0);
    // The copy written before the throw stays on disk even though every row is rolled back.
    EXPECT_EQ(arquivosEntrada().size(), 1);
    EXPECT_EQ(linhasLogSistema().last(),
              QStringLiteral("SISTEMA|ENTRADA-NFE|ERRO_ENTRADA-NFE|Erro ao salvar o XML importado: falha forçada|7"));

    // With the handler cleared the import goes through. Still one file under ENTRADA, whose bytes
    // equal the document, shows that the leftover copy was written again under the same name.
    Checkpoint::setHandler({});
    const TResultadoImportacao outra = importar(documento(QStringLiteral("completa")));
    EXPECT_TRUE(outra.Importou);
    EXPECT_EQ(arquivosEntrada().size(), 1);
    QFile copia(outra.ArquivoSalvo);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), documento(QStringLiteral("completa")));
}

// A copy that cannot be written refuses the import: no purchase without its copy, and the import
// can be done again once the folder takes it.
TEST_F(ImportacaoEntrada, CompraComoNotaNoPurchaseWithoutItsCopy)
{
    // The folder the copy goes to is taken by a file.
    const QString pasta = QDir(TImportacaoNFeEntrada::PastaEntrada()).filePath(QStringLiteral("12345678000195"));
    {
        // An empty file named like the emitter's folder keeps the copy's directory from being
        // created.
        QFile bloqueio(pasta);
        ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    }
    const TResultadoImportacao r = importar(documento(QStringLiteral("completa")));
    EXPECT_FALSE(r.Importou);
    // Refused with Situacao Falhou and the MsgErroImportar prefix, and no purchase, item or
    // payable written.
    EXPECT_EQ(r.Situacao, TSituacaoImportacao::Falhou);
    EXPECT_TRUE(r.Mensagem.startsWith(QString::fromUtf8(TImportacaoNFeEntrada::MsgErroImportar))) << r.Mensagem.toStdString();
    EXPECT_EQ(contar("COMPRAS") + contar("COMPRAS_ITENS") + contar("FIN_CTAPAGAR"), 0);
    // Must succeed: only once the path is free can the retry create the folder and import.
    ASSERT_TRUE(QFile::remove(pasta));
    EXPECT_TRUE(importar(documento(QStringLiteral("completa"))).Importou);
    EXPECT_EQ(arquivosEntrada().size(), 1);
}

// The import on the shop's Firebird server, run by the driver program as another terminal.
class ServidorImportacaoEntrada : public ImportacaoEntrada
{
protected:
    void SetUp() override
    {
        ImportacaoEntrada::SetUp();
        // The database is named after the test, so each test on the server gets its own.
        // levarAoServidor returns no parameters when the server is unavailable, and GTEST_SKIP in
        // SetUp then skips the test body.
        const QString nome =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + QStringLiteral(".fdb");
        FParams = levarAoServidor(QStringLiteral("entrada-") + nome);
        if (!FParams)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        // The driver program receives a path, not bytes, so the document is written to disk for
        // it.
        FArquivo = raiz.file(QStringLiteral("compra.xml"));
        QFile f(FArquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(documento(QStringLiteral("completa")));
    }
    // Purchases, items, payables, suppliers and files of the import.
    QString estado()
    {
        // One string "purchases/items/payables/suppliers/files". RDB$DATABASE has a single row, so
        // the query yields one value, and the file count from disk is appended.
        return valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM COMPRAS) || '/' || (SELECT COUNT(*) FROM COMPRAS_ITENS)"
                                    " || '/' || (SELECT COUNT(*) FROM FIN_CTAPAGAR) || '/' || (SELECT COUNT(*) FROM "
                                    "CAD_FORNECEDOR) FROM RDB$DATABASE"))
               + u'/' + QString::number(arquivosEntrada().size());
    }

    // Empty only when SetUp skipped the test, so the bodies dereference it freely.
    std::optional<ConnectionParams> FParams;
    QString FArquivo;
};

// Killed at each step, the import leaves nothing (the new supplier included); run again it
// writes the whole purchase.
TEST_F(ServidorImportacaoEntrada, KilledImportLeavesNothing)
{
    // No supplier exists, so each killed run would create one. Counting 0 suppliers proves the new
    // one dies with the run.
    inserirTransportadora();
    // Killed once the copy is written, before the commit: no purchase, the copy kept (and written
    // again by the next run).
    for (const char* passo : {"entrada.fornecedor", "entrada.item", "entrada.parcela", "entrada.arquivo"}) {
        SCOPED_TRACE(passo);
        // The program stops at the named checkpoint and is then killed, so its open transaction
        // never commits. left(8) leaves out the file count, since a copy may remain from the
        // "entrada.arquivo" stop.
        ProgramaDriver d(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams,
                         {FArquivo, QStringLiteral("--parar-em"), QString::fromLatin1(passo)});
        ASSERT_TRUE(d.esperarParada(QString::fromLatin1(passo))) << d.erros().toStdString();
        d.matar();
        EXPECT_EQ(estado().left(8), QStringLiteral("0/0/0/0/"));
    }
    ProgramaDriver d(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, {FArquivo});
    // Without --parar-em the program runs to the end and prints one line. The final state of one
    // file shows that the killed runs' copies were replaced, not added to.
    const QStringList saida = d.terminar();
    ASSERT_EQ(saida.size(), 1) << d.erros().toStdString();
    EXPECT_TRUE(saida.at(0).startsWith(QStringLiteral("IMPORTADO "))) << saida.at(0).toStdString();
    // Three instalments; their sum is the invoice's value, so no freight payable.
    EXPECT_EQ(estado(), QStringLiteral("1/5/3/1/1"));
}

// Two terminals import the same invoice at once: the second is seen waiting on the company's
// import turn (COMPRAS_ENTRADA_VEZ) the first holds with its purchase written, then is refused as a
// duplicate; one purchase, one supplier, one set of payables. Meanwhile the company's numbering row
// (CONFIG_EMPRESAS), which a sale takes after its own rows, is free.
TEST_F(ServidorImportacaoEntrada, CompraComoChegouDuasImportacoesDeUmaChaveFazemUmaCompra)
{
    inserirTransportadora();
    // The first terminal stops at "entrada.arquivo" with its purchase written but not committed,
    // and holds the company's import turn from that point.
    ProgramaDriver primeiro(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams,
                            {FArquivo, QStringLiteral("--parar-em"), QStringLiteral("entrada.arquivo")});
    ASSERT_TRUE(primeiro.esperarParada(QStringLiteral("entrada.arquivo"))) << primeiro.erros().toStdString();
    {
        Connection venda;
        // A short lock wait with WITH LOCK on CONFIG_EMPRESAS must not throw, which shows the
        // paused import does not hold that row. The rollback releases it.
        venda.open(EsperaNaTrava::ComEspera(*FParams, EsperaNaTrava::Curta));
        Transaction t(venda);
        t.start();
        Query q(venda, QStringLiteral("SELECT EMPRESA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1 WITH LOCK"));
        q.setTransaction(&t);
        EXPECT_NO_THROW(q.open());
        q.close();
        t.rollback();
    }
    // The second terminal gets a long wait, so it blocks on the import turn instead of failing at
    // once.
    ProgramaDriver segundo(QStringLiteral(ZAVO_IMPORTACAO_ENTRADA), *FParams, {FArquivo}, EsperaNaTrava::Longa);
    {
        Connection monitor;
        monitor.open(*FParams);
        // A separate connection finds the second process waiting on a COMPRAS_ENTRADA_VEZ row, so
        // the test knows it is blocked before the first one goes on.
        ASSERT_TRUE(EsperaNaTrava::EsperarNaLinha(monitor, EsperaNaTrava::DoProcesso(segundo.pid()),
                                                  QStringLiteral("COMPRAS_ENTRADA_VEZ")))
            << segundo.erros().toStdString();
    }
    // Once the first commits, the second gets the turn, finds the key, and is refused with
    // MsgDuplicada. One purchase, supplier and set of payables remain.
    primeiro.continuar();
    const QStringList a = primeiro.terminar();
    const QStringList b = segundo.terminar();
    ASSERT_EQ(a.size(), 1) << primeiro.erros().toStdString();
    ASSERT_EQ(b.size(), 1) << segundo.erros().toStdString();
    EXPECT_TRUE(a.at(0).startsWith(QStringLiteral("IMPORTADO "))) << a.at(0).toStdString();
    EXPECT_EQ(b.at(0), QStringLiteral("RECUSADO ") + QString::fromUtf8(TImportacaoNFeEntrada::MsgDuplicada));
    EXPECT_EQ(estado(), QStringLiteral("1/5/3/1/1"));
}

} // namespace
