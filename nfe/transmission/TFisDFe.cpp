#include "nfe/transmission/TFisDFe.h"

#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TGeralConf.h"
#include "nfe/transmission/TWebServicesConf.h"

namespace {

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
    const TGeralConf& geral = FConfiguracoes->Geral();
    FSSL->setSSLCryptLib(geral.SSLCryptLib());
    FSSL->setSSLHttpLib(geral.SSLHttpLib());
    FSSL->setSSLXmlSignLib(geral.SSLXmlSignLib());
}

TFisDFe::~TFisDFe()
{
    FSSL.reset();
    FConfiguracoes.reset();
}

QString TFisDFe::GetNomeModeloDFe() const
{
    return {};
}

QString TFisDFe::GetNameSpaceURI() const
{
    return {};
}
