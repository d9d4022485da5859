#pragma once

// What the batch submission and the receipt queries share: the batch's layout version and the
// endpoint, both taken from the first document of the collection.

#include <QString>

#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFeServicos.h"

class TConfiguracoesNFe;
class TFisNFe;
class TNotasFiscais;

namespace AutorizacaoComum {

// The configured version for an empty collection, else that of the first document's infNFe.
[[nodiscard]] TnfVersaoDF VersaoDoLote(const TConfiguracoesNFe& conf, const TNotasFiscais& notas);

struct TEndereco
{
    TnfModeloDF Modelo = TnfModeloDF::moNFe;
    int UF = 0;
    TLayOut Layout = TLayOut::LayNfeAutorizacao;
    TFisTipoAmbiente TpAmb = TFisTipoAmbiente::taHomologacao;
    QString URL;
    QString Servico;
    QString SoapAction;
    QString VersaoServico;
};

// Model and state of the first document (else the configured ones); EFisNFeException when its
// environment is not the configured one; the authorisation layout when it applies to the batch's
// version, model and state, else the old reception's; the contingency authority of the emission
// form, else the state; the services table's entry.
[[nodiscard]] TEndereco DefinirEndereco(TFisNFe& fisNFe, const TNotasFiscais& notas, TnfVersaoDF versao,
                                        TLayOut autorizacao, TLayOut recepcao);

} // namespace AutorizacaoComum
