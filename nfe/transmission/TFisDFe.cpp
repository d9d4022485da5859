/*
 * Holds the generic fiscal engine. The constructor runs a creation step for the configuration,
 * copies its certificate, proxy, timeout and library settings into a new signing object, and then
 * builds the services table; the lookups and schema helpers below forward to that table. Failures
 * take one path: FazerLog offers a message to OnGerarLog, and GerarException logs it and throws
 * EFisDFeException only when no handler took it. Once a handler marks a failure handled, Gravar
 * returns false and EnviarEmail returns without sending.
 */
#include "nfe/transmission/TFisDFe.h"

#include "platform/money/Clock.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

#include "nfe/model/codes/EFisException.h"
#include "nfe/transmission/TArquivosConf.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TGeralConf.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/TextoXmlUTF8.h"
#include "nfe/transmission/tabela/TTabelaServicos.h"
#include "platform/money/Errors.h"

namespace {

// The text of a caught failure: the engine's and the platform's carry theirs in Portuguese.
QString mensagemDe(const std::exception& e)
{
    // Engine errors are checked before platform errors; only an error that is neither falls back
    // to what(), read as UTF-8.
    if (const auto* fis = dynamic_cast<const EFisException*>(&e))
        return fis->mensagem();
    if (const auto* plataforma = dynamic_cast<const PlatformError*>(&e))
        return plataforma->mensagem();
    return QString::fromUtf8(e.what());
}

// A body without its markup, for the plain alternative: every "<...>" goes.
QString semMarcacao(const QString& texto)
{
    // Static, so the pattern is compiled once. "[^>]*" stops at the first ">", so "<b>Oi</b>
    // <i>x</i>" becomes "Oi x".
    static const QRegularExpression marcacao(QStringLiteral("<[^>]*>"));
    return QString(texto).remove(marcacao);
}

// The default creation step. TFisNFe passes its own step, which builds a TConfiguracoesNFe.
std::unique_ptr<TConfiguracoes> configuracaoPadrao(TFisDFe& owner)
{
    return std::make_unique<TConfiguracoes>(&owner);
}

} // namespace

TFisDFe::TFisDFe() : TFisDFe(configuracaoPadrao)
{
}

TFisDFe::TFisDFe(NovaConfiguracao criar)
{
    // Runs before FSSL exists, so anything the new configuration does with its owner during
    // creation sees SSLSeExistir() as nullptr.
    FConfiguracoes = criar(*this);
    FSSL = std::make_unique<TDFeSSL>();
    // The signing object starts with what the configuration holds; later changes are pushed.
    const TCertificadosConf& cert = FConfiguracoes->Certificados();
    FSSL->setURLPFX(cert.URLPFX());
    FSSL->setArquivoPFX(cert.ArquivoPFX());
    FSSL->setDadosPFX(cert.DadosPFX());
    FSSL->setNumeroSerie(cert.NumeroSerie());
    FSSL->setSenha(cert.Senha());
    FSSL->setVerificarValidade(cert.VerificarValidade());
    const TWebServicesConf& ws = FConfiguracoes->WebServices();
    FSSL->setProxyHost(ws.ProxyHost());
    FSSL->setProxyPort(ws.ProxyPort());
    FSSL->setProxyUser(ws.ProxyUser());
    FSSL->setProxyPass(ws.ProxyPass());
    FSSL->setTimeOut(ws.TimeOut());
    FSSL->setTimeOutPorThread(ws.TimeOutPorThread());
    FSSL->setSSLType(ws.SSLType());
    FSSL->setArquivoCA(ws.ArquivoCA());
    FSSL->setArquivoCAAdicional(ws.ArquivoCAAdicional());
    const TGeralConf& geral = FConfiguracoes->Geral();
    FSSL->setSSLCryptLib(geral.SSLCryptLib());
    FSSL->setSSLHttpLib(geral.SSLHttpLib());
    FSSL->setSSLXmlSignLib(geral.SSLXmlSignLib());
    // Built last, after the signing object has its settings, and given the whole component.
    FTabelaServicos = std::make_unique<TTabelaServicos>(*this);
}

TFisDFe::~TFisDFe()
{
    // Frees in a fixed order: the signing object, then the configuration, then the services table.
    // Plain member destruction would run in reverse declaration order instead.
    FSSL.reset();
    FConfiguracoes.reset();
    FTabelaServicos.reset();
}

void TFisDFe::FazerLog(const QString& Msg, bool& Tratado)
{
    // Reset first, so that with no hook or an empty message the caller sees the message as not
    // handled.
    Tratado = false;
    if (!Msg.isEmpty() && OnGerarLog)
        OnGerarLog(Msg, Tratado);
}

void TFisDFe::GerarException(const QString& Msg, const std::exception* E)
{
    QString texto = Msg;
    // For example, Msg "Erro ao salvar." with an error whose text is "X" gives "Erro ao
    // salvar.\r\nX"; with Msg empty the text is just "X".
    if (E != nullptr)
        texto = Msg.isEmpty() ? mensagemDe(*E) : Msg + QStringLiteral("\r\n") + mensagemDe(*E);
    bool tratado = false;
    FazerLog(QStringLiteral("ERRO: ") + texto, tratado);
    // When the hook handled the message, control returns to the caller, which must be ready to go
    // on after the failure.
    if (!tratado)
        throw EFisDFeException(texto);
}

bool TFisDFe::Gravar(const QString& NomeArquivo, const QString& ConteudoXML, const QString& aPath,
                     bool ConteudoEhUTF8)
{
    // Text in memory is Unicode: whatever the caller says, it is written as declared UTF-8.
    (void)ConteudoEhUTF8;
    // Only "/" splits the folder from the name. "a/b/x.xml" gives barra 3, name "x.xml" and folder
    // "a/b/". "x.xml" gives barra -1, so mid(0) is the whole name and left(0) is an empty folder,
    // which falls to aPath and then to PathSalvar. "a/b/" leaves an empty name.
    const qsizetype barra = NomeArquivo.lastIndexOf(u'/');
    const QString nome = NomeArquivo.mid(barra + 1);
    if (nome.isEmpty()) {
        GerarException(QStringLiteral("Nome de arquivo não informado"));
        return false;
    }
    try {
        QString pasta = NomeArquivo.left(barra + 1);
        if (pasta.isEmpty())
            pasta = aPath;
        if (pasta.isEmpty())
            pasta = FConfiguracoes->Arquivos().PathSalvar();
        // Makes the joined path right: folder "saida" and name "x.xml" become "saida/x.xml".
        if (!pasta.endsWith(u'/'))
            pasta += u'/';
        QString conteudo = ConteudoXML;
        conteudo.remove(QStringLiteral("<-><->"));
        conteudo = NormalizarXmlUTF8(conteudo);

        // mkpath also succeeds when the folder already exists, so only a real failure to create it
        // raises.
        if (!QDir().mkpath(pasta))
            throw InputOutputError(QStringLiteral("Não foi possível criar a pasta ") + pasta);
        // Written beside and renamed over the old file: a failure never leaves half a document.
        QSaveFile arquivo(pasta + nome);
        // The chain stops at the first failing step. Without commit the temporary file is
        // discarded and the old file stays.
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo.toUtf8()) < 0 || !arquivo.commit())
            throw InputOutputError(QStringLiteral("Não foi possível gravar o arquivo ") + pasta + nome + QStringLiteral(": ")
                                   + arquivo.errorString());
        return true;
    } catch (const EFisDFeException& e) {
        // An EFisDFeException from the steps inside is logged again and rethrown unchanged unless
        // the handler takes it, so it keeps its own text without the "Erro ao salvar." prefix.
        bool tratado = false;
        FazerLog(QStringLiteral("ERRO: ") + e.mensagem(), tratado);
        if (!tratado)
            throw;
    } catch (const std::exception& e) {
        // Any other std::exception is reported as "Erro ao salvar.", then CR LF, then its own
        // message.
        GerarException(QStringLiteral("Erro ao salvar."), &e);
    }
    return false;
}

void TFisDFe::EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                          const QStringList& sCC, const QStringList& Anexos, const QByteArray* StreamNFe,
                          const QString& NomeArq, const QStringList& sReplyTo, const QStringList& sBCC)
{
    // MAIL() reads a destroyed mail component as nullptr, so this also covers one deleted after
    // setMAIL.
    TFisMail* mail = MAIL();
    if (mail == nullptr) {
        GerarException(QStringLiteral("Componente FisMail não associado"));
        return;
    }
    // Clearing first drops addresses left from an earlier send. Attachments are cleared separately
    // below, before the new ones are added.
    mail->Clear();
    mail->addAddress(sPara);
    mail->setSubject(sAssunto);
    // With no lines, the body stays as Clear left it. Otherwise the lines are joined with CR LF,
    // and the plain alternative is the same text without tags.
    if (!sMensagem.isEmpty()) {
        const QString corpo = sMensagem.join(QStringLiteral("\r\n"));
        mail->setBody(corpo);
        mail->setAltBody(semMarcacao(corpo));
    }
    mail->clearAttachments();
    // The in-memory document is attached first under NomeArq, then the files of Anexos in order.
    if (StreamNFe != nullptr)
        mail->addAttachment(NomeArq, *StreamNFe);
    for (const QString& anexo : Anexos)
        mail->addAttachment(anexo);
    for (const QString& endereco : sCC)
        mail->addCC(endereco);
    for (const QString& endereco : sBCC)
        mail->addBCC(endereco);
    for (const QString& endereco : sReplyTo)
        mail->addReplyTo(endereco);
    // Failures of the send itself are not caught here and reach the caller.
    mail->Enviar();
}

// Empty for the generic component; subclasses override this and the namespace below.
QString TFisDFe::GetNomeModeloDFe() const
{
    return {};
}

QString TFisDFe::GetNameSpaceURI() const
{
    return {};
}

void TFisDFe::CarregarTabelaServicos(bool SomenteSeNaoCarregada)
{
    // With SomenteSeNaoCarregada false, the table is read again even when it is already loaded.
    FTabelaServicos->Carregar(SomenteSeNaoCarregada);
}

QString TFisDFe::SchemaDoServico(const QString& NomeServico) const
{
    (void)NomeServico;
    return {};
}

QString TFisDFe::VersaoNoNomeSchema(const QString& NomeArquivo) const
{
    // Uses this component's separator, "_v".
    return TTabelaServicos::VersaoNoNome(NomeArquivo, FSeparadorVersao);
}

QString TFisDFe::TextoVersaoSchema(double Versao) const
{
    return TTabelaServicos::TextoVersao(Versao);
}

double TFisDFe::NumeroVersaoSchema(const QString& Texto) const
{
    return TTabelaServicos::NumeroVersao(Texto);
}

void TFisDFe::LocalizarArquivoSchema(const QString& NomeSchema, double& Versao, QString& Arquivo)
{
    FTabelaServicos->LocalizarArquivoSchema(NomeSchema, Versao, Arquivo);
}

double TFisDFe::LerVersaoDeParams(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                  const QString& NomeServico, double VersaoBase)
{
    QString url;
    // VersaoBase is a by-value copy, so the lookup overwrites it with the version the service
    // speaks, and that value is returned. The URL is thrown away.
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
    return VersaoBase;
}

QString TFisDFe::LerURLDeParams(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                const QString& NomeServico, double VersaoBase)
{
    QString url;
    // The same lookup, keeping only the URL and dropping the version found.
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
    return url;
}

void TFisDFe::LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                 const QString& NomeServico, double& Versao, QString& URL, QString& Servico,
                                 QString& SoapAction)
{
    FTabelaServicos->LerServico(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, Servico, SoapAction);
}

void TFisDFe::LerServicoDeParams(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                 const QString& NomeServico, double& Versao, QString& URL)
{
    // The service namespace and SOAP action are read and discarded.
    QString servico;
    QString soapAction;
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, soapAction);
}

void TFisDFe::LerServicoChaveDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao,
                                      QString& URL)
{
    FTabelaServicos->LerServicoChave(NomeSessao, NomeServico, Versao, URL);
}

void TFisDFe::LerDeParams(const QString& NomeSessao, const QString& NomeServico, double& Versao, QString& Servico)
{
    // The same lookup as LerServicoChaveDeParams, with the fourth value landing in Servico.
    // NomeSessao picks which section is read.
    FTabelaServicos->LerServicoChave(NomeSessao, NomeServico, Versao, Servico);
}

void TFisDFe::Aguardar(int ms)
{
    Clock::wait(ms);
}
