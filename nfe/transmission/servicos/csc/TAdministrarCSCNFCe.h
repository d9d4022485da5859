#pragma once

// The NFC-e security-code (CSC) administration: query the company's codes, ask for a new one, or
// revoke one. The codes are secrets: the copies of the request and the answer that the service
// saves show "********" in place of every code; only retAdmCSCNFCe holds them, for the caller.

#include <memory>

#include <QString>

#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/transmission/servicos/TNFeWebService.h"

class TRetAdmCSCNFCe;

class TAdministrarCSCNFCe : public TNFeWebService
{
public:
    explicit TAdministrarCSCNFCe(TFisNFe& AOwner);
    ~TAdministrarCSCNFCe() override;

    // Files "<time stamp>-ped-csc.xml" and "<time stamp>-csc.xml"; the answer emptied.
    void Clear() override;

    // The first eight digits of the company's CNPJ.
    QString RaizCNPJ;
    TnfIndOperacao indOP = TnfIndOperacao::ioConsultaCSC;
    int idCsc = 0;
    // The code to revoke.
    QString codigoCsc;

    [[nodiscard]] TRetAdmCSCNFCe& retAdmCSCNFCe() const { return *FRetAdmCSCNFCe; }

    // The text with the content of every codigoCsc element replaced by "********".
    [[nodiscard]] static QString MascararCSC(const QString& xml);

protected:
    // This service sends the SOAP header (cUF, versaoDados) at every layout version.
    void PrepararServico() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for cStat 150 to 153.
    [[nodiscard]] bool TratarResposta() override;
    void GravarRequisicao() override;
    void GravarRetorno() override;
    void ChecarRespostaVazia() override;
    [[nodiscard]] QString TextoResultado() const override;
    [[nodiscard]] QString TextoFalha(const std::exception& E) const override;

private:
    std::unique_ptr<TRetAdmCSCNFCe> FRetAdmCSCNFCe;
};
