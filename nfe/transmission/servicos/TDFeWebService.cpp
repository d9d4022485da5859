/*
 * Base of every web-service call to a tax authority. Executar runs a fixed sequence of virtual
 * steps that subclasses fill in (URL, service and action, payload, reply handling). This code
 * builds the SOAP envelope, saves request and reply traces, transmits through the owner's hook or
 * its SSL transport, and routes failures through the owner. Request state (DadosMsg, EnvelopeSoap,
 * RetornoWS, RetWS) lives in the object and is reset at the start of each run. The owner supplies
 * configuration, logging, saving and exception raising, and the base versions of the required
 * steps report "não implementado".
 */
#include "nfe/transmission/servicos/TDFeWebService.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

#include <QFile>
#include <QUrl>

#include "nfe/model/util/FusoHorario.h"
#include "nfe/model/xml/TFisXmlWriter.h"
#include "nfe/model/xml/TFisXmlWriterOptions.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConf.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TFisDFe.h"
#include "nfe/transmission/TGeralConf.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/servicos/FalhasTransmissao.h"
#include "platform/money/Clock.h"
#include "platform/money/TDateTime.h"

namespace {

// The prefix of a saved request or reply file (ending `arquivo`) that no earlier exchange used
// in the save folder: the prefix itself, else the prefix and "-2", "-3", ... A trace is never
// written over another.
QString nomeLivre(const QString& pasta, const QString& prefixo, const QString& arquivo)
{
    // n starts at 1, so the first try is the bare prefix. The loop ends only when neither the
    // plain file nor the "-soap" file exists: with both taken for the prefix, it returns prefix-2.
    for (int n = 1;; ++n) {
        const QString nome = n == 1 ? prefixo : prefixo + u'-' + QString::number(n);
        const QString base = pasta + nome + u'-' + arquivo;
        if (!QFile::exists(base + QStringLiteral(".xml")) && !QFile::exists(base + QStringLiteral("-soap.xml")))
            return nome;
    }
}

// The socket time-out code of the transport (TDFeSSL::InternalErrorCode).
constexpr int ERRO_TEMPO_ESGOTADO = 10060;

const QString DECLARACAO_UTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

bool temAssinatura(const QString& xml)
{
    // The test ignores letter case, so "<Signature" counts; it looks at the text only.
    return xml.contains(QStringLiteral("<signature"), Qt::CaseInsensitive);
}

} // namespace

TDFeWebService::TDFeWebService(TFisDFe& AOwner)
    : SoapVersion(QStringLiteral("soap12")),
      SoapEnvelopeAtributtes(QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                            "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"")),
      HeaderElement(QStringLiteral("nfeCabecMsg")),
      BodyElement(QStringLiteral("nfeDadosMsg")),
      FOwner(AOwner)
{
    // Qualified call: a virtual call from the constructor would run this version anyway, and every
    // request field starts empty.
    TDFeWebService::Clear();
}

TDFeWebService::~TDFeWebService() = default;

TConfiguracoes& TDFeWebService::Configuracoes() const
{
    return FOwner.Configuracoes();
}

TDFeSSL& TDFeWebService::SSL() const
{
    return FOwner.SSL();
}

QString TDFeWebService::NomeClasse() const
{
    const char* mangled = typeid(*this).name();
    int estado = 0;
    const std::unique_ptr<char, decltype(&std::free)> nome(abi::__cxa_demangle(mangled, nullptr, nullptr, &estado),
                                                           &std::free);
    // If demangling fails, the raw type name is used. For "ns::TNFeConsulta", lastIndexOf finds
    // the "::", mid(+1) leaves ":TNFeConsulta" and the colon is removed; a name without "::" is
    // kept whole.
    QString texto = QString::fromLatin1(estado == 0 && nome ? nome.get() : mangled);
    // A class inside a namespace is named by its own name only.
    return texto.mid(texto.lastIndexOf(QStringLiteral("::")) + 1).remove(u':');
}

void TDFeWebService::Clear()
{
    DadosMsg.clear();
    RetornoWS.clear();
    RetWS.clear();
    Msg.clear();
}

bool TDFeWebService::Executar()
{
    // Never a default environment: a request without one is refused before it is built, and
    // the results of the last request do not stand as this one's.
    const TWebServicesConf& ws = Configuracoes().WebServices();
    if (!ws.AmbienteDefinido()) {
        Clear();
        throw EFisDFeException(ws.MotivoSemAmbiente());
    }
    RegistrarLog(QStringLiteral("Inicio ") + NomeClasse());
    // Runs before the try, so a failure while preparing the URL or the service propagates without
    // Concluir.
    PrepararServico();

    bool resultado = false;
    try {
        // The order matters: the payload must exist before the envelope wraps it, and the envelope
        // before it is saved and sent.
        DefinirDadosMsg();
        if (TemIntegrador())
            PrepararIntegrador();
        MontarEnvelope();
        GravarRequisicao();

        try {
            Transmitir();
            // The reply is logged and saved also when reading it failed, so it stays on disk.
            try {
                // OnTransmitted receives the request envelope and the HTTP code, and only after
                // the reply was handled without an exception.
                resultado = TratarResposta();
                if (FOwner.OnTransmitted)
                    FOwner.OnTransmitted(EnvelopeSoap.toUtf8(), FHTTPResultCode);
            } catch (...) {
                RegistrarLog(TextoResultado(), true);
                GravarRetorno();
                throw;
            }
            RegistrarLog(TextoResultado(), true);
            GravarRetorno();
        } catch (const EFisDFeException& e) {
            bool tratado = false;
            FOwner.FazerLog(QStringLiteral("ERRO: ") + e.mensagem(), tratado);
            if (!tratado)
                throw;
            resultado = false;
        } catch (const std::exception& e) {
            resultado = false;
            // Other standard exceptions go to the owner together with the subclass's failure text,
            // which is empty in the base class.
            LevantarExcecao(TextoFalha(e), &e);
        }
    } catch (...) {
        // Concluir runs once on every path, before the exception leaves.
        Concluir();
        throw;
    }
    Concluir();
    return resultado;
}

void TDFeWebService::RegistrarLog(const QString& AMsg, bool Exibir)
{
    // Empty messages are dropped, which makes the base TextoResultado and TextoFalha log nothing.
    if (AMsg.isEmpty())
        return;
    bool tratado = false;
    FOwner.FazerLog(AMsg, tratado);
    // The message is shown only when the log did not handle it, it is marked for display, viewing
    // is enabled and a handler is installed.
    if (!tratado && Exibir && Configuracoes().WebServices().Visualizar() && FOwner.OnExibirMensagem)
        FOwner.OnExibirMensagem(AMsg);
}

void TDFeWebService::LevantarExcecao(const QString& AMsg, const std::exception* E)
{
    FOwner.GerarException(AMsg, E);
}

void TDFeWebService::PrepararServico()
{
    Clear();
    // Each definer is checked right after it runs; the base DefinirURL itself reports "não
    // implementado".
    DefinirURL();
    if (URL.isEmpty())
        LevantarExcecao(QStringLiteral("URL não definida para: ") + NomeClasse());
    DefinirServicoEAction();
    if (Servico.isEmpty())
        LevantarExcecao(QStringLiteral("Servico não definido para: ") + NomeClasse());
    // After these checks, an action of "*" is cleared.
    if (SoapAction.isEmpty())
        LevantarExcecao(QStringLiteral("SoapAction não definido para: ") + NomeClasse());
    // The services table's "*" stands for an empty action: none is sent.
    if (SoapAction == u"*")
        SoapAction.clear();
}

void TDFeWebService::NaoImplementado(const char* operacao)
{
    LevantarExcecao(QLatin1StringView(operacao) + QStringLiteral(" não implementado para: ") + NomeClasse());
}

void TDFeWebService::ZerarCodigosTransmissao()
{
    FHTTPResultCode = 0;
    SSL().ZerarCodigos();
}

void TDFeWebService::DefinirServicoEAction()
{
    Servico.clear();
    SoapAction.clear();
    NaoImplementado("DefinirServicoEAction");
}

void TDFeWebService::DefinirURL()
{
    NaoImplementado("DefinirURL");
}

void TDFeWebService::DefinirDadosMsg()
{
    DadosMsg.clear();
    NaoImplementado("DefinirDadosMsg");
}

void TDFeWebService::PrepararIntegrador()
{
}

void TDFeWebService::MontarEnvelope()
{
    const QString& p = SoapVersion;
    QString texto = u'<' + p + QStringLiteral(":Envelope ") + SoapEnvelopeAtributtes + u'>';
    // An empty HeaderElement leaves the Header out, and MontarCabecalho is then not called.
    if (!HeaderElement.isEmpty())
        texto += u'<' + p + QStringLiteral(":Header><") + HeaderElement + QStringLiteral(" xmlns=\"") + Servico
                 + QStringLiteral("\">") + MontarCabecalho() + QStringLiteral("</") + HeaderElement + QStringLiteral("></")
                 + p + QStringLiteral(":Header>");
    // With SoapVersion "soap12" this gives "<soap12:Envelope ...><soap12:Header><nfeCabecMsg
    // xmlns=Servico>header</nfeCabecMsg></soap12:Header><soap12:Body><nfeDadosMsg
    // xmlns=Servico>DadosMsg</nfeDadosMsg></soap12:Body></soap12:Envelope>".
    texto += u'<' + p + QStringLiteral(":Body><") + BodyElement + QStringLiteral(" xmlns=\"") + Servico
             + QStringLiteral("\">") + DadosMsg + QStringLiteral("</") + BodyElement + QStringLiteral("></") + p
             + QStringLiteral(":Body></") + p + QStringLiteral(":Envelope>");
    EnvelopeSoap = texto;
}

void TDFeWebService::GravarRequisicao()
{
    // A service without ArqEnv saves no request trace.
    if (ArqEnv.isEmpty())
        return;
    // One free prefix serves both the payload file and the envelope file, so the two traces of a
    // request share it.
    const QString prefixo = nomeLivre(Configuracoes().Arquivos().PathSalvar(), PrefixoArquivos(), ArqEnv);
    if (Configuracoes().Geral().Salvar())
        FOwner.Gravar(prefixo + u'-' + ArqEnv + QStringLiteral(".xml"), DadosMsg, {}, temAssinatura(DadosMsg));
    if (Configuracoes().WebServices().Salvar())
        FOwner.Gravar(prefixo + u'-' + ArqEnv + QStringLiteral("-soap.xml"), EnvelopeSoap, {},
                      temAssinatura(EnvelopeSoap));
}

void TDFeWebService::Transmitir()
{
    RetWS.clear();
    RetornoWS.clear();

    const TCertificadosConf& certificado = Configuracoes().Certificados();
    // The expiry check runs only when a certificate is configured by serial number, PFX data or
    // PFX file, and validity checking is on; it compares the transport's expiry date with now.
    if ((!certificado.NumeroSerie().isEmpty() || !certificado.DadosPFX().isEmpty()
         || !certificado.ArquivoPFX().isEmpty())
        && certificado.VerificarValidade()) {
        const TDateTime vencimento = SSL().CertDataVenc();
        if (vencimento < TDateTime::agora())
            throw EFisDFeException(QStringLiteral("Data de Validade do Certificado já expirou: ")
                                   + vencimento.date().toString(QStringLiteral("dd/MM/yyyy")));
    }

    // Sent as UTF-8, declared so, unless the envelope is signed (its bytes must stay as signed).
    if ((MimeType.isEmpty() || MimeType.contains(QStringLiteral("xml"), Qt::CaseInsensitive))
        && !EnvelopeSoap.isEmpty() && !temAssinatura(EnvelopeSoap))
        EnvelopeSoap = DECLARACAO_UTF8 + EnvelopeSoap;

    // The whole send repeats while the error handler asks to retry, and each pass starts from
    // cleared replies and codes.
    bool retentar = false;
    do {
        retentar = false;
        bool tratado = false;
        RetWS.clear();
        RetornoWS.clear();
        FHTTPResultCode = 0;
        int erroInterno = 0;
        try {
            // An OnTransmit hook replaces the SSL transport completely; a non-zero internal error
            // it reports is raised as "Erro ao Transmitir".
            if (FOwner.OnTransmit) {
                QString resposta;
                FOwner.OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, resposta, FHTTPResultCode, erroInterno);
                RetornoWS = resposta;
                if (erroInterno != 0)
                    throw EFisDFeException(QStringLiteral("Erro ao Transmitir"));
            } else {
                try {
                    RetornoWS = SSL().Enviar(EnvelopeSoap, URL, SoapAction, MimeType, AuthorizationHeader,
                                             ValidateReturnCode);
                } catch (...) {
                    // The codes are taken from the transport before rethrowing, so the error
                    // handler and the failure log see them.
                    FHTTPResultCode = SSL().HTTPResultCode();
                    erroInterno = SSL().InternalErrorCode();
                    RegistrarFalhaTransmissao();
                    throw;
                }
                // After a send that raised nothing, the failure is still recorded when the
                // transport reports a cause, as with an HTTP error status the service reads
                // itself.
                FHTTPResultCode = SSL().HTTPResultCode();
                erroInterno = SSL().InternalErrorCode();
                // An HTTP error status the service reads itself (without ValidateReturnCode).
                RegistrarFalhaTransmissao();
            }
        } catch (const std::exception&) {
            // The handler may set retentar to send again or tratado to swallow the error. A
            // handled error without retry ends the loop with whatever reply was left, possibly
            // empty.
            if (FOwner.OnTransmitError)
                FOwner.OnTransmitError(FHTTPResultCode, erroInterno, URL, EnvelopeSoap, SoapAction, retentar, tratado);
            // A time-out is final, whatever the handler asked.
            if (erroInterno == ERRO_TEMPO_ESGOTADO)
                throw EFisDFeExceptionTimeOut(QStringLiteral("Connection Time Out"));
            if (!retentar && !tratado)
                throw;
        }
    } while (retentar);
}

void TDFeWebService::RegistrarFalhaTransmissao() const
{
    const QString causa = SSL().CausaFalha();
    // Nothing is recorded when the transport gives no cause.
    if (causa.isEmpty())
        return;
    // The service as the authority names it: the last segment of its WSDL namespace.
    QString servico = Servico.section(u'/', -1, -1, QString::SectionSkipEmpty);
    // A Servico ending in "/wsdl/NFeAutorizacao4" gives "NFeAutorizacao4", and SectionSkipEmpty
    // passes over a trailing slash. An empty Servico falls back to the class name.
    if (servico.isEmpty())
        servico = NomeClasse();
    // Only the host part of URL is recorded.
    FalhasTransmissao::Registrar({servico, QUrl(URL).host(), causa});
}

bool TDFeWebService::TratarResposta()
{
    NaoImplementado("TratarResposta");
    return false;
}

void TDFeWebService::GravarRetorno()
{
    // The prefix is computed again here: a service may name its reply files after the reply.
    if (ArqResp.isEmpty())
        return;
    // Asked again: a service may name its reply files after the reply.
    const QString prefixo = nomeLivre(Configuracoes().Arquivos().PathSalvar(), PrefixoArquivos(), ArqResp);
    if (Configuracoes().Geral().Salvar())
        FOwner.Gravar(prefixo + u'-' + ArqResp + QStringLiteral(".xml"), RetWS, {}, true);
    if (Configuracoes().WebServices().Salvar())
        FOwner.Gravar(prefixo + u'-' + ArqResp + QStringLiteral("-soap.xml"), RetornoWS, {}, true);
}

void TDFeWebService::Concluir()
{
}

void TDFeWebService::ChecarRespostaVazia()
{
    // Only RetWS, the reply document cut from the envelope, is tested. When there is a raw reply,
    // it is appended to the message after a CR LF.
    if (!RetWS.isEmpty())
        return;
    QString texto = QStringLiteral("Erro ao obter resposta do webservice.");
    if (!RetornoWS.isEmpty())
        texto += QStringLiteral("\r\n") + RetornoWS;
    LevantarExcecao(texto);
}

QString TDFeWebService::NamespaceWsdl() const
{
    // The owner's namespace URI plus "/wsdl/".
    return FOwner.GetNameSpaceURI() + QStringLiteral("/wsdl/");
}

void TDFeWebService::AssinarDados(const QString& ConteudoXML, const QString& docElement, const QString& infElement,
                                  const QString& MsgErro, const QString& SignatureNode,
                                  const QString& SelectionNamespaces, const QString& IdSignature)
{
    try {
        // DadosMsg receives the signed text; a signing failure is reported with MsgErro and the
        // original exception as its cause.
        DadosMsg = SSL().Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
    } catch (const std::exception& e) {
        LevantarExcecao(MsgErro, &e);
    }
}

QString TDFeWebService::TextoResultado() const
{
    return {};
}

QString TDFeWebService::TextoFalha(const std::exception& E) const
{
    (void)E;
    return {};
}

QString TDFeWebService::MontarCabecalho()
{
    // The header is the state code element followed by the subclass's version data; the base
    // GerarVersaoDadosSoap reports "não implementado".
    return TagUF() + GerarVersaoDadosSoap();
}

QString TDFeWebService::GerarVersaoDadosSoap()
{
    NaoImplementado("GerarVersaoDadosSoap");
    return {};
}

QString TDFeWebService::TagUF() const
{
    // With UFCodigo 35 this gives "<cUF>35</cUF>".
    return QStringLiteral("<cUF>%1</cUF>").arg(Configuracoes().WebServices().UFCodigo());
}

QString TDFeWebService::PrefixoArquivos() const
{
    // Fourteen digits, down to the second. Two exchanges in the same second get the same prefix,
    // and nomeLivre then adds "-2".
    return Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString TDFeWebService::TextoDataHora(TDateTime d)
{
    // A null date gives an empty string, not a zero date.
    if (d.isNull())
        return {};
    return d.date().toString(QStringLiteral("dd/MM/yyyy")) + u' ' + d.time().toString(QStringLiteral("HH:mm:ss"));
}

void TDFeWebService::CopiarOpcoesEscritor(TFisXmlWriterOptions& Opcoes) const
{
    const TGeralConf& geral = Configuracoes().Geral();
    Opcoes.FormatoAlerta = geral.FormatoAlerta();
    Opcoes.RetirarAcentos = geral.RetirarAcentos();
    Opcoes.RetirarEspacos = geral.RetirarEspacos();
    Opcoes.IdentarXML = geral.IdentarXML();
    Opcoes.QuebraLinha = Configuracoes().WebServices().QuebradeLinha();
}

void TDFeWebService::CopiarOpcoesGerador(TFisXmlWriter& Gerador) const
{
    CopiarOpcoesEscritor(Gerador.Opcoes());
    // Besides the writer options, the configured time zone is installed through
    // InstalarTimeZoneConf.
    InstalarTimeZoneConf(Configuracoes().WebServices().TimeZoneConf());
}
