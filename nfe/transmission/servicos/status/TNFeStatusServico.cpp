/*
 * Asks whether the authority's status service is up. The base class drives DefinirServicoEAction,
 * then DefinirDadosMsg builds the request, and TratarResposta copies the answer into the public
 * fields. It may also change the configured wait before a receipt query and correct the receipt
 * time an SVRS server sent. It returns true only for cStat 107.
 */
#include "nfe/transmission/servicos/status/TNFeStatusServico.h"


#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"
#include "nfe/transmission/servicos/status/TConsStatServ.h"
#include "nfe/transmission/servicos/status/TRetConsStatServ.h"

namespace {

// Wall-clock fields as a zone-free value, so that no system zone shifts them.
QDateTime relogio(TDateTime d)
{
    return QDateTime(d.date(), d.time(), Qt::UTC);
}

} // namespace

TNFeStatusServico::TNFeStatusServico(TFisNFe& AOwner) : TNFeWebService(AOwner)
{
    // Called explicitly because a virtual call during base construction would not reach this
    // override.
    TNFeStatusServico::Clear();
}

void TNFeStatusServico::Clear()
{
    TNFeWebService::Clear();
    Status = TStatusFisNFe::stNFeStatusServico;
    Layout = TLayOut::LayNfeStatusServico;
    ArqEnv = QStringLiteral("ped-sta");
    ArqResp = QStringLiteral("sta");

    const TWebServicesConf& ws = ConfiguracoesNFe().WebServices();
    versao.clear();
    tpAmb = ws.Ambiente();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    cUF = ws.UFCodigo();
    dhRecbto = {};
    TMed = 0;
    dhRetorno = {};
    xObs.clear();
}

// Unlike voiding, the Bahia case here replaces a looked-up Servico too.
void TNFeStatusServico::DefinirServicoEAction()
{
    const TConfiguracoesNFe& conf = ConfiguracoesNFe();
    if (conf.Geral().VersaoDF() >= TnfVersaoDF::ve400) {
        if (Servico.isEmpty())
            Servico = NamespaceWsdl() + QStringLiteral("NFeStatusServico4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeStatusServicoNF");
        return;
    }
    // Bahia kept its own service names for normal emission at layout 3.10.
    if (conf.WebServices().UFCodigo() == 29 && conf.Geral().ModeloDF() == TnfModeloDF::moNFe
        && conf.Geral().VersaoDF() == TnfVersaoDF::ve310 && conf.Geral().FormaEmissao() == TFisTipoEmissao::teNormal) {
        Servico = NamespaceWsdl() + QStringLiteral("NfeStatusServico");
        SoapAction = Servico + QStringLiteral("/NfeStatusServicoNF");
    } else {
        Servico = NamespaceWsdl() + QStringLiteral("NfeStatusServico2");
        SoapAction = Servico;
    }
}

void TNFeStatusServico::DefinirDadosMsg()
{
    const TConfiguracoesNFe& conf = ConfiguracoesNFe();
    // The namespace is passed as full attribute text, the group tag is empty, and cUF is always
    // written.
    TConsStatServ pedido(VersaoServico, QStringLiteral("xmlns=\"") + FisNFe().GetNameSpaceURI() + u'"', {}, true);
    pedido.tpAmb = conf.WebServices().Ambiente();
    pedido.cUF = conf.WebServices().UFCodigo();
    DadosMsg = pedido.GerarXML();
}

bool TNFeStatusServico::TratarResposta()
{
    // The result is cut out by the element names of the layouts, and an empty one is stopped
    // before parsing.
    RetWS = RecortarRetorno(RetornoWS, {QStringLiteral("nfeStatusServicoNF2Result"),
                                        QStringLiteral("NfeStatusServicoNFResult"), QStringLiteral("nfeResultMsg")});
    ChecarRespostaVazia();

    TRetConsStatServ resposta;
    resposta.XmlRetorno = RetWS;
    resposta.LerXml();
    versao = resposta.versao;
    tpAmb = resposta.tpAmb;
    verAplic = resposta.verAplic;
    cStat = resposta.cStat;
    xMotivo = resposta.xMotivo;
    cUF = resposta.cUF;
    TMed = resposta.tMed;
    dhRetorno = resposta.dhRetorno;
    xObs = resposta.xObs;
    // The answer's own state is used, since summer time is judged for that state.
    dhRecbto = CorrigirRecebimento(resposta.dhRecbto, resposta.cUF);

    Msg = xMotivo + QStringLiteral("\r\n") + xObs;
    TWebServicesConf& ws = ConfiguracoesNFe().WebServices();
    // TMed is multiplied by 1000, so a TMed of 3 sets a wait of 3000.
    if (ws.AjustaAguardaConsultaRet())
        ws.setAguardarConsultaRet(TMed * 1000);
    return cStat == 107;
}

// The SVRS servers have stamped replies one hour ahead when a state without summer time was
// taken for one in it. Only a stamp more than 50 minutes ahead is that fault; one behind the
// local clock is kept as received.
TDateTime TNFeStatusServico::CorrigirRecebimento(TDateTime recebido, int ufResposta)
{
    if (recebido.isNull())
        return recebido;
    const QString hostSVRS =
        FisNFe().HostSVRS(ConfiguracoesNFe().Geral().ModeloDF(), ConfiguracoesNFe().WebServices().Ambiente());
    // Only replies from the SVRS host for this model and environment are corrected. With no such
    // host, nothing changes.
    if (hostSVRS.isEmpty() || !URL.contains(hostSVRS, Qt::CaseInsensitive))
        return recebido;
    const QDateTime momento = relogio(recebido);
    // Positive when the stamp is ahead of now. At 10:00, a stamp of 11:00 gives 3600, above 3000,
    // so outside summer time it becomes 10:00. A stamp of 10:40 gives 2400 and is kept.
    const qint64 adiante = relogio(TDateTime::agora()).secsTo(momento);
    if (adiante <= 50 * 60 || HorarioDeVeraoEstado(CodigoUFToSigla(ufResposta), recebido))
        return recebido;
    return TDateTime::fromDateTime(momento.addSecs(-3600));
}

QString TNFeStatusServico::TextoResultado() const
{
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nAmbiente: ") + TpAmbToStr(tpAmb)
           + QStringLiteral("\r\nVersão Aplicativo: ") + verAplic + QStringLiteral(" \r\nStatus Código: ")
           + QString::number(cStat) + QStringLiteral("\r\nStatus Descrição: ") + xMotivo + QStringLiteral("\r\nUF: ")
           + CodigoUFToSigla(cUF) + QStringLiteral("\r\nRecebimento: ") + TextoDataHora(dhRecbto)
           + QStringLiteral("\r\nTempo Médio: ") + QString::number(TMed) + QStringLiteral("\r\nRetorno: ")
           + TextoDataHora(dhRetorno) + QStringLiteral("\r\nObservação: ") + xObs + QStringLiteral("\r\n");
}

QString TNFeStatusServico::TextoFalha(const std::exception& E) const
{
    (void)E;
    // Every failure gives the same fixed text; the exception's message is not used.
    return QStringLiteral("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.");
}
