#pragma once

// The NF-e and NFC-e engine component, for now owning its configuration, its signing and HTTPS
// object and the services table. The document collection, events and services come with their
// issues.

#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TFisDFe.h"

class TFisNFe : public TFisDFe
{
public:
    TFisNFe();

    [[nodiscard]] TConfiguracoesNFe& Configuracoes() const
    {
        return static_cast<TConfiguracoesNFe&>(TFisDFe::Configuracoes());
    }

    // "NFe" or "NFCe" from the configured model.
    [[nodiscard]] QString GetNomeModeloDFe() const override;
    // "http://www.portalfiscal.inf.br/nfe".
    [[nodiscard]] QString GetNameSpaceURI() const override;

    using TFisDFe::LerServicoDeParams;
    using TFisDFe::LerVersaoDeParams;
    // The base name of the schema of the service's layout; "" for a name no layout has.
    [[nodiscard]] QString SchemaDoServico(const QString& NomeServico) const override;
    // The lookup every NF-e service makes: the configured model, state (or "SVC-AN"/"SVC-RS" when
    // FormaEmissao is teSVCAN/teSVCRS) and environment, from the version of VersaoDF.
    virtual void LerServicoDeParams(TLayOut LayOutServico, double& Versao, QString& URL, QString& Servico,
                                    QString& SoapAction);
    // The version of the layout's service in the configured state (never a contingency
    // authority), as "4.00".
    [[nodiscard]] virtual QString LerVersaoDeParams(TLayOut LayOutServico);
    // Full path of the layout's schema file at VersaoServico (or the highest below), or empty.
    [[nodiscard]] virtual QString GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
    // PathSchemas + the event's file prefix (+ the model for the EPEC) + "_v" + the version +
    // ".xsd", whether or not the file is there; empty for version 0.
    [[nodiscard]] virtual QString GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);

    // The host of the shared SVRS authority's status service for a model and environment in the
    // loaded table ("nfe.svrs.rs.gov.br"), or empty; the status reply's clock correction tests it.
    [[nodiscard]] QString HostSVRS(TnfModeloDF Modelo, TFisTipoAmbiente Ambiente);
};
