/*
 * Sets up OpenSSL providers, libxml2 and xmlsec once per process, and parses XML with an entity
 * loader limited to local files. XmlErros is a scoped collector: while one lives, libxml2's
 * structured errors and xmlsec's callback messages on that thread go into it, and its destruction
 * restores the previous handler and collector, so collectors nest. lerXml and lerXmlSemDtd call
 * xml() first, reject text that LimitesXml refuses, then parse under a collector; lerXmlSemDtd
 * also hooks the DOCTYPE through a parser context of its own.
 */
#include "platform/crypto/CryptoInit.h"

#include <mutex>
#include <new>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <openssl/err.h>
#include <openssl/provider.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/XmlErros.h"
#include "platform/xml/LimitesXml.h"

namespace {

// The loader libxml2 had before ours; xml() saves it before installing carregadorLocal, and every
// parse path here calls xml() first.
xmlExternalEntityLoader carregadorPadrao = nullptr;

// Schemas include and import their neighbours by relative path; anything that names another
// scheme (http, ftp, ...) is refused, so validation never reaches the network.
xmlParserInputPtr carregadorLocal(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    if (url != nullptr) {
        const QString u = QString::fromUtf8(url);
        const qsizetype esquema = u.indexOf(u"://");
        // libxml2 reports the refusal itself ("failed to load external entity").
        if (esquema > 0 && !u.startsWith(u"file://", Qt::CaseInsensitive))
            return nullptr;
    }
    return carregadorPadrao(url, id, ctxt);
}

// Stops the parse at a DOCTYPE and marks the context (its _private points at the flag).
void recusarDtd(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*)
{
    // _private holds the flag only on the contexts built by lerXmlSemDtd, the one place this
    // handler is installed.
    auto* parser = static_cast<xmlParserCtxtPtr>(contexto);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

// The collector of the current thread, for xmlsec's messages (its callback has no context).
thread_local XmlErros* coletorAtual = nullptr;

void capturarXmlsec(const char* arquivo, int linha, const char* funcao, const char* objeto, const char* assunto,
                    int motivo, const char* mensagem)
{
    (void)arquivo;
    (void)linha;
    (void)funcao;
    (void)objeto;
    if (coletorAtual == nullptr)
        return;
    QString m;
    // Looks up the text for the reason code in xmlsec's table, stopping at its null entry; an
    // unknown code leaves only the subject and the message.
    for (xmlSecSize i = 0; xmlSecErrorsGetMsg(i) != nullptr; ++i)
        if (xmlSecErrorsGetCode(i) == motivo) {
            m = QString::fromUtf8(xmlSecErrorsGetMsg(i));
            break;
        }
    if (assunto != nullptr && *assunto != '\0')
        m += QStringLiteral(" (") + QString::fromUtf8(assunto) + u')';
    if (mensagem != nullptr && *mensagem != '\0')
        m += QStringLiteral(": ") + QString::fromUtf8(mensagem);
    coletorAtual->adicionar(m);
}

void capturar(void* contexto, xmlErrorPtr erro)
{
    if (contexto == nullptr || erro == nullptr || erro->message == nullptr)
        return;
    auto* lista = static_cast<XmlErros*>(contexto);
    // Trimmed to drop the line break that ends libxml2's messages; blank ones are skipped.
    QString m = QString::fromUtf8(erro->message).trimmed();
    if (!m.isEmpty())
        lista->adicionar(m);
}

// Text that LimitesXml refuses never reaches the parser.
bool recusado(const QByteArray& texto, QStringList* erros)
{
    // An empty reason means the text may be parsed.
    const QString motivo = LimitesXml::Recusa(texto);
    if (motivo.isEmpty())
        return false;
    if (erros != nullptr)
        *erros = QStringList{motivo};
    return true;
}

} // namespace

XmlErros::XmlErros()
{
    // The previous handler and context are saved before ours replaces them, so the destructor can
    // put them back.
    FContextoAnterior = xmlStructuredErrorContext;
    FFuncaoAnterior = xmlStructuredError;
    xmlSetStructuredErrorFunc(this, capturar);
    FColetorAnterior = coletorAtual;
    coletorAtual = this;
}

XmlErros::~XmlErros()
{
    // Restores in reverse order, so collectors on one thread must end in the reverse order of
    // their creation, which scoped locals give.
    coletorAtual = FColetorAnterior;
    xmlSetStructuredErrorFunc(FContextoAnterior, FFuncaoAnterior);
}

QString XmlErros::texto() const
{
    return FMensagens.join(QStringLiteral("\r\n"));
}

namespace CryptoInit {

void openSsl()
{
    static std::once_flag uma;
    // call_once runs the body once, even when several threads make the first call at the same
    // time.
    std::call_once(uma, [] {
        // Loading a provider explicitly disables the automatic default one: load both.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        // A provider that fails to load leaves entries in the error queue; clearing them keeps
        // errosOpenSsl from reporting them later.
        ERR_clear_error();
    });
}

void xml()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        // xmlsec's crypto back end is OpenSSL, so its providers are loaded first.
        openSsl();
        xmlInitParser();
        carregadorPadrao = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(carregadorLocal);
        // If this throws, std::call_once leaves the flag unset, and the next call to xml() runs
        // the whole set-up again.
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0
            || xmlSecCryptoInit() < 0)
            throw CryptoError(CryptoError::Motivo::Assinatura,
                              QStringLiteral("Falha ao inicializar a biblioteca de assinatura XML."));
        // The layout's Base64 values carry no line breaks (xmlsec wraps at 64 columns by default,
        // and refuses 0 for certificates): one line longer than any value we write.
        xmlSecBase64SetDefaultLineSize(CryptoInit::colunasBase64);
        xmlSecSetDefaultLineFeed(BAD_CAST "");
        xmlSecErrorsSetCallback(capturarXmlsec);
    });
}

int opcoesLeituraSegura()
{
    return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

xmlDoc* lerXml(const QByteArray& textoUtf8, QStringList* erros)
{
    xml();
    if (recusado(textoUtf8, erros))
        return nullptr;
    // Lives across the parse; its destructor puts back the previous handlers on every return path.
    XmlErros captura;
    xmlDoc* doc = xmlReadMemory(textoUtf8.constData(), static_cast<int>(textoUtf8.size()), nullptr, "UTF-8",
                                opcoesLeituraSegura());
    if (doc == nullptr && erros != nullptr) {
        *erros = captura.mensagens();
        // A default reason for when the parser failed without reporting any message.
        if (erros->isEmpty())
            erros->append(QStringLiteral("XML inválido."));
    }
    return doc;
}

xmlDoc* lerXmlSemDtd(const QByteArray& textoUtf8, QStringList* erros)
{
    xml();
    if (recusado(textoUtf8, erros))
        return nullptr;
    XmlErros captura;
    // A context of its own is needed to hook the SAX internalSubset callback.
    xmlParserCtxtPtr contexto = xmlNewParserCtxt();
    if (contexto == nullptr)
        throw std::bad_alloc();
    bool comDtd = false;
    // Points at a local; the context is freed before this function returns, so the pointer never
    // outlives the flag.
    contexto->_private = &comDtd;
    contexto->sax->internalSubset = recusarDtd;
    xmlDoc* doc = xmlCtxtReadMemory(contexto, textoUtf8.constData(), static_cast<int>(textoUtf8.size()), nullptr,
                                    "UTF-8", opcoesLeituraSegura());
    xmlFreeParserCtxt(contexto);
    // Either the hook fired or the tree still carries a DTD subset; any document that was built is
    // freed before nullptr is returned.
    if (comDtd || (doc != nullptr && (doc->intSubset != nullptr || doc->extSubset != nullptr))) {
        if (doc != nullptr)
            xmlFreeDoc(doc);
        if (erros != nullptr)
            *erros = QStringList{mensagemDtd()};
        return nullptr;
    }
    if (doc == nullptr && erros != nullptr) {
        *erros = captura.mensagens();
        if (erros->isEmpty())
            erros->append(QStringLiteral("XML inválido."));
    }
    return doc;
}

QString mensagemDtd()
{
    return QStringLiteral("Documento XML com DTD não é aceito.");
}

QString errosOpenSsl()
{
    QStringList linhas;
    unsigned long e = 0;
    // Drains the queue oldest first; the buffer size cuts each line to 255 characters.
    while ((e = ERR_get_error()) != 0) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        linhas.append(QString::fromUtf8(buf));
    }
    return linhas.join(u'\n');
}

} // namespace CryptoInit
