#pragma once

// The NF-e and NFC-e engine component, for now owning its configuration and its signing and
// HTTPS object. The document collection, events and services come with their issues.

#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TFisDFe.h"

class TFisNFe : public TFisDFe
{
public:
    TFisNFe();

    [[nodiscard]] TConfiguracoesNFe& Configuracoes() const
    {
        return static_cast<TConfiguracoesNFe&>(TFisDFe::Configuracoes());
    }

    // "NFe" or "NFCe" from the configured model.
    [[nodiscard]] QString GetNomeModeloDFe() const override;
    // "http://www.portalfiscal.inf.br/nfe".
    [[nodiscard]] QString GetNameSpaceURI() const override;
};
