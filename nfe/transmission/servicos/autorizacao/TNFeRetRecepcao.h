#pragma once

// The receipt queries of an asynchronous batch: TNFeRetRecepcao waits, asks until the batch is
// processed (or the attempts run out) and writes each protocol into its document; TNFeRecibo
// asks once and only reports.

#include <memory>

#include <QString>

#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/transmission/servicos/TNFeWebService.h"
#include "nfe/transmission/servicos/autorizacao/MensagensAutorizacao.h"

class TNotasFiscais;

// What both queries share: endpoint, request, reading the answer.
class TNFeConsultaRecibo : public TNFeWebService
{
public:
    TNFeConsultaRecibo(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeConsultaRecibo() override;

    // The results and the answer renewed; Recibo stays.
    void Clear() override;

    // The receipt number asked for.
    QString Recibo;
    QString versao;
    TFisTipoAmbiente TpAmb = TFisTipoAmbiente::taHomologacao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;

    // The last answer read.
    [[nodiscard]] TRetConsReciDFe& NFeRetorno() const { return *FNFeRetorno; }

protected:
    void PrepararServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // Reads the answer and copies its header; the subclass says what the result is.
    void LerResposta();

    [[nodiscard]] TNotasFiscais& NotasFiscais() const { return FNotasFiscais; }

    std::unique_ptr<TRetConsReciDFe> FNFeRetorno;

private:
    TNotasFiscais& FNotasFiscais;
    TnfVersaoDF FVersaoDF = TnfVersaoDF::ve400;
};

class TNFeRetRecepcao : public TNFeConsultaRecibo
{
public:
    TNFeRetRecepcao(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais);

    // Before the old answer goes, the documents its protocols matched lose those protocols'
    // fields in procNFe; then a fresh answer.
    void Clear() override;

    // Waits AguardarConsultaRet, then asks, and while the answer is 105 (in processing) and
    // fewer than Tentativas retries were made, waits the interval (at least 1 s) and asks again.
    // With 104 every protocol goes into its document; true when a document is Confirmada. The
    // component's status is stNFeRetRecepcao throughout and stIdle afterwards, also after a
    // failure.
    bool Executar() override;

    // The first protocol's number and key (callers also write ChaveNFe and Recibo).
    QString Protocolo;
    QString ChaveNFe;

protected:
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoResultado() const override;
    [[nodiscard]] QString PrefixoArquivos() const override;

private:
    [[nodiscard]] bool AplicarProtocolos();
};

class TNFeRecibo : public TNFeConsultaRecibo
{
public:
    TNFeRecibo(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais);
    void Clear() override;

protected:
    // True for 104 (batch processed).
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoResultado() const override;
};

// The receipt answer's text as the reader gets it: the escaped markup of some authorities
// ("&lt;retConsReciNFe ...") made markup again (not a real markup's escaped characters), and the
// named accented letters and "&#45;" decoded.
[[nodiscard]] QString DecodificarRetornoRecibo(const QString& texto);
