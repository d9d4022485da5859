#pragma once

// The generic part of the fiscal engine component: it owns the configuration and the signing
// and HTTPS object. The services table, file saving, e-mail and error reporting come with the
// issues that need them.

#include <memory>

#include <QString>

#include "nfe/transmission/TConfiguracoes.h"
#include "nfe/transmission/TDFeSSL.h"

class TFisDFe
{
public:
    TFisDFe();
    virtual ~TFisDFe();
    TFisDFe(const TFisDFe&) = delete;
    TFisDFe& operator=(const TFisDFe&) = delete;

    [[nodiscard]] TConfiguracoes& Configuracoes() const { return *FConfiguracoes; }
    [[nodiscard]] TDFeSSL& SSL() const { return *FSSL; }
    // nullptr while the component is being built (the configuration exists before the object).
    [[nodiscard]] TDFeSSL* SSLSeExistir() const { return FSSL.get(); }

    // "" here; "NFe" or "NFCe" for the NF-e component.
    [[nodiscard]] virtual QString GetNomeModeloDFe() const;
    // "" here; the NF-e namespace for the NF-e component.
    [[nodiscard]] virtual QString GetNameSpaceURI() const;

protected:
    // The creation step of the configuration, which the NF-e component replaces.
    using NovaConfiguracao = std::unique_ptr<TConfiguracoes> (*)(TFisDFe&);
    explicit TFisDFe(NovaConfiguracao criar);

private:
    std::unique_ptr<TConfiguracoes> FConfiguracoes;
    std::unique_ptr<TDFeSSL> FSSL;
};
