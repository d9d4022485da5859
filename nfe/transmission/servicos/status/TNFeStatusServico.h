#pragma once

// The service-status query: is the tax authority's NF-e service in operation (107)? The counter
// asks it to choose between normal issue and contingency. A stopped service is a result (cStat,
// xMotivo, xObs), not a failure.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/transmission/servicos/TNFeWebService.h"
#include "platform/money/TDateTime.h"

class TNFeStatusServico : public TNFeWebService
{
public:
    explicit TNFeStatusServico(TFisNFe& AOwner);

    // Files "<time stamp>-ped-sta.xml" and "<time stamp>-sta.xml"; results emptied; tpAmb and cUF
    // from the configuration.
    void Clear() override;

    // Results of the last query.
    QString versao;
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    // The reply's reception time; an SVRS reply stamped more than 50 minutes ahead of the local
    // clock, outside summer time in its state, is moved back one hour.
    TDateTime dhRecbto;
    int TMed = 0; // seconds
    TDateTime dhRetorno;
    QString xObs;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for cStat 107.
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoResultado() const override;
    [[nodiscard]] QString TextoFalha(const std::exception& E) const override;

private:
    [[nodiscard]] TDateTime CorrigirRecebimento(TDateTime recebido, int ufResposta);
};
