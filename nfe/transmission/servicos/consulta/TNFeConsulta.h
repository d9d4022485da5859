#pragma once

// The situation query: what the authority holds about one access key (authorised, denied,
// cancelled, unknown), with the authorisation protocol and the events registered for it. A
// loaded document with that key gets the protocol and its processed XML rebuilt and saved, so a
// document whose batch answer was lost gets its protocol back; the events can be saved too.

#include <memory>

#include <QString>

#include "nfe/model/NFeRegistros.h"
#include "nfe/transmission/evento/TRetConsSitNFe.h"
#include "nfe/transmission/servicos/TNFeWebService.h"
#include "platform/money/TDateTime.h"

class NotaFiscal;
class TNotasFiscais;

// The request: consSitNFe with tpAmb, xServ "CONSULTAR" and chNFe.
class TConsSitNFe
{
public:
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taHomologacao;
    QString chNFe;
    QString Versao;

    [[nodiscard]] QString GerarXML() const;
    // The digits of chNFe + "-ped-sit.xml".
    [[nodiscard]] QString ObterNomeArquivo() const;
};

class TNFeConsulta : public TNFeWebService
{
public:
    TNFeConsulta(TFisNFe& AOwner, TNotasFiscais& ANotasFiscais);
    ~TNFeConsulta() override;

    // Results and the three copies renewed; the key stays.
    void Clear() override;

    // The key asked for: only its digits are kept. A new value that is no valid access key raises
    // EFisNFeException `Chave "<value as passed>" inválida.`; the same value again is not checked.
    [[nodiscard]] const QString& NFeChave() const { return FNFeChave; }
    void setNFeChave(const QString& AValue);
    // Also save the events of the answer.
    bool ExtrairEventos = false;

    // The cancellation's protocol when the document is cancelled, else the authorisation's.
    QString Protocolo;
    TDateTime DhRecbto;
    QString XMotivo;
    QString versao;
    QString verAplic;
    TFisTipoAmbiente TpAmb = TFisTipoAmbiente::taHomologacao;
    int cStat = 0;
    int cUF = 0;
    // NFeDFe (nfeProc and the events) built for a loaded document whose answer carried events.
    QString RetNFeDFe;

    [[nodiscard]] TProcNFe& protNFe() const { return *FprotNFe; }
    [[nodiscard]] TRetCancNFe& retCancNFe() const { return *FretCancNFe; }
    [[nodiscard]] TRetEventoNFeCollection& procEventoNFe() const { return *FprocEventoNFe; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for 100, 150 (authorised) and 101, 135, 151, 155 (cancelled).
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoResultado() const override;
    [[nodiscard]] QString PrefixoArquivos() const override;
    // The key's state.
    [[nodiscard]] QString TagUF() const override;

private:
    void AtualizarDocumento(NotaFiscal& nota, const TRetConsSitNFe& r, const QString& eventos,
                            const QString& versaoEventos);
    // Each complete procEventoNFe of the text saved on its own.
    void SalvarEventos(const QString& eventos, const QString& versaoEventos);

    TNotasFiscais& FNotasFiscais;
    QString FNFeChave;
    std::unique_ptr<TProcNFe> FprotNFe;
    std::unique_ptr<TRetCancNFe> FretCancNFe;
    std::unique_ptr<TRetEventoNFeCollection> FprocEventoNFe;
};
