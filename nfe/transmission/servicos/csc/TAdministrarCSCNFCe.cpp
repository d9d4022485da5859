/*
 * Runs the CSC administration call on the shared web-service flow. DefinirDadosMsg builds the
 * request from the public fields, and TratarResposta cuts admCscNFCeResult out of the reply and
 * reads it into the owned answer. Each step that writes request or reply text to disk or into a
 * failure message goes through a scoped TTextosMascarados. The masked text therefore exists only
 * during the base call, and the real text is back when the step returns.
 */
#include "nfe/transmission/servicos/csc/TAdministrarCSCNFCe.h"

#include <utility>

#include <QRegularExpression>

#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"
#include "nfe/transmission/servicos/csc/TAdmCSCNFCe.h"
#include "nfe/transmission/servicos/csc/TRetAdmCSCNFCe.h"

namespace {

// Puts the masked texts in place for one step and the real ones back afterwards, also when the
// step raises.
class TTextosMascarados
{
public:
    // std::exchange stores each original while putting the masked copy in place. Members start in
    // declaration order, so FA and FB are bound before the exchanges run.
    TTextosMascarados(QString& a, QString& b)
        : FA(a), FB(b), FOriginalA(std::exchange(a, TAdministrarCSCNFCe::MascararCSC(a))),
          FOriginalB(std::exchange(b, TAdministrarCSCNFCe::MascararCSC(b)))
    {
    }
    // Runs on normal exit and during unwinding, so an exception from the base step still leaves
    // the caller's real strings in place.
    ~TTextosMascarados()
    {
        FA = std::move(FOriginalA);
        FB = std::move(FOriginalB);
    }
    // Copying is deleted so that the originals are restored exactly once.
    TTextosMascarados(const TTextosMascarados&) = delete;
    TTextosMascarados& operator=(const TTextosMascarados&) = delete;

private:
    QString& FA;
    QString& FB;
    QString FOriginalA;
    QString FOriginalB;
};

} // namespace

TAdministrarCSCNFCe::TAdministrarCSCNFCe(TFisNFe& AOwner)
    : TNFeWebService(AOwner), FRetAdmCSCNFCe(std::make_unique<TRetAdmCSCNFCe>())
{
    TAdministrarCSCNFCe::Clear();
}

TAdministrarCSCNFCe::~TAdministrarCSCNFCe() = default;

void TAdministrarCSCNFCe::Clear()
{
    TNFeWebService::Clear();
    Status = TStatusFisNFe::stAdmCSCNFCe;
    Layout = TLayOut::LayAdministrarCSCNFCe;
    ArqEnv = QStringLiteral("ped-csc");
    ArqResp = QStringLiteral("csc");
    FRetAdmCSCNFCe = std::make_unique<TRetAdmCSCNFCe>();
}

// Example: "<codigoCsc>A1</codigoCsc>" and "<ns:codigoCsc id="x"></ns:codigoCsc>" both keep their
// tags and get "********" as content. An empty content is filled too, so a saved copy does not
// show whether a code was present.
QString TAdministrarCSCNFCe::MascararCSC(const QString& xml)
{
    static const QRegularExpression codigo(
        QStringLiteral("(<(?:[A-Za-z_][\\w.-]*:)?codigoCsc(?:\\s[^>]*)?>)[^<]*(</(?:[A-Za-z_][\\w.-]*:)?codigoCsc\\s*>)"));
    QString mascarado = xml;
    mascarado.replace(codigo, QStringLiteral("\\1********\\2"));
    return mascarado;
}

void TAdministrarCSCNFCe::PrepararServico()
{
    TNFeWebService::PrepararServico();
    // The header element before the NF-e preparation comes back with its Concluir.
    HeaderElement = QStringLiteral("nfeCabecMsg");
}

void TAdministrarCSCNFCe::DefinirServicoEAction()
{
    Servico = NamespaceWsdl() + QStringLiteral("CscNFCe");
    SoapAction = Servico + QStringLiteral("/admCscNFCe");
}

void TAdministrarCSCNFCe::DefinirDadosMsg()
{
    TAdmCSCNFCe pedido;
    pedido.Versao = VersaoServico;
    pedido.tpAmb = ConfiguracoesNFe().WebServices().Ambiente();
    pedido.indOP = indOP;
    pedido.raizCNPJ = RaizCNPJ;
    pedido.idCsc = idCsc;
    pedido.codigoCsc = codigoCsc;
    DadosMsg = pedido.GerarXML();
}

bool TAdministrarCSCNFCe::TratarResposta()
{
    RetWS = RecortarRetorno(RetornoWS, {QStringLiteral("admCscNFCeResult")});
    // Runs through the masked override below, so a failure message built from the raw reply shows
    // no code. RetWS is the real text again by the time it is read.
    ChecarRespostaVazia();
    FRetAdmCSCNFCe->XmlRetorno = RetWS;
    (void)FRetAdmCSCNFCe->LerXml();
    Msg = FRetAdmCSCNFCe->xMotivo;
    const int cStat = FRetAdmCSCNFCe->cStat;
    return cStat >= 150 && cStat <= 153;
}

void TAdministrarCSCNFCe::GravarRequisicao()
{
    // DadosMsg and EnvelopeSoap are masked only while the base writes the request; both hold the
    // real text again when this returns.
    const TTextosMascarados mascara(DadosMsg, EnvelopeSoap);
    TNFeWebService::GravarRequisicao();
}

void TAdministrarCSCNFCe::GravarRetorno()
{
    const TTextosMascarados mascara(RetWS, RetornoWS);
    TNFeWebService::GravarRetorno();
}

// The failure message carries the raw reply: masked, as the saved copies are.
void TAdministrarCSCNFCe::ChecarRespostaVazia()
{
    const TTextosMascarados mascara(RetWS, RetornoWS);
    TNFeWebService::ChecarRespostaVazia();
}

QString TAdministrarCSCNFCe::TextoResultado() const
{
    return QStringLiteral("Versão Layout: ") + FRetAdmCSCNFCe->versao + QStringLiteral(" \r\nAmbiente: ")
           + TpAmbToStr(FRetAdmCSCNFCe->tpAmb) + QStringLiteral(" \r\nStatus Código: ")
           + QString::number(FRetAdmCSCNFCe->cStat) + QStringLiteral(" \r\nStatus Descrição: ")
           + FRetAdmCSCNFCe->xMotivo + QStringLiteral(" \r\n");
}

QString TAdministrarCSCNFCe::TextoFalha(const std::exception& E) const
{
    (void)E;
    return QStringLiteral("WebService Administrar CSC da NFC-e:\r\n- Inativo ou Inoperante tente novamente.");
}
