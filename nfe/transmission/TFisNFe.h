#pragma once

// The NF-e and NFC-e engine component: the one object through which the program issues and
// manages its fiscal documents. It owns the configuration, the signing and HTTPS object, the
// services table and the collection of documents being processed (NotasFiscais); it links an
// optional mail component and an optional DANFE printer; it reports its progress through Status
// and OnStatusChange, and builds the NFC-e's QR code, consultation address and contingency key.
// Everything runs on the caller's thread; the component never pumps events. The services, events
// and voiding join it with their issues.

#include <functional>
#include <memory>

#include <QPointer>

#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TFisDFe.h"
#include "nfe/transmission/TFisDFeDANFeReport.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

struct TNFe;
class TCartaCorrecao;
class TEventoNFe;
class TinutNFe;
class TNotasFiscais;
class TWebServices;

class TFisNFe : public TFisDFe
{
public:
    TFisNFe();
    ~TFisNFe() override;

    [[nodiscard]] TConfiguracoesNFe& Configuracoes() const
    {
        return static_cast<TConfiguracoesNFe&>(TFisDFe::Configuracoes());
    }
    [[nodiscard]] TNotasFiscais& NotasFiscais() const { return *FNotasFiscais; }
    // The services facade: one object per tax-authority service.
    [[nodiscard]] TWebServices& WebServices() const { return *FWebServices; }
    // The correction letters EnviarCartaCorrecao sends, the event list EnviarEvento sends (and
    // whose items receive the answers), and a voiding request.
    [[nodiscard]] TCartaCorrecao& CartaCorrecao() const { return *FCartaCorrecao; }
    [[nodiscard]] TEventoNFe& EventoNFe() const { return *FEventoNFe; }
    [[nodiscard]] TinutNFe& InutNFe() const { return *FInutNFe; }

    // The printer, not owned; a destroyed one reads as none. Linking sets the printer's
    // back-reference to this component; replacing clears the old printer's when it points here.
    [[nodiscard]] TFisDFeDANFeReport* DANFE() const { return FDANFE.data(); }
    void setDANFE(TFisDFeDANFeReport* v);

    // Progress: stIdle at creation. SetStatus calls OnStatusChange (with this component) only
    // when the value changes.
    [[nodiscard]] TStatusFisNFe Status() const { return FStatus; }
    void SetStatus(TStatusFisNFe stNewStatus);
    std::function<void(TFisNFe& Sender)> OnStatusChange;

    // "NFe" or "NFCe" from the configured model.
    [[nodiscard]] QString GetNomeModeloDFe() const override;
    // "http://www.portalfiscal.inf.br/nfe".
    [[nodiscard]] QString GetNameSpaceURI() const override;

    // As the generic one, with Status stNFeEmail for the duration and stIdle afterwards, also
    // after a failure.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
                     const QStringList& sCC = {}, const QStringList& Anexos = {},
                     const QByteArray* StreamNFe = nullptr, const QString& NomeArq = {},
                     const QStringList& sReplyTo = {}, const QStringList& sBCC = {}) override;

    // The tax authority's protocol codes: authorised (100, 150), processed (the same two) and
    // cancelled (101, 135, 151, 155).
    [[nodiscard]] static bool CstatConfirmada(int AValue);
    [[nodiscard]] static bool CstatProcessado(int AValue);
    [[nodiscard]] static bool CstatCancelada(int AValue);
    // The authorisation (not the old reception) schema applies: from 3.10 on, except an NFC-e at
    // 3.10 in the state with code 13.
    [[nodiscard]] static bool EhAutorizacao(TnfVersaoDF AVersao, TnfModeloDF AModelo, int AUFCodigo);
    // The schema of a document or request by the first tag it holds (schNfe when none).
    [[nodiscard]] static TSchemaNFe IdentificaSchema(const QString& AXML);

    // Authorisation (TFisNFeAutorizacao.cpp). Enviar signs and validates every document of
    // NotasFiscais and sends them as batch ALote (WebServices().Envia); with Imprimir and a linked
    // DANFE, the confirmed documents are printed. Nothing is sent for an empty collection ("ERRO:
    // Nenhuma NF-e adicionada ao Lote"), more than 50 NF-e or, for the configured model 65, more
    // than 1 NFC-e (the batch-size messages).
    //
    // The result contract. Enviar returns true or raises (EFisDFeException or a subclass), never
    // false. Without a log handler that marks an error handled (the program installs none), true
    // means at least one document is Confirmada. After a raise the services keep their last
    // results and the collection keeps its signed documents, so the caller can save them, query
    // them by NumID or rebuild them for contingency. Enviar below is WebServices().Enviar(),
    // Retorno is WebServices().Retorno().
    //
    // | outcome                              | Enviar                           | Enviar.cStat (Retorno)           | documents                  |
    // |--------------------------------------|----------------------------------|----------------------------------|----------------------------|
    // | authorised: synchronous 104 with     | true                             | sync: the protocol's; async: 103,| protocol and nfeProc in the|
    // | 100/150; asynchronous 103 then 104   |                                  | Retorno.cStat the first          | confirmed; the others keep |
    // | with one or more confirmed           |                                  | protocol's                       | their procNFe cStat, listed|
    // |                                      |                                  |                                  | in Retorno.Msg             |
    // | refused before sending: counts,      | raises the check's message       | 0; HTTP and internal codes 0, no | unchanged                  |
    // | signing, schema, environment, size,  |                                  | OnTransmitError, nothing sent    |                            |
    // | expired certificate, services table  |                                  |                                  |                            |
    // | connection, TLS or HTTP failure      | raises the transport's message   | 0; codes set, OnTransmitError    | unchanged                  |
    // | time-out                             | EFisDFeExceptionTimeOut          | 0; internal code 10060,          | unchanged; may have been   |
    // |                                      | "Connection Time Out"            | OnTransmitError                  | authorised: ask Consultar  |
    // | empty or foreign reply (HTTP 2xx)    | "Erro ao obter resposta do       | 0                                | unchanged                  |
    // |                                      | webservice."                     |                                  |                            |
    // | answered, not authorised (sync 204,  | raises the authority's xMotivo   | that code                        | nothing written (after 103 |
    // | 539, rejections, 110/301/302, 103)   | exactly                          |                                  | Consultar tells the end)   |
    // | asynchronous batch refused (not 103) | raises the reason                | that code                        | unchanged                  |
    // | received, no final answer (105 to    | raises the query's reason or     | 103; Retorno.Recibo = nRec       | unchanged; TNFeRecibo or   |
    // | the end, or the query failed)        | failure                          |                                  | Consultar resumes          |
    // | processed, none confirmed            | "Nota(s) não confirmadas:" and   | 103; Retorno.cStat the first     | each procNFe with its cStat|
    // |                                      | one line per document            | protocol's                       |                            |
    bool Enviar(const QString& ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    bool Enviar(qint64 ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    // The situation query (WebServices().Consulta()) for AChave, after emptying NotasFiscais, or,
    // without a key, for each loaded document in order (each gets its protocol back). True
    // whatever the authority answered: read Consulta's cStat, XMotivo and Protocolo. "ERRO:
    // Nenhuma Nota Fiscal Eletrônica ou Chave Informada!" with neither.
    bool Consultar(const QString& AChave = {}, bool AExtrairEventos = false);
    // Cancels every loaded document: its situation is queried (a refusal raises with the
    // query's message) and one cancellation event with the queried protocol is sent as batch
    // ALote. A failure of the event raises with the event service's reason when it has one,
    // else with its own message. "ERRO: Nenhuma Nota Fiscal Eletrônica Informada!" without
    // documents.
    bool Cancelamento(const QString& AJustificativa, qint64 ALote = 0);

    // Events (TFisNFeEventos.cpp). EnviarEvento sends the 1 to 20 events of EventoNFe as batch
    // idLote: a sequence 0 becomes 1, the environment is the configured one and, with documents
    // loaded, an event takes its issuer CNPJ, key and (for a cancellation) protocol from the
    // loaded document with its key (the first one when it has no key; "Não existe NFe com a
    // chave [<digits>] carregada" when none has it). Raises with the service's reason when the
    // batch is not processed; each event's answer is in its RetInfEvento.
    bool EnviarEvento(qint64 idLote);
    // Replaces the event list with copies of the correction letters of CartaCorrecao and sends it.
    bool EnviarCartaCorrecao(qint64 idLote);
    // Voids a range of the configured model (WebServices().Inutiliza); true, or raises.
    bool Inutilizar(const QString& ACNPJ, const QString& AJustificativa, int AAno, int ASerie, int ANumInicial,
                    int ANumFinal);
    // Queries, asks for or revokes an NFC-e security code; raises with the reason when refused.
    bool AdministrarCSC(const QString& ARaizCNPJ, TnfIndOperacao AIndOP, int AIdCSC, const QString& ACodigoCSC);
    // The event list's request (written first when there is none yet) as UTF-8 bytes.
    bool GravarStream(QByteArray& AStream);
    // E-mails the event list's request as "<digits of the first event's id>-procEventoNFe.xml"
    // with the events' PDF printout.
    void EnviarEmailEvento(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
                           const QStringList& sCC = {}, const QStringList& Anexos = {},
                           const QStringList& sReplyTo = {});

    // The printer's printouts of the component's events and voiding result. Raise "Componente
    // DANFE não associado." without a printer.
    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();

    // DF-e distribution: the service's inputs set (empty where a short form has none), the
    // service run, its message raised through GerarException when it returns false. The reply is
    // in WebServices().DistribuicaoDFe().retDistDFeInt().
    bool DistribuicaoDFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU, const QString& ANSU,
                         const QString& AchNFe = {});
    bool DistribuicaoDFePorUltNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& AultNSU);
    bool DistribuicaoDFePorNSU(int AcUFAutor, const QString& ACNPJCPF, const QString& ANSU);
    bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const QString& ACNPJCPF, const QString& AchNFe);

    // NFC-e QR code and consultation address (TFisNFeQRCode.cpp). Money is written "10.50".
    // The QR version for a layout: veqr000 up to 3.10, else the given one but at least veqr100.
    [[nodiscard]] static TnfVersaoQrCode AjustarVersaoQRCode(TnfVersaoQrCode AVersaoQRCode, TnfVersaoDF AVersaoXML);
    // The QR text of a signed document (its DigestValue) at the configured version. Versions 1
    // and 2 raise EFisNFeException without a CSC; version 3 off-line signs with the certificate.
    [[nodiscard]] QString GetURLQRCode(const TNFe& FNFe);
    // The same from explicit values: versions 0 and 1 give the version-1 text, 2 and 3 the
    // version-2 text with that number in its second field. Versao is the layout version (4.0).
    [[nodiscard]] QString GetURLQRCode(int CUF, TFisTipoAmbiente TipoAmbiente, const QString& AChaveNFe,
                                       const QString& Destinatario, TDateTime DataHoraEmissao,
                                       Currency ValorTotalNF, Currency ValorTotalICMS, const QString& DigestValue,
                                       double Versao);
    // The state's consultation address for the environment and layout version.
    [[nodiscard]] QString GetURLConsultaNFCe(int CUF, TFisTipoAmbiente TipoAmbiente, double Versao);
    // The 36-digit key printed on a DANFE issued in security-form contingency.
    [[nodiscard]] static QString GerarChaveContingencia(const TNFe& FNFe);
    // The check digit of the first 35 digits of the text (other characters skipped); 0 when it
    // holds fewer than 35.
    [[nodiscard]] static int DigitoChaveContingencia(const QString& AChave);

    [[nodiscard]] QString GetURLQRCodeV1(const TNFe& FNFe);
    [[nodiscard]] QString GetURLQRCodeV2(const TNFe& FNFe);
    [[nodiscard]] QString GetURLQRCodeV3(const TNFe& FNFe);

    using TFisDFe::LerServicoDeParams;
    using TFisDFe::LerVersaoDeParams;
    // The base name of the schema of the service's layout; "" for a name no layout has.
    [[nodiscard]] QString SchemaDoServico(const QString& NomeServico) const override;
    // The lookup every NF-e service makes: the configured model, state (or "SVC-AN"/"SVC-RS" when
    // FormaEmissao is teSVCAN/teSVCRS) and environment, from the version of VersaoDF.
    virtual void LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                                    QString& SoapAction);
    // The version of the layout's service in the configured state (never a contingency
    // authority), as "4.00".
    [[nodiscard]] virtual QString LerVersaoDeParams(TLayOut LayOutServico);
    // Full path of the layout's schema file at VersaoServico (or the highest below), or empty.
    [[nodiscard]] virtual QString GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
    // PathSchemas + the event's file prefix (+ the model for the EPEC) + "_v" + the version +
    // ".xsd", whether or not the file is there; empty for version 0.
    [[nodiscard]] virtual QString GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);

    // The host of the shared SVRS authority's status service for a model and environment in the
    // loaded table ("nfe.svrs.rs.gov.br"), or empty; the status reply's clock correction tests it.
    [[nodiscard]] QString HostSVRS(TnfModeloDF Modelo, TFisTipoAmbiente Ambiente);

private:
    // The linked printer; without one raises through GerarException (nullptr when handled).
    [[nodiscard]] TFisDFeDANFeReport* DANFEParaImprimir();
    // The token id and token of the QR hash; raises without a CSC.
    void TokenQRCode(bool idComZeros, QString& idToken, QString& token) const;
    [[nodiscard]] QString URLQRCode(int cUF, TFisTipoAmbiente tpAmb, int versaoQRCode);

    std::unique_ptr<TNotasFiscais> FNotasFiscais;
    std::unique_ptr<TCartaCorrecao> FCartaCorrecao;
    std::unique_ptr<TEventoNFe> FEventoNFe;
    std::unique_ptr<TinutNFe> FInutNFe;
    std::unique_ptr<TWebServices> FWebServices;
    QPointer<TFisDFeDANFeReport> FDANFE;
    TStatusFisNFe FStatus = TStatusFisNFe::stIdle;
};
