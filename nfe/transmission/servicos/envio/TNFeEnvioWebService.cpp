/*
 * Passes a caller-built message through the shared web-service flow. The endpoint is URLEnvio, the
 * service is whatever SoapAction holds, and the message goes unchanged with its root's versao sent
 * as versaoDados. Clear empties ArqEnv and ArqResp.
 */
#include "nfe/transmission/servicos/envio/TNFeEnvioWebService.h"

#include "nfe/model/xml/TXmlDocumento.h"
#include "nfe/transmission/servicos/RecorteRetorno.h"

TNFeEnvioWebService::TNFeEnvioWebService(TFisNFe& AOwner) : TNFeWebService(AOwner)
{
    TNFeEnvioWebService::Clear();
}

void TNFeEnvioWebService::Clear()
{
    TNFeWebService::Clear();
    Status = TStatusFisNFe::stIdle;
    ArqEnv.clear();
    ArqResp.clear();
    Versao.clear();
}

void TNFeEnvioWebService::DefinirURL()
{
    URL = URLEnvio;
}

void TNFeEnvioWebService::DefinirServicoEAction()
{
    // The action names the service, so a missing one is reported as such (before the empty
    // service would be).
    if (SoapAction.isEmpty())
        LevantarExcecao(QStringLiteral("SoapAction não definido para: ") + NomeClasse());
    Servico = SoapAction;
}

void TNFeEnvioWebService::DefinirDadosMsg()
{
    // A text that does not parse, or has no root, gives an empty Versao. versaoDados then goes out
    // empty, and the message is still sent.
    const std::optional<TXmlDocumento> documento = TXmlDocumento::Ler(XMLEnvio.toUtf8());
    Versao = documento && documento->Raiz() ? documento->Raiz().Atributo(QStringLiteral("versao")) : QString();
    DadosMsg = XMLEnvio;
}

QString TNFeEnvioWebService::GerarVersaoDadosSoap()
{
    return QStringLiteral("<versaoDados>") + Versao + QStringLiteral("</versaoDados>");
}

bool TNFeEnvioWebService::TratarResposta()
{
    // No status is read here: the caller gets the raw body content and judges it.
    RetWS = RecortarRetorno(RetornoWS, {QStringLiteral("Body")});
    ChecarRespostaVazia();
    return true;
}

QString TNFeEnvioWebService::TextoFalha(const std::exception& E) const
{
    (void)E;
    return QStringLiteral("WebService: ") + Servico + QStringLiteral("\r\n- Inativo ou Inoperante tente novamente.");
}
