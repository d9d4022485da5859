#include "nfe/transmission/TFisNFe.h"

#include "nfe/model/codes/ConversaoNFeIde.h"

namespace {

std::unique_ptr<TConfiguracoes> configuracaoNFe(TFisDFe& owner)
{
    return std::make_unique<TConfiguracoesNFe>(&owner);
}

} // namespace

TFisNFe::TFisNFe() : TFisDFe(configuracaoNFe)
{
    SSL().setNameSpaceURI(GetNameSpaceURI());
}

QString TFisNFe::GetNomeModeloDFe() const
{
    return ModeloDFToPrefixo(Configuracoes().Geral().ModeloDF());
}

QString TFisNFe::GetNameSpaceURI() const
{
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe");
}
