#include "nfe/transmission/servicos/TWebServices.h"

#include "nfe/transmission/servicos/status/TNFeStatusServico.h"
#include "nfe/transmission/servicos/distribuicao/TDistribuicaoDFe.h"
#include "nfe/transmission/servicos/envio/TNFeEnvioWebService.h"

TWebServices::TWebServices(TFisNFe& AOwner)
    : FFisNFe(AOwner), FStatusServico(std::make_unique<TNFeStatusServico>(AOwner))
{
    FDistribuicaoDFe = std::make_unique<TDistribuicaoDFe>(AOwner);
    FEnvioWebService = std::make_unique<TNFeEnvioWebService>(AOwner);
}

TWebServices::~TWebServices() = default;
