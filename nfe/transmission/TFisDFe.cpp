#include "nfe/transmission/TFisDFe.h"

#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TGeralConf.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/tabela/TTabelaServicos.h"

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
    FTabelaServicos = std::make_unique<TTabelaServicos>(*this);
}

TFisDFe::~TFisDFe()
{
    FSSL.reset();
    FConfiguracoes.reset();
    FTabelaServicos.reset();
}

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
    FTabelaServicos->Carregar(SomenteSeNaoCarregada);
}

QString TFisDFe::SchemaDoServico(const QString& NomeServico) const
{
    (void)NomeServico;
    return {};
}

QString TFisDFe::VersaoNoNomeSchema(const QString& NomeArquivo) const
{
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
    LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
    return VersaoBase;
}

QString TFisDFe::LerURLDeParams(const QString& ModeloDFe, const QString& UF, TFisTipoAmbiente TipoAmbiente,
                                const QString& NomeServico, double VersaoBase)
{
    QString url;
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
    FTabelaServicos->LerServicoChave(NomeSessao, NomeServico, Versao, Servico);
}
