/*
 * Checks the XML signature helpers: the empty signature skeleton built for a reference and a
 * digest, reading an attribute value out of a tag, spotting a signature element, cutting out an
 * element and giving it a namespace, and the CSRT hash. Most tests compare the helpers' output
 * with literal text, so any change in spacing, attribute order or element layout breaks them.
 * Extraction failures are checked by the exception's message, not only by its type.
 */
#include <gtest/gtest.h>

#include "nfe/model/codes/EFisException.h"
#include "nfe/model/util/AssinaturaXml.h"

// The expected skeleton is three fixed pieces with two algorithm identifiers between them. Only
// SignatureMethod and DigestMethod change from one digest to the next, and the Reference URI is
// the given id with a hash sign in front.
TEST(AssinaturaXml, SignatureSkeletonForEachDigest)
{
    const QString inicio = QStringLiteral(
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />");
    const QString transformacoes = QStringLiteral(
        "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>");
    const QString fim = QStringLiteral(
        "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
    // Pairs each digest value with its signature-method and digest-method identifiers. The three
    // rows differ only in these two strings.
    const struct {
        TSSLDgst digest;
        const char* assinatura;
        const char* resumo;
    } casos[] = {
        {TSSLDgst::dgstSHA1, "http://www.w3.org/2000/09/xmldsig#rsa-sha1",
         "http://www.w3.org/2000/09/xmldsig#sha1"},
        {TSSLDgst::dgstSHA256, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
         "http://www.w3.org/2001/04/xmlenc#sha256"},
        {TSSLDgst::dgstSHA512, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
         "http://www.w3.org/2001/04/xmlenc#sha512"},
    };
    for (const auto& caso : casos) {
        const QString esperado =
            inicio
            + QStringLiteral("<SignatureMethod Algorithm=\"%1\" />").arg(QLatin1String(caso.assinatura))
            + QStringLiteral("<Reference URI=\"#NFe35241211222333000181550010000012341123456799\">")
            + transformacoes
            + QStringLiteral("<DigestMethod Algorithm=\"%1\" />").arg(QLatin1String(caso.resumo)) + fim;
        // With the second argument true, KeyInfo holds an empty X509Data/X509Certificate block.
        // The two empty attribute strings add nothing to Signature or SignatureValue.
        EXPECT_EQ(GerarModeloAssinatura(QStringLiteral("NFe35241211222333000181550010000012341123456799"),
                                        true, {}, {}, caso.digest),
                  esperado);
    }
}

TEST(AssinaturaXml, SkeletonAttributesEmptyUriAndNoCertificate)
{
    // The third and fourth arguments are raw attribute text, leading space included, and are
    // placed as given into the Signature and SignatureValue tags. An empty id gives a URI with no
    // hash sign, and false leaves KeyInfo empty.
    const QString texto = GerarModeloAssinatura(QString(), false, QStringLiteral(" Id=\"Ass1\""),
                                                QStringLiteral(" Id=\"Val1\""), TSSLDgst::dgstSHA1);
    EXPECT_TRUE(texto.startsWith(
        QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Ass1\"><SignedInfo>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<Reference URI=\"\">")));
    EXPECT_TRUE(texto.endsWith(
        QStringLiteral("<SignatureValue Id=\"Val1\"></SignatureValue><KeyInfo></KeyInfo></Signature>")));
    // The whole skeleton must come out as a single line, with no newline anywhere in it.
    EXPECT_FALSE(texto.contains(u'\n'));
}

TEST(AssinaturaXml, ExtractsTheUri)
{
    // With only the text, ExtrairURI returns the Id of infNFe, the same as naming infNFe. A tag
    // that isn't present gives an empty string, and the third argument picks another attribute,
    // such as versao.
    const QString xml = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe "
                                       "versao=\"4.00\" Id=\"NFe3524\"><ide/></infNFe></NFe>");
    EXPECT_EQ(ExtrairURI(xml), QStringLiteral("NFe3524"));
    EXPECT_EQ(ExtrairURI(xml, QStringLiteral("infNFe")), QStringLiteral("NFe3524"));
    EXPECT_EQ(ExtrairURI(xml, QStringLiteral("infEvento")), QString());
    EXPECT_EQ(ExtrairURI(xml, QStringLiteral("infNFe"), QStringLiteral("versao")), QStringLiteral("4.00"));
    // An empty tag name with attribute ID finds nothing in this document. It returns an empty
    // string rather than throwing.
    EXPECT_EQ(ExtrairURI(xml, {}, QStringLiteral("ID")), QString());
    EXPECT_EQ(ExtrairURI(QStringLiteral("<infEvento Id=\"ID110111\">"), QStringLiteral("infEvento")),
              QStringLiteral("ID110111"));

    // A malformed attribute value throws instead of returning empty. A value with no opening quote
    // and one with no closing quote each have their own message.
    const struct {
        const char* xml;
        const char* mensagem;
    } erros[] = {
        {"<infNFe Id=NFe3524>", "Não encontrei inicio do URI: aspas inicial"},
        {"<infNFe Id=\"NFe3524>", "Não encontrei inicio do URI: aspas final"},
    };
    for (const auto& erro : erros) {
        try {
            (void)ExtrairURI(QString::fromUtf8(erro.xml), QStringLiteral("infNFe"));
            // Reached only when no exception was thrown, which counts as a failure.
            ADD_FAILURE() << erro.xml;
        } catch (const EFisDFeException& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(erro.mensagem));
        }
    }
}

TEST(AssinaturaXml, SignedTextAndElementWithNamespace)
{
    // The check ignores case, so SIGNATURE counts. It needs the whole word: Sig and signatur don't
    // count.
    EXPECT_TRUE(XmlEstaAssinado(QStringLiteral("<NFe><SIGNATURE xmlns=\"x\"/></NFe>")));
    EXPECT_FALSE(XmlEstaAssinado(QStringLiteral("<NFe><Sig/><signatur/></NFe>")));
    EXPECT_FALSE(XmlEstaAssinado(QStringLiteral("<NFe/>")));

    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
    const QString cabecalho = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // The NFe element is cut out of its nfeProc wrapper, and the XML declaration stays in front of
    // it.
    const QString proprio = QStringLiteral("<nfeProc versao=\"4.00\"><NFe xmlns=\"") + ns
                            + QStringLiteral("\"><infNFe Id=\"NFe1\"/></NFe><protNFe/></nfeProc>");
    EXPECT_EQ(ObterElementoComNamespace(cabecalho + proprio, QStringLiteral("NFe"), ns),
              cabecalho + QStringLiteral("<NFe xmlns=\"") + ns
                  + QStringLiteral("\"><infNFe Id=\"NFe1\"/></NFe>"));

    // The element name is matched without regard to case, so lowercase nfe is found, written back
    // as NFe and given the namespace. Its versao attribute is dropped, and no declaration is added
    // when the input had none.
    const QString semNamespace = QStringLiteral("<lote><nfe versao=\"4.00\"><infNFe/></nfe></lote>");
    EXPECT_EQ(ObterElementoComNamespace(semNamespace, QStringLiteral("NFe"), ns),
              QStringLiteral("<NFe xmlns=\"") + ns + QStringLiteral("\"><infNFe/></NFe>"));
    // NFeProc doesn't match NFe, and a document without the element doesn't either; both give an
    // empty string.
    EXPECT_EQ(ObterElementoComNamespace(QStringLiteral("<NFeProc><x/></NFeProc>"), QStringLiteral("NFe"), ns),
              QString());
    EXPECT_EQ(ObterElementoComNamespace(cabecalho + QStringLiteral("<a/>"), QStringLiteral("NFe"), ns),
              QString());
}

// The first call is compared with a known value. The second is checked only for the shape of a
// Base64-encoded 20-byte digest: 20 bytes make 7 groups of 4, so 28 characters with one padding
// sign. It is also checked for differing from the first.
TEST(AssinaturaXml, CsrtHash)
{
    // The technical note's published example.
    const QString hash = CalcularHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                                          QStringLiteral("41180678393592000146558900000006041028190697"));
    EXPECT_EQ(hash, QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
    const QString outro = CalcularHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                                           QStringLiteral("35241211222333000181550010000012341123456799"));
    EXPECT_EQ(outro.size(), 28);
    EXPECT_TRUE(outro.endsWith(u'='));
    EXPECT_NE(outro, hash);
}
