/*
 * Gives every NF-e service its share of the SOAP cycle. The constructor sets the default layout
 * and clears. PrepararServico saves the SSL type and header element before it may empty the header
 * at layout 4.00, and Concluir restores them only when that save happened. DefinirURL and
 * GerarVersaoDadosSoap read the services table for Layout through the owning component.
 * ModeloPorChave and the static Autorizador pick the model and the authority a request goes to.
 */
#include "nfe/transmission/servicos/TNFeWebService.h"

#include "nfe/model/codes/ConversaoUFEventos.h"
#include "nfe/transmission/TFisNFe.h"

TNFeWebService::TNFeWebService(TFisNFe& AOwner) : TDFeWebService(AOwner), FFisNFe(AOwner)
{
    Layout = TLayOut::LayNfeStatusServico;
    // Names this class's Clear explicitly, because a derived override cannot run while the derived
    // part is still unbuilt.
    TNFeWebService::Clear();
}

TConfiguracoesNFe& TNFeWebService::ConfiguracoesNFe() const
{
    return FFisNFe.Configuracoes();
}

void TNFeWebService::Clear()
{
    TDFeWebService::Clear();
    Status = TStatusFisNFe::stIdle;
    // This is set again on every Clear, so any change to it lasts only until the next run's
    // preparation.
    SSL().setUseCertificateHTTP(true);
}

void TNFeWebService::PrepararServico()
{
    TDFeWebService::PrepararServico();
    // The values are saved after the base preparation has succeeded, and only then is FPreparado
    // set. If the base step raises, Concluir leaves the SSL type and header untouched.
    FOldSSLType = SSL().SSLType();
    FOldHeaderElement = HeaderElement;
    FPreparado = true;
    if (ConfiguracoesNFe().Geral().VersaoDF() == TnfVersaoDF::ve400)
        HeaderElement.clear();
    FFisNFe.SetStatus(Status);
}

void TNFeWebService::DefinirURL()
{
    VersaoServico.clear();
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    // versao starts at 0 and is filled by the lookup; its final number is turned into the schema
    // text.
    double versao = 0;
    FFisNFe.LerServicoDeParams(Layout, versao, URL, Servico, SoapAction);
    VersaoServico = FFisNFe.TextoVersaoSchema(versao);
}

QString TNFeWebService::GerarVersaoDadosSoap()
{
    // This fallback to the table's version for Layout applies when DefinirURL has left no version
    // text.
    if (VersaoServico.isEmpty())
        VersaoServico = FFisNFe.LerVersaoDeParams(Layout);
    return QStringLiteral("<versaoDados>") + VersaoServico + QStringLiteral("</versaoDados>");
}

void TNFeWebService::Concluir()
{
    if (FPreparado) {
        SSL().setSSLType(FOldSSLType);
        HeaderElement = FOldHeaderElement;
        FPreparado = false;
    }
    if (OciosoAoConcluir)
        FFisNFe.SetStatus(TStatusFisNFe::stIdle);
}

TnfModeloDF TNFeWebService::ModeloPorChave(const QString& AChave) const
{
    // The characters at index 20 and 21 are compared. A key too short for them yields a short or
    // empty string and falls through to the configured model.
    const QString modelo = AChave.mid(20, 2);
    if (modelo == u"55")
        return TnfModeloDF::moNFe;
    if (modelo == u"65")
        return TnfModeloDF::moNFCe;
    return ConfiguracoesNFe().Geral().ModeloDF();
}

QString TNFeWebService::Autorizador(const TConfiguracoesNFe& Conf, int UFCodigo)
{
    // Only the two contingency forms replace the state; every other form of emission routes by
    // UFCodigo.
    switch (Conf.Geral().FormaEmissao()) {
    case TFisTipoEmissao::teSVCAN:
        return QStringLiteral("SVC-AN");
    case TFisTipoEmissao::teSVCRS:
        return QStringLiteral("SVC-RS");
    default:
        return CodigoUFToSigla(UFCodigo);
    }
}
