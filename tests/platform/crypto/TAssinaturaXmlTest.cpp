/*
 * Tests XML signing and verification in TAssinaturaXml against the xmlsec1 command. An empty
 * signature template is spliced between two document fragments. assinar fills it, given the
 * template's start and end offsets and a TestPki PFX, and the result must pass both xmlsec1 and
 * verificar. Parameterized cases then tamper with a signed document, or add constructs that
 * verificar must refuse without contacting a local listener. A last test has xmlsec1 produce the
 * signature and checks that verificar accepts it.
 */
#include "platform/crypto/TAssinaturaXml.h"

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/crypto/CryptoError.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LocalListener.h"
#include "tests/support/TestPki.h"

namespace {

using Titular = TestPki::Titular;

// The template uses RSA-SHA1, a SHA-1 digest, inclusive C14N and the enveloped-signature
// transform, and references the element with Id D1. Its DigestValue, SignatureValue and
// X509Certificate are left empty.
const QByteArray MODELO =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
    "<Reference URI=\"#D1\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" /><DigestValue></DigestValue></Reference>"
    "</SignedInfo><SignatureValue></SignatureValue>"
    "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>";

// A small document in a namespace, with an accent, an empty element written open/close and an
// element beside the signed one that also has an Id.
const QByteArray ANTES = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<lote xmlns=\"urn:zavo:teste\"><doc><dados Id=\"D1\"><x>ação</x><vazio></vazio>"
                         "<y a=\"1\"  b='2'>t</y></dados>";
// This fragment follows the template. Its element with Id D2 lets the tests try a repeated Id and
// a reference moved away from D1.
const QByteArray DEPOIS = "</doc><outro Id=\"D2\"><z>9</z></outro></lote>\n";

TestPki& pki()
{
    return TestPki::instance();
}

// Passes the template's start (ANTES.size()) and end offsets, so only that byte range of the
// document changes.
QByteArray assinar(const QString& pfx)
{
    const TCertificadoA1 cert = TCertificadoA1::carregarArquivo(pfx, TestPki::SENHA);
    return TAssinaturaXml::assinar(ANTES + MODELO + DEPOIS, ANTES.size(), ANTES.size() + MODELO.size(), cert);
}

// Returns the written file's path, or an empty string when the file cannot be opened.
QString gravar(const QTemporaryDir& pasta, const QString& nome, const QByteArray& conteudo)
{
    QFile f(pasta.filePath(nome));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(conteudo);
    return f.fileName();
}

// Id attributes of dados elements in namespace urn:zavo:teste are declared as IDs so that #D1
// resolves. Trust comes from the test CA.
ToolResult xmlsec1Verifica(const QByteArray& xml)
{
    // pasta lives until runTool returns, so the file stays in place while xmlsec1 reads it.
    QTemporaryDir pasta;
    return runTool("xmlsec1", {"--verify", "--trusted-pem", pki().caPem(), "--id-attr:Id", "urn:zavo:teste:dados",
                               gravar(pasta, "doc.xml", xml)});
}

// Returns the bytes between the first abre and the next fecha after it, or empty when either is
// missing; for example, "<a>x</a>" with "<a>" and "</a>" gives "x".
QByteArray entre(const QByteArray& xml, const QByteArray& abre, const QByteArray& fecha)
{
    const qsizetype i = xml.indexOf(abre);
    const qsizetype f = xml.indexOf(fecha, i);
    return i < 0 || f < 0 ? QByteArray() : xml.mid(i + abre.size(), f - i - abre.size());
}

TEST(TAssinaturaXml, AssinaSoOModeloEVerificaComXmlsec1)
{
    // With the chain in the PFX, KeyInfo still holds only the signer's certificate.
    const QByteArray assinado = assinar(pki().pfx(Titular::ECnpj, TestPki::Formato::Moderno, true));

    ASSERT_TRUE(assinado.startsWith(ANTES)) << assinado.constData();
    ASSERT_TRUE(assinado.endsWith(DEPOIS));
    // The signature is whatever lies between the two unchanged fragments, so the checks above show
    // that assinar altered nothing else.
    const QByteArray assinatura = assinado.mid(ANTES.size(), assinado.size() - ANTES.size() - DEPOIS.size());
    EXPECT_TRUE(assinatura.startsWith("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
    EXPECT_TRUE(assinatura.endsWith("</Signature>"));
    EXPECT_EQ(assinatura.count("<X509Certificate>"), 1);
    EXPECT_FALSE(assinatura.contains('\n'));
    EXPECT_FALSE(assinatura.contains("&#13;"));
    // A 20-byte SHA-1 digest takes 7 Base64 groups of 4 characters, so its length is 28.
    EXPECT_EQ(entre(assinatura, "<DigestValue>", "</DigestValue>").size(), 28);

    const ToolResult r = xmlsec1Verifica(assinado);
    EXPECT_TRUE(r.ok()) << r.errors.constData();

    // verificar is given the signed element's name. The signer's document and name are read from
    // the certificate.
    const TAssinaturaXml::Verificacao v = TAssinaturaXml::verificar(assinado, QStringLiteral("dados"));
    EXPECT_TRUE(v.valida) << v.mensagem.toStdString();
    EXPECT_EQ(v.assinante.documento, QString::fromLatin1(TestPki::CNPJ));
    EXPECT_EQ(v.assinante.nome, QStringLiteral("LOJA MODELO LTDA"));
}

// Offsets 0 and ANTES.size() enclose no template, and a second Id D1 makes the reference
// ambiguous. Both must throw CryptoError, and the second must name the Id in its message.
TEST(TAssinaturaXml, SemModeloOuComIdRepetidoRecusa)
{
    const TCertificadoA1 cert = TCertificadoA1::carregarArquivo(pki().pfx(Titular::ECnpj), TestPki::SENHA);
    const QByteArray semModelo = ANTES + DEPOIS;
    EXPECT_THROW((void)TAssinaturaXml::assinar(semModelo, 0, ANTES.size(), cert), CryptoError);
    QByteArray repetido = ANTES + MODELO + DEPOIS;
    repetido.replace("Id=\"D2\"", "Id=\"D1\"");
    try {
        (void)TAssinaturaXml::assinar(repetido, ANTES.size(), ANTES.size() + MODELO.size(), cert);
        // Reached only if assinar did not throw.
        FAIL();
    } catch (const CryptoError& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Atributo Id repetido no documento: D1"));
    }
}

// One tampering case: its name, a function from the signed XML to the altered one, and text that
// verificar's message must contain.
struct CasoAdulteracao
{
    const char* nome;
    std::function<QByteArray(const QByteArray&)> adulterar;
    const char* trechoMensagem;
};

// gtest prints parameters through PrintTo. Printing only the name keeps the std::function member
// out of the output.
void PrintTo(const CasoAdulteracao& c, std::ostream* os)
{
    *os << c.nome;
}

// Returns the Base64 body of a PEM certificate, with its BEGIN and END lines and newlines removed.
QByteArray certificadoBase64(Titular t)
{
    QFile f(pki().certificadoPem(t));
    f.open(QIODevice::ReadOnly);
    QByteArray pem = f.readAll();
    pem.replace("-----BEGIN CERTIFICATE-----", "").replace("-----END CERTIFICATE-----", "").replace("\n", "");
    return pem;
}

const CasoAdulteracao adulteracoes[] = {
    {"ConteudoAlterado", [](QByteArray x) { return x.replace("<x>ação</x>", "<x>acao</x>"); }, "DigestValue"},
    {"SignatureValueAlterado",
     [](QByteArray x) {
         // "<SignatureValue>" is 16 characters long, so +20 lands on the fourth character of the
         // Base64 value, which is swapped between A and B.
         const qsizetype i = x.indexOf("<SignatureValue>") + 20;
         x[i] = x[i] == 'A' ? 'B' : 'A';
         return x;
     },
     "SignatureValue"},
    {"ReferenciaParaOutroElemento", [](QByteArray x) { return x.replace("URI=\"#D1\"", "URI=\"#D2\""); },
     "referência"},
    {"CertificadoTrocado",
     [](QByteArray x) {
         const QByteArray atual = entre(x, "<X509Certificate>", "</X509Certificate>");
         // With another titular's certificate in place, the SignatureValue no longer matches the
         // public key, so the message names SignatureValue.
         return x.replace(atual, certificadoBase64(Titular::ECpf));
     },
     "SignatureValue"},
    {"SemAssinatura",
     [](QByteArray x) {
         const qsizetype i = x.indexOf("<Signature");
         // Adding 12, the length of "</Signature>", means the whole element is cut out.
         const qsizetype f = x.indexOf("</Signature>") + 12;
         return x.remove(i, f - i);
     },
     "Assinatura não encontrada"},
};

class Adulteracao : public ::testing::TestWithParam<CasoAdulteracao>
{
};

TEST_P(Adulteracao, FalhaNoXmlsec1ENoVerificador)
{
    const QByteArray assinado = assinar(pki().pfx(Titular::ECnpj));
    const QByteArray adulterado = GetParam().adulterar(assinado);
    // An adulteration that left the bytes unchanged would prove nothing, so the test fails here.
    ASSERT_NE(adulterado, assinado);

    // Both verifiers must reject the altered document, and verificar's message must also point at
    // the part that failed.
    EXPECT_FALSE(xmlsec1Verifica(adulterado).ok());
    const TAssinaturaXml::Verificacao v = TAssinaturaXml::verificar(adulterado, QStringLiteral("dados"));
    EXPECT_FALSE(v.valida);
    EXPECT_TRUE(v.mensagem.contains(QString::fromUtf8(GetParam().trechoMensagem))) << v.mensagem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casos, Adulteracao, ::testing::ValuesIn(adulteracoes),
                         [](const auto& caso) { return std::string(caso.param.nome); });

struct CasoRecusa
{
    const char* nome;
    std::function<QByteArray(const QByteArray&, const QByteArray&)> alterar; // (signed xml, remote url)
    const char* trechoMensagem;
};

void PrintTo(const CasoRecusa& c, std::ostream* os)
{
    *os << c.nome;
}

// Each case must fail on its own rule: a transform that is not allowed, a SHA-256 digest, a
// reference or key location outside the document, or any DOCTYPE.
const CasoRecusa recusas[] = {
    {"TransformadaXPath",
     [](QByteArray x, const QByteArray&) {
         return x.replace("</Transforms>", "<Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xpath-19991116\">"
                                           "<XPath>1</XPath></Transform></Transforms>");
     },
     "Algoritmo não permitido na assinatura: http://www.w3.org/TR/1999/REC-xpath-19991116"},
    {"TransformadaXslt",
     [](QByteArray x, const QByteArray&) {
         return x.replace("</Transforms>", "<Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xslt-19991116\">"
                                           "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                                           "version=\"1.0\"/></Transform></Transforms>");
     },
     "Algoritmo não permitido na assinatura: http://www.w3.org/TR/1999/REC-xslt-19991116"},
    {"DigestSha256",
     [](QByteArray x, const QByteArray&) {
         // The first replace produces 2000/09/xmlenc#sha256 in DigestMethod only, because the
         // rsa-sha1 URI does not contain "xmldsig#sha1". The second replace turns that into the
         // 2001/04 URI the message expects.
         return x.replace("xmldsig#sha1", "xmlenc#sha256").replace("2000/09/xmlenc#sha256", "2001/04/xmlenc#sha256");
     },
     "Algoritmo não permitido na assinatura: http://www.w3.org/2001/04/xmlenc#sha256"},
    {"ReferenciaRemota",
     [](QByteArray x, const QByteArray& url) { return x.replace("URI=\"#D1\"", "URI=\"" + url + "\""); },
     "referência"},
    {"CertificadoPorRetrievalMethod",
     [](QByteArray x, const QByteArray& url) {
         const qsizetype i = x.indexOf("<KeyInfo>");
         const qsizetype f = x.indexOf("</KeyInfo>") + 10;
         // KeyInfo is left with only a RetrievalMethod pointing at the listener, so the document
         // carries no certificate.
         return x.replace(i, f - i, "<KeyInfo><RetrievalMethod URI=\"" + url
                                        + "\" Type=\"http://www.w3.org/2000/09/xmldsig#X509Data\"/></KeyInfo>");
     },
     "Certificado não encontrado"},
    // A DOCTYPE is refused before its subset is read: no entity from disk or network.
    {"DoctypeComEntidades",
     [](QByteArray x, const QByteArray& url) {
         // Searching from index 1 when a declaration is present skips it, so the DOCTYPE goes just
         // before the root element.
         const qsizetype raiz = x.indexOf('<', x.startsWith("<?xml") ? 1 : 0);
         return x.insert(raiz, "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\"><!ENTITY w SYSTEM \"" + url
                                   + "\">]>");
     },
     "Documento XML com DTD não é aceito."},
    {"DoctypeExterno",
     [](QByteArray x, const QByteArray& url) {
         const qsizetype raiz = x.indexOf('<', x.startsWith("<?xml") ? 1 : 0);
         return x.insert(raiz, "<!DOCTYPE r SYSTEM \"" + url + "\">");
     },
     "Documento XML com DTD não é aceito."},
};

class Recusa : public ::testing::TestWithParam<CasoRecusa>
{
};

TEST_P(Recusa, RecusaSemBuscarNada)
{
    // The listener supplies the URL used in the remote references. anyoneConnected must stay
    // false, showing that verificar fetched nothing.
    LocalListener escuta;
    const QByteArray alterado = GetParam().alterar(assinar(pki().pfx(Titular::ECnpj)), escuta.url(QStringLiteral("/x")).toUtf8());
    const TAssinaturaXml::Verificacao v = TAssinaturaXml::verificar(alterado, QStringLiteral("dados"));
    EXPECT_FALSE(v.valida);
    EXPECT_TRUE(v.mensagem.contains(QString::fromUtf8(GetParam().trechoMensagem))) << v.mensagem.toStdString();
    EXPECT_FALSE(escuta.anyoneConnected());
}

INSTANTIATE_TEST_SUITE_P(Casos, Recusa, ::testing::ValuesIn(recusas),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// A signature made by the xmlsec1 command (prefix ds:, Base64 wrapped at 64 columns, the whole
// chain in KeyInfo) is accepted, and the signer is the end-entity certificate.
TEST(TAssinaturaXml, AceitaAssinaturaFeitaPeloXmlsec1)
{
    QByteArray modelo = MODELO;
    // Every < gets ds: and closing tags become </ds:. The Signature opening, already renamed here,
    // comes out as <ds:ds:, which the next line undoes.
    modelo.replace("<Signature xmlns=", "<ds:Signature xmlns:ds=").replace("<", "<ds:").replace("<ds:/", "</ds:");
    modelo.replace("<ds:ds:", "<ds:");
    QTemporaryDir pasta;
    const QString entrada = gravar(pasta, "modelo.xml", ANTES + modelo + DEPOIS);
    const QString saida = pasta.filePath(QStringLiteral("assinado.xml"));
    // xmlsec1 signs with the PFX that carries the whole chain, using the same ID registration as
    // verification.
    const ToolResult r = runTool("xmlsec1", {"--sign", "--pkcs12", pki().pfx(Titular::ECnpj, TestPki::Formato::Moderno, true),
                                             "--pwd", TestPki::SENHA, "--id-attr:Id", "urn:zavo:teste:dados",
                                             "--output", saida, entrada});
    ASSERT_TRUE(r.ok()) << r.errors.constData();
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray assinado = f.readAll();
    // Makes sure the output really has line breaks inside SignatureValue before verificar reads
    // it.
    ASSERT_TRUE(entre(assinado, "<ds:SignatureValue>", "</ds:SignatureValue>").contains('\n'));

    const TAssinaturaXml::Verificacao v = TAssinaturaXml::verificar(assinado, QStringLiteral("dados"));
    EXPECT_TRUE(v.valida) << v.mensagem.toStdString();
    EXPECT_EQ(v.assinante.documento, QString::fromLatin1(TestPki::CNPJ));
}

} // namespace
