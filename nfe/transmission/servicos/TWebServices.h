#pragma once

// The services facade the NF-e component owns (TFisNFe::WebServices): one object per tax-authority
// service, reused for every request, through which callers reach the results of each service's
// last request. The services join it in the order of creation below.

#include <memory>

class TDistribuicaoDFe;
class TFisNFe;
class TNFeEnvioWebService;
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
    // Created between StatusServico and DistribuicaoDFe, in this order, by their issues: Enviar,
    // Retorno, Recibo, Consulta (with the component's NotasFiscais), Inutilizacao,
    // ConsultaCadastro, EnvEvento (with the event list), AdministrarCSCNFCe.
    [[nodiscard]] TDistribuicaoDFe& DistribuicaoDFe() const { return *FDistribuicaoDFe; }
    [[nodiscard]] TNFeEnvioWebService& EnvioWebService() const { return *FEnvioWebService; }

private:
    TFisNFe& FFisNFe;
    std::unique_ptr<TNFeStatusServico> FStatusServico;
    std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
    std::unique_ptr<TNFeEnvioWebService> FEnvioWebService;
};
