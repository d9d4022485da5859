/*
 * Signs and checks enveloped XML-DSig signatures with libxml2, xmlsec and OpenSSL. assinar parses
 * the whole document without a DTD, registers the ID attribute by hand, has xmlsec fill the one
 * Signature skeleton whose SignatureValue is empty, and splices only that serialized Signature
 * back into the original bytes. assinarCanonico parses nothing: it digests the caller's canonical
 * pieces with SHA-1, writes SignedInfo's canonical text by hand, signs it through TCertificadoA1
 * and returns the Signature as text. verificar parses the document, finds the signed element and
 * its sibling Signature, refuses anything outside a fixed algorithm list, picks the KeyInfo
 * end-entity certificate and lets xmlsec verify.
 */
#include "platform/crypto/TAssinaturaXml.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QList>

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <xmlsec/keys.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/crypto.h>

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/CryptoInit.h"
#include "platform/crypto/XmlErros.h"

namespace {

// ehDsig compares each element's namespace href with this URI.
constexpr const char* NS_DSIG = "http://www.w3.org/2000/09/xmldsig#";
// QString copies of the algorithm URIs, compared with Algorithm attributes in verificar; the _UTF8
// twins below hold the same text for the byte strings that assinarCanonico builds.
const QString ALG_C14N = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
const QString ALG_ENVELOPED = QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature");
const QString ALG_SHA1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1");
const QString ALG_RSA_SHA1 = QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1");
constexpr const char* ALG_C14N_UTF8 = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* ALG_ENVELOPED_UTF8 = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
constexpr const char* ALG_SHA1_UTF8 = "http://www.w3.org/2000/09/xmldsig#sha1";
constexpr const char* ALG_RSA_SHA1_UTF8 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";

// Deleters that let unique_ptr free each libxml, xmlsec and OpenSSL object with its own free
// function on every exit, including the throws of falhar.
struct LiberaDoc { void operator()(xmlDoc* d) const { xmlFreeDoc(d); } };
struct LiberaChave { void operator()(xmlSecKey* k) const { xmlSecKeyDestroy(k); } };
struct LiberaDSig { void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); } };
struct LiberaX509 { void operator()(X509* c) const { X509_free(c); } };
struct LiberaMdCtx { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
using Doc = std::unique_ptr<xmlDoc, LiberaDoc>;
using X509Ptr = std::unique_ptr<X509, LiberaX509>;

// Why a document did not load: the DOCTYPE refusal as it stands, else the parser's messages.
QString motivoLeitura(const QStringList& erros)
{
    // The DOCTYPE message passes through unchanged only when it is the sole entry; otherwise all
    // messages are joined under the prefix. Example: {mensagemDtd()} gives that message alone,
    // while {a, b} gives the prefix followed by "a\r\nb".
    if (erros == QStringList{CryptoInit::mensagemDtd()})
        return erros.first();
    return QStringLiteral("XML mal formado: ") + erros.join(QStringLiteral("\r\n"));
}

[[noreturn]] void falhar(const QString& mensagem)
{
    // OpenSSL keeps a per-thread error queue; clearing it before throwing keeps this failure's
    // entries out of later error reports on the same thread.
    ERR_clear_error();
    throw CryptoError(CryptoError::Motivo::Assinatura, mensagem);
}

QString texto(const xmlChar* t)
{
    // libxml returns null for absent text, which becomes a null QString that isEmpty() treats as
    // empty.
    return t == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(t));
}

QString nomeLocal(const xmlNode* n)
{
    return texto(n->name);
}

bool ehDsig(const xmlNode* n, const char* nome)
{
    // Matching is by namespace URI and local name, not by prefix, so a ds:Signature and a
    // default-namespace Signature both match, while a Signature in any other namespace does not.
    return n != nullptr && n->type == XML_ELEMENT_NODE && n->ns != nullptr
        && xmlStrEqual(n->ns->href, BAD_CAST NS_DSIG) && xmlStrEqual(n->name, BAD_CAST nome);
}

QList<xmlNode*> filhosDsig(const xmlNode* pai, const char* nome)
{
    QList<xmlNode*> r;
    // Direct children only, in document order. A null parent gives an empty list, so lookups can
    // be chained, as in filhosDsig(filhoDsig(x, "KeyInfo"), ...), without null checks.
    for (xmlNode* f = pai != nullptr ? pai->children : nullptr; f != nullptr; f = f->next)
        if (ehDsig(f, nome))
            r.append(f);
    return r;
}

xmlNode* filhoDsig(const xmlNode* pai, const char* nome)
{
    const QList<xmlNode*> l = filhosDsig(pai, nome);
    return l.isEmpty() ? nullptr : l.first();
}

QString atributo(const xmlNode* n, const char* nome)
{
    // xmlGetNoNsProp sees only an attribute without a namespace, so a prefixed attribute of the
    // same name is ignored; the libxml copy is freed after conversion.
    xmlChar* v = xmlGetNoNsProp(n, BAD_CAST nome);
    const QString r = texto(v);
    xmlFree(v);
    return r;
}

QString conteudo(const xmlNode* n)
{
    // xmlNodeGetContent concatenates all descendant text, so for an element with children the
    // result includes their text.
    xmlChar* v = xmlNodeGetContent(n);
    const QString r = texto(v);
    xmlFree(v);
    return r;
}

// The layout has no DTD, so xmlsec cannot know which attribute is an ID: every element's
// atributoId is registered by hand. A repeated value is refused: a reference must be unambiguous.
bool registrarIds(xmlDoc* doc, xmlNode* no, const QByteArray& atributoId, QString& repetido)
{
    // Walks the siblings from no and recurses into each one's children, so the whole subtree is
    // visited depth first.
    for (xmlNode* n = no; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlAttr* a = xmlHasNsProp(n, BAD_CAST atributoId.constData(), nullptr)) {
            xmlChar* valor = xmlNodeListGetString(doc, a->children, 1);
            // A value that is already registered, or one that xmlAddID rejects, counts as
            // repeated. The first occurrence wins and the walk stops at the second. Example: two
            // elements with Id="A1" set repetido to "A1" and return false.
            const bool novo = valor != nullptr && xmlGetID(doc, valor) == nullptr
                && xmlAddID(nullptr, doc, valor, a) != nullptr;
            if (!novo)
                repetido = texto(valor);
            xmlFree(valor);
            if (!novo)
                return false;
        }
        // A failure deep in the tree propagates up at once, keeping repetido as it was set.
        if (!registrarIds(doc, n->children, atributoId, repetido))
            return false;
    }
    return true;
}

void coletarAssinaturas(xmlNode* no, QList<xmlNode*>& r)
{
    for (xmlNode* n = no; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        // Descent stops at a Signature, so a Signature nested inside another one is not collected.
        if (ehDsig(n, "Signature"))
            r.append(n);
        else
            coletarAssinaturas(n->children, r);
    }
}

// Depth-first preorder: returns the first element in document order with that local name, in any
// namespace, or null when there is none.
xmlNode* primeiroElemento(xmlNode* no, const QString& nome)
{
    for (xmlNode* n = no; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (nomeLocal(n) == nome)
            return n;
        if (xmlNode* achado = primeiroElemento(n->children, nome))
            return achado;
    }
    return nullptr;
}

// Removes the blanks and line breaks that a signer may leave in a Base64 value. Only for values
// outside SignedInfo (SignatureValue, X509Certificate): changing those does not touch what was signed.
void desquebrarBase64(xmlNode* n)
{
    if (n == nullptr)
        return;
    QString v = conteudo(n);
    // Only CR, LF, space and tab are removed; any other character is written back as it was.
    v.remove(u'\r').remove(u'\n').remove(u' ').remove(u'\t');
    xmlNodeSetContent(n, BAD_CAST v.toUtf8().constData());
}

QByteArray despejar(xmlDoc* doc, xmlNode* n)
{
    xmlBufferPtr buf = xmlBufferCreate();
    // Level 0 and format 0 write the node with no added indentation or line breaks, so the
    // serialized bytes are exactly the tree that xmlsec produced.
    xmlNodeDump(buf, doc, n, 0, 0);
    QByteArray r(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return r;
}

X509Ptr lerCertificado(const QString& base64)
{
    // fromBase64 skips characters outside the Base64 alphabet. DER that does not parse gives a
    // null pointer, and the queued OpenSSL error is discarded.
    const QByteArray der = QByteArray::fromBase64(base64.toLatin1());
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509Ptr c(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    ERR_clear_error();
    return c;
}

QByteArray paraDer(X509* c)
{
    unsigned char* der = nullptr;
    // With a null buffer pointer, i2d_X509 allocates the output itself; it is freed with
    // OPENSSL_free after copying.
    const int n = i2d_X509(c, &der);
    if (n <= 0)
        return {};
    QByteArray r(reinterpret_cast<const char*>(der), n);
    OPENSSL_free(der);
    return r;
}

} // namespace

QByteArray TAssinaturaXml::assinar(const QByteArray& documento, qsizetype inicio, qsizetype fim,
                                   const TCertificadoA1& certificado, const QString& atributoId)
{
    CryptoInit::xml();
    if (!certificado.carregado() || certificado.chave() == nullptr)
        falhar(QStringLiteral("Certificado digital não carregado."));
    // The range must lie inside the document and must not be empty; otherwise modelo stays empty
    // and the next test fails. Example: inicio 10 and fim 5 give an empty view and the "fora do
    // documento" error.
    const QByteArrayView modelo = inicio >= 0 && fim <= documento.size() && inicio < fim
        ? QByteArrayView(documento).sliced(inicio, fim - inicio) : QByteArrayView();
    // This textual check only shows that the range looks like an element ending in "Signature>";
    // the skeleton itself is chosen from the parsed tree below.
    if (!modelo.startsWith("<") || !modelo.endsWith("Signature>"))
        falhar(QStringLiteral("Modelo de assinatura fora do documento."));

    QStringList erros;
    // The whole document is parsed, not just the range, so the Reference URI can resolve to an
    // element outside the Signature.
    Doc doc(CryptoInit::lerXmlSemDtd(documento, &erros));
    if (!doc)
        falhar(motivoLeitura(erros));
    QString repetido;
    // IDs must be registered before signing, or xmlsec cannot resolve a same-document URI such as
    // "#value".
    if (!registrarIds(doc.get(), xmlDocGetRootElement(doc.get()), atributoId.toUtf8(), repetido))
        falhar(QStringLiteral("Atributo %1 repetido no documento: %2").arg(atributoId, repetido));

    // The skeleton is the one Signature whose SignatureValue is still empty.
    QList<xmlNode*> assinaturas;
    coletarAssinaturas(xmlDocGetRootElement(doc.get()), assinaturas);
    QList<xmlNode*> vazias;
    for (xmlNode* s : assinaturas) {
        xmlNode* valor = filhoDsig(s, "SignatureValue");
        if (valor != nullptr && conteudo(valor).trimmed().isEmpty())
            vazias.append(s);
    }
    // Both zero and several empty skeletons fail, so the Signature that gets filled is never
    // ambiguous.
    if (vazias.size() != 1)
        falhar(QStringLiteral("Modelo de assinatura não encontrado no documento."));
    xmlNode* assinatura = vazias.first();

    std::unique_ptr<xmlSecKey, LiberaChave> chave(xmlSecKeyCreate());
    // The key is duplicated, so xmlsec's key, destroyed along with the context, holds its own
    // EVP_PKEY and the certificate's key stays usable.
    EVP_PKEY* copia = xmlSecOpenSSLEvpKeyDup(certificado.chave());
    xmlSecKeyDataPtr valor = copia != nullptr ? xmlSecOpenSSLEvpKeyAdopt(copia) : nullptr;
    if (!chave || valor == nullptr || xmlSecKeySetValue(chave.get(), valor) < 0)
        falhar(QStringLiteral("Falha ao preparar a chave privada do certificado."));
    // Only the signer's certificate goes to KeyInfo, never the chain of the PFX.
    // The key data adopts one more reference to the loaded certificate each time, not a copy of it.
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(chave.get(), xmlSecOpenSSLKeyDataX509Id);
    // Each adopt call takes ownership of one reference, so the certificate is up-referenced before
    // each of the two calls. It is adopted as the key certificate and also as a certificate of the
    // key data; X509_up_ref returns 1 on success.
    if (x509 == nullptr || X509_up_ref(certificado.certificado()) != 1
        || xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, certificado.certificado()) < 0
        || X509_up_ref(certificado.certificado()) != 1
        || xmlSecOpenSSLKeyDataX509AdoptCert(x509, certificado.certificado()) < 0)
        falhar(QStringLiteral("Falha ao preparar o certificado para a assinatura."));

    std::unique_ptr<xmlSecDSigCtx, LiberaDSig> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx)
        falhar(QStringLiteral("Falha ao preparar a assinatura."));
    // The context takes ownership of the key and destroys it in xmlSecDSigCtxDestroy; release()
    // keeps the unique_ptr from freeing it a second time.
    ctx->signKey = chave.release();
    // Only same-document references are resolved, so signing never reads anything outside this
    // document.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    ctx->keyInfoWriteCtx.base64LineSize = CryptoInit::colunasBase64;

    // XmlErros must exist before the call so it collects xmlsec's messages during signing; its
    // texto() then explains a failure.
    XmlErros errosXml;
    if (xmlSecDSigCtxSign(ctx.get(), assinatura) < 0) {
        QString motivo = errosXml.texto();
        falhar(QStringLiteral("Falha ao assinar o documento.") + (motivo.isEmpty() ? QString() : QStringLiteral("\r\n") + motivo));
    }

    // SignatureValue and X509Certificate lie outside SignedInfo, so stripping their whitespace
    // after signing leaves the signature valid.
    desquebrarBase64(filhoDsig(assinatura, "SignatureValue"));
    int certificados = 0;
    for (xmlNode* dados : filhosDsig(filhoDsig(assinatura, "KeyInfo"), "X509Data"))
        for (xmlNode* c : filhosDsig(dados, "X509Certificate")) {
            desquebrarBase64(c);
            ++certificados;
        }
    // Exactly one X509Certificate confirms that KeyInfo holds the signer's certificate and nothing
    // from the PFX chain.
    if (certificados != 1)
        falhar(QStringLiteral("A assinatura deve conter exatamente um certificado (X509Certificate)."));

    // Bytes before inicio and from fim onward are copied unchanged; only the range is replaced, so
    // the rest of the document keeps its original formatting.
    return documento.left(inicio) + despejar(doc.get(), assinatura) + documento.mid(fim);
}

QByteArray TAssinaturaXml::assinarCanonico(std::initializer_list<QByteArrayView> canonico, const QString& id,
                                           const TCertificadoA1& certificado, const QString& idSignature)
{
    if (!certificado.carregado() || certificado.chave() == nullptr)
        falhar(QStringLiteral("Certificado digital não carregado."));
    // Only ASCII letters, digits, "-", "_" and "." pass, so id and idSignature can go into
    // attribute values and the URI without escaping. An empty idSignature passes, because all_of
    // is true on an empty range; an empty id is refused separately.
    const auto simples = [](const QString& t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
                   || c == u'_' || c == u'.';
        });
    };
    if (id.isEmpty() || !simples(id) || !simples(idSignature))
        falhar(QStringLiteral("Identificador impróprio para a assinatura: ") + id);

    // SHA-1 fetched once for the program (EVP_sha1() is looked up again by every digest it starts).
    static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> md(EVP_MD_CTX_new());
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanhoResumo = 0;
    // ok is chained so each OpenSSL step runs only after all earlier steps succeeded. Feeding the
    // pieces in list order gives the same digest as feeding their concatenation.
    bool ok = md && sha1 != nullptr && EVP_DigestInit_ex(md.get(), sha1, nullptr) == 1;
    for (const QByteArrayView parte : canonico)
        ok = ok && EVP_DigestUpdate(md.get(), parte.data(), static_cast<size_t>(parte.size())) == 1;
    ok = ok && EVP_DigestFinal_ex(md.get(), resumo, &tamanhoResumo) == 1;
    if (!ok)
        falhar(QStringLiteral("Falha ao calcular o resumo (DigestValue) do documento."));
    const QByteArray digestValue =
        QByteArray::fromRawData(reinterpret_cast<const char*>(resumo), static_cast<qsizetype>(tamanhoResumo)).toBase64();

    // SignedInfo in canonical form: the XML-DSig namespace of Signature is the only one in scope.
    const QByteArray uri = '#' + id.toLatin1();
    QByteArray signedInfo;
    signedInfo.reserve(800);
    // This is the exact text a verifier obtains by canonicalizing SignedInfo: explicit end tags
    // instead of empty-element tags, and the inherited namespace declared on SignedInfo itself.
    // Changing any byte here changes what is signed.
    signedInfo += "<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><CanonicalizationMethod Algorithm=\"";
    signedInfo += ALG_C14N_UTF8;
    signedInfo += "\"></CanonicalizationMethod><SignatureMethod Algorithm=\"";
    signedInfo += ALG_RSA_SHA1_UTF8;
    signedInfo += "\"></SignatureMethod><Reference URI=\"";
    signedInfo += uri;
    signedInfo += "\"><Transforms><Transform Algorithm=\"";
    signedInfo += ALG_ENVELOPED_UTF8;
    signedInfo += "\"></Transform><Transform Algorithm=\"";
    signedInfo += ALG_C14N_UTF8;
    signedInfo += "\"></Transform></Transforms><DigestMethod Algorithm=\"";
    signedInfo += ALG_SHA1_UTF8;
    signedInfo += "\"></DigestMethod><DigestValue>";
    signedInfo += digestValue;
    signedInfo += "</DigestValue></Reference></SignedInfo>";
    QByteArray signatureValue;
    try {
        // certificado.assinar hashes signedInfo with SHA-1 itself before signing. Its own
        // CryptoError is replaced with this function's Assinatura error.
        signatureValue = certificado.assinar(signedInfo, TCertificadoA1::Hash::Sha1).toBase64();
    } catch (const CryptoError&) {
        falhar(QStringLiteral("Falha ao assinar o documento."));
    }

    // The element as the template of `assinar` is written back: empty elements closed in place.
    QByteArray r;
    r.reserve(1200 + certificado.certificadoBase64().size());
    // The output uses empty-element tags and no namespace on SignedInfo, which inherits it from
    // Signature. Canonicalizing this SignedInfo gives back exactly the bytes signed above.
    r += "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"";
    // The Id attribute is written only when idSignature is not empty.
    if (!idSignature.isEmpty())
        r += " Id=\"" + idSignature.toLatin1() + '"';
    r += "><SignedInfo><CanonicalizationMethod Algorithm=\"";
    r += ALG_C14N_UTF8;
    r += "\"/><SignatureMethod Algorithm=\"";
    r += ALG_RSA_SHA1_UTF8;
    r += "\"/><Reference URI=\"";
    r += uri;
    r += "\"><Transforms><Transform Algorithm=\"";
    r += ALG_ENVELOPED_UTF8;
    r += "\"/><Transform Algorithm=\"";
    r += ALG_C14N_UTF8;
    r += "\"/></Transforms><DigestMethod Algorithm=\"";
    r += ALG_SHA1_UTF8;
    r += "\"/><DigestValue>";
    r += digestValue;
    r += "</DigestValue></Reference></SignedInfo><SignatureValue>";
    r += signatureValue;
    r += "</SignatureValue><KeyInfo><X509Data><X509Certificate>";
    // The signer's DER in Base64 without line breaks: the single certificate that assinar also
    // leaves in KeyInfo.
    r += certificado.certificadoBase64();
    r += "</X509Certificate></X509Data></KeyInfo></Signature>";
    return r;
}

TAssinaturaXml::Verificacao TAssinaturaXml::verificar(const QByteArray& documento, const QString& elementoAssinado,
                                                      const QString& atributoId)
{
    CryptoInit::xml();
    Verificacao v;
    // Every failure returns through recusar. It marks the result invalid, stores the message,
    // clears OpenSSL's error queue and returns a copy of v, so certificadoDer and assinante keep
    // any values already set.
    auto recusar = [&v](const QString& m) {
        v.valida = false;
        v.mensagem = m;
        ERR_clear_error();
        return v;
    };

    QStringList erros;
    Doc doc(CryptoInit::lerXmlSemDtd(documento, &erros));
    if (!doc)
        return recusar(motivoLeitura(erros));
    QString repetido;
    if (!registrarIds(doc.get(), xmlDocGetRootElement(doc.get()), atributoId.toUtf8(), repetido))
        return recusar(QStringLiteral("Atributo %1 repetido no documento: %2").arg(atributoId, repetido));

    // Only the first element with that name in document order is checked; later ones are ignored.
    xmlNode* assinado = primeiroElemento(xmlDocGetRootElement(doc.get()), elementoAssinado);
    if (assinado == nullptr)
        return recusar(QStringLiteral("Elemento %1 não encontrado no XML.").arg(elementoAssinado));
    // An absent attribute gives an empty id, which the URI check below refuses.
    const QString id = atributo(assinado, atributoId.toUtf8().constData());

    // The Signature must be a direct child of the signed element's parent, and the first such
    // child is used. The root's parent is the document node, not an element, so a signed root
    // element finds no Signature.
    xmlNode* assinatura = assinado->parent != nullptr && assinado->parent->type == XML_ELEMENT_NODE
        ? filhoDsig(assinado->parent, "Signature") : nullptr;
    if (assinatura == nullptr)
        return recusar(QStringLiteral("Assinatura não encontrada junto a %1.").arg(elementoAssinado));

    xmlNode* info = filhoDsig(assinatura, "SignedInfo");
    const QList<xmlNode*> referencias = filhosDsig(info, "Reference");
    if (referencias.size() != 1)
        return recusar(QStringLiteral("A assinatura deve ter exatamente uma referência (Reference)."));
    xmlNode* referencia = referencias.first();
    const QString uri = atributo(referencia, "URI");
    // The URI must be exactly "#" followed by the id. Example: Id="A1" requires URI "#A1"; an
    // empty URI, which would cover the whole document, is refused.
    if (id.isEmpty() || uri != u'#' + id)
        return recusar(QStringLiteral("A referência da assinatura (URI \"%1\") difere do %2 de %3 (\"%4\").")
                           .arg(uri, atributoId, elementoAssinado, id));

    // Only what the layout uses: anything else (XPath, XSLT, other digests) is refused before
    // xmlsec sees it.
    const std::vector<std::pair<xmlNode*, QStringList>> algoritmos0 {
        {filhoDsig(info, "CanonicalizationMethod"), {ALG_C14N}},
        {filhoDsig(info, "SignatureMethod"), {ALG_RSA_SHA1}},
        {filhoDsig(referencia, "DigestMethod"), {ALG_SHA1}},
    };
    // The three fixed slots come first, then each Transform with its two permitted algorithms. A
    // missing method element gives an empty alg, which is refused as "(ausente)". The number of
    // Transforms is not limited here, and none at all also passes.
    std::vector<std::pair<xmlNode*, QStringList>> algoritmos = algoritmos0;
    for (xmlNode* t : filhosDsig(filhoDsig(referencia, "Transforms"), "Transform"))
        algoritmos.push_back({t, {ALG_ENVELOPED, ALG_C14N}});
    for (const auto& [no, permitidos] : algoritmos) {
        const QString alg = no != nullptr ? atributo(no, "Algorithm") : QString();
        if (!permitidos.contains(alg))
            return recusar(QStringLiteral("Algoritmo não permitido na assinatura: ") + (alg.isEmpty() ? QStringLiteral("(ausente)") : alg));
    }

    // The key is the one of the KeyInfo certificate; with a chain there, the end entity (the one
    // that issued no other) is the signer.
    std::vector<X509Ptr> certificados;
    // Certificates whose Base64 or DER does not decode are skipped without an error.
    for (xmlNode* dados : filhosDsig(filhoDsig(assinatura, "KeyInfo"), "X509Data"))
        for (xmlNode* c : filhosDsig(dados, "X509Certificate"))
            if (X509Ptr x = lerCertificado(conteudo(c)))
                certificados.push_back(std::move(x));
    X509* signatario = nullptr;
    // The signer is the first certificate that issued none of the others. Example: with [CA,
    // leaf], the CA issued the leaf and is skipped, so the leaf is chosen; a single certificate is
    // always chosen. If every certificate issued another, none is chosen and the signature is
    // refused.
    for (const X509Ptr& c : certificados) {
        bool emissorDeOutro = false;
        for (const X509Ptr& o : certificados)
            if (o != c && X509_check_issued(c.get(), o.get()) == X509_V_OK)
                emissorDeOutro = true;
        if (!emissorDeOutro) {
            signatario = c.get();
            break;
        }
    }
    if (signatario == nullptr)
        return recusar(QStringLiteral("Certificado não encontrado na assinatura (X509Certificate)."));

    std::unique_ptr<xmlSecKey, LiberaChave> chave(xmlSecKeyCreate());
    // The public key comes from the chosen certificate, so the verification proves integrity
    // against KeyInfo only, not trust in the certificate.
    xmlSecKeyDataPtr publica = xmlSecOpenSSLX509CertGetKey(signatario);
    if (!chave || publica == nullptr || xmlSecKeySetValue(chave.get(), publica) < 0)
        return recusar(QStringLiteral("Certificado da assinatura sem chave pública utilizável."));

    std::unique_ptr<xmlSecDSigCtx, LiberaDSig> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx)
        return recusar(QStringLiteral("Falha ao preparar a verificação da assinatura."));
    ctx->signKey = chave.release();
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // These enable lists make xmlsec itself accept only enveloped, C14N 1.0 and SHA-1 in the
    // Reference, and C14N 1.0 and RSA-SHA1 in SignedInfo, repeating the attribute check above.
    xmlSecDSigCtxEnableReferenceTransform(ctx.get(), xmlSecTransformEnvelopedId);
    xmlSecDSigCtxEnableReferenceTransform(ctx.get(), xmlSecTransformInclC14NId);
    xmlSecDSigCtxEnableReferenceTransform(ctx.get(), xmlSecTransformSha1Id);
    xmlSecDSigCtxEnableSignatureTransform(ctx.get(), xmlSecTransformInclC14NId);
    xmlSecDSigCtxEnableSignatureTransform(ctx.get(), xmlSecTransformRsaSha1Id);

    XmlErros errosXml;
    const int r = xmlSecDSigCtxVerify(ctx.get(), assinatura);
    // The certificate and its holder are filled in before the outcome is known, so a rejected
    // signature still reports the certificate it carried.
    v.certificadoDer = paraDer(signatario);
    v.assinante = TCertificadoA1::lerTitular(signatario);
    // Success needs both a non-negative return and status Succeeded; a non-negative return with
    // any other status means the signature was processed but did not match.
    if (r >= 0 && ctx->status == xmlSecDSigStatusSucceeded) {
        v.valida = true;
        v.mensagem.clear();
        return v;
    }
    // A reference that failed means its digest did not match; this is reported before the
    // signature value, since a changed content also explains an invalid SignatureValue.
    for (xmlSecSize i = 0; i < xmlSecPtrListGetSize(&ctx->signedInfoReferences); ++i) {
        auto* ref = static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
        if (ref != nullptr && ref->status != xmlSecDSigStatusSucceeded)
            return recusar(QStringLiteral("O resumo (DigestValue) não confere: o conteúdo de %1 foi alterado depois da assinatura.")
                               .arg(elementoAssinado));
    }
    // A negative return with no reference processed means xmlsec stopped before digesting, so its
    // collected messages are appended.
    if (r < 0 && xmlSecPtrListGetSize(&ctx->signedInfoReferences) == 0)
        return recusar(QStringLiteral("Falha ao verificar a assinatura.") + (errosXml.texto().isEmpty() ? QString() : QStringLiteral("\r\n") + errosXml.texto()));
    // The references matched, but the SignatureValue does not verify with the certificate's key.
    return recusar(QStringLiteral("Valor da assinatura (SignatureValue) inválido para o certificado informado."));
}
