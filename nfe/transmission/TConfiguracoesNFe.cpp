/*
 * Builds the NF-e configuration by handing the base constructor the "NFe" section and factories
 * for the NF-e general and files groups, then naming the services resource.
 */
#include "nfe/transmission/TConfiguracoesNFe.h"

#include "nfe/transmission/TWebServicesConf.h"

namespace {

std::unique_ptr<TGeralConf> geralNFe(TConfiguracoes& c)
{
    return std::make_unique<TGeralConfNFe>(c);
}

std::unique_ptr<TArquivosConf> arquivosNFe(TConfiguracoes& c)
{
    return std::make_unique<TArquivosConfNFe>(c);
}

} // namespace

TConfiguracoesNFe::TConfiguracoesNFe(TFisDFe* Owner)
    : TConfiguracoes(Owner, QStringLiteral("NFe"), geralNFe, arquivosNFe)
{
    // The web-services group exists at this point, because the base constructor has already built
    // all five groups.
    WebServices().setResourceName(QStringLiteral("FisNFeServicos"));
}
