#pragma once

// The services facade the NF-e component owns (TFisNFe::WebServices): one object per tax-authority
// service, reused for every request, through which callers reach the results of each service's
// last request. The services join it in the order of creation below.

#include <memory>

#include <QString>

class TAdministrarCSCNFCe;
class TFisNFe;
class TNFeConsultaCadastro;
class TNFeEnvEvento;
class TNFeInutilizacao;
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
    [[nodiscard]] TNFeInutilizacao& Inutilizacao() const { return *FInutilizacao; }
    [[nodiscard]] TNFeConsultaCadastro& ConsultaCadastro() const { return *FConsultaCadastro; }
    [[nodiscard]] TNFeEnvEvento& EnvEvento() const { return *FEnvEvento; }
    [[nodiscard]] TAdministrarCSCNFCe& AdministrarCSCNFCe() const { return *FAdministrarCSCNFCe; }
    // Created after StatusServico, in this order, by their issues: Enviar, Retorno, Recibo,
    // Consulta (with the component's NotasFiscais), Inutilizacao, ConsultaCadastro, EnvEvento
    // (with the event list), AdministrarCSCNFCe, DistribuicaoDFe, EnvioWebService.

    // Voids a range of numbers: the digits of ACNPJ must be a valid CNPJ (more than 11 digits) or
    // CPF ("CNPJ: <digits>, inválido." otherwise), the justification is checked by the service,
    // and an answer other than 102 raises with its reason (cStat, xMotivo and, for 563, the
    // processed voiding stay readable in Inutilizacao).
    void Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int AAno, int AModelo, int ASerie,
                   int ANumInicial, int ANumFinal);

private:
    TFisNFe& FFisNFe;
    std::unique_ptr<TNFeStatusServico> FStatusServico;
    std::unique_ptr<TNFeInutilizacao> FInutilizacao;
    std::unique_ptr<TNFeConsultaCadastro> FConsultaCadastro;
    std::unique_ptr<TNFeEnvEvento> FEnvEvento;
    std::unique_ptr<TAdministrarCSCNFCe> FAdministrarCSCNFCe;
};
