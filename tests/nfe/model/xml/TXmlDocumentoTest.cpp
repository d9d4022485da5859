#include <gtest/gtest.h>

#include "nfe/model/xml/TXmlDocumento.h"
#include "tests/support/QtPrinters.h"

namespace {

const QString NsA = QStringLiteral("urn:a");
const QString NsB = QStringLiteral("urn:b");

QString texto(const TXmlDocumento& doc)
{
    return doc.XmlTexto();
}

} // namespace

TEST(TXmlDocumento, ChildrenAttributesAndTextInCallOrder)
{
    TXmlDocumento doc;
    TXmlElemento raiz = doc.CriarElemento(QStringLiteral("raiz"));
    raiz.DefinirAtributo(QStringLiteral("b"), QStringLiteral("2"));
    raiz.DefinirAtributo(QStringLiteral("a"), QStringLiteral("1 & \"x\""));
    doc.DefinirRaiz(raiz);
    TXmlElemento segundo = doc.CriarElemento(QStringLiteral("segundo"));
    TXmlElemento primeiro = doc.CriarElemento(QStringLiteral("primeiro"));
    raiz.AdicionarFilho(segundo);
    raiz.AdicionarFilho(TXmlElemento());
    raiz.AdicionarFilho(primeiro);
    raiz.AdicionarFilhos({TXmlElemento(), doc.CriarElemento(QStringLiteral("vazio"))});
    primeiro.DefinirTexto(QStringLiteral("a<b>&c <![CDATA[x]]> \r fim"));
    segundo.DefinirTexto(QStringLiteral("AÇÃO ø €"));

    EXPECT_EQ(texto(doc), QStringLiteral("<raiz b=\"2\" a=\"1 &amp; &quot;x&quot;\"><segundo>AÇÃO ø €</segundo>"
                                         "<primeiro>a&lt;b&gt;&amp;c &lt;![CDATA[x]]&gt; &#13; fim</primeiro>"
                                         "<vazio></vazio></raiz>"));
    // Non-ASCII text is UTF-8 bytes, never character references.
    EXPECT_TRUE(doc.Xml().contains("A\xc3\x87\xc3\x83O"));
    EXPECT_EQ(primeiro.Texto(), QStringLiteral("a<b>&c <![CDATA[x]]> \r fim"));
    EXPECT_EQ(raiz.Atributo(QStringLiteral("a")), QStringLiteral("1 & \"x\""));
}

TEST(TXmlDocumento, CDataIsAnExplicitChildAndStaysWellFormed)
{
    TXmlDocumento doc;
    TXmlElemento raiz = doc.CriarElemento(QStringLiteral("r"));
    doc.DefinirRaiz(raiz);
    TXmlElemento qr = doc.CriarElemento(QStringLiteral("qr"));
    raiz.AdicionarFilho(qr);
    qr.DefinirTexto(QStringLiteral("antes"));
    qr.DefinirCData(QStringLiteral("https://x/?a=1&b=<2>"));
    TXmlElemento quebrado = doc.CriarElemento(QStringLiteral("q"));
    raiz.AdicionarFilho(quebrado);
    quebrado.DefinirCData(QStringLiteral("a]]>b"));

    EXPECT_EQ(texto(doc), QStringLiteral("<r><qr><![CDATA[https://x/?a=1&b=<2>]]></qr>"
                                         "<q><![CDATA[a]]]]><![CDATA[>b]]></q></r>"));
    std::optional<TXmlDocumento> lido = TXmlDocumento::Ler(doc.Xml());
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->Raiz().PrimeiroFilho(QStringLiteral("q")).Texto(), QStringLiteral("a]]>b"));
    EXPECT_EQ(lido->Raiz().PrimeiroFilho(QStringLiteral("qr")).Texto(), QStringLiteral("https://x/?a=1&b=<2>"));
}

TEST(TXmlDocumento, NamespacesDeclaredOnlyWhereAskedAndSeenByTheTree)
{
    TXmlDocumento doc;
    // Built bottom-up, as the group writers do: the leaves exist before their ancestors are attached.
    TXmlElemento folha = doc.CriarElemento(QStringLiteral("folha"), NsA);
    folha.DefinirTexto(QStringLiteral("1"));
    TXmlElemento grupo = doc.CriarElemento(QStringLiteral("grupo"), NsA);
    grupo.AdicionarFilho(folha);
    TXmlElemento assinatura = doc.CriarElemento(QStringLiteral("Sig"), NsB, true);
    TXmlElemento dentro = doc.CriarElemento(QStringLiteral("Info"), NsB);
    assinatura.AdicionarFilho(dentro);
    TXmlElemento interno = doc.CriarElemento(QStringLiteral("Interno"), NsA, true);
    TXmlElemento raiz = doc.CriarElemento(QStringLiteral("Raiz"), NsA, true);
    raiz.AdicionarFilho(interno);
    interno.AdicionarFilho(grupo);
    interno.AdicionarFilho(assinatura);
    doc.DefinirRaiz(raiz);

    const QString esperado = QStringLiteral("<Raiz xmlns=\"urn:a\"><Interno xmlns=\"urn:a\"><grupo><folha>1</folha></grupo>"
                                            "<Sig xmlns=\"urn:b\"><Info></Info></Sig></Interno></Raiz>");
    EXPECT_EQ(texto(doc), esperado);
    EXPECT_FALSE(texto(doc).contains(QStringLiteral("xmlns=\"\"")));

    std::optional<TXmlDocumento> lido = TXmlDocumento::Ler(doc.Xml());
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->XmlTexto(), esperado);
    for (const TXmlDocumento* arvore : {&doc, &*lido}) {
        EXPECT_EQ(arvore->Raiz().Procurar(QStringLiteral("folha"), NsA).Texto(), QStringLiteral("1"));
        EXPECT_FALSE(arvore->Raiz().Procurar(QStringLiteral("folha"), QString()));
        EXPECT_TRUE(arvore->Raiz().Procurar(QStringLiteral("Info"), NsB));
        EXPECT_FALSE(arvore->Raiz().Procurar(QStringLiteral("Info"), NsA));
    }
}

TEST(TXmlDocumento, ClearingDropsTheTreeAndLooseElements)
{
    TXmlDocumento doc;
    TXmlElemento raiz = doc.CriarElemento(QStringLiteral("r"), NsA, true);
    doc.DefinirRaiz(raiz);
    TXmlElemento solto = doc.CriarElemento(QStringLiteral("solto"), NsA);
    solto.AdicionarFilho(doc.CriarElemento(QStringLiteral("filho"), NsA));
    EXPECT_FALSE(doc.Xml().isEmpty());

    doc.Limpar();
    EXPECT_TRUE(doc.Xml().isEmpty());
    EXPECT_FALSE(doc.Raiz());
    doc.DefinirRaiz(doc.CriarElemento(QStringLiteral("outra")));
    EXPECT_EQ(texto(doc), QStringLiteral("<outra></outra>"));

    TXmlDocumento movido = std::move(doc);
    EXPECT_EQ(texto(movido), QStringLiteral("<outra></outra>"));
}

TEST(TXmlDocumento, ReadingRefusesMalformedTextAndDoctypes)
{
    QString erro;
    EXPECT_FALSE(TXmlDocumento::Ler("<a><b></a>", &erro).has_value());
    EXPECT_TRUE(erro.startsWith(QStringLiteral("XML inválido: ")));
    EXPECT_FALSE(TXmlDocumento::Ler("", &erro).has_value());

    const QByteArray comEntidade = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"yyyy\">]><a>&x;</a>";
    EXPECT_FALSE(TXmlDocumento::Ler(comEntidade, &erro).has_value());
    EXPECT_EQ(erro, QStringLiteral("Documento XML com DTD não é aceito."));

    std::optional<TXmlDocumento> lido = TXmlDocumento::Ler("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\"><b>é</b></a>");
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->XmlTexto(), QStringLiteral("<a x=\"1\"><b>é</b></a>"));
    EXPECT_EQ(lido->Raiz().Filhos().size(), 1);
    EXPECT_EQ(lido->Raiz().PrimeiroFilho(QStringLiteral("b")).Pai(), lido->Raiz());
}
