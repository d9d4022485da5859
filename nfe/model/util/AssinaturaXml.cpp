/*
 * Builds and inspects signature-related XML by string concatenation and substring searches, with
 * no XML parser and no shared state between the functions. The skeleton builder joins fixed
 * algorithm URIs chosen by the digest with the caller's attribute texts. The extractors return an
 * empty string when something is not found, except that ExtrairURI throws EFisDFeException when
 * the value's quotes are missing. The CSRT hash uses Qt's QCryptographicHash.
 */
#include "nfe/model/util/AssinaturaXml.h"

#include <QCryptographicHash>

#include "nfe/model/codes/EFisException.h"

namespace {

// The Canonical XML 1.0 URI serves as both the CanonicalizationMethod and the second Transform, so
// the two always match.
constexpr QStringView C14N = u"http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

QString elementoAlgoritmo(QStringView nome, QStringView algoritmo)
{
    // Produces a self-closing element such as <DigestMethod Algorithm="x" />, with the URI
    // inserted unescaped.
    return u'<' + nome.toString() + QStringLiteral(" Algorithm=\"") + algoritmo.toString()
           + QStringLiteral("\" />");
}

} // namespace

bool XmlEstaAssinado(const QString& xml)
{
    // Lower-casing makes the match case-insensitive. Any text containing "<signature" matches,
    // including "<SignatureValue", while a prefixed "<ds:Signature" does not.
    return xml.toLower().contains(u"<signature");
}

QString GerarModeloAssinatura(const QString& uri, bool comX509, const QString& atributosSignature,
                              const QString& atributosSignatureValue, TSSLDgst digest)
{
    QStringView metodoAssinatura = u"http://www.w3.org/2000/09/xmldsig#rsa-sha1";
    QStringView metodoDigest = u"http://www.w3.org/2000/09/xmldsig#sha1";
    // SHA-1 is the default, and any digest other than SHA256 or SHA512 keeps it.
    if (digest == TSSLDgst::dgstSHA256) {
        metodoAssinatura = u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
        metodoDigest = u"http://www.w3.org/2001/04/xmlenc#sha256";
    } else if (digest == TSSLDgst::dgstSHA512) {
        metodoAssinatura = u"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512";
        metodoDigest = u"http://www.w3.org/2001/04/xmlenc#sha512";
    }

    QString texto =
        QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"") + atributosSignature + u'>';
    texto += u"<SignedInfo>";
    texto += elementoAlgoritmo(u"CanonicalizationMethod", C14N);
    texto += elementoAlgoritmo(u"SignatureMethod", metodoAssinatura);
    // An empty uri yields URI="", which under XML-DSig refers to the whole document.
    texto += QStringLiteral("<Reference URI=\"") + (uri.isEmpty() ? QString() : u'#' + uri)
             + QStringLiteral("\">");
    texto += u"<Transforms>";
    texto += elementoAlgoritmo(u"Transform", u"http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    texto += elementoAlgoritmo(u"Transform", C14N);
    texto += u"</Transforms>";
    texto += elementoAlgoritmo(u"DigestMethod", metodoDigest);
    texto += u"<DigestValue></DigestValue>";
    texto += u"</Reference>";
    texto += u"</SignedInfo>";
    // Both attribute texts are appended straight after the element name, so each needs a leading
    // blank to stay separate from it.
    texto +=
        QStringLiteral("<SignatureValue") + atributosSignatureValue + QStringLiteral("></SignatureValue>");
    texto += u"<KeyInfo>";
    if (comX509)
        texto += u"<X509Data><X509Certificate></X509Certificate></X509Data>";
    texto += u"</KeyInfo>";
    texto += u"</Signature>";
    return texto;
}

QString ExtrairURI(const QString& xml, const QString& elemento, const QString& atributoId)
{
    const QString atributo = atributoId.isEmpty() ? QStringLiteral("Id") : atributoId;
    qsizetype inicio = 0;
    if (!elemento.isEmpty()) {
        inicio = xml.indexOf(u'<' + elemento);
        if (inicio < 0)
            return {};
    }
    const qsizetype posAtributo = xml.indexOf(atributo + u'=', inicio);
    if (posAtributo < 0)
        return {};
    // The search starts two characters past the attribute's start, which for "Id=" is the "="
    // itself, and moves on to the first double quote.
    const qsizetype abre = xml.indexOf(u'"', posAtributo + 2);
    if (abre < 0)
        throw EFisDFeException(QStringLiteral("Não encontrei inicio do URI: aspas inicial"));
    const qsizetype fecha = xml.indexOf(u'"', abre + 1);
    if (fecha < 0)
        throw EFisDFeException(QStringLiteral("Não encontrei inicio do URI: aspas final"));
    return xml.mid(abre + 1, fecha - abre - 1);
}

QString ObterElementoComNamespace(const QString& xml, const QString& tag, const QString& nameSpace)
{
    QString cabecalho;
    const qsizetype inicioCab = xml.indexOf(u"<?");
    if (inicioCab >= 0) {
        const qsizetype fimCab = xml.indexOf(u"?>", inicioCab);
        if (fimCab >= 0)
            cabecalho = xml.mid(inicioCab, fimCab + 2 - inicioCab);
    }

    const QString fechamento = QStringLiteral("</") + tag + u'>';
    // The search is case-sensitive and needs exactly one blank before xmlns. The element runs up
    // to the first matching closing tag after it.
    const qsizetype comNamespace = xml.indexOf(u'<' + tag + QStringLiteral(" xmlns"));
    if (comNamespace >= 0) {
        const qsizetype fim = xml.indexOf(fechamento, comNamespace);
        if (fim < 0)
            return {};
        return cabecalho + xml.mid(comNamespace, fim + fechamento.size() - comNamespace);
    }

    // First start tag of that name, in any case: "<tag" followed by ">", "/" or a blank.
    const QString abertura = u'<' + tag;
    qsizetype inicio = xml.indexOf(abertura, 0, Qt::CaseInsensitive);
    while (inicio >= 0) {
        const qsizetype depois = inicio + abertura.size();
        if (depois < xml.size() && (xml[depois] == u'>' || xml[depois] == u'/' || xml[depois].isSpace()))
            break;
        inicio = xml.indexOf(abertura, inicio + 1, Qt::CaseInsensitive);
    }
    if (inicio < 0)
        return {};
    const qsizetype fimAbertura = xml.indexOf(u'>', inicio);
    if (fimAbertura < 0)
        return {};
    QString conteudo;
    // A self-closing start tag gives empty content, yet the result is still written as an open and
    // close pair.
    if (xml[fimAbertura - 1] != u'/') {
        const qsizetype fim = xml.indexOf(fechamento, fimAbertura, Qt::CaseInsensitive);
        if (fim < 0)
            return {};
        conteudo = xml.mid(fimAbertura + 1, fim - fimAbertura - 1);
    }
    // Attributes of the original start tag are dropped, leaving only the new xmlns.
    return cabecalho + u'<' + tag + QStringLiteral(" xmlns=\"") + nameSpace + QStringLiteral("\">") + conteudo
           + fechamento;
}

QString CalcularHashCSRT(const QString& csrt, const QString& chave)
{
    // toLatin1 turns characters outside Latin-1 into '?', and those question marks are then
    // hashed.
    const QByteArray bytes = (csrt + chave).toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toBase64());
}
