#pragma once

// Code tables not tied to one document type: the IBGE state codes, the event types of every
// fiscal document with their six-digit codes and folder names, the registry that turns an
// event code back into an event type for a given document type, and the schemas of the
// documents returned by the distribution service.

#include <cstdint>
#include <span>

#include <QList>
#include <QString>

#include "nfe/model/codes/TabelaConversao.h"

// The 27 states as (letters, IBGE code), in the order AC, AL, AP, AM, ... SE, TO.
[[nodiscard]] std::span<const TParTabela<int>> TabelaCodigosUF();

// The state's two letters; '' for a code that names no state.
[[nodiscard]] QString CodigoUFToSigla(int codigo);

// Event types of every fiscal document. Seven codes belong to two members each; the document
// type decides which one a code means (see StrToTipoEventoDFe).
enum class TFisTipoEvento : std::uint8_t {
    teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia,
    teManifDestDesconhecimento, teManifDestOperNaoRealizada, teEncerramento, teEPEC,
    teInclusaoCondutor, teMultiModal, teRegistroPassagem, teRegistroPassagemBRId, teEPECNFe,
    teRegistroCTe, teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID, teCTeCancelado,
    teMDFeCancelado, teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1,
    teCanPedProrrog2, teEventoFiscoPP1, teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2,
    teRegistroPassagemNFe, teConfInternalizacao, teCTeAutorizado, teMDFeAutorizado,
    tePrestDesacordo, teGTV, teMDFeAutorizado2, teNaoEmbarque, teMDFeCancelado2,
    teMDFeAutorizadoComCTe, teRegPasNfeProMDFe, teRegPasNfeProMDFeCte, teRegPasAutMDFeComCte,
    teCancelamentoMDFeAutComCTe, teAverbacaoExportacao, teAutCteComplementar,
    teCancCteComplementar, teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC,
    teLiberacaoPrazoCanc, teAutorizadoRedespacho, teautorizadoRedespIntermed,
    teAutorizadoSubcontratacao, teautorizadoServMultimodal, teCancSubst, teAlteracaoPoltrona,
    teComprEntrega, teCancComprEntrega, teInclusaoDFe, teAutorizadoSubstituicao,
    teAutorizadoAjuste, teLiberacaoPrazoCancelado, tePagamentoOperacao, teExcessoBagagem,
    teEncerramentoFisco, teComprEntregaNFe, teCancComprEntregaNFe, teAtorInteressadoNFe,
    teComprEntregaCTe, teCancComprEntregaCTe, teConfirmaServMDFe, teAlteracaoPagtoServMDFe,
    teCancPrestDesacordo, teInsucessoEntregaCTe, teCancInsucessoEntregaCTe,
    teInsucessoEntregaNFe, teCancInsucessoEntregaNFe, teConcFinanceira, teCancConcFinanceira,
    teRegistroPassagemMDFe, teCancGenerico, tePagIntegLibCredPresAdq, teImporALCZFM,
    tePerecPerdaRouboFurtoTranspContratFornec, teFornecNaoRealizPagAntec, teSolicApropCredPres,
    teDestItemConsPessoal, tePerecPerdaRouboFurtoTranspContratAqu,
    teAceiteDebitoApuracaoNotaCredito, teImobilizacaoItem, teSolicApropCredCombustivel,
    teSolicApropCredBensServicos, teManifPedTransfCredIBSSucessao,
    teManifPedTransfCredCBSSucessao, teAtualizacaoDataPrevisaoEntrega,
};

enum class TSchemaDFe : std::uint8_t {
    schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS,
    schprocEventoCTe, schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe,
    schprocEventoBPe, schprocGTVe, schprocCTeSimp,
};
