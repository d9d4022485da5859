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
// The same, but the national authority's codes 90 and 91 give "DF" (events name the receiving
// authority by those codes, and its clock is Brasília's).
[[nodiscard]] QString CodigoUFParaSigla(int codigo);
// The IBGE code of a state's two letters (upper case, as TabelaCodigosUF holds them); 0 for
// letters that name no state ("EX" included).
[[nodiscard]] int SiglaUFParaCodigo(const QString& sigla);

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

// The six-digit event code ("-99999" for teNaoMapeado). TpEventoToStr gives the same texts;
// the transport-document services use that name.
[[nodiscard]] QString TipoEventoToStr(TFisTipoEvento t);
[[nodiscard]] QString TpEventoToStr(TFisTipoEvento t);

// The event's name, used as a folder level of its files; '' for the eleven events without one.
[[nodiscard]] QString TipoEventoToNome(TFisTipoEvento t);

// Event-code registry: each document type registers the converter of its own codes at start-up.
using TStrToTpEvento = TFisTipoEvento (*)(bool& ok, const QString& s);

struct TStrToTpEventoDFe
{
    TStrToTpEvento StrToTpEventoMethod = nullptr;
    QString NomeDFe; // upper-cased (ASCII letters)
};

// Adds the converter under the document-type name; a name already registered (in any letter
// case) keeps its first converter. Called only while the program starts.
void RegistrarStrToTpEventoDFe(TStrToTpEvento conversor, const QString& nomeDFe);

// The registered converters, in registration order.
[[nodiscard]] const QList<TStrToTpEventoDFe>& ConversoresTpEventoDFe();

// Converts an event code with the converter of the document type (letter case ignored). For a
// type nobody registered: teNaoMapeado, and ok is left as the caller set it.
[[nodiscard]] TFisTipoEvento StrToTipoEventoDFe(bool& ok, const QString& s,
                                                const QString& nomeDFe);

enum class TSchemaDFe : std::uint8_t {
    schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS,
    schprocEventoCTe, schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe,
    schprocEventoBPe, schprocGTVe, schprocCTeSimp,
};

// From the schema attribute of a distributed document ("resNFe_v1.01.xsd" gives schresNFe).
// Throws std::runtime_error (not EFisException) with
// "\"<name>\" não é um valor TSchemaDFe válido." for a name that is no member.
[[nodiscard]] TSchemaDFe StrToSchemaDFe(const QString& s);
