#pragma once

// Number voiding: a range of numbers of one series that will never be used is voided at the
// issuer's state authority with a signed request; an accepted range (102, or 563 when it was
// voided before) leaves the processed voiding document (ProcInutNFe) in the voiding folder.
// The calling screens record the voiding themselves.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/transmission/servicos/TNFeWebService.h"
#include "platform/money/TDateTime.h"

class TNFeInutilizacao : public TNFeWebService
{
public:
    explicit TNFeInutilizacao(TFisNFe& AOwner);

    // Empties the answer; environment and state from the configuration; ID and NomeArquivo keep
    // the last request's until replaced.
    void Clear() override;

    // Request: digits of the issuer's CNPJ (a CPF in Mato Grosso), model 55 or 65, series, year
    // (two or four digits) and range.
    QString CNPJ;
    int Modelo = 0;
    int Serie = 0;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    [[nodiscard]] const QString& Justificativa() const { return FJustificativa; }
    // Stores the trimmed text; raises "Informar uma Justificativa ..." when empty and "... deve ter
    // no minimo 15 caracteres" when shorter.
    void setJustificativa(const QString& valor);

    // Answer of the last request.
    QString ID; // "ID" + 41 digits
    QString Protocolo;
    QString versao;
    QString verAplic;
    TFisTipoAmbiente TpAmb = TFisTipoAmbiente::taHomologacao;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    TDateTime dhRecbto;
    // The processed voiding document and the file it was saved as, after 102 or 563.
    QString XML_ProcInutNFe;
    QString NomeArquivo;

    // The folder of the voiding files: GetPathInu with the CNPJ when SepararPorCNPJ is on.
    [[nodiscard]] QString PastaInutilizacao() const;

protected:
    // "Modelo Inválido: " for a model other than 55 and 65.
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    // True for cStat 102.
    [[nodiscard]] bool TratarResposta() override;
    [[nodiscard]] QString TextoResultado() const override;
    // The 41 digits of ID.
    [[nodiscard]] QString PrefixoArquivos() const override;

private:
    QString FJustificativa;
};
