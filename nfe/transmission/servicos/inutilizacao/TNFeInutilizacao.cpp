/*
 * Voids a range of document numbers through the steps its base class drives: DefinirURL finds the
 * address and schema version, DefinirServicoEAction settles the SOAP names, DefinirDadosMsg builds
 * and signs the request, and TratarResposta reads the answer. The caller sets the request fields
 * and justification first. On cStat 102 or 563, the request and the answer are joined into a
 * ProcInutNFe document whose path goes into NomeArquivo.
 */
#include "nfe/transmission/servicos/inutilizacao/TNFeInutilizacao.h"

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/xml/TNFeXmlWriter.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"
#include "nfe/transmission/servicos/inutilizacao/TRetInutNFe.h"
#include "nfe/transmission/servicos/inutilizacao/TinutNFe.h"

namespace {

QString textoDataHora(TDateTime d)
{
    if (d.isNull())
        return {};
    return d.date().toString(QStringLiteral("dd/MM/yyyy")) + u' ' + d.time().toString(QStringLiteral("HH:mm:ss"));
}

std::optional<TnfModeloDF> modeloDe(int codigo)
{
    bool ok = false;
    // The code goes through its text because StrToModeloDF converts text; a code it does not
    // recognise clears ok and yields nullopt.
    const TnfModeloDF modelo = StrToModeloDF(ok, QString::number(codigo));
    return ok ? std::optional<TnfModeloDF>(modelo) : std::nullopt;
}

} // namespace

TNFeInutilizacao::TNFeInutilizacao(TFisNFe& AOwner) : TNFeWebService(AOwner)
{
    // A virtual call made during base construction cannot reach this override, so the constructor
    // calls it itself to set the status, layout, file suffixes and configured environment.
    TNFeInutilizacao::Clear();
}

void TNFeInutilizacao::Clear()
{
    // The base is reset first. The request fields and the justification are left untouched, so a
    // Clear between attempts keeps the range to send.
    TNFeWebService::Clear();
    Status = TStatusFisNFe::stNFeInutilizacao;
    Layout = TLayOut::LayNfeInutilizacao;
    ArqEnv = QStringLiteral("ped-inu");
    ArqResp = QStringLiteral("inu");
    const TWebServicesConf& ws = ConfiguracoesNFe().WebServices();
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    versao.clear();
    dhRecbto = {};
    Protocolo.clear();
    XML_ProcInutNFe.clear();
    TpAmb = ws.Ambiente();
    cUF = ws.UFCodigo();
}

void TNFeInutilizacao::setJustificativa(const QString& valor)
{
    // Length is checked after trimming: "  cancelado  " becomes 9 characters and is refused. A
    // refused value leaves the previous justification in place.
    const QString texto = valor.trimmed();
    if (texto.isEmpty())
        LevantarExcecao(QStringLiteral("Informar uma Justificativa para Inutilização de numeração da Nota Fiscal "
                                       "Eletronica"));
    else if (texto.size() < 15)
        LevantarExcecao(QStringLiteral("A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve "
                                       "ter no minimo 15 caracteres"));
    else
        FJustificativa = texto;
}

QString TNFeInutilizacao::PastaInutilizacao() const
{
    TArquivosConfNFe& arquivos = ConfiguracoesNFe().Arquivos();
    const std::optional<TnfModeloDF> modelo = modeloDe(Modelo);
    // The CNPJ reaches GetPathInu only when SepararPorCNPJ is on, and an unrecognised model gives
    // an empty prefix instead of failing. The trailing slash added below lets NomeArquivo be
    // folder plus name.
    QString pasta = arquivos.GetPathInu(arquivos.SepararPorCNPJ() ? CNPJ : QString(), QString(),
                                        modelo ? ModeloDFToPrefixo(*modelo) : QString());
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

QString TNFeInutilizacao::PrefixoArquivos() const
{
    // ID is set by DefinirDadosMsg, so before the first request this is empty.
    return DigitosDFe::SomenteDigitos(ID).trimmed();
}

void TNFeInutilizacao::DefinirURL()
{
    // These are cleared first, so an invalid model throws with no address left over from an
    // earlier call.
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    const std::optional<TnfModeloDF> modelo = modeloDe(Modelo);
    if (!modelo)
        throw EFisNFeException(QStringLiteral("Modelo Inválido: ") + QString::number(Modelo));
    const TConfiguracoesNFe& conf = ConfiguracoesNFe();
    double versao = VersaoDFToDbl(conf.Geral().VersaoDF());
    // The lookup by model prefix, state, environment and service fills URL, Servico and
    // SoapAction. VersaoServico comes from the same version number and goes into the request and
    // ProcInutNFe.
    FisNFe().LerServicoDeParams(ModeloDFToPrefixo(*modelo), conf.WebServices().UF(), conf.WebServices().Ambiente(),
                                LayOutToServico(Layout), versao, URL, Servico, SoapAction);
    VersaoServico = FisNFe().TextoVersaoSchema(versao);
}

void TNFeInutilizacao::DefinirServicoEAction()
{
    const TConfiguracoesNFe& conf = ConfiguracoesNFe();
    // From 4.00, only empty names take the defaults. Below it, the Bahia case keeps a looked-up
    // Servico but always rebuilds the action, and every other case replaces both.
    if (conf.Geral().VersaoDF() >= TnfVersaoDF::ve400) {
        if (Servico.isEmpty())
            Servico = NamespaceWsdl() + QStringLiteral("NFeInutilizacao4");
        if (SoapAction.isEmpty())
            SoapAction = Servico + QStringLiteral("/nfeInutilizacaoNF");
        return;
    }
    // Bahia kept its own service names for normal emission at layout 3.10.
    if (conf.WebServices().UFCodigo() == 29 && conf.Geral().ModeloDF() == TnfModeloDF::moNFe
        && conf.Geral().VersaoDF() == TnfVersaoDF::ve310 && conf.Geral().FormaEmissao() == TFisTipoEmissao::teNormal) {
        if (Servico.isEmpty())
            Servico = NamespaceWsdl() + QStringLiteral("NfeInutilizacao");
        SoapAction = Servico + QStringLiteral("/NfeInutilizacao");
    } else {
        Servico = NamespaceWsdl() + QStringLiteral("NfeInutilizacao2");
        SoapAction = Servico;
    }
}

void TNFeInutilizacao::DefinirDadosMsg()
{
    const TWebServicesConf& ws = ConfiguracoesNFe().WebServices();
    TinutNFe pedido;
    // Environment and state come from the configuration, not from TpAmb and cUF, which hold the
    // last answer.
    pedido.tpAmb = ws.Ambiente();
    pedido.cUF = ws.UFCodigo();
    pedido.ano = Ano;
    pedido.CNPJ = CNPJ;
    pedido.modelo = Modelo;
    pedido.serie = Serie;
    pedido.nNFIni = NumeroInicial;
    pedido.nNFFin = NumeroFinal;
    pedido.xJust = FJustificativa;
    pedido.Versao = VersaoServico;
    const QString texto = pedido.GerarXML();
    AssinarDados(texto, QStringLiteral("inutNFe"), QStringLiteral("infInut"),
                 QStringLiteral("Falha ao assinar Inutilização Nota Fiscal Eletrônica "));
    // GerarXML set the request's ID; copying it gives PrefixoArquivos and the procInutNFe file
    // their digits.
    ID = pedido.ID;
}

bool TNFeInutilizacao::TratarResposta()
{
    // The result is cut out of the SOAP reply by the result element names of the layouts. An empty
    // one is stopped before parsing.
    RetWS = RecortarRetorno(RetornoWS, {QStringLiteral("nfeInutilizacaoNF2Result"),
                                        QStringLiteral("nfeInutilizacaoNFResult"), QStringLiteral("nfeResultMsg")});
    ChecarRespostaVazia();
    TRetInutNFe resposta;
    resposta.XmlRetorno = RetWS;
    (void)resposta.LerXml();
    // The parse result is ignored: on failure the fields keep TRetInutNFe's defaults, so cStat is
    // 0 and the method returns false.
    versao = resposta.versao;
    TpAmb = resposta.tpAmb;
    verAplic = resposta.verAplic;
    cStat = resposta.cStat;
    xMotivo = resposta.xMotivo;
    cUF = resposta.cUF;
    dhRecbto = resposta.dhRecbto;
    Protocolo = resposta.nProt;
    Msg = xMotivo;

    // A range voided now or before: the request and the answer together prove it.
    if (cStat == 102 || cStat == 563) {
        XML_ProcInutNFe = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"")
                          + VersaoServico + QStringLiteral("\" xmlns=\"") + QString::fromUtf16(NAMESPACE_NFE)
                          + QStringLiteral("\">") + DadosMsg + RetWS + QStringLiteral("</ProcInutNFe>");
        const QString pasta = PastaInutilizacao();
        const QString nome = DigitosDFe::SomenteDigitos(ID) + QStringLiteral("-procInutNFe.xml");
        // Set even when saving is off, so it holds the path whether or not the file is written.
        NomeArquivo = pasta + nome;
        if (ConfiguracoesNFe().Arquivos().Salvar())
            FisNFe().Gravar(nome, XML_ProcInutNFe, pasta);
    }
    // 563 also produces the document but returns false.
    return cStat == 102;
}

QString TNFeInutilizacao::TextoResultado() const
{
    return QStringLiteral("Versão Layout: ") + versao + QStringLiteral(" \r\nAmbiente: ") + TpAmbToStr(TpAmb)
           + QStringLiteral(" \r\nVersão Aplicativo: ") + verAplic + QStringLiteral(" \r\nStatus Código: ")
           + QString::number(cStat) + QStringLiteral(" \r\nStatus Descrição: ") + xMotivo + QStringLiteral(" \r\nUF: ")
           + CodigoUFToSigla(cUF) + QStringLiteral(" \r\nRecebimento: ") + textoDataHora(dhRecbto)
           + QStringLiteral(" \r\n");
}
