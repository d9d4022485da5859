#pragma once

// The batch submission: the signed documents of the component's collection sent as one enviNFe
// (zipped on request), answered either at once with the protocol of the single document
// (synchronous) or with the receipt number the receipt query follows (asynchronous). A
// synchronous protocol of 100 or 150 goes into its document at once, with the nfeProc built and
// saved.

#include <memory>

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/transmission/servicos/TNFeWebService.h"
#include "platform/money/TDateTime.h"

class TNotasFiscais;
class TretEnvDFe;
class TRetConsSitNFe;

class TNFeRecepcao : public TNFeWebService
{
public:
    // ANotasFiscais, the component's collection, is not owned.
    TNFeRecepcao(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeRecepcao() override;

    // Results and both reply readers renewed, the codes of the last exchange zeroed; Lote,
    // Sincrono and Zipado stay.
    void Clear() override;

    // Batch number sent as idLote.
    QString Lote;
    // Asks for synchronous processing (indSinc 1); always on for the configured model 65.
    bool Sincrono = false;
    // Sends the batch gzipped and in Base64 (nfeDadosMsgZip).
    bool Zipado = false;

    // The receipt number of an asynchronous batch (nRec).
    QString Recibo;
    QString versao;
    QString verAplic;
    TFisTipoAmbiente TpAmb = TFisTipoAmbiente::taHomologacao;
    // The batch's answer (103 received); in synchronous mode the protocol's when it has one.
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    int TMed = 0;
    // The authorisation protocol of a synchronous answer.
    QString Protocolo;

    // The layout version of the batch (of its first document).
    [[nodiscard]] TnfVersaoDF VersaoDF() const { return FVersaoDF; }
    [[nodiscard]] const TretEnvDFe& RetornoAssincrono() const { return *FRetEnvDFe; }
    [[nodiscard]] const TRetConsSitNFe& RetornoSincrono() const { return *FRetConsSitNFe; }

protected:
    // The batch-size checks, the batch's version, the base checks; no header at 4.00.
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoResultado() const override;
    [[nodiscard]] QString PrefixoArquivos() const override;

private:
    [[nodiscard]] bool Assincrono() const;
    [[nodiscard]] bool TratarRespostaSincrona();

    TNotasFiscais& FNotasFiscais;
    TnfVersaoDF FVersaoDF = TnfVersaoDF::ve400;
    TnfModeloDF FModelo = TnfModeloDF::moNFe;
    std::unique_ptr<TretEnvDFe> FRetEnvDFe;
    std::unique_ptr<TRetConsSitNFe> FRetConsSitNFe;
};
