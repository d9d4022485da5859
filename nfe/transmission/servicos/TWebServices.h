#pragma once

// The services facade the NF-e component owns (TFisNFe::WebServices): one object per tax-authority
// service, reused for every request, through which callers reach the results of each service's
// last request. The services join it in the order of creation below.

#include <memory>

class TFisNFe;
class TNFeStatusServico;

class TWebServices
{
public:
    explicit TWebServices(TFisNFe& AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    [[nodiscard]] TFisNFe& FisNFe() const { return FFisNFe; }

    [[nodiscard]] TNFeStatusServico& StatusServico() const { return *FStatusServico; }
    // Created after StatusServico, in this order, by their issues: Enviar, Retorno, Recibo,
    // Consulta (with the component's NotasFiscais), Inutilizacao, ConsultaCadastro, EnvEvento
    // (with the event list), AdministrarCSCNFCe, DistribuicaoDFe, EnvioWebService.

private:
    TFisNFe& FFisNFe;
    std::unique_ptr<TNFeStatusServico> FStatusServico;
};
