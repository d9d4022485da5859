#pragma once

// Sends a ready-made XML message to an address the caller gives and hands back the SOAP body of
// the answer: for a service the engine has no class of its own for. Nothing is saved and the
// component's status stays idle while it runs.

#include <QString>

#include "nfe/transmission/servicos/TNFeWebService.h"

class TNFeEnvioWebService : public TNFeWebService
{
public:
    explicit TNFeEnvioWebService(TFisNFe& AOwner);

    // Versao and the base results emptied.
    void Clear() override;

    // The message, sent unchanged.
    QString XMLEnvio;
    // The endpoint.
    QString URLEnvio;
    // The versao attribute of XMLEnvio, read when the message is built.
    QString Versao;
    // Kept for the caller only: the action sent is SoapAction, which also names the service.
    QString SoapActionEnvio;

protected:
    void DefinirURL() override;
    // Servico := SoapAction; raises "SoapAction não definido para: " + the class name without one.
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    [[nodiscard]] QString GerarVersaoDadosSoap() override;
    // RetWS := the content of the SOAP body; true whenever there is one.
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoFalha(const std::exception& E) const override;
};
