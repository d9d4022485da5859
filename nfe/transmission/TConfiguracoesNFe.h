#pragma once

// The NF-e engine's configuration: the generic tree with the NF-e general options and folders,
// its own INI section "NFe" and the services table "FisNFeServicos".

#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TGeralConfNFe.h"

class TConfiguracoesNFe : public TConfiguracoes
{
public:
    explicit TConfiguracoesNFe(TFisDFe* Owner = nullptr);

    [[nodiscard]] TGeralConfNFe& Geral() const { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
    [[nodiscard]] TArquivosConfNFe& Arquivos() const
    {
        return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos());
    }
};
