/*
 * Turns XML text into a tree of TNoXml nodes held in an arena the document owns, writes that tree
 * back as text, as canonical text or as text prepared for signing, and replays it as libxml2 SAX2
 * events. Carregar checks the size and LimitesXml, parses with libxml2 while refusing any DTD and
 * capturing errors instead of printing them, then copies the libxml2 tree into a new document's
 * arena through TConversao and frees libxml2's copy. Nodes from another arena are copied into this
 * one by ArvoreXml::Copiar before they become the root. FCodificacaoDeclarada, taken from the
 * parsed text, is passed to the writers by Xml and TextoParaAssinar.
 */
#include "nfe/model/xml/TXmlDocumento.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "nfe/model/xml/ArvoreXml.h"
#include "nfe/model/xml/EFisXmlException.h"
#include "nfe/model/xml/EscritaXml.h"
#include "platform/xml/LimitesXml.h"
#include "nfe/model/xml/TArenaXml.h"

namespace {

std::string_view vista(const xmlChar* texto)
{
    // A null pointer gives a default view with null data and size 0. A non-null pointer must be
    // NUL-terminated, as libxml2's strings are.
    return texto != nullptr ? std::string_view(reinterpret_cast<const char*>(texto)) : std::string_view();
}

std::string_view vista(const QByteArray& bytes)
{
    // The view does not copy the bytes, so it is valid only while bytes lives. In
    // TextoParaAssinar, the UTF-8 copies outlive the walk that reads them.
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}


// What one parse learns besides the tree: a refused DOCTYPE and the first error.
struct TEstadoLeitura
{
    // Set by RecusarDTD; Carregar checks it before anything else.
    bool comDTD = false;
    // Only the first message at error level or above is stored. Later errors leave it unchanged.
    QString primeiroErro;
};

// Stops the parse at a DOCTYPE, before its internal subset (and any entity it declares) is read.
void RecusarDTD(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*)
{
    // With a context from xmlNewParserCtxt, libxml2 passes the context itself as the SAX user
    // data. Carregar has set its _private field to the TEstadoLeitura.
    auto* parser = static_cast<xmlParserCtxtPtr>(contexto);
    static_cast<TEstadoLeitura*>(parser->_private)->comDTD = true;
    xmlStopParser(parser);
}

// Keeps the first error of the parse; nothing is printed.
void GuardarErro(void*, xmlErrorPtr erro)
{
    // Warnings, and errors with no parser context, are skipped here. The context-less errors reach
    // GuardarErroGlobal instead.
    if (!erro || !erro->ctxt || erro->level < XML_ERR_ERROR)
        return;
    auto* estado = static_cast<TEstadoLeitura*>(static_cast<xmlParserCtxtPtr>(erro->ctxt)->_private);
    if (estado && estado->primeiroErro.isEmpty() && erro->message)
        estado->primeiroErro = QString::fromUtf8(erro->message).trimmed();
}

// Errors raised outside any parser context (the encoding converters) go to libxml2's global
// handlers, which print to stderr. For the length of one parse they are kept like the context's
// own instead. The handlers are per thread in libxml2.
void GuardarErroGlobal(void* dados, xmlErrorPtr erro)
{
    // dados is the TEstadoLeitura given to TDesvioErrosGlobais when it installs this handler.
    auto* estado = static_cast<TEstadoLeitura*>(dados);
    if (estado && erro && erro->level >= XML_ERR_ERROR && erro->message && estado->primeiroErro.isEmpty())
        estado->primeiroErro = QString::fromUtf8(erro->message).trimmed();
}

// Swallows libxml2's printf-style messages so that none reach stderr during a parse.
void IgnorarErroGenerico(void*, const char*, ...)
{
}

// Saves libxml2's current global error handlers and their contexts, installs the two above for its
// own lifetime, and puts the saved ones back in its destructor, so they are restored even when
// Carregar throws. It is not copyable, so the restore runs exactly once.
class TDesvioErrosGlobais
{
public:
    explicit TDesvioErrosGlobais(TEstadoLeitura& estado)
        : FEstruturado(xmlStructuredError), FContextoEstruturado(xmlStructuredErrorContext),
          FGenerico(xmlGenericError), FContextoGenerico(xmlGenericErrorContext)
    {
        xmlSetStructuredErrorFunc(&estado, GuardarErroGlobal);
        xmlSetGenericErrorFunc(nullptr, IgnorarErroGenerico);
    }
    ~TDesvioErrosGlobais()
    {
        xmlSetStructuredErrorFunc(FContextoEstruturado, FEstruturado);
        xmlSetGenericErrorFunc(FContextoGenerico, FGenerico);
    }
    TDesvioErrosGlobais(const TDesvioErrosGlobais&) = delete;
    TDesvioErrosGlobais& operator=(const TDesvioErrosGlobais&) = delete;

private:
    xmlStructuredErrorFunc FEstruturado;
    void* FContextoEstruturado;
    xmlGenericErrorFunc FGenerico;
    void* FContextoGenerico;
};


// Builds our tree from libxml2's, in the given arena.
class TConversao
{
public:
    explicit TConversao(TArenaXml& arena) : FArena(arena) {}

    // Copies one libxml2 node, and for an element its whole subtree by recursion, into the arena.
    // Every name, text and namespace is copied, so libxml2's document can be freed as soon as
    // conversion ends. Node types other than the five listed give nullptr, which the child loop
    // skips.
    TNoXml* No(const xmlNode* origem)
    {
        TNoXml* no = FArena.Novo<TNoXml>();
        no->arena = &FArena;
        switch (origem->type) {
        case XML_ELEMENT_NODE:
            no->tipo = TTipoNoXml::Elemento;
            break;
        case XML_TEXT_NODE:
            no->tipo = TTipoNoXml::Texto;
            break;
        case XML_CDATA_SECTION_NODE:
            no->tipo = TTipoNoXml::CData;
            break;
        case XML_COMMENT_NODE:
            no->tipo = TTipoNoXml::Comentario;
            break;
        case XML_PI_NODE:
            no->tipo = TTipoNoXml::Instrucao;
            break;
        default:
            // Entity references cannot appear: without a DTD every entity but the predefined is an error.
            return nullptr;
        }
        // libxml2 keeps an element's local name in name and its prefix in its ns, and a processing
        // instruction's target in name.
        if (origem->type == XML_ELEMENT_NODE || origem->type == XML_PI_NODE)
            no->nome = FArena.Copiar(vista(origem->name));
        if (origem->type != XML_ELEMENT_NODE) {
            // A null content leaves conteudo as a null view, which TNoXml uses to mean absent
            // rather than empty.
            if (origem->content != nullptr)
                no->conteudo = FArena.Copiar(vista(origem->content));
            return no;
        }
        no->ns = Ns(origem->ns);
        // The pointer-to-pointer appends each declaration in source order without needing a tail
        // pointer. Declarations with no href are skipped.
        TDeclaracaoXml** declaracao = &no->declaracoes;
        for (const xmlNs* d = origem->nsDef; d != nullptr; d = d->next) {
            if (d->href == nullptr)
                continue;
            *declaracao = FArena.Novo<TDeclaracaoXml>();
            (*declaracao)->ns = {FArena.Copiar(vista(d->prefix)), FArena.Copiar(vista(d->href))};
            declaracao = &(*declaracao)->proximo;
        }
        TAtributoXml** atributo = &no->atributos;
        for (const xmlAttr* a = origem->properties; a != nullptr; a = a->next) {
            *atributo = FArena.Novo<TAtributoXml>();
            (*atributo)->nome = FArena.Copiar(vista(a->name));
            (*atributo)->ns = Ns(a->ns);
            // libxml2 keeps an attribute's value as a list of child nodes. Only the text parts are
            // joined, so parts "a" and "b" give "ab".
            std::string valor;
            for (const xmlNode* parte = a->children; parte != nullptr; parte = parte->next)
                if (parte->type == XML_TEXT_NODE && parte->content != nullptr)
                    valor += vista(parte->content);
            (*atributo)->valor = FArena.Copiar(valor);
            atributo = &(*atributo)->proximo;
        }
        for (const xmlNode* filho = origem->children; filho != nullptr; filho = filho->next)
            if (TNoXml* convertido = No(filho))
                ArvoreXml::Acrescentar(no, convertido);
        return no;
    }

private:
    // Each distinct libxml2 xmlNs becomes one TNsXml, shared by every element and attribute that
    // refers to it. The map lives for one TConversao, which is one Carregar.
    const TNsXml* Ns(const xmlNs* ns)
    {
        if (ns == nullptr || ns->href == nullptr)
            return nullptr;
        auto [it, novo] = FNamespaces.try_emplace(ns, nullptr);
        if (novo) {
            TNsXml* copia = FArena.Novo<TNsXml>();
            copia->prefixo = FArena.Copiar(vista(ns->prefix));
            copia->uri = FArena.Copiar(vista(ns->href));
            it->second = copia;
        }
        return it->second;
    }

    TArenaXml& FArena;
    std::map<const xmlNs*, const TNsXml*> FNamespaces;
};

// Whether `prefixo` is declared on `no` or an ancestor up to `raiz`, or by a declaration added to
// one of them.
bool DeclaradoNaCopia(const TNoXml* no, const TNoXml* raiz, std::string_view prefixo,
                      const std::vector<EscritaXml::TDeclaracaoExtra>& extras)
{
    // Checks each node from no up to raiz inclusive, looking at both its own declarations and the
    // extras already recorded for it. raiz must be no itself or one of its ancestors, because the
    // loop stops only there.
    for (const TNoXml* n = no;; n = n->pai) {
        for (const TDeclaracaoXml* d = n->declaracoes; d != nullptr; d = d->proximo)
            if (d->ns.prefixo == prefixo)
                return true;
        for (const EscritaXml::TDeclaracaoExtra& e : extras)
            if (e.no == n && e.ns.prefixo == prefixo)
                return true;
        if (n == raiz)
            return false;
    }
}

// The declarations a subtree written alone needs, as libxml2 adds them when it copies the subtree
// into a document of its own: a namespace used by an element or attribute and declared outside
// the subtree is declared on the subtree's root.
void DeclaracoesNecessarias(const TNoXml* no, const TNoXml* raiz, std::vector<EscritaXml::TDeclaracaoExtra>& extras)
{
    // For example, for an a:x element cut from a tree where xmlns:a sits on its grandparent,
    // {root, a} is added. If no declaration is found anywhere, the element's own namespace is
    // declared on the element itself. Extras added earlier in the walk count as declared for later
    // nodes.
    if (no->tipo != TTipoNoXml::Elemento)
        return;
    if (no->ns != nullptr && !DeclaradoNaCopia(no, raiz, no->ns->prefixo, extras)) {
        if (const TNsXml* fora = ArvoreXml::ProcurarPrefixo(no, no->ns->prefixo))
            extras.push_back({raiz, *fora});
        else
            extras.push_back({no, *no->ns});
    }
    for (const TAtributoXml* a = no->atributos; a != nullptr; a = a->proximo) {
        // Attributes with the xml prefix need no declaration. An attribute prefix that
        // ArvoreXml::ProcurarPrefixo cannot find adds nothing.
        if (a->ns == nullptr || a->ns->prefixo == "xml" || DeclaradoNaCopia(no, raiz, a->ns->prefixo, extras))
            continue;
        if (const TNsXml* fora = ArvoreXml::ProcurarPrefixo(no, a->ns->prefixo))
            extras.push_back({raiz, *fora});
    }
    for (const TNoXml* filho = no->primeiro; filho != nullptr; filho = filho->proximo)
        DeclaracoesNecessarias(filho, raiz, extras);
}

const xmlChar* xc(std::string_view texto)
{
    // An empty view maps to nullptr, which the SAX arrays read as no prefix or no URI. Handing
    // over data() as a C string relies on arena texts being NUL-terminated.
    return texto.empty() ? nullptr : reinterpret_cast<const xmlChar*>(texto.data());
}

// Drives a SAX2 handler through a tree as the parser would report its serialised text: names
// split at their prefix, namespaces resolved from the declarations in scope.
class TEmissorSax
{
public:
    // contexto is passed as the first argument of every callback.
    TEmissorSax(xmlSAXHandler* sax, void* contexto) : FSax(sax), FContexto(contexto) {}

    void No(const TNoXml* no)
    {
        switch (no->tipo) {
        case TTipoNoXml::Texto:
            if (!no->conteudo.empty() && FSax->characters != nullptr)
                FSax->characters(FContexto, xc(no->conteudo), static_cast<int>(no->conteudo.size()));
            break;
        case TTipoNoXml::CData:
            if (!no->conteudo.empty() && FSax->cdataBlock != nullptr)
                FSax->cdataBlock(FContexto, xc(no->conteudo), static_cast<int>(no->conteudo.size()));
            break;
        case TTipoNoXml::Comentario:
            // A comment with no data is not reported, whereas a processing instruction with no
            // data is reported with a null data pointer.
            if (FSax->comment != nullptr && no->conteudo.data() != nullptr)
                FSax->comment(FContexto, reinterpret_cast<const xmlChar*>(no->conteudo.data()));
            break;
        case TTipoNoXml::Instrucao:
            if (FSax->processingInstruction != nullptr)
                FSax->processingInstruction(FContexto, xc(no->nome), reinterpret_cast<const xmlChar*>(no->conteudo.data()));
            break;
        case TTipoNoXml::Elemento:
            Elemento(no);
            break;
        }
    }

private:
    struct TNome
    {
        const char* prefixo = nullptr; // NUL-terminated; nothing for none
        std::string_view local;
    };

    // The prefix and local name a parser sees in the written name.
    TNome Dividir(const TNsXml* ns, std::string_view nome)
    {
        if (ns != nullptr && !ns->prefixo.empty())
            return {ns->prefixo.data(), nome};
        const std::size_t p = nome.find(':');
        if (p == std::string_view::npos)
            return {nullptr, nome};
        FPrefixos.emplace_back(nome.substr(0, p));
        return {FPrefixos.back().c_str(), nome.substr(p + 1)};
    }

    // The innermost declaration wins because the search runs from the end of FEmEscopo. A null
    // prefix matches default-namespace declarations, whose prefix is empty. An unknown prefix
    // gives an empty view, which xc turns into nullptr.
    std::string_view Uri(const char* prefixo) const
    {
        const std::string_view p = prefixo != nullptr ? std::string_view(prefixo) : std::string_view();
        if (p == "xml")
            return "http://www.w3.org/XML/1998/namespace";
        for (auto it = FEmEscopo.rbegin(); it != FEmEscopo.rend(); ++it)
            if (it->prefixo == p)
                return it->uri;
        return {};
    }

    void Elemento(const TNoXml* no)
    {
        // The element's declarations are popped at the end, after its children have seen them.
        const std::size_t antes = FEmEscopo.size();
        // Both arrays are rebuilt for each element. They are only needed until startElementNs
        // returns, which happens before the children's recursion clears them.
        FNamespaces.clear();
        // xml declarations are neither reported nor scoped, because Uri answers the xml prefix by
        // itself.
        for (const TDeclaracaoXml* d = no->declaracoes; d != nullptr; d = d->proximo) {
            if (d->ns.prefixo == "xml")
                continue;
            FEmEscopo.push_back(d->ns);
            FNamespaces.push_back(xc(d->ns.prefixo));
            FNamespaces.push_back(reinterpret_cast<const xmlChar*>(d->ns.uri.data()));
        }
        const TNome nome = Dividir(no->ns, no->nome);
        const xmlChar* uri = xc(Uri(nome.prefixo));
        const auto* prefixo = reinterpret_cast<const xmlChar*>(nome.prefixo);
        FAtributos.clear();
        for (const TAtributoXml* a = no->atributos; a != nullptr; a = a->proximo) {
            const TNome n = Dividir(a->ns, a->nome);
            // Each attribute takes five pointers: local name, prefix, URI, value start and value
            // end. The end pointer means the unescaped value needs no NUL. An unprefixed attribute
            // gets no URI even under a default namespace.
            FAtributos.push_back(reinterpret_cast<const xmlChar*>(n.local.data()));
            FAtributos.push_back(reinterpret_cast<const xmlChar*>(n.prefixo));
            FAtributos.push_back(n.prefixo != nullptr ? xc(Uri(n.prefixo)) : nullptr);
            FAtributos.push_back(reinterpret_cast<const xmlChar*>(a->valor.data()));
            FAtributos.push_back(reinterpret_cast<const xmlChar*>(a->valor.data() + a->valor.size()));
        }
        if (FSax->startElementNs != nullptr)
            FSax->startElementNs(FContexto, reinterpret_cast<const xmlChar*>(nome.local.data()), prefixo, uri,
                                 static_cast<int>(FNamespaces.size() / 2), FNamespaces.data(),
                                 static_cast<int>(FAtributos.size() / 5), 0, FAtributos.data());
        // Text kept inline on an element is reported straight after its start event and before any
        // child.
        if (!no->conteudo.empty() && FSax->characters != nullptr)
            FSax->characters(FContexto, xc(no->conteudo), static_cast<int>(no->conteudo.size()));
        for (const TNoXml* filho = no->primeiro; filho != nullptr; filho = filho->proximo)
            No(filho);
        if (FSax->endElementNs != nullptr)
            FSax->endElementNs(FContexto, reinterpret_cast<const xmlChar*>(nome.local.data()), prefixo, uri);
        FEmEscopo.resize(antes);
    }

    xmlSAXHandler* FSax;
    void* FContexto;
    // A stack of the declarations in scope, with the innermost last.
    std::vector<TNsXml> FEmEscopo;
    // The arrays of one start-element event, reused from element to element.
    std::vector<const xmlChar*> FNamespaces;
    std::vector<const xmlChar*> FAtributos;
    // Prefixes cut out of names written "p:name", alive for the whole walk.
    std::deque<std::string> FPrefixos;
};

bool IdSimples(std::string_view id)
{
    // Every character must be an ASCII letter, a digit, '-', '_' or '.'. So "NFe123" passes and "a
    // b" fails. An empty id would also pass, which is why the caller checks for empty separately.
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
               || c == '.';
    });
}

QString texto(std::string_view valor)
{
    return QString::fromUtf8(valor.data(), static_cast<qsizetype>(valor.size()));
}

} // namespace

// FArena is never null: the move operations below also leave the source with a fresh, empty arena
// and a null root, so a moved-from document stays usable.
TXmlDocumento::TXmlDocumento() : FArena(std::make_unique<TArenaXml>())
{
}

TXmlDocumento::~TXmlDocumento() = default;

TXmlDocumento::TXmlDocumento(TXmlDocumento&& outro) noexcept
    : FArena(std::exchange(outro.FArena, std::make_unique<TArenaXml>())),
      FRaiz(std::exchange(outro.FRaiz, nullptr)),
      FCodificacaoDeclarada(std::exchange(outro.FCodificacaoDeclarada, false))
{
}

TXmlDocumento& TXmlDocumento::operator=(TXmlDocumento&& outro) noexcept
{
    if (this != &outro) {
        FArena = std::exchange(outro.FArena, std::make_unique<TArenaXml>());
        FRaiz = std::exchange(outro.FRaiz, nullptr);
        FCodificacaoDeclarada = std::exchange(outro.FCodificacaoDeclarada, false);
    }
    return *this;
}

void TXmlDocumento::Liberar()
{
    FRaiz = nullptr;
    FCodificacaoDeclarada = false;
    FArena->Limpar();
}

// The int limit matches the int length parameter of xmlCtxtReadMemory.
TXmlDocumento TXmlDocumento::Carregar(const QByteArray& texto)
{
    if (texto.size() > std::numeric_limits<int>::max())
        throw EFisXmlException(QStringLiteral("Documento XML grande demais."));
    // Before libxml2 sees it: an element with thousands of attributes costs the parser minutes,
    // and an encoding the check cannot read would hide them.
    if (const QString recusa = LimitesXml::Recusa(texto); !recusa.isEmpty())
        throw EFisXmlException(recusa);
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> contexto(xmlNewParserCtxt(),
                                                                                 &xmlFreeParserCtxt);
    if (!contexto)
        throw std::bad_alloc();
    TEstadoLeitura estado;
    // Declared after estado, so it is destroyed first and the old handlers are back before estado
    // goes away.
    const TDesvioErrosGlobais desvio(estado);
    contexto->_private = &estado;
    // libxml2 calls internalSubset when it meets a DOCTYPE.
    contexto->sax->internalSubset = RecusarDTD;
    contexto->sax->serror = GuardarErro;
    // Among the DTD and entity options only NONET: no NOENT, DTDLOAD, DTDATTR, HUGE or XInclude.
    xmlDoc* doc = xmlCtxtReadMemory(contexto.get(), texto.constData(), static_cast<int>(texto.size()), nullptr,
                                    nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // The libxml2 document is freed on every exit, which is only after TConversao has copied what
    // it needs.
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> lido(doc, &xmlFreeDoc);
    // Checked before the parse result, because a parse stopped at a DOCTYPE may also leave doc
    // null.
    if (estado.comDTD || (doc && (doc->intSubset || doc->extSubset)))
        throw EFisXmlException(QStringLiteral("Documento XML com DTD não é aceito."));
    // The reason given is the first stored error, or failing that the context's last error, or
    // failing that "Documento XML vazio.", as with empty input.
    if (!doc || !xmlDocGetRootElement(doc)) {
        QString motivo = estado.primeiroErro;
        if (motivo.isEmpty()) {
            const xmlError* ultimo = xmlCtxtGetLastError(contexto.get());
            if (ultimo && ultimo->message)
                motivo = QString::fromUtf8(ultimo->message).trimmed();
        }
        throw EFisXmlException(motivo.isEmpty() ? QStringLiteral("Documento XML vazio.") : motivo);
    }
    TXmlDocumento resultado;
    resultado.FRaiz = TConversao(*resultado.FArena).No(xmlDocGetRootElement(doc));
    // True when libxml2 recorded an encoding on the parsed document. The writers receive this
    // flag.
    resultado.FCodificacaoDeclarada = doc->encoding != nullptr;
    return resultado;
}

// Turns a failed Carregar into nullopt. The DTD message and messages starting with "Documento XML
// recusado" are passed on as they are, while every other message gets the "XML inválido: " prefix.
// Only EFisXmlException is caught.
std::optional<TXmlDocumento> TXmlDocumento::Ler(const QByteArray& texto, QString* erro)
{
    try {
        return Carregar(texto);
    } catch (const EFisXmlException& e) {
        if (erro) {
            *erro = e.mensagem().startsWith(QStringLiteral("Documento XML com DTD"))
                            || e.mensagem().startsWith(QStringLiteral("Documento XML recusado"))
                        ? e.mensagem()
                        : QStringLiteral("XML inválido: ") + e.mensagem();
        }
        return std::nullopt;
    }
}

void TXmlDocumento::Limpar()
{
    Liberar();
}

// The node is created in this arena with no parent. A non-empty URI gives it a namespace without a
// prefix, and declarar also puts a declaration copied from that namespace on the node. An empty
// URI leaves declarar without effect.
TXmlElemento TXmlDocumento::CriarElementoGeral(const QString& nome, const QString& namespaceURI, bool declarar)
{
    TNoXml* no = FArena->Novo<TNoXml>();
    no->arena = FArena.get();
    no->nome = FArena->Nome(nome);
    if (!namespaceURI.isEmpty()) {
        no->ns = FArena->NamespaceSemPrefixo(namespaceURI);
        if (declarar) {
            no->declaracoes = FArena->Novo<TDeclaracaoXml>();
            no->declaracoes->ns = *no->ns;
        }
    }
    return TXmlElemento(no);
}

// Parses into a temporary document and copies its root into this arena before the temporary is
// freed. Invalid text gives a default element, and the parse error is dropped.
TXmlElemento TXmlDocumento::ImportarElemento(const QByteArray& texto)
{
    std::optional<TXmlDocumento> origem = Ler(texto);
    if (!origem)
        return {};
    return TXmlElemento(ArvoreXml::Copiar(origem->FRaiz, *FArena));
}

// DeclaracoesNecessarias first collects the declarations that the subtree, written alone, would
// otherwise lack.
QByteArray TXmlDocumento::XmlElemento(const TXmlElemento& elemento)
{
    if (!elemento)
        return {};
    std::vector<EscritaXml::TDeclaracaoExtra> extras;
    DeclaracoesNecessarias(elemento.no(), elemento.no(), extras);
    QByteArray saida;
    // A copy in a document of its own has no declared encoding.
    (void)EscritaXml::Escrever(elemento.no(), false, saida, extras);
    return saida;
}

TXmlElemento TXmlDocumento::Raiz() const
{
    return TXmlElemento(FRaiz);
}

// A node from another arena is first copied into this one so the tree lives as long as this
// document. Desligar then detaches it from any parent. A null element leaves the root unchanged.
void TXmlDocumento::DefinirRaiz(TXmlElemento raiz)
{
    TNoXml* no = raiz.no();
    if (no == nullptr)
        return;
    if (no->arena != FArena.get())
        no = ArvoreXml::Copiar(no, *FArena);
    ArvoreXml::Desligar(no);
    FRaiz = no;
}

QByteArray TXmlDocumento::Xml() const
{
    if (FRaiz == nullptr)
        return {};
    QByteArray saida;
    // The reserve uses the size remembered from an earlier write, and the line after it updates
    // that size, so repeated writes of similar size do not regrow the buffer.
    saida.reserve(FArena->ReservaDoTexto());
    (void)EscritaXml::Escrever(FRaiz, FCodificacaoDeclarada, saida);
    FArena->LembrarTamanhoDoTexto(saida.size());
    return saida;
}

QByteArray TXmlDocumento::Canonico(const TXmlElemento& elemento)
{
    QByteArray saida;
    if (elemento)
        EscritaXml::EscreverCanonico(elemento.no(), saida);
    return saida;
}

// Every refusal returns a default-built result; ok is set only at the very end. The UTF-8 name
// copies below must outlive the walk, because busca holds views into them.
TXmlDocumento::TTextoParaAssinar TXmlDocumento::TextoParaAssinar(const QString& docElement, const QString& infElement,
                                                                 const QString& atributoId) const
{
    TTextoParaAssinar r;
    if (FRaiz == nullptr)
        return r;
    const QByteArray nomePai = docElement.toUtf8();
    const QByteArray nomeAssinado = infElement.toUtf8();
    const QByteArray nomeId = atributoId.toUtf8();
    // One walk finds the elements and writes the text; what the checks below refuse goes to the
    // text signer, so that text is then dropped.
    EscritaXml::TBuscaAssinatura busca;
    busca.nomePai = vista(nomePai);
    busca.nomeAssinado = vista(nomeAssinado);
    busca.nomeId = vista(nomeId);
    r.texto.reserve(FArena->ReservaDoTexto());
    const EscritaXml::TResultado resultado = EscritaXml::EscreverParaAssinar(FRaiz, FCodificacaoDeclarada, r.texto, busca);
    FArena->LembrarTamanhoDoTexto(r.texto.size());
    // Sorting puts equal ids next to each other, so ids A, B, A become A, A, B and are caught as
    // repeated.
    std::sort(busca.ids.begin(), busca.ids.end());
    const bool idsRepetidos = std::adjacent_find(busca.ids.begin(), busca.ids.end()) != busca.ids.end();
    const TNoXml* pai = busca.pai;
    const TNoXml* assinado = busca.assinado;
    if (pai == nullptr || assinado == nullptr || idsRepetidos || busca.paiDentroDoPai || !busca.id
        || busca.id->empty() || !IdSimples(*busca.id))
        return {};
    // The signed element may not hold the Signature's place (the enveloped transform would then
    // have to take the old and the new Signature out of it).
    for (const TNoXml* n = pai; n != nullptr; n = n->pai)
        if (n == assinado)
            return {};
    // SignedInfo's canonical form takes every namespace and xml: attribute in scope.
    for (const TNoXml* n = pai; n != nullptr; n = n->pai) {
        // Any prefixed declaration or xml: attribute on pai or its ancestors causes a refusal. A
        // default-namespace declaration is allowed.
        for (const TDeclaracaoXml* d = n->declaracoes; d != nullptr; d = d->proximo)
            if (!d->ns.prefixo.empty())
                return {};
        for (const TAtributoXml* a = n->atributos; a != nullptr; a = a->proximo)
            if (a->ns != nullptr && a->ns->prefixo == "xml")
                return {};
    }
    // The Signature that is replaced: pai's last child element, when named so and only blanks follow it.
    const TNoXml* anterior = nullptr;
    // Any later element, CDATA, comment, processing instruction or non-blank text resets the
    // candidate. So a Signature followed only by "\n  " is kept, while one followed by another
    // element is not.
    for (const TNoXml* n = pai->primeiro; n != nullptr; n = n->proximo) {
        if (n->tipo == TTipoNoXml::Elemento)
            anterior = n->nome == "Signature" ? n : nullptr;
        else if (n->tipo != TTipoNoXml::Texto || n->conteudo.find_first_not_of(" \t\r\n") != std::string_view::npos)
            anterior = nullptr;
    }
    // The walk marked the last child element of that name, which is that one.
    if (anterior != nullptr && busca.marcas[2].no != anterior)
        return {};
    std::array<EscritaXml::TMarca, 3>& marcas = busca.marcas;
    // A text that is not well formed is refused even after every other check has passed.
    if (!resultado.bemFormado)
        return {};
    // When the written text of the signed element already equals its canonical form, only its
    // start tag is written in canonical form, and the rest is given as the range
    // marcas[0].fimAbertura to marcas[0].fim. Otherwise the whole canonical form is written.
    if (resultado.igualAoCanonico) {
        EscritaXml::EscreverInicioCanonico(assinado, r.inicioCanonico);
        r.restoInicio = marcas[0].fimAbertura;
        r.restoFim = marcas[0].fim;
    } else {
        EscritaXml::EscreverCanonico(assinado, r.inicioCanonico);
    }
    // The insertion point is the start of pai's closing tag. With no old Signature, both removal
    // bounds equal insercao, so the range removes nothing.
    r.insercao = marcas[1].inicioFechamento;
    r.removerInicio = anterior != nullptr ? marcas[2].inicio : r.insercao;
    r.removerFim = anterior != nullptr ? marcas[2].fim : r.insercao;
    r.id = texto(*busca.id);
    // const_cast is needed because this method is const. Both handles point into this document's
    // arena.
    r.pai = TXmlElemento(const_cast<TNoXml*>(pai));
    r.anterior = TXmlElemento(const_cast<TNoXml*>(anterior));
    r.ok = true;
    return r;
}

void TXmlDocumento::EmitirSax(_xmlSAXHandler* sax, void* contexto) const
{
    // Only the tree's own events are sent; startDocument and endDocument are never called. Nothing
    // is sent when there is no root or no handler.
    if (FRaiz != nullptr && sax != nullptr)
        TEmissorSax(sax, contexto).No(FRaiz);
}
