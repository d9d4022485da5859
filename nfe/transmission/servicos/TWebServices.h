#pragma once

// The services facade the NF-e component owns (TFisNFe::WebServices): one object per tax-authority
// service, reused for every request, through which callers reach the results of each service's
// last request. The services join it in the order of creation below.

#include <memory>

class TFisNFe;
class TNFeStatusServico;
class TDistribuicaoDFe;
class TNFeEnvioWebService;

class TWebServices
{
public:
    explicit TWebServices(TFisNFe& AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    [[nodiscard]] TFisNFe& FisNFe() const { return FFisNFe; }
    // The distribution service and the generic send, created after all the others.
    [[nodiscard]] TDistribuicaoDFe& DistribuicaoDFe() const { return *FDistribuicaoDFe; }
    [[nodiscard]] TNFeEnvioWebService& EnvioWebService() const { return *FEnvioWebService; }

    [[nodiscard]] TNFeStatusServico& StatusServico() const { return *FStatusServico; }
    // Created after StatusServico, in this order, by their issues: Enviar, Retorno, Recibo,
    // Consulta (with the component's NotasFiscais), Inutilizacao, ConsultaCadastro, EnvEvento
    // (with the event list), AdministrarCSCNFCe, DistribuicaoDFe, EnvioWebService.

private:
    // Made in the constructor's body, after the services of the initialiser list.
    std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
    std::unique_ptr<TNFeEnvioWebService> FEnvioWebService;
    TFisNFe& FFisNFe;
    std::unique_ptr<TNFeStatusServico> FStatusServico;
};
