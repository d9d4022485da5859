/*
 * These tests cover TXmlDocumento and TXmlElemento, which build, read and write an XML tree.
 * Elements come from the document and are linked in any order: loose elements, moves, copies from
 * other documents and refused cycles. Text, CDATA and namespace declarations written on request
 * are also covered. Reading refuses malformed text and DTDs, and checks the declared encoding
 * against the byte-order mark and the actual bytes before the parser runs, including an attribute
 * limit. The written text is compared byte for byte with what libxml2 saves for the same tree,
 * either parsed or built through its API.
 */
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include "nfe/model/xml/TXmlDocumento.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/XmlCodificadoTeste.h"

namespace {

const QString NsA = QStringLiteral("urn:a");
const QString NsB = QStringLiteral("urn:b");

// XmlTexto returns the tree's text as a QString without any declaration, which is the form the
// tests compare against.
QString texto(const TXmlDocumento& doc)
{
    return doc.XmlTexto();
}

} // namespace

// Attributes keep the order of the calls (b before a). Children keep the order in which they were
// appended, and null elements are skipped. Text set after an element is attached still shows. An
// empty element is written as an open tag plus a close tag, not self-closed.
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
    // Markup inside the text, including a CDATA opener, is escaped rather than kept, and the
    // carriage return is written as "&#13;".
    primeiro.DefinirTexto(QStringLiteral("a<b>&c <![CDATA[x]]> \r fim"));
    segundo.DefinirTexto(QStringLiteral("AÇÃO ø €"));

    EXPECT_EQ(texto(doc), QStringLiteral("<raiz b=\"2\" a=\"1 &amp; &quot;x&quot;\"><segundo>AÇÃO ø €</segundo>"
                                         "<primeiro>a&lt;b&gt;&amp;c &lt;![CDATA[x]]&gt; &#13; fim</primeiro>"
                                         "<vazio></vazio></raiz>"));
    // Non-ASCII text is UTF-8 bytes, never character references.
    EXPECT_TRUE(doc.Xml().contains("A\xc3\x87\xc3\x83O"));
    // Texto and Atributo return the text unescaped, exactly as it was set.
    EXPECT_EQ(primeiro.Texto(), QStringLiteral("a<b>&c <![CDATA[x]]> \r fim"));
    EXPECT_EQ(raiz.Atributo(QStringLiteral("a")), QStringLiteral("1 & \"x\""));
}

// Appending takes a short way for the writer's usual case (a loose element under one without
// kept text); every other case must still move, refuse or copy as before.
TEST(TXmlDocumento, AppendingMovesRefusesCyclesCopiesAndKeepsTextOrder)
{
    TXmlDocumento doc;
    const auto e = [&doc](const char* nome) { return doc.CriarElemento(QString::fromLatin1(nome)); };
    TXmlElemento a = e("a");
    doc.DefinirRaiz(a);
    TXmlElemento b = e("b");
    TXmlElemento c = e("c");
    a.AdicionarFilho(b);
    b.AdicionarFilho(c);
    c.AdicionarFilho(a); // an ancestor never goes under its descendant
    b.AdicionarFilho(b); // nor an element under itself
    EXPECT_EQ(texto(doc), QStringLiteral("<a><b><c></c></b></a>"));

    // A loose group with children under a loose parent, then under the tree.
    TXmlElemento w = e("w");
    TXmlElemento x = e("x");
    TXmlElemento y = e("y");
    x.AdicionarFilho(y);
    y.DefinirTextoUtf8("1");
    w.AdicionarFilho(x);
    c.AdicionarFilho(w);
    EXPECT_EQ(texto(doc), QStringLiteral("<a><b><c><w><x><y>1</y></x></w></c></b></a>"));

    // An element with a parent moves; a loose one whose children hold the new parent is refused.
    a.AdicionarFilho(x);
    // x left w and was appended as the last child of a, carrying its child y with it.
    EXPECT_EQ(texto(doc), QStringLiteral("<a><b><c><w></w></c></b><x><y>1</y></x></a>"));
    x.RemoverDoPai();
    // y is x's child, so putting x under y would create a cycle. The call is refused and x stays
    // loose.
    y.AdicionarFilho(x);
    EXPECT_TRUE(x.Pai().isNull());
    EXPECT_EQ(y.Pai(), x);
    EXPECT_EQ(texto(doc), QStringLiteral("<a><b><c><w></w></c></b></a>"));

    // Text kept on an element goes before a child appended later; new text goes after children.
    TXmlElemento t = e("t");
    // When text is set before a child is added, the text is kept ahead of that child ("antes"
    // comes before f).
    t.DefinirTextoUtf8("antes");
    t.AdicionarFilho(e("f"));
    b.AdicionarFilho(t);
    TXmlElemento u = e("u");
    u.AdicionarFilho(e("g"));
    // On u, text set after the children comes after them. The empty string drops the earlier text,
    // so only "fim" is left after g.
    u.DefinirTextoUtf8("depois");
    u.DefinirTextoUtf8("");
    u.DefinirTextoUtf8("fim");
    b.AdicionarFilho(u);
    EXPECT_EQ(texto(doc), QStringLiteral("<a><b><c><w></w></c><t>antes<f></f></t><u><g></g>fim</u></b></a>"));

    // An element of another document is copied in; the original stays there, loose.
    TXmlDocumento outro;
    // k belongs to another document, so appending it inserts a copy. k keeps no parent, and its
    // own document is left unchanged.
    TXmlElemento k = outro.CriarElemento(QStringLiteral("k"));
    k.DefinirTextoUtf8("de fora");
    c.AdicionarFilho(k);
    EXPECT_TRUE(k.Pai().isNull());
    EXPECT_EQ(texto(doc), QStringLiteral("<a><b><c><w></w><k>de fora</k></c><t>antes<f></f></t><u><g></g>fim</u></b></a>"));
}

TEST(TXmlDocumento, CDataIsAnExplicitChildAndStaysWellFormed)
{
    TXmlDocumento doc;
    TXmlElemento raiz = doc.CriarElemento(QStringLiteral("r"));
    doc.DefinirRaiz(raiz);
    TXmlElemento qr = doc.CriarElemento(QStringLiteral("qr"));
    raiz.AdicionarFilho(qr);
    // Setting CDATA replaces the earlier "antes", so qr holds only the CDATA section.
    qr.DefinirTexto(QStringLiteral("antes"));
    qr.DefinirCData(QStringLiteral("https://x/?a=1&b=<2>"));
    TXmlElemento quebrado = doc.CriarElemento(QStringLiteral("q"));
    raiz.AdicionarFilho(quebrado);
    // A "]]>" inside the data is split across two CDATA sections. This keeps the output well
    // formed, and reading it back joins the pieces into "a]]>b" again.
    quebrado.DefinirCData(QStringLiteral("a]]>b"));

    EXPECT_EQ(texto(doc), QStringLiteral("<r><qr><![CDATA[https://x/?a=1&b=<2>]]></qr>"
                                         "<q><![CDATA[a]]]]><![CDATA[>b]]></q></r>"));
    std::optional<TXmlDocumento> lido = TXmlDocumento::Ler(doc.Xml());
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->Raiz().PrimeiroFilho(QStringLiteral("q")).Texto(), QStringLiteral("a]]>b"));
    EXPECT_EQ(lido->Raiz().PrimeiroFilho(QStringLiteral("qr")).Texto(), QStringLiteral("https://x/?a=1&b=<2>"));
}

// A declaration is written only when the creator's third argument is true. Descendants in the same
// namespace write none, and no xmlns="" is ever written. Procurar matches on both the name and the
// namespace, in the built tree and in the parsed tree alike.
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

// Limpar discards the root and the loose elements alike. The document can then take a new root,
// and it stays usable after being moved.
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
    // Mismatched tags fail, and the parser's message is prefixed with "XML inválido: ".
    EXPECT_FALSE(TXmlDocumento::Ler("<a><b></a>", &erro).has_value());
    EXPECT_TRUE(erro.startsWith(QStringLiteral("XML inválido: ")));
    // Empty input also fails rather than producing an empty document.
    EXPECT_FALSE(TXmlDocumento::Ler("", &erro).has_value());

    // A DTD is refused with a fixed message before any entity is expanded.
    const QByteArray comEntidade = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"yyyy\">]><a>&x;</a>";
    EXPECT_FALSE(TXmlDocumento::Ler(comEntidade, &erro).has_value());
    EXPECT_EQ(erro, QStringLiteral("Documento XML com DTD não é aceito."));

    // The declaration is read but not written back out, and the é is kept as it is.
    std::optional<TXmlDocumento> lido = TXmlDocumento::Ler("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\"><b>é</b></a>");
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->XmlTexto(), QStringLiteral("<a x=\"1\"><b>é</b></a>"));
    EXPECT_EQ(lido->Raiz().Filhos().size(), 1);
    EXPECT_EQ(lido->Raiz().PrimeiroFilho(QStringLiteral("b")).Pai(), lido->Raiz());
}

// ---- Encodings of text from outside --------------------------------------------------------

namespace {

// These are the standard byte-order marks for UTF-16LE, UTF-16BE and UTF-8.
const QByteArray MarcaLE("\xFF\xFE");
const QByteArray MarcaBE("\xFE\xFF");
const QByteArray MarcaUtf8("\xEF\xBB\xBF");

// nome labels the trace; declarada is the encoding named in the declaration, emBytes is the
// encoding the bytes are actually in, and marca is the byte-order mark placed in front, which may
// be empty.
struct TCodificacaoTeste
{
    const char* nome;
    QByteArray declarada;
    QString emBytes;  // iconv's name of the bytes
    QByteArray marca;
};

// The root's attributes as libxml2 reads the text by itself (following its declaration).
int AtributosPeloLibxml2(const QByteArray& xml)
{
    // libxml2 parses the text on its own, with network access off and error output silenced. The
    // doc is freed by xmlFreeDoc when it goes out of scope.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    int n = 0;
    // When parsing fails, the count stays 0.
    if (doc)
        for (const xmlAttr* a = xmlDocGetRootElement(doc.get())->properties; a != nullptr; a = a->next)
            ++n;
    return n;
}

} // namespace

// The encodings the bounds check reads are read as the parser reads them: each text in them,
// with its byte-order mark or without, is parsed (accented text included), and the same text
// with more attributes than any fiscal document is refused before the parser sees it.
TEST(PrimeiroDiaDaLojaXml, LimitesValemEmCadaCodificacaoAceita)
{
    // 40 attributes is above the limit of 32 given in this message. The 3-attribute form has to
    // parse in every accepted encoding, while the 40-attribute form has to be refused.
    const QString atributos = QStringLiteral(
        "Documento XML recusado: um elemento tem mais de 32 atributos, mais do que qualquer documento fiscal.");
    const TCodificacaoTeste aceitas[] = {
        {"Utf8", "UTF-8", QStringLiteral("UTF-8"), {}},
        {"Utf8MinusculasComMarca", "utf-8", QStringLiteral("UTF-8"), MarcaUtf8},
        {"Latin1", "ISO-8859-1", QStringLiteral("ISO-8859-1"), {}},
        {"Utf16LEComMarca", "UTF-16", QStringLiteral("UTF-16LE"), MarcaLE},
        {"Utf16BEComMarca", "UTF-16", QStringLiteral("UTF-16BE"), MarcaBE},
        {"Utf16LESemMarca", "UTF-16", QStringLiteral("UTF-16LE"), {}},
        {"Utf16BESemMarca", "UTF-16", QStringLiteral("UTF-16BE"), {}},
    };
    for (const TCodificacaoTeste& c : aceitas) {
        SCOPED_TRACE(c.nome);
        QString erro;
        const std::optional<TXmlDocumento> lido =
            TXmlDocumento::Ler(XmlCodificadoTeste(c.declarada, c.emBytes, "resNFe", 3, c.marca), &erro);
        ASSERT_TRUE(lido.has_value()) << erro.toStdString();
        EXPECT_EQ(lido->Raiz().Atributo(QStringLiteral("a2")), QStringLiteral("1"));
        EXPECT_EQ(lido->Raiz().Texto(), QStringLiteral("é"));

        const QByteArray hostil = XmlCodificadoTeste(c.declarada, c.emBytes, "resNFe", 40, c.marca);
        // libxml2 reads all 40 attributes, so the refusal below comes from the bounds check and
        // not from a parse failure.
        ASSERT_EQ(AtributosPeloLibxml2(hostil), 40);
        EXPECT_FALSE(TXmlDocumento::Ler(hostil, &erro).has_value());
        EXPECT_EQ(erro, atributos);
    }
}

// Any other encoding, and a byte-order mark the declaration contradicts, is refused with the
// reason before the parser sees the text. The hostile ones are real: libxml2 alone reads their
// attributes.
TEST(PrimeiroDiaDaLojaXml, OutrasCodificacoesRecusadasAntesDoParser)
{
    const QString prefixo = QStringLiteral("Documento XML recusado: ");
    const QString aceitas = QStringLiteral(" (aceitas: UTF-8, UTF-16 e ISO-8859-1).");
    // The %1 placeholder receives the declared name exactly as written, keeping the case of
    // "windows-1252".
    const QString naoAceita = prefixo + QStringLiteral("a codificação declarada, %1, não é aceita") + aceitas;
    struct TCaso
    {
        TCodificacaoTeste codificacao;
        QString mensagem;
        // When this flag is set, a 5-attribute version is first confirmed to parse in libxml2.
        // That shows the encoding is one libxml2 reads and that the refusal happens before
        // parsing.
        bool libxml2LeOsAtributos;
    };
    const TCaso casos[] = {
        {{"Utf7", "UTF-7", QStringLiteral("UTF-7"), {}}, naoAceita.arg(u"UTF-7"), true},
        {{"Ebcdic", "IBM037", QStringLiteral("IBM037"), {}}, naoAceita.arg(u"IBM037"), true},
        {{"Windows1252", "windows-1252", QStringLiteral("WINDOWS-1252"), {}}, naoAceita.arg(u"windows-1252"), true},
        {{"Ucs4", "UCS-4", QStringLiteral("UCS-4LE"), {}},
         prefixo + QStringLiteral("o texto está em UCS-4, quatro bytes por caractere") + aceitas, false},
        {{"MarcaUtf16DeclaraLatin1", "ISO-8859-1", QStringLiteral("UTF-16LE"), MarcaLE},
         prefixo + QStringLiteral("o texto está em UTF-16, mas declara a codificação ISO-8859-1."), false},
        {{"Utf16BEDeclaraUtf8", "UTF-8", QStringLiteral("UTF-16BE"), MarcaBE},
         prefixo + QStringLiteral("o texto está em UTF-16, mas declara a codificação UTF-8."), false},
        {{"MarcaUtf8DeclaraUtf7", "UTF-7", QStringLiteral("UTF-7"), MarcaUtf8}, naoAceita.arg(u"UTF-7"), true},
        {{"MarcaUtf8DeclaraLatin1", "ISO-8859-1", QStringLiteral("ISO-8859-1"), MarcaUtf8},
         prefixo + QStringLiteral("o texto começa com a marca de UTF-8, mas declara a codificação ISO-8859-1."), false},
        {{"DeclaraUtf16EmUtf8", "UTF-16", QStringLiteral("UTF-8"), {}},
         prefixo + QStringLiteral("o texto declara a codificação UTF-16, mas não está em UTF-16."), false},
    };
    for (const TCaso& caso : casos) {
        const TCodificacaoTeste& c = caso.codificacao;
        SCOPED_TRACE(c.nome);
        if (caso.libxml2LeOsAtributos) {
            ASSERT_EQ(AtributosPeloLibxml2(XmlCodificadoTeste(c.declarada, c.emBytes, "resNFe", 5, c.marca)), 5);
        }
        QString erro;
        // With 20000 attributes, the refusal still gives the encoding message, not the attribute
        // limit message, because the encoding check runs first.
        EXPECT_FALSE(TXmlDocumento::Ler(XmlCodificadoTeste(c.declarada, c.emBytes, "resNFe", 20000, c.marca), &erro)
                         .has_value());
        EXPECT_EQ(erro, caso.mensagem);
    }
    // A declaration whose encoding is not a quoted name is not guessed at.
    QString erro;
    // Without quotes around the value, the declaration cannot be read, and the document is refused
    // rather than parsed with a guessed encoding.
    EXPECT_FALSE(TXmlDocumento::Ler("<?xml version=\"1.0\" encoding=UTF-7?><a/>", &erro).has_value());
    EXPECT_EQ(erro, prefixo + QStringLiteral("a declaração de codificação não pôde ser lida") + aceitas);
}

// ---- The tree's text against libxml2's -------------------------------------------------------

namespace {

// A deleter for std::unique_ptr, so each libxml2 doc is freed on every exit path, including a
// failed ASSERT.
struct LiberaDoc
{
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// Saves in UTF-8 with no declaration, and writes empty elements with both tags, so the output has
// the same form as TXmlDocumento::Xml.
QByteArray SalvoPeloLibxml2(xmlNode* no)
{
    xmlBuffer* buffer = xmlBufferCreate();
    xmlSaveCtxt* ctx = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
    xmlSaveTree(ctx, no);
    xmlSaveClose(ctx);
    const QByteArray r(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return r;
}

// The element copied into a document of its own and saved, as the XML layer once wrote one
// element alone.
QByteArray ElementoSalvoPeloLibxml2(xmlNode* no)
{
    // The copy is recursive, so it takes the children and the attributes with it.
    std::unique_ptr<xmlDoc, LiberaDoc> avulso(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* copia = xmlDocCopyNode(no, avulso.get(), 1);
    xmlDocSetRootElement(avulso.get(), copia);
    return SalvoPeloLibxml2(copia);
}

// Skips text, comments and instructions, and returns nullptr when the node has no element child.
xmlNode* PrimeiroFilhoElemento(xmlNode* no)
{
    for (xmlNode* f = no->children; f != nullptr; f = f->next)
        if (f->type == XML_ELEMENT_NODE)
            return f;
    return nullptr;
}

} // namespace

// Parsed and written again, each text gives what libxml2's own tree gives: escapes, encodings,
// namespaces, comments, instructions, CDATA. The same for the root's first child standing alone.
TEST(TXmlDocumento, TextoIgualAoDoLibxml2)
{
    // These cases cover escapes in attributes and text, declared encodings, comments and
    // instructions, CDATA, prefixed and redeclared namespaces, quoting inside namespace values,
    // whitespace and an NFe-like root.
    const char* textos[] = {
        "<a x=\"&lt;&gt;&amp;&quot;'&#9;&#10;&#13; \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\">t&lt;&gt;&amp;\"'&#13;\xc3\xa9</a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"\xc3\xa9\xe2\x82\xac\"><b y=\"\xc3\xa7\">\xc3\xa7</b></a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=\"\xe9\">\xe9</a>",
        "<a><!--c--><?pi  dados ?><?vazio?><![CDATA[x<y]]><![CDATA[]]>fim<!-- --></a>",
        "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:x=\"1\" y=\"2\"><b><p:c xmlns:p=\"urn:outro\"/><d xmlns=\"\"/></b></p:a>",
        "<a xmlns:q='u\"v' xmlns:r=\"u&amp;&quot;'\"><q:b/><r:c/></a>",
        "<a xml:lang=\"pt-BR\" xml:space=\"preserve\">  <b>  x  </b>\n  </a>",
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\" versao=\"4.00\"><ide><cUF>35</cUF></ide>"
        "</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature></NFe>",
    };
    for (const char* texto : textos) {
        const QByteArray bytes(texto);
        std::unique_ptr<xmlDoc, LiberaDoc> libxml2(xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()),
                                                                 nullptr, nullptr,
                                                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        ASSERT_TRUE(libxml2) << texto;
        const std::optional<TXmlDocumento> nosso = TXmlDocumento::Ler(bytes);
        ASSERT_TRUE(nosso.has_value()) << texto;
        xmlNode* raiz = xmlDocGetRootElement(libxml2.get());
        EXPECT_EQ(nosso->Xml().toStdString(), SalvoPeloLibxml2(raiz).toStdString()) << texto;
        // The first child is also compared on its own through XmlElemento, against libxml2's copy
        // of it placed in a separate document.
        if (xmlNode* filho = PrimeiroFilhoElemento(raiz)) {
            EXPECT_EQ(TXmlDocumento::XmlElemento(nosso->Raiz().Filhos().value(0)).toStdString(),
                      ElementoSalvoPeloLibxml2(filho).toStdString())
                << texto;
        }
    }
}

// Built through the element API, as the writer builds, the text is what libxml2 writes for the
// same calls.
TEST(TXmlDocumento, ArvoreMontadaIgualAoLibxml2)
{
    // The values include markup characters, whitespace, non-ASCII text, control characters and the
    // empty string.
    const QString valores[] = {
        QStringLiteral("simples"),
        QStringLiteral("<>&\"' \t\n\r fim"),
        QStringLiteral("AÇÃO € ø 😀"),
        QStringLiteral("controle \x01\x7f"),
        QString(),
    };
    for (const QString& valor : valores) {
        TXmlDocumento nosso;
        std::unique_ptr<xmlDoc, LiberaDoc> libxml2(xmlNewDoc(BAD_CAST "1.0"));
        const QByteArray utf8 = valor.toUtf8();

        TXmlElemento raiz = nosso.CriarElemento(QStringLiteral("raiz"), NsA, true);
        raiz.DefinirAtributo(QStringLiteral("v"), valor);
        TXmlElemento filho = nosso.CriarElemento(QStringLiteral("filho"), NsA);
        filho.DefinirTexto(valor);
        raiz.AdicionarFilho(filho);
        TXmlElemento dado = nosso.CriarElemento(QStringLiteral("dado"), NsA);
        dado.DefinirCData(valor);
        raiz.AdicionarFilho(dado);
        nosso.DefinirRaiz(raiz);

        xmlNode* r = xmlNewDocNode(libxml2.get(), nullptr, BAD_CAST "raiz", nullptr);
        // The default namespace is declared only on the root, and the children share r->ns, so
        // libxml2 writes a single xmlns, as the tree does.
        xmlSetNs(r, xmlNewNs(r, BAD_CAST "urn:a", nullptr));
        xmlDocSetRootElement(libxml2.get(), r);
        xmlSetProp(r, BAD_CAST "v", BAD_CAST utf8.constData());
        xmlNode* f = xmlNewDocNode(libxml2.get(), r->ns, BAD_CAST "filho", nullptr);
        // No text node is added for an empty value, which matches the tree writing
        // "<filho></filho>". The CDATA block below is always added, even when it is empty.
        if (!utf8.isEmpty())
            xmlAddChild(f, xmlNewDocTextLen(libxml2.get(), BAD_CAST utf8.constData(), static_cast<int>(utf8.size())));
        xmlAddChild(r, f);
        xmlNode* d = xmlNewDocNode(libxml2.get(), r->ns, BAD_CAST "dado", nullptr);
        xmlAddChild(d, xmlNewCDataBlock(libxml2.get(), BAD_CAST utf8.constData(), static_cast<int>(utf8.size())));
        xmlAddChild(r, d);

        EXPECT_EQ(nosso.Xml().toStdString(), SalvoPeloLibxml2(r).toStdString()) << valor.toStdString();
    }
}
