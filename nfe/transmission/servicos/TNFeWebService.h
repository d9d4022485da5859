#pragma once

// What every NF-e service adds to the SOAP cycle: the component's progress status while it runs,
// the layout that names it in the services table, the endpoint lookup, the "versaoDados" header
// of layouts before 4.00 (a 4.00 envelope has no header) and the restoring, whatever happened,
// of what a request changed.
//
// A new NF-e service derives from this class, sets its Status, Layout, ArqEnv and ArqResp in its
// Clear, and overrides DefinirServicoEAction, DefinirDadosMsg and TratarResposta (DefinirURL
// too when its endpoint depends on the document); see TNFeStatusServico.

#include <QString>

#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/transmission/SSLTipos.h"
#include "nfe/transmission/servicos/TDFeWebService.h"

class TConfiguracoesNFe;
class TFisNFe;

class TNFeWebService : public TDFeWebService
{
public:
    explicit TNFeWebService(TFisNFe& AOwner);

    // Status stIdle, and the component's signing object sends the client certificate.
    void Clear() override;

    // The component's status while the service runs; each service sets its own in Clear.
    TStatusFisNFe Status = TStatusFisNFe::stIdle;
    // The layout whose entry of the services table the service uses.
    TLayOut Layout = TLayOut::LayNfeStatusServico;

    // The authority a request of a state goes to: "SVC-AN" or "SVC-RS" in those contingency forms
    // of emission, else the state's letters.
    [[nodiscard]] static QString Autorizador(const TConfiguracoesNFe& Conf, int UFCodigo);

    // The model of characters 21-22 of an access key ("55" or "65"); the configured one otherwise.
    [[nodiscard]] TnfModeloDF ModeloPorChave(const QString& AChave) const;

protected:
    [[nodiscard]] TFisNFe& FisNFe() const { return FFisNFe; }
    [[nodiscard]] TConfiguracoesNFe& ConfiguracoesNFe() const;

    // The base checks; then the SSL type and HeaderElement are remembered, the header emptied at
    // layout 4.00 and the component's status set to Status.
    void PrepararServico() override;
    // URL, Servico, SoapAction and VersaoServico from the services table for Layout (configured
    // model, state or contingency authority, environment).
    void DefinirURL() override;
    // "<versaoDados>" + VersaoServico (read from the table when empty) + "</versaoDados>".
    [[nodiscard]] QString GerarVersaoDadosSoap() override;
    // Restores the SSL type and HeaderElement and sets the component's status to stIdle (unless
    // OciosoAoConcluir is off: a service that runs several cycles sets it itself).
    void Concluir() override;
    bool OciosoAoConcluir = true;

private:
    TFisNFe& FFisNFe;
    TSSLType FOldSSLType = TSSLType::LT_all;
    QString FOldHeaderElement;
    bool FPreparado = false;
};
