#pragma once

// The generic part of the fiscal engine component: it owns the configuration, the signing and
// HTTPS object and the services table with its schema files; it is the single writer of the
// engine's XML files, sends e-mail through a linked mail component, and reports failures through
// its log hook before raising them.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TDFeSSL.h"
#include "platform/net/TFisMail.h"

class TTabelaServicos;

class TFisDFe
{
public:
    // The log hook: a message and the flag by which the handler marks it handled.
    using TEventoGerarLog = std::function<void(const QString& ALogLine, bool& Tratado)>;
    // The transport hooks of the SOAP cycle. OnTransmit sends the envelope itself and answers the
    // reply with both codes; OnTransmitError may ask for a retry or mark the failure handled;
    // OnTransmitted sees the envelope sent (as bytes) and the HTTP status.
    using TEventoTransmit = std::function<void(const QString& Dados, const QString& URL, const QString& SoapAction,
                                               const QString& MimeType, QString& Resposta, int& HTTPResultCode,
                                               int& InternalErrorCode)>;
    using TEventoTransmitError = std::function<void(int HttpError, int InternalError, const QString& URL,
                                                    const QString& DadosEnviados, const QString& SoapAction,
                                                    bool& Retentar, bool& Tratado)>;
    using TEventoTransmitted = std::function<void(const QByteArray& XML, int HTTPResultCode)>;

    TFisDFe();
    virtual ~TFisDFe();
    TFisDFe(const TFisDFe&) = delete;
    TFisDFe& operator=(const TFisDFe&) = delete;

    [[nodiscard]] TConfiguracoes& Configuracoes() const { return *FConfiguracoes; }
    [[nodiscard]] TDFeSSL& SSL() const { return *FSSL; }
    // nullptr while the component is being built (the configuration exists before the object).
    [[nodiscard]] TDFeSSL* SSLSeExistir() const { return FSSL.get(); }

    // The mail component, not owned; a destroyed one reads as none.
    [[nodiscard]] TFisMail* MAIL() const { return FMAIL.data(); }
    void setMAIL(TFisMail* v) { FMAIL = v; }

    TEventoGerarLog OnGerarLog;
    TEventoTransmit OnTransmit;
    TEventoTransmitError OnTransmitError;
    TEventoTransmitted OnTransmitted;
    // Shows a service's result text to the user (with WebServices.Visualizar on). The engine
    // has no windows: the program connects this to its message service; unset, nothing is shown.
    std::function<void(const QString& Mensagem)> OnExibirMensagem;
    // The signing object's before-signing hook, which the component only passes through.
    [[nodiscard]] const TDFeSSL::TEventoAntesDeAssinar& OnAntesDeAssinar() const { return FSSL->OnAntesDeAssinar; }
    void setOnAntesDeAssinar(TDFeSSL::TEventoAntesDeAssinar v) { FSSL->OnAntesDeAssinar = std::move(v); }

    // Hands a non-empty message to OnGerarLog; Tratado tells whether the handler took it.
    void FazerLog(const QString& Msg, bool& Tratado);
    // Logs "ERRO: " + the text and raises EFisDFeException with the text unless the log handler
    // marked it handled (then it returns). The text is Msg; with a caught error, its message when
    // Msg is empty, else Msg + CR LF + its message.
    void GerarException(const QString& Msg, const std::exception* E = nullptr);

    // The engine's one wait (the receipt query's pauses): Clock::wait, which keeps the program's
    // windows painted without letting user input in, and which tests replace.
    static void Aguardar(int ms);

    // The single writer of the engine's files. The folder is NomeArquivo's, else aPath, else
    // PathSalvar; missing folders are made; the content loses every "<-><->" and is written as
    // UTF-8 with the UTF-8 XML declaration (ConteudoEhUTF8 is kept for the callers: text here is
    // always Unicode). Raises through GerarException ("Nome de arquivo não informado", "Erro ao
    // salvar."); false when the log handler took the failure.
    bool Gravar(const QString& NomeArquivo, const QString& ConteudoXML, const QString& aPath = {},
                bool ConteudoEhUTF8 = true);

    // E-mails through MAIL: the message is cleared, addressed to sPara with the subject, the body
    // lines (and the same text without markup as the plain alternative), StreamNFe under NomeArq
    // when given, the files of Anexos, and a copy, blind copy and reply-to per line. Raises
    // "Componente FisMail não associado" without MAIL; the mail's own failures propagate.
    virtual void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem = {},
                             const QStringList& sCC = {}, const QStringList& Anexos = {},
                             const QByteArray* StreamNFe = nullptr, const QString& NomeArq = {},
                             const QStringList& sReplyTo = {}, const QStringList& sBCC = {});

    // "" here; "NFe" or "NFCe" for the NF-e component.
    [[nodiscard]] virtual QString GetNomeModeloDFe() const;
    // "" here; the NF-e namespace for the NF-e component.
    [[nodiscard]] virtual QString GetNameSpaceURI() const;

    // The services table and the schema files (TTabelaServicos does the work; these slots let a
    // component change a step). Versions are numbers: 4.00 is 4.0. The lookups raise
    // EFisDFeException as TTabelaServicos says.

    // Fills Params from the override file or the resource when empty and reads the table from it;
    // with SomenteSeNaoCarregada a loaded table is kept.
    virtual void CarregarTabelaServicos(bool SomenteSeNaoCarregada = false);
    // The schema base name of a service ("consStatServ"); "" here.
    [[nodiscard]] virtual QString SchemaDoServico(const QString& NomeServico) const;
    // "consCad_v2.00.xsd" gives "2.00".
    [[nodiscard]] virtual QString VersaoNoNomeSchema(const QString& NomeArquivo) const;
    // 4.0 gives "4.00", whatever the locale.
    [[nodiscard]] virtual QString TextoVersaoSchema(double Versao) const;
    // "4.00" gives 4.0; a text that is no number gives 0.
    [[nodiscard]] virtual double NumeroVersaoSchema(const QString& Texto) const;
    // The schema file of a base name at Versao, else the highest version not above it (Versao
    // becomes its version, 0 when none): full path in Arquivo, or empty.
    virtual void LocalizarArquivoSchema(const QString& NomeSchema, double& Versao, QString& Arquivo);
    // The short form's version and URL.
    [[nodiscard]] virtual double LerVersaoDeParams(const QString& ModeloDFe, const QString& UF,
                                                   TFisTipoAmbiente TipoAmbiente, const QString& NomeServico,
                                                   double VersaoBase);
    [[nodiscard]] virtual QString LerURLDeParams(const QString& ModeloDFe, const QString& UF,
                                                 TFisTipoAmbiente TipoAmbiente, const QString& NomeServico,
                                                 double VersaoBase);
    // The address, WSDL namespace and SOAP action of a service for a model ("NFe", "NFCe"), a
    // state or authority ("SP", "SVRS", "SVC-AN", "AN") and an environment; Versao goes in as the
    // version wanted and comes out as the version the service speaks.
    virtual void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                    const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                                    QString& SoapAction);
    virtual void LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                    const QString& NomeServico, double& Versao, QString& URL);
    // The best key for a service in one section, and the same for the WSDL and SOAP sections.
    virtual void LerServicoChaveDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                                         QString& URL);
    virtual void LerDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                             QString& Servico);

    // "_v", between a schema's base name and its version.
    [[nodiscard]] const QString& SeparadorVersao() const { return FSeparadorVersao; }

protected:
    // The creation step of the configuration, which the NF-e component replaces.
    using NovaConfiguracao = std::unique_ptr<TConfiguracoes> (*)(TFisDFe&);
    explicit TFisDFe(NovaConfiguracao criar);

    [[nodiscard]] TTabelaServicos& TabelaServicos() const { return *FTabelaServicos; }

private:
    std::unique_ptr<TConfiguracoes> FConfiguracoes;
    std::unique_ptr<TDFeSSL> FSSL;
    std::unique_ptr<TTabelaServicos> FTabelaServicos;
    QPointer<TFisMail> FMAIL;
    QString FSeparadorVersao = QStringLiteral("_v");
};
