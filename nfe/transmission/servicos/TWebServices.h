#pragma once

// The services facade the NF-e component owns (TFisNFe::WebServices): one object per tax-authority
// service, reused for every request, through which callers reach the results of each service's
// last request. The services join it in the order of creation below.

#include <memory>

#include <QString>

class TAdministrarCSCNFCe;
class TNFeConsulta;
class TNFeRecepcao;
class TNFeRecibo;
class TNFeRetRecepcao;
class TFisNFe;
class TNFeConsultaCadastro;
class TNFeEnvEvento;
class TNFeInutilizacao;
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
    // The batch submission, the receipt query that follows it, the stand-alone receipt query and
    // the situation query, all on the component's NotasFiscais.
    [[nodiscard]] TNFeRecepcao& Enviar() const { return *FEnviar; }
    [[nodiscard]] TNFeRetRecepcao& Retorno() const { return *FRetorno; }
    [[nodiscard]] TNFeRecibo& Recibo() const { return *FRecibo; }
    [[nodiscard]] TNFeConsulta& Consulta() const { return *FConsulta; }
    [[nodiscard]] TNFeInutilizacao& Inutilizacao() const { return *FInutilizacao; }
    [[nodiscard]] TNFeConsultaCadastro& ConsultaCadastro() const { return *FConsultaCadastro; }
    [[nodiscard]] TNFeEnvEvento& EnvEvento() const { return *FEnvEvento; }
    [[nodiscard]] TAdministrarCSCNFCe& AdministrarCSCNFCe() const { return *FAdministrarCSCNFCe; }
    // Created after StatusServico, in this order, by their issues: Enviar, Retorno, Recibo,
    // Consulta (with the component's NotasFiscais), Inutilizacao, ConsultaCadastro, EnvEvento
    // (with the event list), AdministrarCSCNFCe, DistribuicaoDFe, EnvioWebService.

    // Sends the collection as batch ALote and, when the answer is a receipt (asynchronous, or
    // ASincrono off), follows it with the receipt query. True, or raises through the component
    // with the submission's or the query's Msg (true also when a log handler took that failure).
    // Both services are cleared first (the documents the last receipt answer matched lose its
    // protocol fields, and the transport codes read 0).
    bool Envia(const QString& ALote, bool ASincrono = false, bool AZipado = false);
    bool Envia(qint64 ALote, bool ASincrono = false, bool AZipado = false);

    // Voids a range of numbers: the digits of ACNPJ must be a valid CNPJ (more than 11 digits) or
    // CPF ("CNPJ: <digits>, inválido." otherwise), the justification is checked by the service,
    // and an answer other than 102 raises with its reason (cStat, xMotivo and, for 563, the
    // processed voiding stay readable in Inutilizacao).
    void Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int AAno, int AModelo, int ASerie,
                   int ANumInicial, int ANumFinal);

private:
    // Made in the constructor's body, after the services of the initialiser list.
    std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
    std::unique_ptr<TNFeEnvioWebService> FEnvioWebService;
    TFisNFe& FFisNFe;
    std::unique_ptr<TNFeStatusServico> FStatusServico;
    std::unique_ptr<TNFeRecepcao> FEnviar;
    std::unique_ptr<TNFeRetRecepcao> FRetorno;
    std::unique_ptr<TNFeRecibo> FRecibo;
    std::unique_ptr<TNFeConsulta> FConsulta;
    std::unique_ptr<TNFeInutilizacao> FInutilizacao;
    std::unique_ptr<TNFeConsultaCadastro> FConsultaCadastro;
    std::unique_ptr<TNFeEnvEvento> FEnvEvento;
    std::unique_ptr<TAdministrarCSCNFCe> FAdministrarCSCNFCe;
};
