#include "nfe/model/xml/TXmlDocumento.h"

#include <algorithm>
#include <utility>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

namespace {

const xmlChar* xml(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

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

std::optional<TXmlDocumento> TXmlDocumento::Ler(const QByteArray& texto, QString* erro)
{
    const auto falha = [erro](const QString& motivo) -> std::optional<TXmlDocumento> {
        if (erro)
            *erro = motivo;
        return std::nullopt;
    };
    xmlResetLastError();
    xmlDoc* doc = xmlReadMemory(texto.constData(), static_cast<int>(texto.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        const xmlError* ultimo = xmlGetLastError();
        const QString motivo = ultimo && ultimo->message ? QString::fromUtf8(ultimo->message).trimmed()
                                                          : QStringLiteral("texto vazio");
        return falha(QStringLiteral("XML inválido: ") + motivo);
    }
    TXmlDocumento documento(doc);
    // Without a DOCTYPE there are no declared entities to expand and no DTD to fetch.
    if (doc->intSubset || doc->extSubset)
        return falha(QStringLiteral("XML inválido: declaração DOCTYPE não é aceita"));
    return documento;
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
