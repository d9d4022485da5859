/*
 * Implements the engine's certificate, signing, validation, hashing and HTTPS operations on top of
 * the platform crypto and network helpers. The PFX, data and password setters drop the loaded
 * certificate when their value changes. The private certificado() reloads it lazily, so the Cert*
 * queries, both signing methods, signing hashes and certificate-bearing requests load it on first
 * use. Assinar works on text and splices a signature template in before the outer element's end
 * tag; AssinarDocumento signs a tree's own text when it can and otherwise goes through Assinar.
 * Crypto errors are rethrown as the engine's exceptions, and Enviar records status, error code,
 * cause and raw body for later reading.
 */
#include "nfe/transmission/TDFeSSL.h"

#include <algorithm>
#include <optional>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include "nfe/model/util/AssinaturaXml.h"
#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/model/xml/esquema/TValidadorArvoreXsd.h"
#include "nfe/transmission/EFisNFeException.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/TAssinaturaXml.h"
#include "platform/crypto/TCertificadoA1.h"
#include "platform/crypto/TValidadorXsd.h"
#include "platform/money/Clock.h"
#include "platform/net/TClienteHttps.h"

namespace {

// The socket time-out code (WSAETIMEDOUT) that the SOAP cycle tests for.
constexpr int ERRO_TEMPO_ESGOTADO = 10060;

// A missing private key gets its own exception type; every other crypto failure becomes a plain
// EFisDFeException with the same message. The function never returns, so callers can end a catch
// block without producing a value.
[[noreturn]] void relancar(const CryptoError& e)
{
    if (e.motivo() == CryptoError::Motivo::SemChavePrivada)
        throw EFisDFeExceptionNoPrivateKey(e.mensagem());
    throw EFisDFeException(e.mensagem());
}

// Keeps only ASCII digits: "12.345/6" becomes "123456".
QString soDigitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c >= u'0' && c <= u'9')
            r.append(c);
    return r;
}

// Start of the first "<nome" tag at or after de (followed by a blank, ">" or "/"), or -1.
qsizetype inicioDoElemento(const QString& xml, const QString& nome, qsizetype de)
{
    const QString abre = u'<' + nome;
    // The character after "<nome" is checked so that a longer tag name sharing the prefix is
    // skipped (with "infNFe", "<infNFeSupl" does not match). A match that ends exactly at the end
    // of the text is skipped too.
    for (qsizetype i = xml.indexOf(abre, de); i >= 0; i = xml.indexOf(abre, i + 1)) {
        const qsizetype depois = i + abre.size();
        if (depois < xml.size()) {
            const QChar c = xml[depois];
            if (c == u'>' || c == u'/' || c.isSpace())
                return i;
        }
    }
    return -1;
}

QByteArray entre(const QByteArray& texto, const char* abre, const char* fecha)
{
    // Takes the first opening marker and the first closing marker after it, and returns what lies
    // between; if either is missing the result is empty. For "<A>xy</A>" with "<A>" and "</A>":
    // i=0, f=5, and mid(3, 2) gives "xy".
    const qsizetype i = texto.indexOf(abre);
    const qsizetype f = i < 0 ? -1 : texto.indexOf(fecha, i);
    return f < 0 ? QByteArray() : texto.mid(i + qstrlen(abre), f - i - qstrlen(abre));
}

// The signer's Signature as elements of the signed tree, in place of the one it replaced: the
// tree then is the signed document (its empty elements written with an end tag).
void AcrescentarAssinatura(TXmlDocumento& doc, const TXmlDocumento::TTextoParaAssinar& p, const QByteArray& assinatura,
                           const QString& idSignature)
{
    // Builds the Signature subtree to match the text template. SignedInfo holds C14N, RSA-SHA1 and
    // one Reference to "#" plus p.id, with the enveloped and C14N transforms and a SHA-1 digest.
    // The digest, signature value and certificate texts are cut out of the signer's output.
    const QString ns = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
    const auto elemento = [&doc, &ns](const QString& nome) { return doc.CriarElemento(nome, ns); };
    const auto algoritmo = [&elemento](const QString& nome, const QString& uri) {
        TXmlElemento e = elemento(nome);
        e.DefinirAtributo(QStringLiteral("Algorithm"), uri);
        return e;
    };
    const auto valor = [&elemento, &assinatura](const QString& nome, const char* abre, const char* fecha) {
        TXmlElemento e = elemento(nome);
        const QByteArray v = entre(assinatura, abre, fecha);
        // The extracted bytes go in as UTF-8 directly, with no QString round trip.
        e.DefinirTextoUtf8(std::string_view(v.constData(), static_cast<std::size_t>(v.size())));
        return e;
    };
    const QString c14n = QStringLiteral("http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    TXmlElemento signature = doc.CriarElemento(QStringLiteral("Signature"), ns, true);
    if (!idSignature.isEmpty())
        signature.DefinirAtributo(QStringLiteral("Id"), idSignature);
    TXmlElemento signedInfo = elemento(QStringLiteral("SignedInfo"));
    signedInfo.AdicionarFilho(algoritmo(QStringLiteral("CanonicalizationMethod"), c14n));
    signedInfo.AdicionarFilho(algoritmo(QStringLiteral("SignatureMethod"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#rsa-sha1")));
    TXmlElemento reference = elemento(QStringLiteral("Reference"));
    reference.DefinirAtributo(QStringLiteral("URI"), u'#' + p.id);
    TXmlElemento transforms = elemento(QStringLiteral("Transforms"));
    transforms.AdicionarFilho(algoritmo(QStringLiteral("Transform"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#enveloped-signature")));
    transforms.AdicionarFilho(algoritmo(QStringLiteral("Transform"), c14n));
    reference.AdicionarFilho(transforms);
    reference.AdicionarFilho(algoritmo(QStringLiteral("DigestMethod"), QStringLiteral("http://www.w3.org/2000/09/xmldsig#sha1")));
    reference.AdicionarFilho(valor(QStringLiteral("DigestValue"), "<DigestValue>", "</DigestValue>"));
    signedInfo.AdicionarFilho(reference);
    signature.AdicionarFilho(signedInfo);
    signature.AdicionarFilho(valor(QStringLiteral("SignatureValue"), "<SignatureValue>", "</SignatureValue>"));
    TXmlElemento keyInfo = elemento(QStringLiteral("KeyInfo"));
    TXmlElemento x509Data = elemento(QStringLiteral("X509Data"));
    x509Data.AdicionarFilho(valor(QStringLiteral("X509Certificate"), "<X509Certificate>", "</X509Certificate>"));
    keyInfo.AdicionarFilho(x509Data);
    signature.AdicionarFilho(keyInfo);
    TXmlElemento pai = p.pai;
    TXmlElemento anterior = p.anterior;
    // p.anterior is detached from its parent before the new Signature is appended, so the parent
    // ends with the new Signature as its last child.
    anterior.RemoverDoPai();
    pai.AdicionarFilho(signature);
}

TClienteHttps::VersaoTls versaoTls(TSSLType t)
{
    // TLS 1.2 and 1.3 each allow a single version; any other setting allows 1.2 or newer.
    switch (t) {
    case TSSLType::LT_TLSv1_2: return TClienteHttps::VersaoTls::SoTls12;
    case TSSLType::LT_TLSv1_3: return TClienteHttps::VersaoTls::SoTls13;
    default: return TClienteHttps::VersaoTls::Tls12OuMais;
    }
}

} // namespace

TDFeSSL::TDFeSSL() = default;
TDFeSSL::~TDFeSSL() = default;

void TDFeSSL::setArquivoPFX(const QString& v)
{
    // Here, as in setDadosPFX and setSenha, the certificate is dropped only when the value
    // actually changes, so setting the same value again keeps the loaded key.
    if (v != FArquivoPFX)
        DescarregarCertificado();
    FArquivoPFX = v;
}

void TDFeSSL::setDadosPFX(const QByteArray& v)
{
    if (v != FDadosPFX)
        DescarregarCertificado();
    FDadosPFX = v;
}

void TDFeSSL::setSenha(const QString& v)
{
    if (v != FSenha)
        DescarregarCertificado();
    FSenha = v;
}

void TDFeSSL::CarregarCertificado()
{
    // The previous certificate is released first. A failed load therefore leaves none loaded, and
    // the next certificado() call tries again.
    DescarregarCertificado();
    try {
        if (!FDadosPFX.isEmpty()) {
            // Bytes take precedence over the file. The file name, or "DadosPFX" when there is
            // none, is passed as the third argument.
            FCertificado = std::make_unique<TCertificadoA1>(TCertificadoA1::carregarDados(
                FDadosPFX, FSenha, FArquivoPFX.isEmpty() ? QStringLiteral("DadosPFX") : FArquivoPFX));
        } else if (!FArquivoPFX.isEmpty()) {
            FCertificado = std::make_unique<TCertificadoA1>(TCertificadoA1::carregarArquivo(FArquivoPFX, FSenha));
        } else if (!FNumeroSerie.isEmpty()) {
            // A serial number without PFX data or a file is refused, since only A1 PFX loading
            // exists here.
            throw EFisDFeException(QStringLiteral(
                "Certificado por número de série (repositório do Windows ou token A3) não é suportado. "
                "Selecione o arquivo PFX do certificado A1."));
        } else {
            throw EFisDFeException(QStringLiteral("Certificado digital não informado."));
        }
    } catch (const CryptoError& e) {
        // Only CryptoError is translated; the EFisDFeExceptions thrown above pass through
        // unchanged.
        relancar(e);
    }
}

void TDFeSSL::DescarregarCertificado()
{
    FCertificado.reset();
}

bool TDFeSSL::CertificadoCarregado() const
{
    // A held object is not enough: the object must also report carregado().
    return FCertificado != nullptr && FCertificado->carregado();
}

QString TDFeSSL::SelecionarCertificado()
{
    return {};
}

TCertificadoA1& TDFeSSL::certificado()
{
    // Loads on demand. A load failure propagates to whichever Cert*, signing, hashing or sending
    // call needed the certificate.
    if (!CertificadoCarregado())
        CarregarCertificado();
    return *FCertificado;
}

TDateTime TDFeSSL::CertDataVenc()
{
    // The certificate's end of validity is converted to local time before it becomes a TDateTime.
    return TDateTime::fromDateTime(certificado().validoAte().toLocalTime());
}

QString TDFeSSL::CertRazaoSocial()
{
    return certificado().titular().nome;
}

QString TDFeSSL::CertCNPJ()
{
    return certificado().titular().documento;
}

QString TDFeSSL::CertNumeroSerie()
{
    return certificado().numeroSerie();
}

void TDFeSSL::ValidarCNPJCertificado(const QString& CNPJ)
{
    // Both sides are reduced to digits first, so punctuation does not matter. Certificate
    // "12345678000190" against emitter "12.345.678/0002-71" passes on the shared base 12345678. An
    // 11-digit certificate against a 14-digit emitter fails the size check.
    const QString doCertificado = soDigitos(CertCNPJ());
    const QString doEmitente = soDigitos(CNPJ);
    // Rule 213 of the tax authority compares the CNPJ base, so branches sign with the head
    // office's e-CNPJ; a CPF must be the same.
    const bool confere = doCertificado.size() == doEmitente.size()
        && ((doCertificado.size() == 14 && doCertificado.left(8) == doEmitente.left(8))
            || (doCertificado.size() == 11 && doCertificado == doEmitente));
    if (!confere)
        throw EFisDFeException(QStringLiteral("O certificado digital (CNPJ/CPF %1) não pertence ao emitente (CNPJ/CPF %2).")
                                   .arg(doCertificado, doEmitente));
}

void TDFeSSL::verificarValidade()
{
    // With checking switched off, an expired certificate still signs.
    if (!FVerificarValidade)
        return;
    const QDateTime vence = certificado().validoAte();
    // The expiry is compared with Clock::now(), and the message shows the date in local time as
    // dd/MM/yyyy.
    if (vence < Clock::now())
        throw EFisDFeException(QStringLiteral("Data de Validade do Certificado já expirou: ")
                               + vence.toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy")));
}

QString TDFeSSL::Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                         const QString& SignatureNode, const QString& SelectionNamespaces,
                         const QString& IdSignature, const QString& IdAttr)
{
    // The signature element is always the layout's "Signature" in the XML-DSig namespace, and
    // elements are found by name in the text, so these two have nothing to select here.
    (void)SignatureNode;
    (void)SelectionNamespaces;
    // The handler edits a copy of the text. The flag makes the recursive call skip the handler, so
    // the handler runs once per signing, and the scope guard clears the flag whether that call
    // returns or throws.
    if (OnAntesDeAssinar && !FEmAntesDeAssinar) {
        QString texto = ConteudoXML;
        OnAntesDeAssinar(texto, docElement, infElement);
        FEmAntesDeAssinar = true;
        const auto restaurar = qScopeGuard([this] { FEmAntesDeAssinar = false; });
        return Assinar(texto, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr);
    }
    // The certificate is loaded and its expiry checked before the XML is examined, so certificate
    // problems are reported before XML errors.
    TCertificadoA1& cert = certificado();
    verificarValidade();

    const QString atributoId = IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr;
    // The attribute name defaults to "Id"; an empty identifier stops signing with a message naming
    // the attribute and element.
    const QString uri = ExtrairURI(ConteudoXML, infElement, atributoId);
    if (uri.isEmpty())
        throw EFisDFeException(QStringLiteral("Atributo %1 não encontrado em %2.").arg(atributoId, infElement));

    // The range runs from the first docElement start tag to the first "</docElement>" after it;
    // the signature goes just before that end tag.
    const qsizetype inicio = inicioDoElemento(ConteudoXML, docElement, 0);
    const QString fecha = QStringLiteral("</") + docElement + u'>';
    qsizetype fim = inicio < 0 ? -1 : ConteudoXML.indexOf(fecha, inicio);
    if (fim < 0)
        throw EFisDFeException(QStringLiteral("Elemento %1 não encontrado no XML.").arg(docElement));

    // A signature already there (ours, or another signer's with a prefix) is the element's last
    // child: it is replaced.
    QString xml = ConteudoXML;
    // Matches a Signature start tag with or without a namespace prefix, and group 1 keeps the
    // prefix. For "<ds:Signature " that is "ds:", so the end tag searched for below is
    // "</ds:Signature>".
    static const QRegularExpression abreAssinatura(QStringLiteral("<((?:[A-Za-z_][\\w.-]*:)?)Signature[\\s>/]"));
    qsizetype ultima = -1;
    QString prefixo;
    // The scan starts at the element's start tag, and the last match before its end tag wins.
    for (auto it = abreAssinatura.globalMatch(xml, inicio); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() >= fim)
            break;
        ultima = m.capturedStart();
        prefixo = m.captured(1);
    }
    if (ultima >= 0) {
        const QString fechaAssinatura = QStringLiteral("</") + prefixo + QStringLiteral("Signature>");
        const qsizetype f = xml.indexOf(fechaAssinatura, ultima);
        // The old signature is removed only when its end tag lies inside the element and nothing
        // but whitespace follows it up to "</docElement>"; otherwise it stays and the new one is
        // added after it. fim is shifted back by the removed length: removing 300 characters moves
        // it from 1500 to 1200.
        if (f >= 0 && f < fim && QStringView(xml).mid(f + fechaAssinatura.size(), fim - f - fechaAssinatura.size()).trimmed().isEmpty()) {
            const qsizetype depois = f + fechaAssinatura.size();
            xml.remove(ultima, depois - ultima);
            fim -= depois - ultima;
        }
    }

    const QString modelo = GerarModeloAssinatura(
        uri, true, IdSignature.isEmpty() ? QString() : QStringLiteral(" Id=\"") + IdSignature + u'"', QString(),
        TSSLDgst::dgstSHA1);
    // The offsets handed to the signer are lengths of the UTF-8 encoding, not QString positions;
    // the two differ once the text before the end tag holds non-ASCII characters.
    const QByteArray antes = QStringView(xml).left(fim).toUtf8();
    const QByteArray bytesModelo = modelo.toUtf8();
    const QByteArray depois = QStringView(xml).mid(fim).toUtf8();
    try {
        const QByteArray assinado = TAssinaturaXml::assinar(antes + bytesModelo + depois, antes.size(),
                                                            antes.size() + bytesModelo.size(), cert, atributoId);
        return QString::fromUtf8(assinado);
    } catch (const CryptoError& e) {
        relancar(e);
    }
}

QByteArray TDFeSSL::AssinarDocumento(TXmlDocumento& Documento, const QString& docElement,
                                     const QString& infElement, const QString& IdSignature, const QString& IdAttr)
{
    TCertificadoA1& cert = certificado();
    verificarValidade();
    const QString atributoId = IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr;
    // Only an Id made of ASCII letters, digits, '-', '_' and '.' takes the tree path. An empty Id
    // qualifies, because all_of over an empty range is true.
    const auto idSimples = std::all_of(IdSignature.begin(), IdSignature.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
               || c == u'_' || c == u'.';
    });
    // A before-signing handler edits the text: that text is what gets signed.
    TXmlDocumento::TTextoParaAssinar p = idSimples && !OnAntesDeAssinar
                                             ? Documento.TextoParaAssinar(docElement, infElement, atributoId)
                                             : TXmlDocumento::TTextoParaAssinar();
    // Off the tree path, the tree's text goes through Assinar and the tree is replaced by the
    // parsed result. If that result does not parse, the tree keeps its old content, but the signed
    // bytes are still returned.
    if (!p.ok) {
        const QByteArray assinado =
            Assinar(QString::fromUtf8(Documento.Xml()), docElement, infElement, {}, {}, IdSignature, IdAttr).toUtf8();
        if (std::optional<TXmlDocumento> lido = TXmlDocumento::Ler(assinado))
            Documento = std::move(*lido);
        return assinado;
    }
    try {
        // The canonical form is given in two parts, p.inicioCanonico and the slice of p.texto from
        // restoInicio to restoFim. It is digested and signed once, and the Signature text comes
        // back.
        const QByteArray assinatura = TAssinaturaXml::assinarCanonico(
            {p.inicioCanonico, QByteArrayView(p.texto).sliced(p.restoInicio, p.restoFim - p.restoInicio)}, p.id, cert,
            IdSignature);
        AcrescentarAssinatura(Documento, p, assinatura, IdSignature);
        // The text edited in place: the old Signature out, the new one in (only the end tags
        // after it move; the text was made with room for it).
        QByteArray assinado = std::move(p.texto);
        // The insertion offset was measured before the removal and lies after the removed span, so
        // it moves back by the removed length. With an old signature at 1000..1400 and insertion
        // at 1450, 400 bytes go and the new signature enters at 1050; with no old signature
        // nothing shifts.
        const qsizetype removidos = p.removerFim - p.removerInicio;
        assinado.remove(p.removerInicio, removidos);
        assinado.insert(p.insercao - removidos, assinatura);
        return assinado;
    } catch (const CryptoError& e) {
        relancar(e);
    }
}

bool TDFeSSL::VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
                                  const QString& SignatureNode, const QString& SelectionNamespaces,
                                  const QString& IdSignature, const QString& IdAttr, QString* CNPJCPFAssinante)
{
    (void)SignatureNode;
    (void)SelectionNamespaces;
    (void)IdSignature;
    // The Id attribute name defaults to "Id", as in the signing methods.
    const TAssinaturaXml::Verificacao v = TAssinaturaXml::verificar(
        ConteudoXML.toUtf8(), infElement, IdAttr.isEmpty() ? QStringLiteral("Id") : IdAttr);
    MsgErro = v.mensagem;
    // MsgErro is overwritten on every call, success included. The signer's document is written
    // only when a pointer is given.
    if (CNPJCPFAssinante != nullptr)
        *CNPJCPFAssinante = v.assinante.documento;
    return v.valida;
}

bool TDFeSSL::Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro)
{
    return TValidadorXsd::validar(ConteudoXML.toUtf8(), ArqSchema, MsgErro);
}

bool TDFeSSL::ValidarDocumento(const TXmlDocumento& Documento, const QString& ArqSchema, QString& MsgErro)
{
    // Our compiled form of the schema proves most documents valid at a fraction of libxml2's cost;
    // whatever it does not show valid gets libxml2's verdict and messages.
    if (TValidadorXsd::compila(ArqSchema) && TValidadorArvoreXsd::Valido(Documento, ArqSchema)) {
        // The fast path clears MsgErro, so no message from an earlier call is left behind.
        MsgErro.clear();
        return true;
    }
    // The fallback feeds the tree to the validator as SAX events from EmitirSax instead of
    // serialising it to text.
    return TValidadorXsd::validar([&Documento](_xmlSAXHandler* sax, void* contexto) { Documento.EmitirSax(sax, contexto); },
                                  ArqSchema, MsgErro);
}

QString TDFeSSL::CalcularHash(const QByteArray& Dados, TSSLDgst Digest, TSSLHashFormato Formato, bool Assinar)
{
    QByteArray resultado;
    if (Assinar) {
        // Any digest other than SHA-256 or SHA-512 becomes SHA-1, in both branches.
        const TCertificadoA1::Hash hash = Digest == TSSLDgst::dgstSHA256 ? TCertificadoA1::Hash::Sha256
            : Digest == TSSLDgst::dgstSHA512                          ? TCertificadoA1::Hash::Sha512
                                                                      : TCertificadoA1::Hash::Sha1;
        try {
            // In signing mode the result is the key's signature over the data with that hash, not
            // a bare digest.
            resultado = certificado().assinar(Dados, hash);
        } catch (const CryptoError& e) {
            relancar(e);
        }
    } else {
        const QCryptographicHash::Algorithm alg = Digest == TSSLDgst::dgstSHA256 ? QCryptographicHash::Sha256
            : Digest == TSSLDgst::dgstSHA512                                     ? QCryptographicHash::Sha512
                                                                                 : QCryptographicHash::Sha1;
        resultado = QCryptographicHash::hash(Dados, alg);
    }
    // Hexadecimal output is upper-cased. Bytes 0x0a 0xff give "0AFF" in hexadecimal and "Cv8=" in
    // Base64.
    return Formato == TSSLHashFormato::hfBase64 ? QString::fromLatin1(resultado.toBase64())
                                                : QString::fromLatin1(resultado.toHex().toUpper());
}

QString TDFeSSL::Enviar(const QString& ConteudoXML, const QString& URL, const QString& SoapAction,
                        const QString& MimeType, const QString& AuthorizationHeader, bool ValidateReturnCode)
{
    // Every result field is reset first. If the call fails before the request is made (loading the
    // certificate, say), they then read as zero and empty.
    FHTTPResultCode = 0;
    FInternalErrorCode = 0;
    FCausaFalha.clear();
    FRespostaBruta.clear();

    TClienteHttps::Opcoes opcoes;
    opcoes.versao = versaoTls(FSSLType);
    opcoes.tempoLimiteMs = FTimeOut;
    opcoes.arquivoCa = FArquivoCA;
    opcoes.arquivoCaAdicional = FArquivoCAAdicional;
    opcoes.proxyHost = FProxyHost;
    opcoes.proxyPorta = FProxyPort;
    opcoes.proxyUsuario = FProxyUser;
    opcoes.proxySenha = FProxyPass;
    // The certificate is loaded here only when client authentication is on, so its load errors
    // surface before any network traffic.
    if (FUseCertificateHTTP)
        opcoes.certificado = &certificado();

    QByteArray tipo = MimeType.toUtf8();
    // Without an explicit MIME type, the SOAP 1.2 type is built, with the action appended when one
    // is given: action "X" gives application/soap+xml; charset=utf-8; action="X".
    if (tipo.isEmpty()) {
        tipo = "application/soap+xml; charset=utf-8";
        if (!SoapAction.isEmpty())
            tipo += "; action=\"" + SoapAction.toUtf8() + '"';
    }
    // No SOAPAction header (SOAP 1.2 carries the action in the content type) and no
    // "Expect: 100-continue" round trip.
    QList<QPair<QByteArray, QByteArray>> cabecalhos {{"Content-Type", tipo}, {"Expect", {}}};
    if (!AuthorizationHeader.isEmpty())
        cabecalhos.append({"Authorization", AuthorizationHeader.toUtf8()});

    const TClienteHttps::Resposta r = TClienteHttps::post(URL, ConteudoXML.toUtf8(), cabecalhos, opcoes);
    FHTTPResultCode = r.status;
    // A non-zero libcurl code means the exchange itself failed. Time-outs get the fixed code and
    // their own exception type; other failures keep libcurl's number and message.
    if (r.codigoCurl != 0) {
        if (r.tempoEsgotado) {
            FInternalErrorCode = ERRO_TEMPO_ESGOTADO;
            FCausaFalha = QStringLiteral("Tempo limite de conexão esgotado (%1 ms)").arg(FTimeOut);
            throw EFisDFeExceptionTimeOut(r.falha(URL));
        }
        FInternalErrorCode = r.codigoCurl;
        FCausaFalha = r.erro;
        throw EFisDFeException(r.falha(URL));
    }
    // The raw body is kept before the status check, so RespostaBruta also holds the bodies of
    // error replies.
    FRespostaBruta = r.corpo;
    const QString corpo = QString::fromUtf8(r.corpo);
    // A status outside 200..299 always records its cause, but raises only with ValidateReturnCode;
    // otherwise the body is returned as for a success.
    if (r.status < 200 || r.status > 299) {
        FCausaFalha = QStringLiteral("HTTP %1").arg(r.status);
        if (ValidateReturnCode)
            throw EFisDFeException(QStringLiteral("Erro HTTP %1 em %2\r\n%3").arg(r.status).arg(URL, corpo));
    }
    return corpo;
}
