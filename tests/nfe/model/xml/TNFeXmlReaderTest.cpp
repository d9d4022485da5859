/*
 * Tests TNFeXmlReader, which parses the bytes set in Arquivo and fills the TNFe passed to its
 * constructor when LerXml is called. Failures come out as EFisException messages prefixed by where
 * they arose: "fiscal:" for structure checks, "xml:" for parser errors and rejected DTDs, and
 * "conversao:" for values that do not convert. The tests pin the effects of a read. Values read
 * before a failure stay in the target, and a repeated read appends to some collections and
 * rebuilds others. Processed roots fill procNFe from protNFe. A second group feeds documents with
 * DTDs, entities and unconvertible bytes, and checks that each is refused without reading files,
 * opening connections or printing to stderr.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <unistd.h>

#include "nfe/model/xml/EFisXmlException.h"
#include "nfe/model/xml/TNFeXmlReader.h"
#include "tests/nfe/model/xml/LeituraNFeTeste.h"
#include "tests/support/LocalListener.h"
#include "tests/support/QtPrinters.h"

namespace {

// Minimal ide group reused across tests. nNF 4521 is the value several tests check to prove the
// document body was read.
const QByteArray Ide = "<ide><cUF>35</cUF><cNF>00000001</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie>"
                       "<nNF>4521</nNF><dhEmi>2024-03-05T10:20:30-03:00</dhEmi><tpNF>1</tpNF></ide>";

// The protocol has no namespace declaration of its own. Nested in a processed root, it inherits
// that root's namespace, which is why XML_prot is later expected to start with the xmlns
// attribute.
const QByteArray Protocolo =
    "<protNFe versao=\"4.00\"><infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic>"
    "<chNFe>35240361234567000117550010000000011000000019</chNFe><dhRecbto>2024-03-05T10:21:00-03:00</dhRecbto>"
    "<nProt>135240000000001</nProt><digVal>ZGlnZXN0</digVal><cStat>100</cStat>"
    "<xMotivo>Autorizado o uso da NF-e</xMotivo><cMsg>7</cMsg><xMsg>Mensagem</xMsg></infProt></protNFe>";

// For example, Processado("nfeProc", x) gives <nfeProc xmlns=... versao="4.00">x</nfeProc>, the
// processed-root shape that carries both the document and its protocol.
QByteArray Processado(const QByteArray& raiz, const QByteArray& conteudo)
{
    return "<" + raiz + " xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + conteudo + "</" + raiz + ">";
}

// Removes the NFe namespace declaration, so that once the document is nested inside Processado,
// only the processed root declares it.
QByteArray SemNamespace(QByteArray xml)
{
    return xml.replace(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "");
}

TDateTime Momento(int ano, int mes, int dia, int hora, int minuto, int segundo)
{
    return TDateTime::fromDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo));
}

// erro is a UTF-16 literal so that the messages with accented letters compare exactly after
// QString::fromUtf16.
struct CasoFalha
{
    const char* nome;
    QByteArray xml;
    const char16_t* erro;
};

class LerXmlFalhas : public testing::TestWithParam<CasoFalha>
{
};

// An empty input fails before parsing, while whitespace only and mismatched tags fail in the
// parser. infNFe must be a direct child of the root, as InfNFeUmNivelAbaixo shows. versao is
// converted as a floating-point value, so letters and empty text fail with a conversion message,
// and month 13 fails date conversion. A DOCTYPE is rejected even without entities.
const CasoFalha CasosFalha[] = {
    {"ArquivoVazio", "", u"fiscal: Arquivo xml da Nfe não carregado."},
    {"SoBrancos", "   \r\n\t ", u"xml: Start tag expected, '<' not found"},
    {"TextoMalFormado", "<NFe><infNFe></NFe>", u"xml: Opening and ending tag mismatch: infNFe line 1 and NFe"},
    {"SemInfNFe", "<NFe><outro/></NFe>", u"fiscal: Arquivo xml incorreto."},
    {"InfNFeUmNivelAbaixo", "<NFe><envelope><infNFe Id=\"NFe1\" versao=\"4.00\"/></envelope></NFe>",
     u"fiscal: Arquivo xml incorreto."},
    {"SemId", "<NFe><infNFe versao=\"4.00\"/></NFe>", u"fiscal: Não encontrei o atributo: Id"},
    {"SemVersao", "<NFe><infNFe Id=\"NFe1\"/></NFe>", u"fiscal: Não encontrei o atributo: versao"},
    {"VersaoDeLetras", "<NFe><infNFe Id=\"NFe1\" versao=\"quatro\"/></NFe>",
     u"conversao: 'quatro' is not a valid floating point value"},
    {"VersaoVazia", "<NFe><infNFe Id=\"NFe1\" versao=\"\"/></NFe>", u"conversao: '' is not a valid floating point value"},
    {"DataImpossivel", DocumentoNFe("<ide><dhEmi>2024-13-05T10:00:00-03:00</dhEmi></ide>"),
     u"conversao: '2024-13-05T10:00:00-03:00' is not a valid date and time"},
    {"ComDTD", "<!DOCTYPE NFe><NFe><infNFe Id=\"NFe1\" versao=\"4.00\"/></NFe>",
     u"xml: Documento XML com DTD não é aceito."},
};

} // namespace

TEST_P(LerXmlFalhas, DaOTextoExato)
{
    // Both sides are compared as std::string so that a mismatch prints the two texts readably.
    EXPECT_EQ(ErroLeitura(GetParam().xml).toStdString(), QString::fromUtf16(GetParam().erro).toStdString());
}

INSTANTIATE_TEST_SUITE_P(TNFeXmlReader, LerXmlFalhas, testing::ValuesIn(CasosFalha),
                         [](const testing::TestParamInfo<CasoFalha>& caso) { return std::string(caso.param.nome); });

TEST(TNFeXmlReader, SemModeloNaoLe)
{
    // The constructor accepts a null target; the check happens in LerXml, which throws with the
    // message below.
    TNFeXmlReader leitor(nullptr);
    leitor.Arquivo = DocumentoNFe(Ide);
    try {
        leitor.LerXml();
        FAIL() << "leu sem modelo";
    } catch (const EFisException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Destino não informado, informe a classe [TNFe] de destino."));
    }
}

TEST(TNFeXmlReader, FalhaGuardaOQueFoiLidoAntes)
{
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    // Layout 3.10 is used so that indPag sits inside ide. The code 7 is not valid and makes LerXml
    // throw.
    leitor.Arquivo = DocumentoNFe("<ide><nNF>77</nNF><indPag>7</indPag></ide><emit><xNome>X</xNome></emit>", "3.10");
    try {
        leitor.LerXml();
        FAIL() << "indPag 7 foi aceito";
    } catch (const EFisException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Valor string inválido para TnfIndicadorPagamento: 7"));
    }
    // versao was converted before the failure and stays in the target. nNF stays 0 because the
    // reader takes ide fields in its own order, not the document's, and had not reached nNF. emit,
    // read after ide, is never touched.
    EXPECT_EQ(nfe.infNFe.Versao, 3.1);
    EXPECT_EQ(nfe.Ide.nNF, 0) << "nNF comes after indPag";
    EXPECT_TRUE(nfe.Emit.xNome.isEmpty());
}

TEST(TNFeXmlReader, RaizNFeNaoTocaNoProtocolo)
{
    const auto nfe = LerNFe(DocumentoNFe(Ide));
    EXPECT_EQ(nfe->infNFe.ID, QStringLiteral("NFe35240361234567000117550010000000011000000019"));
    EXPECT_EQ(nfe->infNFe.Versao, 4.0);
    EXPECT_EQ(nfe->Ide.nNF, 4521);
    // A bare NFe root leaves every procNFe field at its default, including an empty XML_prot and a
    // default TDateTime.
    EXPECT_TRUE(nfe->procNFe.nProt.isEmpty());
    EXPECT_TRUE(nfe->procNFe.XML_prot.isEmpty());
    EXPECT_EQ(nfe->procNFe.dhRecbto, TDateTime());
}

TEST(TNFeXmlReader, RaizesProcessadasLemProtocoloEDocumento)
{
    // Both spellings of the processed root are accepted and read identically.
    for (const QByteArray& raiz : {QByteArray("nfeProc"), QByteArray("procNFe")}) {
        SCOPED_TRACE(raiz.toStdString());
        const auto nfe = LerNFe(Processado(raiz, SemNamespace(DocumentoNFe(Ide)) + Protocolo));
        const TProcNFe& proc = nfe->procNFe;
        EXPECT_EQ(proc.tpAmb, TFisTipoAmbiente::taHomologacao);
        EXPECT_EQ(proc.verAplic, QStringLiteral("SP_NFE_PL_009_V4"));
        EXPECT_EQ(proc.chNFe, QStringLiteral("35240361234567000117550010000000011000000019"));
        EXPECT_EQ(proc.dhRecbto, Momento(2024, 3, 5, 10, 21, 0));
        EXPECT_EQ(proc.nProt, QStringLiteral("135240000000001"));
        EXPECT_EQ(proc.digVal, QStringLiteral("ZGlnZXN0"));
        EXPECT_EQ(proc.cStat, 100);
        EXPECT_EQ(proc.xMotivo, QStringLiteral("Autorizado o uso da NF-e"));
        EXPECT_EQ(proc.cMsg, 7);
        EXPECT_EQ(proc.xMsg, QStringLiteral("Mensagem"));
        // Reading fills neither Versao nor PathNFe, even though the processed root carries a
        // versao attribute.
        EXPECT_TRUE(proc.Versao.isEmpty());
        EXPECT_TRUE(proc.PathNFe.isEmpty());
        // XML_prot is the protNFe element serialized again, now carrying the namespace inherited
        // from the root.
        EXPECT_TRUE(proc.XML_prot.startsWith(
            QStringLiteral("<protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infProt Id=\"ID135240000000001\">")))
            << proc.XML_prot.toStdString();
        EXPECT_EQ(nfe->Ide.nNF, 4521);
    }
}

TEST(TNFeXmlReader, ProcessadoSemNFeLeSoOProtocolo)
{
    TNFe nfe;
    nfe.infNFe.ID = QStringLiteral("NFe-anterior");
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = Processado("nfeProc", Protocolo);
    // LerXml returns true even with no NFe inside. Only procNFe changes; the ID set beforehand and
    // the default Versao 0.0 remain.
    EXPECT_TRUE(leitor.LerXml());
    EXPECT_EQ(nfe.procNFe.nProt, QStringLiteral("135240000000001"));
    EXPECT_EQ(nfe.infNFe.ID, QStringLiteral("NFe-anterior"));
    EXPECT_EQ(nfe.infNFe.Versao, 0.0);
}

TEST(TNFeXmlReader, ProtocoloSemInfProtNaoMudaNada)
{
    // A protNFe without infProt is ignored: no field and no XML_prot is stored.
    const auto nfe = LerNFe(Processado("nfeProc", SemNamespace(DocumentoNFe(Ide)) + "<protNFe versao=\"4.00\"/>"));
    EXPECT_TRUE(nfe->procNFe.nProt.isEmpty());
    EXPECT_TRUE(nfe->procNFe.XML_prot.isEmpty());
}

TEST(TNFeXmlReader, OutraRaizComInfNFeEhLida)
{
    QByteArray xml = DocumentoNFe(Ide);
    // Renaming the root shows that the reader finds infNFe under it without checking the root's
    // name.
    xml.replace("<NFe ", "<Documento ").replace("</NFe>", "</Documento>");
    EXPECT_EQ(LerNFe(xml)->Ide.nNF, 4521);
}

TEST(TNFeXmlReader, VersaoComVirgulaEDecimais)
{
    // A comma is accepted as the decimal separator in versao, and "3.10" reads as 3.1.
    EXPECT_EQ(LerNFe(DocumentoNFe(Ide, "4,00"))->infNFe.Versao, 4.0);
    EXPECT_EQ(LerNFe(DocumentoNFe(Ide, "3.10"))->infNFe.Versao, 3.1);
}

TEST(TNFeXmlReader, AssinaturaEmQualquerPrefixo)
{
    const QByteArray assinatura =
        "<SignedInfo><Reference URI=\"#NFe1\"><DigestValue>ZGln</DigestValue></Reference></SignedInfo>"
        "<SignatureValue>c2ln</SignatureValue><KeyInfo><X509Data><X509Certificate>Y2Vy</X509Certificate></X509Data>"
        "</KeyInfo>";
    QByteArray prefixada = assinatura;
    // Prefixes every tag with ds:. Closing tags first become "<ds:/" and are then corrected, so
    // "</SignedInfo>" ends as "</ds:SignedInfo>".
    prefixada.replace("<", "<ds:").replace("<ds:/", "</ds:");
    for (const QByteArray& signature :
         {"<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">" + assinatura + "</Signature>",
          "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\">" + prefixada + "</ds:Signature>"}) {
        QByteArray xml = DocumentoNFe(Ide);
        xml.replace("</NFe>", signature + "</NFe>");
        const auto nfe = LerNFe(xml);
        EXPECT_EQ(nfe->signature.URI, QStringLiteral("#NFe1"));
        EXPECT_EQ(nfe->signature.DigestValue, QStringLiteral("ZGln"));
        EXPECT_EQ(nfe->signature.SignatureValue, QStringLiteral("c2ln"));
        EXPECT_EQ(nfe->signature.X509Certificate, QStringLiteral("Y2Vy"));
    }
}

TEST(TNFeXmlReader, AssinaturaIncompletaDeixaVazioOQueFalta)
{
    TNFe nfe;
    // These values are set before reading to show that a new read clears signature fields missing
    // from the file instead of keeping the old ones.
    nfe.signature.URI = QStringLiteral("#antes");
    nfe.signature.X509Certificate = QStringLiteral("antes");
    TNFeXmlReader leitor(&nfe);
    QByteArray xml = DocumentoNFe(Ide);
    xml.replace("</NFe>", "<Signature><SignatureValue>c2ln</SignatureValue><KeyInfo/></Signature></NFe>");
    leitor.Arquivo = xml;
    leitor.LerXml();
    EXPECT_TRUE(nfe.signature.URI.isEmpty());
    EXPECT_TRUE(nfe.signature.DigestValue.isEmpty());
    EXPECT_EQ(nfe.signature.SignatureValue, QStringLiteral("c2ln"));
    EXPECT_TRUE(nfe.signature.X509Certificate.isEmpty());
}

TEST(TNFeXmlReader, QrCodeEmCDataOuComoTexto)
{
    const QByteArray url = "https://exemplo.gov.br/qrcode?p=1|2|3&amp;x=1";
    // Three forms of the same QR code: a real CDATA section, CDATA markers escaped as text, and
    // plain escaped text with surrounding newlines and spaces. All must give the same string, with
    // the markers and the surrounding whitespace gone.
    for (const QByteArray& qrCode : {QByteArray("<![CDATA[https://exemplo.gov.br/qrcode?p=1|2|3&x=1]]>"),
                                     "&lt;![CDATA[" + url + "]]&gt;", "\n  " + url + "  \n"}) {
        QByteArray xml = DocumentoNFe(Ide);
        xml.replace("</NFe>", "<infNFeSupl><qrCode>" + qrCode + "</qrCode><urlChave>exemplo.gov.br</urlChave>"
                              "</infNFeSupl></NFe>");
        const auto nfe = LerNFe(xml);
        EXPECT_EQ(nfe->infNFeSupl.qrCode, QStringLiteral("https://exemplo.gov.br/qrcode?p=1|2|3&x=1"));
        EXPECT_EQ(nfe->infNFeSupl.urlChave, QStringLiteral("exemplo.gov.br"));
    }
}

TEST(TNFeXmlReader, LerDuasVezesAcrescentaItensEReferencias)
{
    // Each repeated group appears once, so the counts after two reads show which collections
    // accumulate and which are rebuilt.
    const QByteArray xml = DocumentoNFe(
        "<ide><nNF>1</nNF><NFref><refNFe>1</refNFe></NFref></ide><autXML><CPF>1</CPF></autXML>"
        "<det nItem=\"1\"><prod><cProd>A</cProd></prod></det><det nItem=\"2\"><prod><cProd>B</cProd></prod></det>"
        "<transp><vol><qVol>1</qVol></vol></transp><cobr><dup><nDup>1</nDup></dup></cobr>"
        "<pag><detPag><tPag>01</tPag><vPag>1.00</vPag></detPag></pag>");
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = xml;
    leitor.LerXml();
    leitor.LerXml();
    // det, NFref and autXML accumulate across reads. The fourth item gets nItem 4 from its
    // position even though the file says 2. pag, vol and dup are rebuilt and end with one entry
    // each.
    EXPECT_EQ(nfe.Det.Count(), 4);
    EXPECT_EQ(nfe.Det[3].Prod.nItem, 4);
    EXPECT_EQ(nfe.Ide.NFref.Count(), 2);
    EXPECT_EQ(nfe.autXML.Count(), 2);
    EXPECT_EQ(nfe.pag.Count(), 1);
    EXPECT_EQ(nfe.Transp.Vol.Count(), 1);
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 1);
}

TEST(TNFeXmlReader, ObterConteudoEObterCNPJCPF)
{
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    // CNPJ holds only a space, so ObterCNPJCPF falls back to CPF. CRT has blanks around the 3,
    // which the tcInt conversion must trim.
    leitor.Arquivo = DocumentoNFe("<emit><CNPJ> </CNPJ><CPF>12345678909</CPF><CRT> 3 </CRT></emit>");
    leitor.LerXml();
    // Document() still holds the parsed tree after LerXml, so elements can be looked up and passed
    // to the helper methods directly.
    const TXmlElemento emit = leitor.Document().Raiz().PrimeiroFilho(QStringLiteral("infNFe")).PrimeiroFilho(
        QStringLiteral("emit"));
    EXPECT_EQ(leitor.ObterCNPJCPF(emit), QStringLiteral("12345678909"));
    EXPECT_EQ(std::get<qint32>(leitor.ObterConteudo(emit.PrimeiroFilho(QStringLiteral("CRT")), TFisTipoCampo::tcInt)),
              3);
    // A null element yields an empty QString for tcStr, and an empty result from ObterCNPJCPF,
    // rather than an exception.
    EXPECT_EQ(std::get<QString>(leitor.ObterConteudo(TXmlElemento(), TFisTipoCampo::tcStr)), QString());
    EXPECT_EQ(leitor.ObterCNPJCPF(TXmlElemento()), QString());
}

// Hostile files: no DTD, no entity expansion, no file or network access.
TEST(TNFeXmlReaderSeguranca, EntidadeInternaEhRecusada)
{
    QByteArray xml = DocumentoNFe("<emit><xNome>&nome;</xNome></emit>");
    xml.prepend("<!DOCTYPE NFe [<!ENTITY nome \"EMPRESA FALSA\">]>");
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = xml;
    // The internal entity is refused because of the DTD, and xNome is never filled.
    EXPECT_THROW(leitor.LerXml(), EFisXmlException);
    EXPECT_TRUE(nfe.Emit.xNome.isEmpty());
    EXPECT_EQ(ErroLeitura(xml), QStringLiteral("xml: Documento XML com DTD não é aceito."));
}

TEST(TNFeXmlReaderSeguranca, EntidadeExternaNaoLeArquivo)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = pasta.filePath(QStringLiteral("segredo.txt"));
    QFile segredo(caminho);
    ASSERT_TRUE(segredo.open(QIODevice::WriteOnly));
    // The marker text must not appear in the read value or in any error message.
    segredo.write("MARCADOR-SECRETO-7731");
    segredo.close();

    QByteArray xml = DocumentoNFe("<emit><xNome>&segredo;</xNome></emit>");
    // The entity points at the marker file through a file URL built from the encoded path.
    xml.prepend("<!DOCTYPE NFe [<!ENTITY segredo SYSTEM \"file://" + QFile::encodeName(caminho) + "\">]>");
    TNFe nfe;
    TNFeXmlReader leitor(&nfe);
    leitor.Arquivo = xml;
    EXPECT_THROW(leitor.LerXml(), EFisXmlException);
    EXPECT_FALSE(nfe.Emit.xNome.contains(QStringLiteral("MARCADOR")));
    // Without the DOCTYPE the reference is an undeclared entity: a parse error, not a file read.
    const QString erro = ErroLeitura(DocumentoNFe("<emit><xNome>&segredo;</xNome></emit>"));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("xml: "))) << erro.toStdString();
    EXPECT_FALSE(erro.contains(QStringLiteral("MARCADOR")));
}

TEST(TNFeXmlReaderSeguranca, DTDExternaNaoAbreConexao)
{
    LocalListener ouvinte;
    QByteArray xml = DocumentoNFe(Ide);
    xml.prepend("<!DOCTYPE NFe SYSTEM \"" + ouvinte.url(QStringLiteral("/nfe.dtd")).toUtf8() + "\">");
    EXPECT_EQ(ErroLeitura(xml), QStringLiteral("xml: Documento XML com DTD não é aceito."));
    QByteArray comEntidade = DocumentoNFe("<emit><xNome>&remota;</xNome></emit>");
    comEntidade.prepend("<!DOCTYPE NFe [<!ENTITY remota SYSTEM \"" + ouvinte.url(QStringLiteral("/x")).toUtf8()
                        + "\">]>");
    EXPECT_EQ(ErroLeitura(comEntidade), QStringLiteral("xml: Documento XML com DTD não é aceito."));
    // LocalListener records connection attempts. None may occur, since both the external DTD and
    // the external entity are rejected.
    EXPECT_FALSE(ouvinte.anyoneConnected());
}

TEST(TNFeXmlReaderSeguranca, BombaDeEntidadesEhRecusada)
{
    // a0 is 50 characters, and each level references the one below ten times, so a10 would expand
    // to 50 × 10^10 characters. The DTD rule rejects the document before any expansion.
    QByteArray declaracoes = "<!ENTITY a0 \"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\">";
    for (int i = 1; i <= 10; ++i) {
        QByteArray nivel = "<!ENTITY a" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            nivel += "&a" + QByteArray::number(i - 1) + ";";
        declaracoes += nivel + "\">";
    }
    QByteArray xml = DocumentoNFe("<emit><xNome>&a10;</xNome></emit>");
    xml.prepend("<!DOCTYPE NFe [" + declaracoes + "]>");
    EXPECT_EQ(ErroLeitura(xml), QStringLiteral("xml: Documento XML com DTD não é aceito."));
}

TEST(TNFeXmlReaderSeguranca, ReferenciasDeCaractereEEntidadesPredefinidas)
{
    // Decimal and hexadecimal character references and the five predefined entities are still
    // decoded: &#195; gives Ã and &#x41; gives A.
    const auto nfe = LerNFe(DocumentoNFe("<emit><xNome>P&amp;O P&#195;ES &lt;&#x41;&gt; &quot;&apos;</xNome></emit>"));
    EXPECT_EQ(nfe->Emit.xNome, QStringLiteral("P&O PÃES <A> \"'"));
}

TEST(TNFeXmlReaderSeguranca, MensagensDoParserNaoVaoParaOStderr)
{
    QTemporaryFile capturado;
    ASSERT_TRUE(capturado.open());
    // stderr is flushed, duplicated and redirected to a temporary file so that anything printed
    // during these reads is caught. Flushing first keeps earlier output out of the capture.
    std::fflush(stderr);
    const int anterior = ::dup(STDERR_FILENO);
    ASSERT_GE(anterior, 0);
    ASSERT_GE(::dup2(capturado.handle(), STDERR_FILENO), 0);
    const QString erro = ErroLeitura("<NFe><infNFe><x>&naodeclarada;</x></NFe>");
    const QString comDTD = ErroLeitura("<!DOCTYPE NFe SYSTEM \"nfe.dtd\"><NFe/>");
    // Found by fuzzing: bytes the declared encoding cannot convert made the converter print.
    const QString conversao =
        ErroLeitura(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><a>\x83\xcc\x00\x00</a>", 55));
    // Flushed again before the original descriptor is restored, so buffered output lands in the
    // capture file rather than on the terminal.
    std::fflush(stderr);
    ::dup2(anterior, STDERR_FILENO);
    ::close(anterior);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("xml: "))) << erro.toStdString();
    EXPECT_EQ(comDTD, QStringLiteral("xml: Documento XML com DTD não é aceito."));
    EXPECT_TRUE(conversao.startsWith(QStringLiteral("xml: "))) << conversao.toStdString();
    capturado.seek(0);
    // Read from the start after the descriptor is restored; an empty file means none of the three
    // failures printed anything.
    EXPECT_TRUE(capturado.readAll().isEmpty());
}
