// The voiding request and answer: the 43-character identifier, the message in the layout's order
// (signed, valid against the official schema, verified by xmlsec1; kept in
// <build>/test-output/voiding), and the answer read with or without its wrapper.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "nfe/transmission/TDFeSSL.h"
#include "nfe/transmission/servicos/inutilizacao/TRetInutNFe.h"
#include "nfe/transmission/servicos/inutilizacao/TinutNFe.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RespostasDoPedidoTeste.h"
#include "tests/support/TestPki.h"

namespace {

// CPF as plain text for the Mato Grosso cases, used both as the request document and inside the
// expected ID.
const QString CPF = QString::fromLatin1(TestPki::CPF);

// Builds a homologation request for series 1, model 55 and numbers 10 to 12, at version 4.00; only
// the state code, year and document vary. ID is left unset here, and GerarXML fills it.
TinutNFe pedido(int cUF = 35, int ano = 2024, const QString& documento = QStringLiteral("11.222.333/0001-81"))
{
    TinutNFe p;
    p.tpAmb = TFisTipoAmbiente::taHomologacao;
    p.cUF = cUF;
    p.ano = ano;
    p.CNPJ = documento;
    p.modelo = 55;
    p.serie = 1;
    p.nNFIni = 10;
    p.nNFFin = 12;
    p.xJust = QStringLiteral("Numeracao pulada por falha do sistema");
    p.Versao = QStringLiteral("4.00");
    return p;
}

// Writes the signed XML under the test-output "voiding" folder and returns the written path, which
// AssinaturaXmlsec1Valida needs.
QString salvarSaida(const QString& nome, const QString& xml)
{
    return GravarSaidaTeste(QStringLiteral("voiding"), nome, xml.toUtf8());
}

} // namespace

TEST(TinutNFe, IdentifierTable)
{
    // Each row gives the expected ID, the <ano> element and the issuer element. Years 2024 and 24
    // both yield "24", and 5 yields "05", so only the last two digits are kept, zero-padded.
    // Punctuation is stripped from the CNPJ, and a CPF goes into <CPF> with "000" before it in the
    // ID.
    const struct
    {
        const char* caso;
        int cUF;
        int ano;
        QString documento;
        QString id;
        QString ano_;
        QString documentoXml;
    } casos[] = {
        {"four-digit year", 35, 2024, u"11.222.333/0001-81"_qs, u"ID35241122233300018155001000000010000000012"_qs,
         u"<ano>24</ano>"_qs, u"<CNPJ>11222333000181</CNPJ>"_qs},
        {"two-digit year", 35, 24, u"11222333000181"_qs, u"ID35241122233300018155001000000010000000012"_qs,
         u"<ano>24</ano>"_qs, u"<CNPJ>11222333000181</CNPJ>"_qs},
        {"year 2005", 41, 5, u"11222333000181"_qs, u"ID41051122233300018155001000000010000000012"_qs,
         u"<ano>05</ano>"_qs, u"<CNPJ>11222333000181</CNPJ>"_qs},
        {"Mato Grosso CPF", 51, 2025, CPF, u"ID5125000"_qs + CPF + u"55001000000010000000012"_qs, u"<ano>25</ano>"_qs,
         u"<CPF>"_qs + CPF + u"</CPF>"_qs},
        {"Mato Grosso CNPJ", 51, 2025, u"11222333000181"_qs, u"ID51251122233300018155001000000010000000012"_qs,
         u"<ano>25</ano>"_qs, u"<CNPJ>11222333000181</CNPJ>"_qs},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        TinutNFe p = pedido(caso.cUF, caso.ano, caso.documento);
        const QString xml = p.GerarXML();
        EXPECT_EQ(p.ID, caso.id);
        // For the first row: "ID" 2 + cUF 2 + year 2 + CNPJ 14 + model 2 + series "001" 3 +
        // "000000010" 9 + "000000012" 9 = 43.
        EXPECT_EQ(p.ID.size(), 43);
        EXPECT_TRUE(xml.contains(caso.ano_)) << xml.toStdString();
        EXPECT_TRUE(xml.contains(caso.documentoXml)) << xml.toStdString();
        // The request's file name is the ID without its "ID" prefix, followed by "-ped-inu.xml".
        EXPECT_EQ(p.ObterNomeArquivo(), caso.id.mid(2) + u"-ped-inu.xml"_qs);
    }
}

TEST(TinutNFe, MessageInLayoutOrderSignedAndValid)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // Both requests, the CPF one included, are signed with the test PKI's e-CNPJ certificate.
    TDFeSSL ssl;
    ssl.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
    ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
    const struct
    {
        TinutNFe pedido;
        QString esquema;
        QString arquivo;
    } casos[] = {
        {pedido(), u"inutNFe_v4.00.xsd"_qs, u"ped-inu.xml"_qs},
        {pedido(51, 2025, CPF), u"MT_inutNFe_v4.00.xsd"_qs, u"ped-inu-mt.xml"_qs},
    };
    // Iterates by value, so GerarXML, which fills ID, works on a copy and the const table stays as
    // built.
    for (auto caso : casos) {
        const QString xml = caso.pedido.GerarXML();
        // Only the SP request is compared as exact text: it has no declaration and no whitespace,
        // and infInut's children come in layout order from tpAmb to xJust.
        if (caso.esquema == u"inutNFe_v4.00.xsd") {
            EXPECT_EQ(xml, u"<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut "
                           "Id=\"ID35241122233300018155001000000010000000012\"><tpAmb>2</tpAmb><xServ>INUTILIZAR"
                           "</xServ><cUF>35</cUF><ano>24</ano><CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie>"
                           "<nNFIni>10</nNFIni><nNFFin>12</nNFFin><xJust>Numeracao pulada por falha do sistema</xJust>"
                           "</infInut></inutNFe>"_qs);
        }
        // Signs the infInut element under the inutNFe root.
        const QString assinado = ssl.Assinar(xml, QStringLiteral("inutNFe"), QStringLiteral("infInut"));
        EXPECT_TRUE(assinado.contains(u"</infInut><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
        // The signature is the root's last child and closes right before </inutNFe>.
        EXPECT_TRUE(assinado.endsWith(u"</Signature></inutNFe>"));
        const TResultadoEsquema r = ValidarEsquemaNFe(assinado.toUtf8(), caso.esquema);
        EXPECT_TRUE(r.Valido) << caso.esquema.toStdString() << ": " << r.Mensagens.join(u'\n').toStdString();
        EXPECT_TRUE(AssinaturaXmlsec1Valida(salvarSaida(caso.arquivo, assinado), QStringLiteral("infInut")));
    }
}

TEST(TRetInutNFe, ReadsTheAnswerWithOrWithoutItsWrapper)
{
    TinutNFe p = pedido();
    const QString resposta = RespostasDoPedidoTeste::RetInutNFe(p.GerarXML(), 102);
    const QString embrulhada = u"<ProcInutNFe versao=\"4.00\">"_qs + resposta + u"</ProcInutNFe>"_qs;
    // The bare answer and the same answer wrapped in ProcInutNFe must give identical fields, so
    // LerXml also finds retInutNFe inside the wrapper.
    for (const QString& xml : {resposta, embrulhada}) {
        TRetInutNFe r;
        r.XmlRetorno = xml;
        ASSERT_TRUE(r.LerXml());
        EXPECT_EQ(r.versao, xml == resposta ? u"4.00"_qs : u"4.00"_qs);
        EXPECT_EQ(r.cStat, 102);
        EXPECT_EQ(r.Id, u"ID135250000000077"_qs);
        EXPECT_EQ(r.nProt, u"135250000000077"_qs);
        EXPECT_EQ(r.CNPJ, u"11222333000181"_qs);
        EXPECT_EQ(r.ano, 24);
        EXPECT_EQ(r.Modelo, 55);
        EXPECT_EQ(r.nNFIni, 10);
        EXPECT_EQ(r.nNFFin, 12);
        EXPECT_EQ(r.tpAmb, TFisTipoAmbiente::taHomologacao);
        EXPECT_EQ(r.dhRecbto, TDateTime::fromDateTime(QDate(2025, 3, 14), QTime(11, 0, 5)));
    }
    // LerXml reports failure both for an empty XmlRetorno and for an unclosed element.
    TRetInutNFe vazio;
    EXPECT_FALSE(vazio.LerXml());
    vazio.XmlRetorno = u"<retInutNFe>"_qs;
    EXPECT_FALSE(vazio.LerXml());
}

TEST(RespostasDoPedidoTeste, VoidingAnswerIsValid)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // These are the three codes the service tests queue: accepted, already voided and refused.
    // Each must give an answer valid against retInutNFe, so those tests run on answers the schema
    // accepts.
    for (const int cStat : {102, 563, 241}) {
        const QString resposta = RespostasDoPedidoTeste::RetInutNFe(pedido().GerarXML(), cStat);
        const TResultadoEsquema r = ValidarEsquemaNFe(resposta.toUtf8(), QStringLiteral("retInutNFe_v4.00.xsd"));
        EXPECT_TRUE(r.Valido) << cStat << ": " << r.Mensagens.join(u'\n').toStdString();
    }
}
