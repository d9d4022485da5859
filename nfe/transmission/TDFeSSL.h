#pragma once

// The fiscal engine's one object for cryptography and transport: it loads the company's A1
// certificate (on first need), signs infNFe, infInut and infEvento as the national layout
// requires, verifies signatures, validates against the official schemas, hashes, and posts SOAP
// 1.2 over TLS with the client certificate. The configuration pushes its settings here.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "nfe/model/util/TSSLDgst.h"
#include "nfe/transmission/SSLTipos.h"
#include "platform/money/TDateTime.h"

class TCertificadoA1;
class TXmlDocumento;

class TDFeSSL
{
public:
    TDFeSSL();
    ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // Certificate source; a new file, data or password unloads the loaded certificate.
    [[nodiscard]] const QString& ArquivoPFX() const { return FArquivoPFX; }
    void setArquivoPFX(const QString& v);
    [[nodiscard]] const QByteArray& DadosPFX() const { return FDadosPFX; }
    void setDadosPFX(const QByteArray& v);
    // Kept, never fetched.
    [[nodiscard]] const QString& URLPFX() const { return FURLPFX; }
    void setURLPFX(const QString& v) { FURLPFX = v; }
    [[nodiscard]] const QString& NumeroSerie() const { return FNumeroSerie; }
    void setNumeroSerie(const QString& v) { FNumeroSerie = v; }
    void setSenha(const QString& v);
    [[nodiscard]] bool VerificarValidade() const { return FVerificarValidade; }
    void setVerificarValidade(bool v) { FVerificarValidade = v; }

    [[nodiscard]] const QString& ProxyHost() const { return FProxyHost; }
    void setProxyHost(const QString& v) { FProxyHost = v; }
    [[nodiscard]] const QString& ProxyPort() const { return FProxyPort; }
    void setProxyPort(const QString& v) { FProxyPort = v; }
    [[nodiscard]] const QString& ProxyUser() const { return FProxyUser; }
    void setProxyUser(const QString& v) { FProxyUser = v; }
    void setProxyPass(const QString& v) { FProxyPass = v; }

    // Milliseconds for the connection and for the whole exchange.
    [[nodiscard]] int TimeOut() const { return FTimeOut; }
    void setTimeOut(int v) { FTimeOut = v; }
    // Kept; every call runs on the caller's thread.
    [[nodiscard]] bool TimeOutPorThread() const { return FTimeOutPorThread; }
    void setTimeOutPorThread(bool v) { FTimeOutPorThread = v; }
    [[nodiscard]] TSSLType SSLType() const { return FSSLType; }
    void setSSLType(TSSLType v) { FSSLType = v; }
    // PEM file trusted besides the system's store (the ICP-Brasil chains some authorities use).
    [[nodiscard]] const QString& ArquivoCA() const { return FArquivoCA; }
    void setArquivoCA(const QString& v) { FArquivoCA = v; }
    // Another PEM file trusted besides ArquivoCA and the system's store (the program's own).
    [[nodiscard]] const QString& ArquivoCAAdicional() const { return FArquivoCAAdicional; }
    void setArquivoCAAdicional(const QString& v) { FArquivoCAAdicional = v; }
    // Send the client certificate with each request.
    [[nodiscard]] bool UseCertificateHTTP() const { return FUseCertificateHTTP; }
    void setUseCertificateHTTP(bool v) { FUseCertificateHTTP = v; }

    [[nodiscard]] TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
    void setSSLCryptLib(TSSLCryptLib v) { FSSLCryptLib = v; }
    [[nodiscard]] TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
    void setSSLHttpLib(TSSLHttpLib v) { FSSLHttpLib = v; }
    [[nodiscard]] TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
    void setSSLXmlSignLib(TSSLXmlSignLib v) { FSSLXmlSignLib = v; }
    [[nodiscard]] const QString& NameSpaceURI() const { return FNameSpaceURI; }
    void setNameSpaceURI(const QString& v) { FNameSpaceURI = v; }

    // Loads from DadosPFX, else ArquivoPFX. Raises EFisDFeException ("Arquivo do certificado não
    // encontrado: ", "Senha do certificado digital inválida.", "Arquivo do certificado digital
    // inválido: ") or EFisDFeExceptionNoPrivateKey; a serial number without a PFX is refused.
    void CarregarCertificado();
    void DescarregarCertificado();
    [[nodiscard]] bool CertificadoCarregado() const;
    // There is no certificate picker here (the PFX file is chosen instead): always "", a cancel.
    [[nodiscard]] QString SelecionarCertificado();

    // The loaded certificate (loading it first). CertDataVenc is notAfter in local time.
    [[nodiscard]] TDateTime CertDataVenc();
    [[nodiscard]] QString CertRazaoSocial();
    [[nodiscard]] QString CertCNPJ();
    [[nodiscard]] QString CertNumeroSerie();
    [[nodiscard]] TSSLTipoCertificado CertTipo() const { return TSSLTipoCertificado::tpcA1; }

    // Raises unless the certificate's CNPJ has the same base (8 digits) as CNPJ, or its CPF equals it.
    void ValidarCNPJCertificado(const QString& CNPJ);

    // Called by Assinar before it signs, with the text it is about to sign (which the handler may
    // change) and the two element names; the engine component exposes it as OnAntesDeAssinar.
    using TEventoAntesDeAssinar =
        std::function<void(QString& ConteudoXML, const QString& docElement, const QString& infElement)>;
    TEventoAntesDeAssinar OnAntesDeAssinar;

    // Signs the element infElement: the signature goes as the last child of the first docElement,
    // replacing one already there; every other character is returned unchanged. IdSignature, when
    // given, becomes the Signature's Id. Raises EFisDFeException.
    [[nodiscard]] QString Assinar(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                                  const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
                                  const QString& IdSignature = {}, const QString& IdAttr = {});
    // The same signature made from a document tree (the XML writer's), in UTF-8: byte for byte
    // what Assinar gives for the tree's text (TXmlDocumento::Xml), without serialising and parsing
    // it again. The digest reads the signed element's canonical form from the tree's own text and
    // the key signs once. A tree outside what that covers (TXmlDocumento::TextoParaAssinar), or
    // any tree while OnAntesDeAssinar is set, has its text signed by Assinar. The tree then holds
    // the signed document too (its Signature written with start and end tags), for
    // ValidarDocumento. Raises as Assinar does.
    [[nodiscard]] QByteArray AssinarDocumento(TXmlDocumento& Documento, const QString& docElement,
                                              const QString& infElement, const QString& IdSignature = {},
                                              const QString& IdAttr = {});
    // Checks the signature beside infElement; MsgErro names the cause. CNPJCPFAssinante, when
    // given, receives the CNPJ or CPF of the certificate that signed.
    [[nodiscard]] bool VerificarAssinatura(const QString& ConteudoXML, QString& MsgErro, const QString& infElement,
                                           const QString& SignatureNode = {}, const QString& SelectionNamespaces = {},
                                           const QString& IdSignature = {}, const QString& IdAttr = {},
                                           QString* CNPJCPFAssinante = nullptr);
    // Schema validation; MsgErro holds the validator's messages joined by CR LF.
    [[nodiscard]] bool Validar(const QString& ConteudoXML, const QString& ArqSchema, QString& MsgErro);
    // The same validation of a document tree, the whole document from its root, without its text.
    [[nodiscard]] bool ValidarDocumento(const TXmlDocumento& Documento, const QString& ArqSchema, QString& MsgErro);
    // The digest of the bytes, or with Assinar the RSA signature of them with the loaded key,
    // as upper-case hexadecimal or Base64.
    [[nodiscard]] QString CalcularHash(const QByteArray& Dados, TSSLDgst Digest, TSSLHashFormato Formato,
                                       bool Assinar = false);

    // POSTs the envelope and returns the reply body. Raises EFisDFeExceptionTimeOut (time-out,
    // InternalErrorCode 10060) or EFisDFeException (other transport failures, libcurl's number in
    // InternalErrorCode; with ValidateReturnCode, a status other than 2xx).
    [[nodiscard]] QString Enviar(const QString& ConteudoXML, const QString& URL, const QString& SoapAction,
                                 const QString& MimeType = {}, const QString& AuthorizationHeader = {},
                                 bool ValidateReturnCode = true);
    [[nodiscard]] int HTTPResultCode() const { return FHTTPResultCode; }
    [[nodiscard]] int InternalErrorCode() const { return FInternalErrorCode; }
    // Why the last Enviar failed on its way, without the URL ("Could not resolve host: ...",
    // "Tempo limite de conexão esgotado (5000 ms)", "HTTP 503", also without ValidateReturnCode);
    // empty after a 2xx exchange, or when the failure came before anything was sent (the
    // certificate).
    [[nodiscard]] const QString& CausaFalha() const { return FCausaFalha; }
    // Both codes back to 0, as before any exchange.
    void ZerarCodigos()
    {
        FHTTPResultCode = 0;
        FInternalErrorCode = 0;
        FCausaFalha.clear();
    }
    // The body of the last reply as its bytes came (Enviar's text reads them as UTF-8).
    [[nodiscard]] const QByteArray& RespostaBruta() const { return FRespostaBruta; }

private:
    TCertificadoA1& certificado();
    void verificarValidade();

    QString FArquivoPFX;
    QByteArray FDadosPFX;
    QString FURLPFX;
    QString FNumeroSerie;
    QString FSenha;
    bool FVerificarValidade = true;
    QString FProxyHost;
    QString FProxyPort;
    QString FProxyUser;
    QString FProxyPass;
    int FTimeOut = 5000;
    bool FTimeOutPorThread = false;
    TSSLType FSSLType = TSSLType::LT_TLSv1_2;
    QString FArquivoCA;
    QString FArquivoCAAdicional;
    bool FUseCertificateHTTP = true;
    TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
    TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
    TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
    QString FNameSpaceURI;
    int FHTTPResultCode = 0;
    int FInternalErrorCode = 0;
    QString FCausaFalha;
    QByteArray FRespostaBruta;
    std::unique_ptr<TCertificadoA1> FCertificado;
    bool FEmAntesDeAssinar = false;
};
