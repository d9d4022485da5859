/*
 * Tests the tree-based XSD check against libxml2 run over the same in-memory tree. Every test
 * document is filled, written and signed once and cached. Each mutation case reloads a fresh tree
 * from the signed text, edits one element in place through its child and sibling links, then
 * collects verdicts from libxml2 (fed by SAX events emitted from the tree), from the fast check
 * and from TDFeSSL's validation. Nodes and strings the edits add live in one TPecas for the whole
 * test, because the trees hold pointers and views into them. Small hand-written schemas pin down
 * which constructs the fast check proves, and a last test compares the pattern automaton with
 * libxml2's regexp engine.
 */
#include "nfe/model/xml/esquema/TValidadorArvoreXsd.h"

#include <deque>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libxml/xmlregexp.h>

#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/model/xml/TNoXml.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/model/xml/esquema/TExpressaoXsd.h"
#include "nfe/transmission/TDFeSSL.h"
#include "platform/crypto/TValidadorXsd.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/TestPki.h"

// The fast schema check may only ever say "valid" where libxml2 says valid; everywhere else the
// verdict and the messages are libxml2's. Checked against libxml2 itself on every writer document,
// signed, and on mutations of them (elements removed, repeated, moved, renamed, put in another
// namespace; text too long, empty, out of its pattern or enumeration, with blanks or other
// characters; attributes missing, wrong or unknown).

namespace {

// One signed test document: its name, its signed bytes and the schema file that judges it.
struct TAssinado
{
    QString nome;
    QByteArray texto;
    // Chosen from infNFe.Versao: 4 or above gives nfe_v4.00.xsd, anything lower gives
    // nfe_v3.10.xsd.
    QString esquema;
};

// A function-local static built on first call, so documents are filled and signed once per test
// program even though two tests use them. Order follows DocumentosNFeTeste, and the mutation test
// relies on that order through its index d.
const std::vector<TAssinado>& Assinados()
{
    static const std::vector<TAssinado> todos = [] {
        std::vector<TAssinado> r;
        TAmbienteDocumentosNFeTeste ambiente;
        TDFeSSL ssl;
        // Every document is signed with the same test certificate and password.
        ssl.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
        ssl.setSenha(QString::fromLatin1(TestPki::SENHA));
        for (const TDocumentoNFeTeste& d : DocumentosNFeTeste()) {
            TNFe nfe;
            d.Preencher(nfe);
            TNFeXmlWriter writer(nfe);
            writer.IdCSRT = d.IdCSRT;
            writer.CSRT = d.CSRT;
            writer.GerarXml();
            // The signed bytes are what every later test reloads; no test reuses the writer's own
            // tree.
            const QByteArray texto = ssl.AssinarDocumento(writer.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
            r.push_back({d.Nome, texto,
                         PastaEsquemasNFe() + (nfe.infNFe.Versao >= 4 ? QStringLiteral("/nfe_v4.00.xsd")
                                                                       : QStringLiteral("/nfe_v3.10.xsd"))});
        }
        return r;
    }();
    return todos;
}

// Validates with libxml2 by replaying the tree as SAX events, so libxml2 and the fast check judge
// the same tree, not a reparse of the text. libxml2's messages go to mensagem.
bool PelaLibxml2(const TXmlDocumento& doc, const QString& esquema, QString& mensagem)
{
    return TValidadorXsd::validar([&doc](_xmlSAXHandler* sax, void* contexto) { doc.EmitirSax(sax, contexto); }, esquema,
                                  mensagem);
}

// Nodes and texts the mutations add; they outlive every tree of the test.
struct TPecas
{
    // Deques rather than vectors: appending never moves earlier elements, so node pointers and
    // string views already linked into trees stay valid. A vector could relocate short strings
    // held inline and break those views.
    std::deque<TNoXml> nos;
    std::deque<TDeclaracaoXml> declaracoes;
    std::deque<TAtributoXml> atributos;
    std::deque<std::string> textos;

    // Stores its own copy and returns a view of it, valid for as long as the TPecas lives.
    std::string_view Texto(std::string t)
    {
        return textos.emplace_back(std::move(t));
    }
};

// Depth-first pre-order over element children only, excluding the starting node and skipping text
// and comments. Two loads of the same text give lists in the same order, so index i finds the same
// element in a fresh tree.
void Elementos(TNoXml* no, std::vector<TNoXml*>& saida)
{
    for (TNoXml* f = no->primeiro; f != nullptr; f = f->proximo)
        if (f->tipo == TTipoNoXml::Elemento) {
            saida.push_back(f);
            Elementos(f, saida);
        }
}

// Linear scan of the siblings; returns null when no is the first child. no must have a parent and
// be in its child list, or the loop never meets it.
TNoXml* Anterior(TNoXml* no)
{
    TNoXml* a = nullptr;
    for (TNoXml* f = no->pai->primeiro; f != no; f = f->proximo)
        a = f;
    return a;
}

// Unlinks from the parent's singly linked child list, fixing primeiro or ultimo as needed. pai is
// left set, which Mover relies on to reinsert into the same parent.
void Desligar(TNoXml* no)
{
    TNoXml* a = Anterior(no);
    (a != nullptr ? a->proximo : no->pai->primeiro) = no->proximo;
    if (no->pai->ultimo == no)
        no->pai->ultimo = a;
    no->proximo = nullptr;
}

// Splices no right after referencia under the same parent; it becomes the last child when
// referencia was.
void InserirDepois(TNoXml* referencia, TNoXml* no)
{
    no->pai = referencia->pai;
    no->proximo = referencia->proximo;
    referencia->proximo = no;
    if (no->pai->ultimo == referencia)
        no->pai->ultimo = no;
}

// Makes no the first child, and also the last one when the parent had none.
void InserirNoInicio(TNoXml* pai, TNoXml* no)
{
    if (pai->primeiro == nullptr && !pai->conteudo.empty())
        return; // a field's text; nothing is inserted into it
    no->pai = pai;
    no->proximo = pai->primeiro;
    pai->primeiro = no;
    if (pai->ultimo == nullptr)
        pai->ultimo = no;
}

// An element without children; TextoDe reads a leaf's text from conteudo.
bool Folha(const TNoXml* no)
{
    return no->primeiro == nullptr;
}

std::string TextoDe(const TNoXml* no)
{
    return std::string(no->conteudo);
}

// Quantidade is the number of mutations and the modulus for picking one; it must stay last and
// match NomesMutacao.
enum class TMutacao {
    Remover, Duplicar, Mover, TextoLongo, EspacoNoInicio, UltimoTrocado, TextoVazio, Tabulacao, Cedilha, Euro,
    SemAtributo, AtributoErrado, AtributoDesconhecido, OutroNamespace, Renomear, CData, Comentario, EspacosEntreFilhos,
    TextoEntreFilhos, AtributoXml, Quantidade
};

// Indexed by mutation value, one name per mutation before Quantidade, so a new mutation needs its
// name at the same position.
const char* const NomesMutacao[] = {
    "Remover", "Duplicar", "Mover", "TextoLongo", "EspacoNoInicio", "UltimoTrocado", "TextoVazio", "Tabulacao", "Cedilha",
    "Euro", "SemAtributo", "AtributoErrado", "AtributoDesconhecido", "OutroNamespace", "Renomear", "CData", "Comentario",
    "EspacosEntreFilhos", "TextoEntreFilhos", "AtributoXml"};

// The text mutations touch leaves only and do nothing on elements with children, so some cases
// leave the document unchanged. Those cases must still get agreeing verdicts.
void Mutar(TXmlDocumento& doc, TNoXml* e, TMutacao m, TPecas& pecas)
{
    TXmlElemento el(e);
    switch (m) {
    case TMutacao::Remover:
        Desligar(e);
        break;
    case TMutacao::Duplicar: {
        // The copy is imported into this document and placed right after the original, so the
        // element appears twice in a row.
        TXmlElemento copia = doc.ImportarElemento(TXmlDocumento::XmlElemento(el));
        InserirDepois(e, copia.no());
        break;
    }
    case TMutacao::Mover: {
        TNoXml* proximo = e->proximo;
        Desligar(e);
        // Moves the element one step later. For children a, b, c, moving a gives b, a, c. When e
        // was last it goes to the front: moving c gives c, a, b. Elementos never returns the root,
        // so e always has a parent here.
        if (proximo != nullptr)
            InserirDepois(proximo, e);
        else
            InserirNoInicio(e->pai, e);
        break;
    }
    case TMutacao::TextoLongo:
        // Appends 300 characters to the leaf's text.
        if (Folha(e))
            el.DefinirTextoUtf8(pecas.Texto(TextoDe(e) + std::string(300, 'A')));
        break;
    case TMutacao::EspacoNoInicio:
        if (Folha(e))
            el.DefinirTextoUtf8(pecas.Texto(" " + TextoDe(e)));
        break;
    case TMutacao::UltimoTrocado:
        // Replaces the last byte with 'Z', for example "123" becomes "12Z"; an empty text is left
        // alone.
        if (Folha(e) && !e->conteudo.empty())
            el.DefinirTextoUtf8(pecas.Texto(TextoDe(e).substr(0, e->conteudo.size() - 1) + "Z"));
        break;
    case TMutacao::TextoVazio:
        // A literal lives for the whole program, so it needs no copy in pecas.
        if (Folha(e))
            el.DefinirTextoUtf8("");
        break;
    case TMutacao::Tabulacao:
        if (Folha(e))
            el.DefinirTextoUtf8(pecas.Texto(TextoDe(e) + "\tX"));
        break;
    case TMutacao::Cedilha:
        if (Folha(e))
            el.DefinirTextoUtf8(pecas.Texto(TextoDe(e) + "ç"));
        break;
    case TMutacao::Euro:
        if (Folha(e))
            el.DefinirTextoUtf8(pecas.Texto(TextoDe(e) + "\xE2\x82\xAC"));
        break;
    case TMutacao::SemAtributo:
        // Drops the first attribute by skipping it in the list.
        if (e->atributos != nullptr)
            e->atributos = e->atributos->proximo;
        break;
    case TMutacao::AtributoErrado:
        // Appends "9" to the first attribute's value, for example "1" becomes "19".
        if (e->atributos != nullptr)
            e->atributos->valor = pecas.Texto(std::string(e->atributos->valor) + "9");
        break;
    case TMutacao::AtributoDesconhecido:
        el.DefinirAtributo(QStringLiteral("extra"), QStringLiteral("1"));
        break;
    case TMutacao::OutroNamespace: {
        // A new namespace declaration is put in front of the element's own list; it is kept in
        // pecas so it outlives the tree.
        TDeclaracaoXml& d = pecas.declaracoes.emplace_back();
        d.ns = {"", "urn:zavo:outro"};
        d.proximo = e->declaracoes;
        e->declaracoes = &d;
        break;
    }
    case TMutacao::Renomear:
        // A literal name lives for the whole program, so it can be assigned directly.
        e->nome = "zz";
        break;
    case TMutacao::CData:
        // The same text is set again as a CDATA section.
        if (Folha(e))
            el.DefinirCData(QString::fromUtf8(TextoDe(e)));
        break;
    case TMutacao::Comentario: {
        // The comment goes first among the children; on a leaf holding text, InserirNoInicio
        // inserts nothing.
        TNoXml& c = pecas.nos.emplace_back();
        c.tipo = TTipoNoXml::Comentario;
        c.conteudo = " nota ";
        InserirNoInicio(e, &c);
        break;
    }
    case TMutacao::EspacosEntreFilhos:
    // Both cases add a text node after the element, blanks only in one and a visible character in
    // the other.
    case TMutacao::TextoEntreFilhos: {
        TNoXml& t = pecas.nos.emplace_back();
        t.tipo = TTipoNoXml::Texto;
        t.conteudo = m == TMutacao::EspacosEntreFilhos ? "\n\t " : "x";
        if (e->pai != nullptr)
            InserirDepois(e, &t);
        break;
    }
    case TMutacao::AtributoXml:
        el.DefinirAtributo(QStringLiteral("xml:lang"), QStringLiteral("pt"));
        break;
    case TMutacao::Quantidade:
        break;
    }
}

// Baseline: every unmutated signed document must pass libxml2, and ASSERT stops at the first that
// does not. The fast check must then prove each one valid.
TEST(ValidadorArvoreXsd, DocumentosDoWriterProvadosValidos)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    for (const TAssinado& a : Assinados()) {
        SCOPED_TRACE(a.nome.toStdString());
        const TXmlDocumento doc = TXmlDocumento::Carregar(a.texto);
        QString mensagem;
        ASSERT_TRUE(PelaLibxml2(doc, a.esquema, mensagem)) << mensagem.toStdString();
        EXPECT_TRUE(TValidadorArvoreXsd::Valido(doc, a.esquema));
    }
}

TEST(ValidadorArvoreXsd, NuncaValidoOndeALibxml2Recusa)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // Caps the elements mutated per document at roughly this many by sampling with a stride.
    constexpr int ElementosPorDocumento = 40;
    constexpr int quantidade = static_cast<int>(TMutacao::Quantidade);
    TPecas pecas;
    TDFeSSL ssl;
    int recusadas = 0, provadas = 0;
    for (std::size_t d = 0; d < Assinados().size(); ++d) {
        const TAssinado& a = Assinados()[d];
        std::vector<TNoXml*> elementos;
        {
            // Parsed only to count elements. The collected pointers go stale when base leaves the
            // block; afterwards only the count is used.
            TXmlDocumento base = TXmlDocumento::Carregar(a.texto);
            Elementos(base.Raiz().no(), elementos);
        }
        // For example, 230 elements give a stride of 230/40 = 5, so every fifth element is visited
        // (46 in all). Fewer than 40 elements give a stride of 1.
        const std::size_t passo = std::max<std::size_t>(1, elementos.size() / ElementosPorDocumento);
        for (std::size_t i = 0; i < elementos.size(); i += passo) {
            for (int k = 0; k < 3; ++k) {
                // Three consecutive mutations per visited element, shifted by the visit index and
                // by the document, so documents spread over different element and mutation pairs.
                // Traced: document 1, third visited element, k = 0 gives (2*3 + 0 + 1) % 20 = 7,
                // which is Tabulacao.
                const auto m = static_cast<TMutacao>((static_cast<int>(i / passo) * 3 + k + static_cast<int>(d)) % quantidade);
                // A fresh tree per case, because Mutar edits in place. Its element list lines up
                // with the counted one by index.
                TXmlDocumento doc = TXmlDocumento::Carregar(a.texto);
                std::vector<TNoXml*> nos;
                Elementos(doc.Raiz().no(), nos);
                Mutar(doc, nos[i], m, pecas);
                QString daLib, doSsl;
                const bool lib = PelaLibxml2(doc, a.esquema, daLib);
                const bool rapido = TValidadorArvoreXsd::Valido(doc, a.esquema);
                const std::string caso = a.nome.toStdString() + " " + NomesMutacao[static_cast<int>(m)] + " em "
                    + std::string(nos[i]->nome) + " (" + std::to_string(i) + ")";
                // The one-way rule: the fast check may prove valid only what libxml2 accepts.
                EXPECT_TRUE(lib || !rapido) << caso << ": " << daLib.toStdString();
                // TDFeSSL's validation must match libxml2 in both verdict and message text.
                EXPECT_EQ(ssl.ValidarDocumento(doc, a.esquema, doSsl), lib) << caso;
                EXPECT_EQ(doSsl, daLib) << caso;
                recusadas += lib ? 0 : 1;
                provadas += rapido ? 1 : 0;
            }
        }
    }
    // Both verdicts are reached: the mutations break documents, and the fast check still proves
    // the ones that stay valid.
    EXPECT_GT(recusadas, 0);
    EXPECT_GT(provadas, 0);
}

// Small schemas, one construct each: what the compiled form covers it proves valid when libxml2
// does; what it does not cover, or a document it would misjudge, it leaves to libxml2.
struct CasoEsquema
{
    const char* nome;
    const char* esquema; // the body of an xs:schema in the namespace urn:t, elements qualified
    const char* documento; // the root element's text; "t:" is bound to urn:t
    bool provado;          // what the fast check says
};

// Most schemas appear twice, with one document each way. provado is false both where a document
// breaks its schema and where the fast check leaves a construct to libxml2, so a false value alone
// does not say which.
const CasoEsquema casosEsquema[] = {
    {"SequenciaEEscolha",
     R"(<xs:element name="r"><xs:complexType><xs:sequence><xs:element name="a" type="xs:string" minOccurs="0"/>
        <xs:choice maxOccurs="3"><xs:element name="b" type="xs:string"/><xs:sequence><xs:element name="c" type="xs:string"/>
        <xs:element name="d" type="xs:string" minOccurs="0"/></xs:sequence></xs:choice></xs:sequence></xs:complexType></xs:element>)",
     "<t:r><t:b>1</t:b><t:c>2</t:c><t:d/><t:c>3</t:c></t:r>", true},
    {"EscolhaDemais",
     R"(<xs:element name="r"><xs:complexType><xs:sequence><xs:element name="a" type="xs:string" minOccurs="0"/>
        <xs:choice maxOccurs="3"><xs:element name="b" type="xs:string"/><xs:sequence><xs:element name="c" type="xs:string"/>
        <xs:element name="d" type="xs:string" minOccurs="0"/></xs:sequence></xs:choice></xs:sequence></xs:complexType></xs:element>)",
     "<t:r><t:b>1</t:b><t:c>2</t:c><t:b/><t:c>3</t:c></t:r>", false},
    {"UnicoRepetido",
     R"(<xs:element name="r"><xs:complexType><xs:sequence><xs:element name="i" maxOccurs="9"><xs:complexType>
        <xs:attribute name="n" type="xs:string" use="required"/></xs:complexType></xs:element></xs:sequence></xs:complexType>
        <xs:unique name="u"><xs:selector xpath="./*"/><xs:field xpath="@n"/></xs:unique></xs:element>)",
     R"(<t:r><t:i n="1"/><t:i n="2"/><t:i n="1"/></t:r>)", false},
    {"UnicoDistinto",
     R"(<xs:element name="r"><xs:complexType><xs:sequence><xs:element name="i" maxOccurs="9"><xs:complexType>
        <xs:attribute name="n" type="xs:string" use="required"/></xs:complexType></xs:element></xs:sequence></xs:complexType>
        <xs:unique name="u"><xs:selector xpath="./*"/><xs:field xpath="@n"/></xs:unique></xs:element>)",
     R"(<t:r><t:i n="1"/><t:i n="2"/><t:i n="10"/></t:r>)", true},
    {"AtributoFixoErrado",
     R"(<xs:element name="r"><xs:complexType><xs:attribute name="a" type="xs:anyURI" use="required" fixed="http://x.y/z#k"/></xs:complexType></xs:element>)",
     R"(<t:r a="http://x.y/z#j"/>)", false},
    {"AtributoFixoCerto",
     R"(<xs:element name="r"><xs:complexType><xs:attribute name="a" type="xs:anyURI" use="required" fixed="http://x.y/z#k"/></xs:complexType></xs:element>)",
     R"(<t:r a="http://x.y/z#k"/>)", true},
    {"AtributoComValorPadrao",
     R"(<xs:element name="r"><xs:complexType><xs:attribute name="a" type="xs:string" default="x"/></xs:complexType></xs:element>)",
     R"(<t:r a="y"/>)", false},
    {"QualquerElemento",
     R"(<xs:element name="r"><xs:complexType><xs:sequence><xs:any processContents="skip"/></xs:sequence></xs:complexType></xs:element>)",
     "<t:r><t:x/></t:r>", false},
    {"Base64Certo",
     R"(<xs:element name="r" type="xs:base64Binary"/>)", "<t:r>QUJDRA==</t:r>", true},
    {"Base64PreenchimentoErrado",
     R"(<xs:element name="r" type="xs:base64Binary"/>)", "<t:r>QUJDRB==</t:r>", false},
    {"Base64ComQuebra",
     R"(<xs:element name="r" type="xs:base64Binary"/>)", "<t:r>QUJD\nRA==</t:r>", false},
    {"IdRepetido",
     R"(<xs:element name="r"><xs:complexType><xs:sequence><xs:element name="i" maxOccurs="9"><xs:complexType>
        <xs:attribute name="Id" type="xs:ID"/></xs:complexType></xs:element></xs:sequence></xs:complexType></xs:element>)",
     R"(<t:r><t:i Id="a1"/><t:i Id="a1"/></t:r>)", false},
    {"IdQueNaoENome",
     R"(<xs:element name="r"><xs:complexType><xs:attribute name="Id" type="xs:ID"/></xs:complexType></xs:element>)",
     R"(<t:r Id="1a"/>)", false},
    {"AnoMesCerto",
     R"(<xs:element name="r"><xs:simpleType><xs:restriction base="xs:gYearMonth"><xs:minInclusive value="2025-01"/></xs:restriction></xs:simpleType></xs:element>)",
     "<t:r>2025-12</t:r>", true},
    {"AnoMesAntesDoMinimo",
     R"(<xs:element name="r"><xs:simpleType><xs:restriction base="xs:gYearMonth"><xs:minInclusive value="2025-01"/></xs:restriction></xs:simpleType></xs:element>)",
     "<t:r>2024-12</t:r>", false},
    {"AnoMesComFuso",
     R"(<xs:element name="r"><xs:simpleType><xs:restriction base="xs:gYearMonth"><xs:minInclusive value="2025-01"/></xs:restriction></xs:simpleType></xs:element>)",
     "<t:r>2025-02Z</t:r>", false},
    {"TamanhoEmCaracteres",
     R"(<xs:element name="r"><xs:simpleType><xs:restriction base="xs:string"><xs:maxLength value="3"/></xs:restriction></xs:simpleType></xs:element>)",
     "<t:r>\xC3\xA7\xC3\xA3o</t:r>", true},
    {"TamanhoDemais",
     R"(<xs:element name="r"><xs:simpleType><xs:restriction base="xs:string"><xs:maxLength value="3"/></xs:restriction></xs:simpleType></xs:element>)",
     "<t:r>\xC3\xA7\xC3\xA3os</t:r>", false},
    {"PadroesDeDuasDerivacoes",
     R"(<xs:simpleType name="B"><xs:restriction base="xs:string"><xs:pattern value="[0-9]+"/></xs:restriction></xs:simpleType>
        <xs:element name="r"><xs:simpleType><xs:restriction base="t:B"><xs:pattern value="1.*"/></xs:restriction></xs:simpleType></xs:element>)",
     "<t:r>1x</t:r>", false},
    {"EnumeracaoDeTokenNaoCoberta",
     R"(<xs:element name="r"><xs:simpleType><xs:restriction base="xs:token"><xs:enumeration value="a"/></xs:restriction></xs:simpleType></xs:element>)",
     "<t:r>a</t:r>", false},
    {"EspacosEntreElementos",
     R"(<xs:element name="r"><xs:complexType><xs:sequence><xs:element name="a" type="xs:string"/></xs:sequence></xs:complexType></xs:element>)",
     "<t:r>\n  <t:a>x</t:a>\n</t:r>", true},
    {"TextoEntreElementos",
     R"(<xs:element name="r"><xs:complexType><xs:sequence><xs:element name="a" type="xs:string"/></xs:sequence></xs:complexType></xs:element>)",
     "<t:r>x<t:a>x</t:a></t:r>", false},
    {"ElementoSemNamespace",
     R"(<xs:element name="r"><xs:complexType><xs:sequence><xs:element name="a" type="xs:string"/></xs:sequence></xs:complexType></xs:element>)",
     R"(<t:r><a xmlns="">x</a></t:r>)", false},
    {"AtributoDeOutroNamespace",
     R"(<xs:element name="r" type="xs:string"/>)",
     R"(<t:r xmlns:x="urn:x" x:a="1">v</t:r>)", false},
    {"ConteudoMisto",
     R"(<xs:element name="r"><xs:complexType mixed="true"><xs:sequence><xs:element name="a" type="xs:string"/></xs:sequence></xs:complexType></xs:element>)",
     "<t:r>x<t:a>x</t:a></t:r>", false},
};

void PrintTo(const CasoEsquema& c, std::ostream* os)
{
    *os << c.nome;
}

class EsquemaPequeno : public ::testing::TestWithParam<CasoEsquema>
{
};

// Wraps the body in an xs:schema for urn:t with qualified elements, writes it to a temporary
// folder and binds t: on the document's root. Both checks then run, and the fast verdict must
// match the table exactly.
TEST_P(EsquemaPequeno, ProvaSoOQueALibxml2Aceita)
{
    const CasoEsquema& c = GetParam();
    // The folder and its schema are removed when it leaves scope.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("t.xsd"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:t="urn:t" targetNamespace="urn:t" elementFormDefault="qualified">)")
            + c.esquema + "</xs:schema>");
    f.close();
    QByteArray texto(c.documento);
    // Inserts the binding right after the root's name. That is before the first space when a space
    // comes before the first '>' (the root has attributes), otherwise before that '>'. Traced:
    // <t:r a="y"/> becomes <t:r xmlns:t="urn:t" a="y"/>. In "<t:r>\n  <t:a>" the first space comes
    // after '>', so the binding goes before the '>'.
    texto.insert(texto.indexOf(texto.contains(' ') && texto.indexOf(' ') < texto.indexOf('>') ? ' ' : '>'), " xmlns:t=\"urn:t\"");
    const TXmlDocumento doc = TXmlDocumento::Carregar(texto);
    QString mensagem;
    const bool lib = PelaLibxml2(doc, arquivo, mensagem);
    const bool rapido = TValidadorArvoreXsd::Valido(doc, arquivo);
    // The one-way rule again; the next check also pins the exact verdict.
    EXPECT_TRUE(lib || !rapido) << mensagem.toStdString();
    EXPECT_EQ(rapido, c.provado) << mensagem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Construcoes, EsquemaPequeno, ::testing::ValuesIn(casosEsquema),
                         [](const ::testing::TestParamInfo<CasoEsquema>& p) { return std::string(p.param.nome); });

// Patterns as the schemas write them, judged by our automaton and by libxml2's own.
struct CasoExpressao
{
    const char* padrao;
    const char* valor;
};

// Each pattern is compiled and run by libxml2's regexp engine, and the automaton must give the
// same answer, except for the one value flagged below. Patterns the automaton does not support
// must not compile at all.
TEST(ExpressaoXsd, CasaComoALibxml2)
{
    // Values probe each pattern's edges: a length one short, a leading zero, an hour past 23,
    // comma and dash inside brackets, an empty alternative and a line break matched against '.'.
    const CasoExpressao casos[] = {
        {"[0-9]{44}", "35200114200166000187550010000000071123456789"},
        {"[0-9]{44}", "3520011420016600018755001000000007112345678"},
        {"[!-\xC3\xBF]{1}[ -\xC3\xBF]{0,}[!-\xC3\xBF]{1}|[!-\xC3\xBF]{1}", "Loja A\xC3\xA7\xC3\xBA" "car"},
        {"[!-\xC3\xBF]{1}[ -\xC3\xBF]{0,}[!-\xC3\xBF]{1}|[!-\xC3\xBF]{1}", "Loja "},
        {"[!-\xC3\xBF]{1}[ -\xC3\xBF]{0,}[!-\xC3\xBF]{1}|[!-\xC3\xBF]{1}", "x"},
        {"[!-\xC3\xBF]{1}[ -\xC3\xBF]{0,}[!-\xC3\xBF]{1}|[!-\xC3\xBF]{1}", "a\xE2\x82\xAC" "b"},
        {"0|0\\.[0-9]{2}|[1-9]{1}[0-9]{0,12}(\\.[0-9]{2})?", "10.50"},
        {"0|0\\.[0-9]{2}|[1-9]{1}[0-9]{0,12}(\\.[0-9]{2})?", "010.50"},
        {"0|0\\.[0-9]{2}|[1-9]{1}[0-9]{0,12}(\\.[0-9]{2})?", "0.5"},
        {"(20|21|22|23|[0-1]\\d):[0-5]\\d", "23:59"},
        {"(20|21|22|23|[0-1]\\d):[0-5]\\d", "24:00"},
        {"[\\-,\\+](0[0-9]|10|11):00", "-03:00"},
        {"[\\-,\\+](0[0-9]|10|11):00", ",03:00"},
        {"[\\-,\\+](0[0-9]|10|11):00", "*03:00"},
        {"[A-Za-z0-9.:+-/)(]{5,20}", "a/b(c)"},
        {"[A-Za-z0-9.:+-/)(]{5,20}", "a,b-c"},
        {"[A-Za-z0-9.:+-/)(]{5,20}", "a b c"},
        {"[^0-9]+", "abc"},
        {"[^0-9]+", "ab1"},
        {"(HTTPS?|https?)://.*\\?p=[0-9]{2}", "https://x.y/z?a?p=12"},
        {"(HTTPS?|https?)://.*\\?p=[0-9]{2}", "https://x.y/z\n?p=12"},
        {"[0-9]{3,14}|", ""},
        {"[0-9]{3,14}|", "12"},
        {"[1-9]{1}[0-9]{0,1}|[1-8]{1}[0-9]{2}|[9]{1}[0-8]{1}[0-9]{1}|[9]{1}[9]{1}[0]{1}", "990"},
        {"[1-9]{1}[0-9]{0,1}|[1-8]{1}[0-9]{2}|[9]{1}[0-8]{1}[0-9]{1}|[9]{1}[9]{1}[0]{1}", "991"},
        {"[0-9]{2}", "\xD9\xA1\xD9\xA2"},
        {"a.b", "a\xC3\xA7" "b"},
    };
    for (const CasoExpressao& c : casos) {
        SCOPED_TRACE(std::string(c.padrao) + " / " + c.valor);
        // libxml2's compiled expression is freed right after its single use.
        xmlRegexpPtr lib = xmlRegexpCompile(reinterpret_cast<const xmlChar*>(c.padrao));
        ASSERT_NE(lib, nullptr);
        // xmlRegexpExec returns 1 on a match, 0 on no match and a negative value on error; only 1
        // counts as a match.
        const bool esperado = xmlRegexpExec(lib, reinterpret_cast<const xmlChar*>(c.valor)) == 1;
        xmlRegFreeRegexp(lib);
        // Null from Compilar means a pattern is not supported; every pattern in the table must
        // compile.
        const auto nosso = TExpressaoXsd::Compilar(c.padrao);
        ASSERT_NE(nosso, nullptr);
        // This one value is checked by its raw bytes; for it the automaton must report no match
        // whatever libxml2 says.
        if (std::string_view(c.valor) == "\xD9\xA1\xD9\xA2")
            EXPECT_FALSE(nosso->Casa(c.valor)); // "\d" outside ASCII: not judged, left to libxml2
        else
            EXPECT_EQ(nosso->Casa(c.valor), esperado);
    }
    // What the automaton does not cover is not compiled at all.
    for (const char* fora : {"\\p{L}+", "[a-z-[aeiou]]", "\\w+", "a{2,1}", "(ab", "^a$"})
        EXPECT_EQ(TExpressaoXsd::Compilar(fora), nullptr) << fora;
}

} // namespace
