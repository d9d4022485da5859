#include "tests/support/LeitorXmlAutoridade.h"

#include <limits>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

LeitorXmlAutoridade::LeitorXmlAutoridade(const QByteArray& xml)
{
    // Network access is refused and parser messages are suppressed. A malformed message leaves
    // FDoc null, which valido reports.
    FDoc = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

LeitorXmlAutoridade::~LeitorXmlAutoridade()
{
    if (FDoc)
        xmlFreeDoc(FDoc);
}

QString LeitorXmlAutoridade::raiz() const
{
    const xmlNode* r = FDoc ? xmlDocGetRootElement(FDoc) : nullptr;
    return r ? QString::fromUtf8(reinterpret_cast<const char*>(r->name)) : QString();
}

QString LeitorXmlAutoridade::namespaceRaiz() const
{
    const xmlNode* r = FDoc ? xmlDocGetRootElement(FDoc) : nullptr;
    return r && r->ns ? QString::fromUtf8(reinterpret_cast<const char*>(r->ns->href)) : QString();
}

QStringList LeitorXmlAutoridade::textos(const char* xpath, int limite) const
{
    QStringList lista;
    if (!FDoc)
        return lista;
    xmlXPathContextPtr ctx = xmlXPathNewContext(FDoc);
    // Each call builds a new context with both prefixes registered, so expressions must use "n:"
    // and "ds:" for namespaced elements. In XPath 1.0 an unprefixed name matches only elements
    // that are in no namespace.
    xmlXPathRegisterNs(ctx, BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
    xmlXPathRegisterNs(ctx, BAD_CAST "ds", BAD_CAST "http://www.w3.org/2000/09/xmldsig#");
    xmlXPathObjectPtr res = xmlXPathEvalExpression(BAD_CAST xpath, ctx);
    if (res && res->type == XPATH_NODESET && res->nodesetval) {
        // Stops at limite, so texto and existe read only the first node. An element's content is
        // all of its descendant text joined together.
        for (int i = 0; i < res->nodesetval->nodeNr && i < limite; ++i) {
            xmlChar* conteudo = xmlNodeGetContent(res->nodesetval->nodeTab[i]);
            lista << QString::fromUtf8(reinterpret_cast<const char*>(conteudo)).trimmed();
            xmlFree(conteudo);
        }
    } else if (res && res->type != XPATH_NODESET) {
        // A string function (namespace-uri(...), local-name(...)): its value, when not empty.
        xmlChar* valor = xmlXPathCastToString(res);
        const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(valor)).trimmed();
        xmlFree(valor);
        if (!texto.isEmpty())
            lista << texto;
    }
    xmlXPathFreeObject(res);
    xmlXPathFreeContext(ctx);
    return lista;
}

QString LeitorXmlAutoridade::texto(const char* xpath) const
{
    // value(0) gives an empty QString when nothing was selected.
    return textos(xpath, 1).value(0);
}

bool LeitorXmlAutoridade::existe(const char* xpath) const
{
    return !textos(xpath, 1).isEmpty();
}

QStringList LeitorXmlAutoridade::todos(const char* xpath) const
{
    return textos(xpath, std::numeric_limits<int>::max());
}
