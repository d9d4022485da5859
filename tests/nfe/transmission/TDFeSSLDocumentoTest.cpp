/*
 * Signing an in-memory TXmlDocumento with AssinarDocumento is checked against signing that tree's
 * serialised text with Assinar, and ValidarDocumento is checked against Validar. One suite runs
 * over every document the NF-e writer builds. For each one it compares the DigestValue, the
 * SignatureValue and the whole output, then checks that the tree now holds the signed document,
 * that the document passes the schema both ways and that xmlsec1 accepts the saved file. A second
 * suite uses hand-built or parsed trees that the writer never makes; where TextoParaAssinar
 * reports a tree as not covered, AssinarDocumento must still give the same text, or the same
 * error, as the text path. PeloTexto and PelaArvore turn an EFisDFeException into its message, so
 * both outcomes can be compared field by field.
 */
#include "nfe/transmission/TDFeSSL.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentosTeste.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/transmission/EFisNFeException.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/TestPki.h"

// Signing a document tree (AssinarDocumento) must give, byte for byte, what the general signer
// (xmlsec on the re-parsed text) gives for the tree's text: the same DigestValue, the same
// SignatureValue, the same bytes around them.

namespace {

TestPki& pki()
{
    return TestPki::instance();
}

// Loads the ECnpj titular's PFX from the test PKI with the shared test password; each test calls
// it on a fresh TDFeSSL.
void configurar(TDFeSSL& ssl)
{
    ssl.setArquivoPFX(pki().pfx(TestPki::Titular::ECnpj));
    ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
}

// Finds the first abre, then the first fecha after it, and returns the bytes between them; a
// missing abre or fecha gives an empty QString. For "<a><D>xy</D>" with "<D>" and "</D>", i is 3,
// f is 8, and mid(6, 2) gives "xy".
QString entre(const QByteArray& xml, const char* abre, const char* fecha)
{
    const qsizetype i = xml.indexOf(abre);
    const qsizetype f = i < 0 ? -1 : xml.indexOf(fecha, i);
    return f < 0 ? QString() : QString::fromUtf8(xml.mid(i + qstrlen(abre), f - i - qstrlen(abre)));
}

// The general signer's text for the tree's text, or the message it raises.
struct TResultado
{
    // On success texto holds the signed document and erro is empty; after a thrown
    // EFisDFeException, texto is empty and erro holds the message.
    QByteArray texto;
    QString erro;
};

TResultado PeloTexto(TDFeSSL& ssl, const TXmlDocumento& doc, const QString& pai, const QString& assinado,
                     const QString& idSignature = {})
{
    try {
        // The tree is serialised and signed as text; the QString result is turned back into UTF-8
        // so it compares byte for byte with the QByteArray the tree path returns.
        return {ssl.Assinar(QString::fromUtf8(doc.Xml()), pai, assinado, {}, {}, idSignature).toUtf8(), {}};
    } catch (const EFisDFeException& e) {
        return {{}, e.mensagem()};
    }
}

TResultado PelaArvore(TDFeSSL& ssl, TXmlDocumento& doc, const QString& pai, const QString& assinado,
                      const QString& idSignature = {})
{
    try {
        // AssinarDocumento changes doc itself: once it returns, doc serialises as the signed
        // document, which the tests check.
        return {ssl.AssinarDocumento(doc, pai, assinado, idSignature), {}};
    } catch (const EFisDFeException& e) {
        return {{}, e.mensagem()};
    }
}

// ---- Every document of the XML writer --------------------------------------------------------

class AssinaturaDaArvore : public ::testing::TestWithParam<TDocumentoNFeTeste>
{
};

TEST_P(AssinaturaDaArvore, IgualAoTextoEVerificaNoXmlsec1)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const TDocumentoNFeTeste& documento = GetParam();
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe;
    documento.Preencher(nfe);
    TNFeXmlWriter writer(nfe);
    writer.IdCSRT = documento.IdCSRT;
    writer.CSRT = documento.CSRT;
    writer.GerarXml();
    // The writer's trees are what the signer's own path covers, not a fallback to the text.
    ASSERT_TRUE(writer.Document().TextoParaAssinar(QStringLiteral("NFe"), QStringLiteral("infNFe"), QStringLiteral("Id")).ok);

    TDFeSSL ssl;
    configurar(ssl);
    const TResultado texto = PeloTexto(ssl, writer.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    // The text path must run first, because PelaArvore replaces the tree's content with the signed
    // document; signing the text afterwards would sign an already signed tree.
    const TResultado arvore = PelaArvore(ssl, writer.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    ASSERT_TRUE(texto.erro.isEmpty()) << texto.erro.toStdString();
    // DigestValue and SignatureValue are compared on their own before the whole text, so a failure
    // shows whether the signed content differs or only the bytes around it.
    EXPECT_EQ(entre(arvore.texto, "<DigestValue>", "</DigestValue>"), entre(texto.texto, "<DigestValue>", "</DigestValue>"));
    EXPECT_EQ(entre(arvore.texto, "<SignatureValue>", "</SignatureValue>"),
              entre(texto.texto, "<SignatureValue>", "</SignatureValue>"));
    EXPECT_EQ(arvore.texto.toStdString(), texto.texto.toStdString());

    // The tree is the signed document now, and passes or fails the schema as its text does.
    const std::optional<TXmlDocumento> lido = TXmlDocumento::Ler(arvore.texto);
    ASSERT_TRUE(lido.has_value());
    // Re-reading the signed bytes and serialising them must give what the tree itself now
    // serialises to, which shows the tree was replaced by the signed document.
    EXPECT_EQ(writer.Document().Xml().toStdString(), lido->Xml().toStdString());
    // The schema follows the layout version: Versao 4.00 or higher picks nfe_v4.00.xsd, and
    // anything lower, such as 3.10, picks nfe_v3.10.xsd.
    const QString esquema = PastaEsquemasNFe() + (nfe.infNFe.Versao >= 4 ? QStringLiteral("/nfe_v4.00.xsd")
                                                                          : QStringLiteral("/nfe_v3.10.xsd"));
    QString doTexto, daArvore;
    // The signed text and the signed tree are validated separately; each call fills its own
    // message string, which is printed only when that check fails.
    EXPECT_TRUE(ssl.Validar(QString::fromUtf8(arvore.texto), esquema, doTexto)) << doTexto.toStdString();
    EXPECT_TRUE(ssl.ValidarDocumento(writer.Document(), esquema, daArvore)) << daArvore.toStdString();

    const QString arquivo =
        DocumentosTeste::salvarAssinado(QStringLiteral("Arvore_") + documento.Nome + QStringLiteral(".xml"),
                                        QString::fromUtf8(arvore.texto));
    EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, InfNFeXmlsec1()));
}

// A tree the schema refuses gets the messages its text gets.
TEST(ValidarDocumento, MensagensDoTexto)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe;
    PreencherNFeSimples(nfe);
    // An empty natOp and a 70-character xNome make the schema refuse the tree on two elements; the
    // messages must name both and be identical from the text and tree paths.
    nfe.Ide.natOp.clear();
    nfe.Emit.xNome = QString(70, u'X');
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    TDFeSSL ssl;
    const QString esquema = PastaEsquemasNFe() + QStringLiteral("/nfe_v4.00.xsd");
    QString doTexto, daArvore;
    EXPECT_FALSE(ssl.Validar(QString::fromUtf8(writer.Document().Xml()), esquema, doTexto));
    EXPECT_FALSE(ssl.ValidarDocumento(writer.Document(), esquema, daArvore));
    EXPECT_EQ(daArvore, doTexto);
    EXPECT_TRUE(daArvore.contains(QStringLiteral("natOp"))) << daArvore.toStdString();
    EXPECT_TRUE(daArvore.contains(QStringLiteral("xNome"))) << daArvore.toStdString();
}

// gtest accepts only letters, digits and underscores in parameter names, so each document's Nome
// has '-' turned into '_', e.g. "nfe-50-itens" becomes "nfe_50_itens".
INSTANTIATE_TEST_SUITE_P(Construtores, AssinaturaDaArvore, ::testing::ValuesIn(DocumentosNFeTeste()),
                         [](const ::testing::TestParamInfo<TDocumentoNFeTeste>& parametro) {
                             QString nome = parametro.param.Nome;
                             return nome.replace(u'-', u'_').toStdString();
                         });

// ---- Trees the writer does not make ----------------------------------------------------------

constexpr const char* NfeAberto = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\" versao=\"4.00\">";
// NfeAberto opens the NF-e root and an infNFe with Id "NFe1" and versao "4.00"; NfeFechado closes
// both.
constexpr const char* NfeFechado = "</infNFe></NFe>";

struct CasoArvore
{
    const char* nome;
    // Builds the tree; parsed from text unless a builder is given.
    QByteArray texto;
    // When set, texto is ignored and the test builds the tree by calling this on an empty
    // TXmlDocumento.
    std::function<void(TXmlDocumento&)> montar {};
    const char* pai = "NFe";
    const char* assinado = "infNFe";
    const char* idSignature = "";
    // Whether the tree's own path covers it (otherwise its text is signed as such).
    bool coberto = true;
};

// gtest uses this overload to print a parameter in failure reports, so a case shows up as its name
// rather than as the raw bytes of the struct.
void PrintTo(const CasoArvore& c, std::ostream* os)
{
    *os << c.nome;
}

// Wraps a body in the two constants: nfe("<a>1</a>") gives NfeAberto followed by
// "<a>1</a></infNFe></NFe>".
QByteArray nfe(const char* miolo)
{
    return QByteArray(NfeAberto) + miolo + NfeFechado;
}

// An NF-e tree built through the element API, with what parsed text cannot hold.
std::function<void(TXmlDocumento&)> montada(const std::function<void(TXmlDocumento&, TXmlElemento&)>& miolo)
{
    // Makes the NFe root in the NF-e namespace and an infNFe child with Id "NFe1" and versao
    // "4.00", sets the root, and only then hands doc and infNFe to miolo to add children.
    return [miolo](TXmlDocumento& doc) {
        const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
        TXmlElemento raiz = doc.CriarElemento(QStringLiteral("NFe"), ns, true);
        TXmlElemento inf = doc.CriarElemento(QStringLiteral("infNFe"), ns);
        inf.DefinirAtributo(QStringLiteral("Id"), QStringLiteral("NFe1"));
        inf.DefinirAtributo(QStringLiteral("versao"), QStringLiteral("4.00"));
        raiz.AdicionarFilho(inf);
        doc.DefinirRaiz(raiz);
        miolo(doc, inf);
    };
}

// Builder cases hold a carriage return, tabs and newlines in attribute values, attributes set out
// of name order, and non-ASCII text. Parsed cases bring CDATA, a comment, a processing
// instruction, nested namespace declarations, an earlier Signature and a Signature Id. The cases
// with coberto false must agree through the text path: an extra prefix in scope, a repeated Id, an
// Id with a space and an ampersand, no signed element, or a BEL character.
const CasoArvore casosArvore[] = {
    {.nome = "TextoComRetornoDeCarro",
     .texto = {},
     .montar = montada([](TXmlDocumento& doc, TXmlElemento& inf) {
         TXmlElemento x = doc.CriarElemento(QStringLiteral("xObs"), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
         // Text with "\r\n", an ampersand, angle brackets and quotes, which both paths must escape
         // in the same way.
         x.DefinirTexto(QStringLiteral("linha 1\r\nlinha 2 & <3> \"aspas\""));
         inf.AdicionarFilho(x);
     })},
    {.nome = "AtributosForaDeOrdemComTabEMaior",
     .texto = {},
     .montar = montada([](TXmlDocumento& doc, TXmlElemento& inf) {
         TXmlElemento x = doc.CriarElemento(QStringLiteral("obsCont"), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
         // zeta is set before alfa, so the tree holds its attributes out of alphabetical order;
         // the values carry a tab, a newline and characters that need escaping.
         x.DefinirAtributo(QStringLiteral("zeta"), QStringLiteral("a\tb>c"));
         x.DefinirAtributo(QStringLiteral("alfa"), QStringLiteral("x\ny\"z<&"));
         inf.AdicionarFilho(x);
     })},
    {.nome = "AcentosEmAtributoETexto",
     .texto = {},
     .montar = montada([](TXmlDocumento& doc, TXmlElemento& inf) {
         TXmlElemento x = doc.CriarElemento(QStringLiteral("obsCont"), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
         x.DefinirAtributo(QStringLiteral("xCampo"), QStringLiteral("Observação €"));
         x.DefinirTexto(QStringLiteral("ação"));
         inf.AdicionarFilho(x);
     })},
    {.nome = "CDataComentarioEInstrucao",
     .texto = nfe("<a><![CDATA[1 < 2 & 3]]></a><!-- fora da forma canonica --><?alvo dados\r?><b>x</b>")},
    {.nome = "NamespacesDentroDoAssinado",
     .texto = nfe("<a xmlns=\"http://www.portalfiscal.inf.br/nfe\"><x:b xmlns:x=\"urn:x\" x:c=\"1\" d=\"2\">"
                  "<x:e xmlns:x=\"urn:x\"/></x:b><f xmlns=\"urn:outro\"><g xmlns=\"\"/></f></a>")},
    {.nome = "AssinaturaAnteriorSubstituida",
     .texto = QByteArray(NfeAberto) + "<a>1</a></infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
              "<SignedInfo/></Signature>  </NFe>"},
    {.nome = "ComIdDaAssinatura", .texto = nfe("<a>1</a>"), .idSignature = "Assinatura-1"},
    {.nome = "PrefixoEmEscopoDaAssinatura",
     .texto = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
              "<infNFe Id=\"NFe1\"><a>1</a></infNFe></NFe>",
     .coberto = false},
    {.nome = "IdRepetido", .texto = nfe("<a Id=\"NFe1\">1</a>"), .coberto = false},
    {.nome = "IdComOutrosCaracteres",
     .texto = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"a b&amp;c\"><a>1</a></infNFe></NFe>",
     .coberto = false},
    {.nome = "SemElementoAssinado", .texto = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><a>1</a></NFe>",
     .coberto = false},
    {.nome = "CaractereProibido",
     .texto = {},
     .montar = montada([](TXmlDocumento& doc, TXmlElemento& inf) {
         TXmlElemento x = doc.CriarElemento(QStringLiteral("xObs"), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
         // "\x07" is a control character that XML 1.0 does not allow; the case expects
         // TextoParaAssinar to report this tree as not covered.
         x.DefinirTexto(QStringLiteral("sino \x07"));
         inf.AdicionarFilho(x);
     }),
     .coberto = false},
    {.nome = "Evento", .texto = DocumentosTeste::ler(QStringLiteral("envEventoCancelamento.xml")).toUtf8(),
     .pai = "evento", .assinado = "infEvento"},
    {.nome = "Inutilizacao", .texto = DocumentosTeste::ler(QStringLiteral("inutNFe.xml")).toUtf8(),
     .pai = "inutNFe", .assinado = "infInut"},
};

class AssinaturaDeOutrasArvores : public ::testing::TestWithParam<CasoArvore>
{
};

TEST_P(AssinaturaDeOutrasArvores, IgualAoTextoOuCaiNoTexto)
{
    const CasoArvore& c = GetParam();
    TXmlDocumento doc;
    // A builder takes precedence over texto; otherwise texto must parse, and the parsed document
    // is moved into doc.
    if (c.montar) {
        c.montar(doc);
    } else {
        std::optional<TXmlDocumento> lido = TXmlDocumento::Ler(c.texto);
        ASSERT_TRUE(lido.has_value());
        doc = std::move(*lido);
    }
    const QString pai = QString::fromLatin1(c.pai);
    const QString assinado = QString::fromLatin1(c.assinado);
    const QString idSignature = QString::fromLatin1(c.idSignature);
    // The case's coberto flag must match what TextoParaAssinar reports for this tree with the "Id"
    // attribute.
    EXPECT_EQ(doc.TextoParaAssinar(pai, assinado, QStringLiteral("Id")).ok, c.coberto);

    TDFeSSL ssl;
    configurar(ssl);
    // As in the writer suite, the text path runs before the tree path, because the tree path
    // changes doc.
    const TResultado texto = PeloTexto(ssl, doc, pai, assinado, idSignature);
    const TResultado arvore = PelaArvore(ssl, doc, pai, assinado, idSignature);
    // Error messages and output bytes must both match, covered or not: an uncovered tree fails or
    // succeeds exactly as its text does.
    EXPECT_EQ(arvore.erro, texto.erro);
    EXPECT_EQ(arvore.texto.toStdString(), texto.texto.toStdString());
    // A covered tree must also sign without error; uncovered cases are only required to agree.
    if (c.coberto) {
        EXPECT_TRUE(texto.erro.isEmpty()) << texto.erro.toStdString();
    }
    // Signed either way, the tree holds the signed document.
    if (arvore.erro.isEmpty()) {
        const std::optional<TXmlDocumento> lido = TXmlDocumento::Ler(arvore.texto);
        ASSERT_TRUE(lido.has_value());
        EXPECT_EQ(doc.Xml().toStdString(), lido->Xml().toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, AssinaturaDeOutrasArvores, ::testing::ValuesIn(casosArvore),
                         [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
