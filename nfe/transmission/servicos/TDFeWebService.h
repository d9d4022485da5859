#pragma once

// The base of every request the engine sends to a tax authority: one fixed cycle (find the
// endpoint, build the message, wrap it in a SOAP 1.2 envelope, save it, send it over HTTPS with
// the company's certificate, save and read the reply, log, tidy up) whose service-specific steps
// are the virtual operations below. One object per service lives as long as the component and
// is reused: every Executar starts by clearing the last results.
//
// A service overrides at least DefinirURL (or inherits the NF-e lookup), DefinirServicoEAction,
// DefinirDadosMsg and TratarResposta; its Clear resets its results and sets ArqEnv and ArqResp;
// its constructor ends by calling Clear().

#include <exception>

#include <QString>

#include "platform/money/TDateTime.h"

class TConfiguracoes;
class TDFeSSL;
class TFisDFe;
class TFisXmlWriter;
class TFisXmlWriterOptions;

class TDFeWebService
{
public:
    explicit TDFeWebService(TFisDFe& AOwner);
    virtual ~TDFeWebService();
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    // Empties DadosMsg, RetornoWS, RetWS and Msg.
    virtual void Clear();
    // Runs one request: what TratarResposta returned, or false when a failure was handled by the
    // component's log handler. Engine failures (EFisDFeException, the time-out) keep their text;
    // other errors while sending or reading are raised as TextoFalha + CR LF + their message.
    virtual bool Executar();

    QString SoapVersion;            // prefix of the envelope's elements
    QString SoapEnvelopeAtributtes; // attribute text of the envelope element
    QString HeaderElement;          // element inside the SOAP header; empty: no header
    QString BodyElement;            // element inside the SOAP body
    QString DadosMsg;               // the service's message
    QString EnvelopeSoap;           // the envelope; after Transmitir, exactly the text sent
    QString RetornoWS;              // the raw reply body as received
    QString RetWS;                  // the reply document cut out of RetornoWS
    QString Msg;                    // short result text, filled by the service
    QString URL;
    QString VersaoServico;          // "4.00"
    QString Servico;                // the WSDL namespace of the header and body elements
    QString SoapAction;             // empty: no action parameter is sent
    QString MimeType;               // empty: SOAP 1.2 XML
    QString AuthorizationHeader;
    QString ArqEnv;                 // suffix of the saved request; empty: not saved
    QString ArqResp;                // suffix of the saved reply; empty: not saved
    bool ValidateReturnCode = true; // a non-2xx HTTP status is a transport failure

    // HTTP status of the last exchange (the transport's or OnTransmit's).
    [[nodiscard]] int HTTPResultCode() const { return FHTTPResultCode; }

    // The class name of the service, for messages ("TNFeStatusServico").
    [[nodiscard]] QString NomeClasse() const;

    // No integrator component exists here: always false.
    [[nodiscard]] bool TemIntegrador() const { return false; }
    // The alert format, RetirarAcentos, RetirarEspacos and IdentarXML of Geral and the line-break
    // text of WebServices into a writer's options; the generator form also installs the time-zone
    // setting for the date-times it writes.
    void CopiarOpcoesEscritor(TFisXmlWriterOptions& Opcoes) const;
    void CopiarOpcoesGerador(TFisXmlWriter& Gerador) const;

protected:
    [[nodiscard]] TFisDFe& Owner() const { return FOwner; }
    [[nodiscard]] TConfiguracoes& Configuracoes() const;
    [[nodiscard]] TDFeSSL& SSL() const;

    // The slots of the cycle, in order.
    // Logs a non-empty text; with Exibir, WebServices.Visualizar on and the log handler not
    // having taken it, also hands it to the component's OnExibirMensagem.
    virtual void RegistrarLog(const QString& AMsg, bool Exibir = false);
    // The component's GerarException: raises EFisDFeException unless the log handler took it.
    virtual void LevantarExcecao(const QString& AMsg, const std::exception* E = nullptr);
    // Clear, DefinirURL, DefinirServicoEAction and their checks; an action "*" becomes empty.
    virtual void PrepararServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void PrepararIntegrador();
    virtual void MontarEnvelope();
    virtual void GravarRequisicao();
    virtual void Transmitir();
    [[nodiscard]] virtual bool TratarResposta();
    virtual void GravarRetorno();
    // Runs last, whatever happened after PrepararServico.
    virtual void Concluir();
    // "Erro ao obter resposta do webservice." (+ CR LF + RetornoWS when not empty) when RetWS is empty.
    virtual void ChecarRespostaVazia();
    // The component's namespace + "/wsdl/".
    [[nodiscard]] virtual QString NamespaceWsdl() const;
    // Signs ConteudoXML with the component's certificate into DadosMsg; a signing failure is
    // raised as MsgErro + CR LF + its message (its message alone when MsgErro is empty).
    virtual void AssinarDados(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                              const QString& MsgErro = {}, const QString& SignatureNode = {},
                              const QString& SelectionNamespaces = {}, const QString& IdSignature = {});
    [[nodiscard]] virtual QString TextoResultado() const;
    [[nodiscard]] virtual QString TextoFalha(const std::exception& E) const;
    // TagUF + GerarVersaoDadosSoap.
    [[nodiscard]] virtual QString MontarCabecalho();
    [[nodiscard]] virtual QString GerarVersaoDadosSoap();
    // "<cUF>35</cUF>" with the configured state.
    [[nodiscard]] virtual QString TagUF() const;
    // The settable clock's local time as "yyyymmddhhnnss".
    [[nodiscard]] virtual QString PrefixoArquivos() const;
    // A reply's date-time in the result texts: "dd/mm/yyyy hh:nn:ss", empty for none.
    [[nodiscard]] static QString TextoDataHora(TDateTime d);

    // "... não implementado para: " + the class name.
    void NaoImplementado(const char* operacao);
    // The HTTP status of this service and both codes of the signing object back to 0.
    void ZerarCodigosTransmissao();

private:
    // A request that failed on its way (SSL().CausaFalha() not empty) told to the program's
    // log hook (FalhasTransmissao) with the service and the URL's host.
    void RegistrarFalhaTransmissao() const;

    TFisDFe& FOwner;
    int FHTTPResultCode = 0;
};
