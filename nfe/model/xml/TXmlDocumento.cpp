#include "nfe/model/xml/TXmlDocumento.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include "nfe/model/xml/EFisXmlException.h"

namespace {

const xmlChar* xml(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

// What one parse learns besides the tree: a refused DOCTYPE and the first error.
struct TEstadoLeitura
{
    bool comDTD = false;
    QString primeiroErro;
};

// Stops the parse at a DOCTYPE, before its internal subset (and any entity it declares) is read.
void RecusarDTD(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(contexto);
    static_cast<TEstadoLeitura*>(parser->_private)->comDTD = true;
    xmlStopParser(parser);
}

// Keeps the first error of the parse; nothing is printed.
void GuardarErro(void*, xmlErrorPtr erro)
{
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
    auto* estado = static_cast<TEstadoLeitura*>(dados);
    if (estado && erro && erro->level >= XML_ERR_ERROR && erro->message && estado->primeiroErro.isEmpty())
        estado->primeiroErro = QString::fromUtf8(erro->message).trimmed();
}

void IgnorarErroGenerico(void*, const char*, ...)
{
}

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

} // namespace

TXmlDocumento::TXmlDocumento() : FDoc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")))
{
}

TXmlDocumento::TXmlDocumento(_xmlDoc* doc) : FDoc(doc)
{
}

TXmlDocumento::~TXmlDocumento()
{
    Liberar();
}

TXmlDocumento::TXmlDocumento(TXmlDocumento&& outro) noexcept
    : FDoc(std::exchange(outro.FDoc, nullptr)),
      FCriados(std::move(outro.FCriados)),
      FNamespacesSoltos(std::move(outro.FNamespacesSoltos))
{
    outro.FCriados.clear();
    outro.FNamespacesSoltos.clear();
}

TXmlDocumento& TXmlDocumento::operator=(TXmlDocumento&& outro) noexcept
{
    if (this != &outro) {
        Liberar();
        FDoc = std::exchange(outro.FDoc, nullptr);
        FCriados = std::move(outro.FCriados);
        FNamespacesSoltos = std::move(outro.FNamespacesSoltos);
        outro.FCriados.clear();
        outro.FNamespacesSoltos.clear();
    }
    return *this;
}

void TXmlDocumento::Liberar()
{
    // Elements that never reached the tree are not freed by xmlFreeDoc. Collect the tops of those
    // loose subtrees before freeing anything, so no freed node is looked at again.
    std::vector<xmlNode*> soltos;
    const xmlNode* raiz = FDoc ? xmlDocGetRootElement(FDoc) : nullptr;
    for (const TXmlElemento& criado : FCriados) {
        xmlNode* no = criado.no();
        if (no->parent == nullptr && no != raiz)
            soltos.push_back(no);
    }
    for (xmlNode* no : soltos)
        xmlFreeNode(no);
    FCriados.clear();
    if (FDoc)
        xmlFreeDoc(FDoc);
    FDoc = nullptr;
    // Freed last: nodes of the tree may still point at them.
    for (xmlNs* ns : std::as_const(FNamespacesSoltos))
        xmlFreeNs(ns);
    FNamespacesSoltos.clear();
}

TXmlDocumento TXmlDocumento::Carregar(const QByteArray& texto)
{
    if (texto.size() > std::numeric_limits<int>::max())
        throw EFisXmlException(QStringLiteral("Documento XML grande demais."));
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> contexto(xmlNewParserCtxt(),
                                                                                 &xmlFreeParserCtxt);
    if (!contexto)
        throw std::bad_alloc();
    TEstadoLeitura estado;
    const TDesvioErrosGlobais desvio(estado);
    contexto->_private = &estado;
    contexto->sax->internalSubset = RecusarDTD;
    contexto->sax->serror = GuardarErro;
    // Among the DTD and entity options only NONET: no NOENT, DTDLOAD, DTDATTR, HUGE or XInclude.
    xmlDoc* doc = xmlCtxtReadMemory(contexto.get(), texto.constData(), static_cast<int>(texto.size()), nullptr,
                                    nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (estado.comDTD || (doc && (doc->intSubset || doc->extSubset))) {
        if (doc)
            xmlFreeDoc(doc);
        throw EFisXmlException(QStringLiteral("Documento XML com DTD não é aceito."));
    }
    if (!doc || !xmlDocGetRootElement(doc)) {
        if (doc)
            xmlFreeDoc(doc);
        QString motivo = estado.primeiroErro;
        if (motivo.isEmpty()) {
            const xmlError* ultimo = xmlCtxtGetLastError(contexto.get());
            if (ultimo && ultimo->message)
                motivo = QString::fromUtf8(ultimo->message).trimmed();
        }
        throw EFisXmlException(motivo.isEmpty() ? QStringLiteral("Documento XML vazio.") : motivo);
    }
    return TXmlDocumento(doc);
}

std::optional<TXmlDocumento> TXmlDocumento::Ler(const QByteArray& texto, QString* erro)
{
    try {
        return Carregar(texto);
    } catch (const EFisXmlException& e) {
        if (erro) {
            *erro = e.mensagem().startsWith(QStringLiteral("Documento XML com DTD"))
                        ? e.mensagem()
                        : QStringLiteral("XML inválido: ") + e.mensagem();
        }
        return std::nullopt;
    }
}

void TXmlDocumento::Limpar()
{
    Liberar();
    FDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

TXmlElemento TXmlDocumento::CriarElemento(const QString& nome, const QString& namespaceURI, bool declarar)
{
    xmlNode* no = xmlNewDocNode(FDoc, nullptr, xml(nome.toUtf8()), nullptr);
    if (!namespaceURI.isEmpty()) {
        const QByteArray uri = namespaceURI.toUtf8();
        xmlNs* ns = nullptr;
        if (declarar) {
            ns = xmlNewNs(no, xml(uri), nullptr);
        } else {
            ns = FNamespacesSoltos.value(namespaceURI);
            if (!ns) {
                ns = xmlNewNs(nullptr, xml(uri), nullptr);
                FNamespacesSoltos.insert(namespaceURI, ns);
            }
        }
        xmlSetNs(no, ns);
    }
    const TXmlElemento elemento(no);
    FCriados.push_back(elemento);
    return elemento;
}

TXmlElemento TXmlDocumento::ImportarElemento(const QByteArray& texto)
{
    std::optional<TXmlDocumento> origem = Ler(texto);
    if (!origem)
        return {};
    xmlNode* copia = xmlDocCopyNode(xmlDocGetRootElement(origem->FDoc), FDoc, 1);
    if (!copia)
        throw std::bad_alloc();
    const TXmlElemento elemento(copia);
    FCriados.push_back(elemento);
    return elemento;
}

QByteArray TXmlDocumento::XmlElemento(const TXmlElemento& elemento)
{
    if (!elemento)
        return {};
    // Copied into a document of its own, the element gets a declaration for every namespace it
    // used from outside the copied subtree.
    TXmlDocumento avulso;
    xmlNode* copia = xmlDocCopyNode(elemento.no(), avulso.FDoc, 1);
    if (!copia)
        throw std::bad_alloc();
    xmlDocSetRootElement(avulso.FDoc, copia);
    return avulso.Xml();
}

TXmlElemento TXmlDocumento::Raiz() const
{
    return TXmlElemento(FDoc ? xmlDocGetRootElement(FDoc) : nullptr);
}

void TXmlDocumento::DefinirRaiz(TXmlElemento raiz)
{
    if (!raiz)
        return;
    xmlNode* anterior = xmlDocSetRootElement(FDoc, raiz.no());
    // The replaced root is freed with the loose elements when the document goes.
    if (anterior && std::none_of(FCriados.begin(), FCriados.end(),
                                 [anterior](const TXmlElemento& e) { return e.no() == anterior; }))
        FCriados.push_back(TXmlElemento(anterior));
}

QByteArray TXmlDocumento::Xml() const
{
    xmlNode* raiz = FDoc ? xmlDocGetRootElement(FDoc) : nullptr;
    if (!raiz)
        return {};
    xmlBuffer* buffer = xmlBufferCreate();
    xmlSaveCtxt* ctx = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY);
    xmlSaveTree(ctx, raiz);
    xmlSaveClose(ctx);
    const QByteArray resultado(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return resultado;
}
