#include "nfe/model/xml/TXmlElemento.h"

#include <libxml/tree.h>

namespace {

QString texto(const xmlChar* valor)
{
    return valor ? QString::fromUtf8(reinterpret_cast<const char*>(valor)) : QString();
}

const xmlChar* xml(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

bool ehElemento(const xmlNode* no, const QByteArray& nome)
{
    return no->type == XML_ELEMENT_NODE && (nome.isNull() || xmlStrEqual(no->name, xml(nome)));
}

// Points every element of the subtree whose namespace is not yet declared in scope to the
// declaration of the same URI that its ancestors now carry.
void ResolverNamespaces(xmlNode* no)
{
    if (no->type != XML_ELEMENT_NODE)
        return;
    if (no->ns && no->ns->href) {
        xmlNs* declarado = xmlSearchNsByHref(no->doc, no, no->ns->href);
        if (declarado && declarado != no->ns && declarado->prefix == nullptr)
            no->ns = declarado;
    }
    for (xmlNode* filho = no->children; filho; filho = filho->next)
        ResolverNamespaces(filho);
}

// Removes the text, CDATA and entity-reference children; child elements stay.
void LimparTexto(xmlNode* no)
{
    xmlNode* filho = no->children;
    while (filho) {
        xmlNode* proximo = filho->next;
        if (filho->type == XML_TEXT_NODE || filho->type == XML_CDATA_SECTION_NODE
            || filho->type == XML_ENTITY_REF_NODE) {
            xmlUnlinkNode(filho);
            xmlFreeNode(filho);
        }
        filho = proximo;
    }
}

// Points the element and attribute names of the subtree that use `de` to `para`.
void TrocarNamespace(xmlNode* no, const xmlNs* de, xmlNs* para)
{
    if (no->type != XML_ELEMENT_NODE)
        return;
    if (no->ns == de)
        no->ns = para;
    for (xmlAttr* atributo = no->properties; atributo; atributo = atributo->next) {
        if (atributo->ns == de)
            atributo->ns = para;
    }
    for (xmlNode* filho = no->children; filho; filho = filho->next)
        TrocarNamespace(filho, de, para);
}

} // namespace

void TXmlElemento::RemoverNamespacesRedundantes()
{
    if (!FNo || !FNo->parent || FNo->parent->type != XML_ELEMENT_NODE)
        return;
    xmlNs** anterior = &FNo->nsDef;
    while (xmlNs* ns = *anterior) {
        xmlNs* herdado = xmlSearchNs(FNo->doc, FNo->parent, ns->prefix);
        if (herdado && xmlStrEqual(herdado->href, ns->href)) {
            *anterior = ns->next;
            TrocarNamespace(FNo, ns, herdado);
            ns->next = nullptr;
            xmlFreeNs(ns);
        } else {
            anterior = &ns->next;
        }
    }
}

QString TXmlElemento::Nome() const
{
    return FNo ? texto(FNo->name) : QString();
}

QString TXmlElemento::NamespaceURI() const
{
    return FNo && FNo->ns ? texto(FNo->ns->href) : QString();
}

void TXmlElemento::AdicionarFilho(TXmlElemento filho)
{
    if (!FNo || !filho.FNo)
        return;
    xmlAddChild(FNo, filho.FNo);
    ResolverNamespaces(filho.FNo);
}

void TXmlElemento::AdicionarFilhos(const QList<TXmlElemento>& filhos)
{
    for (const TXmlElemento& filho : filhos)
        AdicionarFilho(filho);
}

void TXmlElemento::DefinirTexto(const QString& valor)
{
    if (!FNo)
        return;
    LimparTexto(FNo);
    if (valor.isEmpty())
        return;
    const QByteArray bytes = valor.toUtf8();
    xmlAddChild(FNo, xmlNewDocTextLen(FNo->doc, xml(bytes), bytes.size()));
}

void TXmlElemento::DefinirCData(const QString& valor)
{
    if (!FNo)
        return;
    LimparTexto(FNo);
    const QByteArray bytes = valor.toUtf8();
    // "a]]>b" is written as <![CDATA[a]]]]><![CDATA[>b]]>: the same characters, well-formed.
    qsizetype inicio = 0;
    while (true) {
        const qsizetype fim = bytes.indexOf("]]>", inicio);
        const qsizetype corte = fim < 0 ? bytes.size() : fim + 2;
        const QByteArray parte = bytes.mid(inicio, corte - inicio);
        xmlAddChild(FNo, xmlNewCDataBlock(FNo->doc, xml(parte), static_cast<int>(parte.size())));
        if (fim < 0)
            break;
        inicio = corte;
    }
}

void TXmlElemento::DefinirAtributo(const QString& nome, const QString& valor)
{
    if (!FNo)
        return;
    // xmlSetProp takes the value as plain text (escaped on output), never as markup.
    xmlSetProp(FNo, xml(nome.toUtf8()), xml(valor.toUtf8()));
}

QString TXmlElemento::Texto() const
{
    if (!FNo)
        return {};
    xmlChar* conteudo = xmlNodeGetContent(FNo);
    const QString resultado = texto(conteudo);
    xmlFree(conteudo);
    return resultado;
}

QString TXmlElemento::Atributo(const QString& nome) const
{
    if (!FNo)
        return {};
    xmlChar* valor = xmlGetNoNsProp(FNo, xml(nome.toUtf8()));
    const QString resultado = texto(valor);
    xmlFree(valor);
    return resultado;
}

bool TXmlElemento::TemAtributo(const QString& nome) const
{
    return FNo && xmlHasNsProp(FNo, xml(nome.toUtf8()), nullptr) != nullptr;
}

TXmlElemento TXmlElemento::Pai() const
{
    if (!FNo || !FNo->parent || FNo->parent->type != XML_ELEMENT_NODE)
        return {};
    return TXmlElemento(FNo->parent);
}

QList<TXmlElemento> TXmlElemento::Filhos() const
{
    return Filhos(QString());
}

QList<TXmlElemento> TXmlElemento::Filhos(const QString& nome) const
{
    QList<TXmlElemento> resultado;
    if (!FNo)
        return resultado;
    const QByteArray alvo = nome.isNull() ? QByteArray() : nome.toUtf8();
    for (xmlNode* filho = FNo->children; filho; filho = filho->next) {
        if (ehElemento(filho, alvo))
            resultado.append(TXmlElemento(filho));
    }
    return resultado;
}

TXmlElemento TXmlElemento::PrimeiroFilho(const QString& nome) const
{
    if (!FNo)
        return {};
    const QByteArray alvo = nome.toUtf8();
    for (xmlNode* filho = FNo->children; filho; filho = filho->next) {
        if (ehElemento(filho, alvo))
            return TXmlElemento(filho);
    }
    return {};
}

TXmlElemento TXmlElemento::Procurar(const QString& nome, const QString& namespaceURI) const
{
    if (!FNo)
        return {};
    if (Nome() == nome && NamespaceURI() == namespaceURI)
        return *this;
    for (xmlNode* filho = FNo->children; filho; filho = filho->next) {
        if (filho->type != XML_ELEMENT_NODE)
            continue;
        if (const TXmlElemento achado = TXmlElemento(filho).Procurar(nome, namespaceURI))
            return achado;
    }
    return {};
}
