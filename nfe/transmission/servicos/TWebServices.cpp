#include "nfe/transmission/servicos/TWebServices.h"

#include "nfe/transmission/servicos/status/TNFeStatusServico.h"

TWebServices::TWebServices(TFisNFe& AOwner)
    : FFisNFe(AOwner), FStatusServico(std::make_unique<TNFeStatusServico>(AOwner))
{
}

TWebServices::~TWebServices() = default;
