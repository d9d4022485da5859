/*
 * Runs the taxpayer-register query against one state's web service. Clear sets the status, layout
 * and file names. DefinirURL finds the endpoint for the state asked, DefinirDadosMsg builds the
 * ConsCad request from the single identifier the setters keep, and TratarResposta reads the answer
 * into a TRetConsCad and copies its header. For Mato Grosso at layout 4.00, PrepararServico swaps
 * the body element and the message is wrapped in nfeDadosMsg; Concluir puts the saved body element
 * back.
 */
#include "nfe/transmission/servicos/cadastro/TNFeConsultaCadastro.h"

#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"
#include "nfe/transmission/servicos/cadastro/TConsCad.h"
#include "nfe/transmission/servicos/cadastro/TRetConsCad.h"

TNFeConsultaCadastro::TNFeConsultaCadastro(TFisNFe& AOwner)
    : TNFeWebService(AOwner), FRetConsCad(std::make_unique<TRetConsCad>())
{
    TNFeConsultaCadastro::Clear();
}

TNFeConsultaCadastro::~TNFeConsultaCadastro() = default;

void TNFeConsultaCadastro::Clear()
{
    TNFeWebService::Clear();
    Status = TStatusFisNFe::stNFeCadastro;
    Layout = TLayOut::LayNfeCadastro;
    ArqEnv = QStringLiteral("ped-cad");
    ArqResp = QStringLiteral("cad");
    versao.clear();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    DhCons = {};
    cUF = 0;
    // A new answer object replaces the old one, so RetConsCad() returns the new object from here
    // on.
    FRetConsCad = std::make_unique<TRetConsCad>();
}

void TNFeConsultaCadastro::setCNPJ(const QString& valor)
{
    FCNPJ = valor;
    // Only a non-empty value empties the other two: setCNPJ with an empty text clears the CNPJ but
    // leaves a CPF or IE that is already set.
    if (!valor.isEmpty()) {
        FCPF.clear();
        FIE.clear();
    }
}

void TNFeConsultaCadastro::setCPF(const QString& valor)
{
    FCPF = valor;
    if (!valor.isEmpty()) {
        FCNPJ.clear();
        FIE.clear();
    }
}

void TNFeConsultaCadastro::setIE(const QString& valor)
{
    FIE = valor;
    if (!valor.isEmpty()) {
        FCNPJ.clear();
        FCPF.clear();
    }
}

bool TNFeConsultaCadastro::MatoGrosso400() const
{
    // The state is compared without regard to case, so "mt" also counts.
    return ConfiguracoesNFe().Geral().VersaoDF() >= TnfVersaoDF::ve400
           && UF.compare(QStringLiteral("MT"), Qt::CaseInsensitive) == 0;
}

void TNFeConsultaCadastro::PrepararServico()
{
    TNFeWebService::PrepararServico();
    // The body element is saved before any change so Concluir can put it back; FBodyAlterado marks
    // that a saved value exists.
    FBodyElementAnterior = BodyElement;
    FBodyAlterado = true;
    if (MatoGrosso400())
        BodyElement = QStringLiteral("consultaCadastro");
}

void TNFeConsultaCadastro::Concluir()
{
    TNFeWebService::Concluir();
    // Restores once and then clears the mark, so a second Concluir keeps the current body element.
    if (FBodyAlterado) {
        BodyElement = FBodyElementAnterior;
        FBodyAlterado = false;
    }
}

void TNFeConsultaCadastro::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    const TConfiguracoesNFe& conf = ConfiguracoesNFe();
    // An empty UF is filled with the configured state and stays filled for later queries.
    if (UF.isEmpty())
        UF = conf.WebServices().UF();
    double versao = VersaoDFToDbl(conf.Geral().VersaoDF());
    FisNFe().LerServicoDeParams(FisNFe().GetNomeModeloDFe(), UF, conf.WebServices().Ambiente(),
                                LayOutToServico(Layout), versao, URL, Servico, SoapAction);
    VersaoServico = FisNFe().TextoVersaoSchema(versao);
}

void TNFeConsultaCadastro::DefinirServicoEAction()
{
    if (ConfiguracoesNFe().Geral().VersaoDF() >= TnfVersaoDF::ve400) {
        // At 4.00, values read from the parameters win and the defaults fill only what is empty;
        // below 4.00 both are always overwritten.
        if (Servico.isEmpty())
            Servico = NamespaceWsdl() + QStringLiteral("CadConsultaCadastro4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/consultaCadastro");
        return;
    }
    Servico = NamespaceWsdl() + QStringLiteral("CadConsultaCadastro2");
    SoapAction = Servico;
}

QString TNFeConsultaCadastro::TagUF() const
{
    // The code comes from the state asked, upper-cased first so a lower-case sigla converts the
    // same way.
    return QStringLiteral("<cUF>") + QString::number(SiglaUFParaCodigo(UF.toUpper())) + QStringLiteral("</cUF>");
}

void TNFeConsultaCadastro::DefinirDadosMsg()
{
    TConsCad pedido;
    pedido.UF = UF;
    pedido.IE = FIE;
    pedido.CNPJ = FCNPJ;
    pedido.CPF = FCPF;
    pedido.Versao = VersaoServico;
    DadosMsg = pedido.GerarXML();
    // Wrapped only when MatoGrosso400 holds, matching the consultaCadastro body element set in
    // PrepararServico.
    if (MatoGrosso400())
        DadosMsg = QStringLiteral("<nfeDadosMsg>") + DadosMsg + QStringLiteral("</nfeDadosMsg>");
}

bool TNFeConsultaCadastro::TratarResposta()
{
    // The answer is cut out of whichever of these result elements the reply uses.
    RetWS = RecortarRetorno(RetornoWS, {QStringLiteral("consultaCadastroResult"), QStringLiteral("consultaCadastro2Result"),
                                        QStringLiteral("nfeResultMsg"), QStringLiteral("consultaCadastro4Result")});
    ChecarRespostaVazia();
    FRetConsCad->XmlRetorno = RetWS;
    (void)FRetConsCad->LerXML();
    versao = FRetConsCad->versao;
    verAplic = FRetConsCad->verAplic;
    cStat = FRetConsCad->cStat;
    xMotivo = FRetConsCad->xMotivo;
    DhCons = FRetConsCad->dhCons;
    cUF = FRetConsCad->cUF;
    Msg = xMotivo;
    // Msg carries the authority's reason whatever the status; only 111 and 112 count as success.
    return cStat == 111 || cStat == 112;
}

QString TNFeConsultaCadastro::TextoResultado() const
{
    // A null DhCons gives an empty Consulta line; otherwise the day/month/year date and the
    // 24-hour time are joined by a space.
    const QString consulta = DhCons.isNull() ? QString()
                                             : DhCons.date().toString(QStringLiteral("dd/MM/yyyy")) + u' '
                                                   + DhCons.time().toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nVersão Aplicativo: ") + verAplic
           + QStringLiteral(" \r\nStatus Código: ") + QString::number(cStat) + QStringLiteral(" \r\nStatus Descrição: ")
           + xMotivo + QStringLiteral(" \r\nUF: ") + CodigoUFToSigla(cUF) + QStringLiteral(" \r\nConsulta: ") + consulta
           + QStringLiteral(" \r\n");
}
