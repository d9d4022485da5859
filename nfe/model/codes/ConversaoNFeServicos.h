#pragma once

// NF-e code tables of the engine around the document: progress state, web-service layouts with
// their service names and schemas, schema file names, NF-e event codes, the coded fields of
// event and CSC messages, and settings of the XML writer and the printouts. The tolerant
// conversions take `ok` first and never raise (see TabelaConversao.h).

#include <cstdint>

#include <QString>

#include "nfe/model/codes/ConversaoUFEventos.h"

enum class TStatusFisNFe : std::uint8_t {
    stIdle, stNFeStatusServico, stNFeRecepcao, stNFeRetRecepcao, stNFeConsulta,
    stNFeCancelamento, stNFeInutilizacao, stNFeRecibo, stNFeCadastro, stNFeEmail, stNFeCCe,
    stNFeEvento, stConsNFeDest, stDownloadNFe, stAdmCSCNFCe, stDistDFeInt, stEnvioWebService,
};

// The member names are behaviour: SchemaNFeToStr gives a schema's base name from them.
enum class TSchemaNFe : std::uint8_t {
    schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto,
    schEnvEPEC, schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento,
    schconsNFeDest, schdownloadNFe, schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC,
    schCancSubst, schPedProrrog1, schPedProrrog2, schCanPedProrrog1, schCanPedProrrog2,
    schManifDestConfirmacao, schManifDestCiencia, schManifDestDesconhecimento,
    schManifDestOperNaoRealizada, schCompEntrega, schCancCompEntrega, schAtorInteressadoNFe,
    schInsucessoEntregaNFe, schCancInsucessoEntregaNFe, schConcFinanceira,
    schCancConcFinanceira, schCancGenerico, schPagIntegLibCredPresAdq, schImporALCZFM,
    schPerecPerdaRouboFurtoTranspContratFornec, schFornecNaoRealizPagAntec,
    schSolicApropCredPres, schDestItemConsPessoal, schPerecPerdaRouboFurtoTranspContratAqu,
    schAceiteDebitoApuracaoNotaCredito, schImobilizacaoItem, schSolicApropCredCombustivel,
    schSolicApropCredBensServicos, schManifPedTransfCredIBSSucessao,
    schManifPedTransfCredCBSSucessao, schAtualizacaoDataPrevisaoEntrega,
};
// The member's name without "sch": schconsReciNFe gives "consReciNFe".
[[nodiscard]] QString SchemaNFeToStr(TSchemaNFe t);
// "e" and the event code ("e110110") for an event's schema; '' for any other schema.
[[nodiscard]] QString SchemaEventoToStr(TSchemaNFe t);

// The event type of an NF-e event code; teNaoMapeado with ok false for an unknown code.
[[nodiscard]] TFisTipoEvento StrToTpEventoNFe(bool& ok, const QString& s);

// Registers StrToTpEventoNFe in the event-code registry under "NFe". main() calls it once at
// start-up, before any document is handled; calling it again changes nothing.
void RegistrarConversoresEventoNFe();

enum class TLayOut : std::uint8_t {
    LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta,
    LayNfeStatusServico, LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN,
    LayNFeConsNFeDest, LayNFeDownloadNFe, LayNfeAutorizacao, LayNfeRetAutorizacao,
    LayAdministrarCSCNFCe, LayDistDFeInt, LayNFCeEPEC, LayNFeURLQRCode, LayURLConsultaNFe,
    LayURLConsultaNFCe,
};
// Name under which the services table holds the layout's address; '' for the last three.
[[nodiscard]] QString LayOutToServico(TLayOut t);
[[nodiscard]] TLayOut ServicoToLayOut(bool& ok, const QString& s);
// Schema that validates the layout's message; schErro for the last three.
[[nodiscard]] TSchemaNFe LayOutToSchema(TLayOut t);

// The last two members have the codes 9 and 8, in that order.
enum class TnfTipoAutor : std::uint8_t {
    taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutros,
    taEmpresaSucessora,
};
[[nodiscard]] QString TipoAutorToStr(TnfTipoAutor t);
[[nodiscard]] TnfTipoAutor StrToTipoAutor(bool& ok, const QString& s);

enum class TAutorizacao : std::uint8_t { taNaoPermite, taPermite, taNaoInformar };
[[nodiscard]] QString AutorizacaoToStr(TAutorizacao t);
[[nodiscard]] TAutorizacao StrToAutorizacao(bool& ok, const QString& s);

enum class TtpMotivo : std::uint8_t { tmNaoEncontrado, tmRecusa, tmInexistente, tmOutro };
[[nodiscard]] QString tpMotivoToStr(TtpMotivo t);
[[nodiscard]] TtpMotivo StrTotpMotivo(bool& ok, const QString& s);

enum class TnfIndOperacao : std::uint8_t { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };
[[nodiscard]] QString IndOperacaoToStr(TnfIndOperacao t);
[[nodiscard]] TnfIndOperacao StrToIndOperacao(bool& ok, const QString& s);

// When the XML writer forces the tags of rejections 938 and 906.
enum class TForcarGeracaoTag : std::uint8_t {
    fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre,
};

// Printout settings.
enum class TnfPercentualTributos : std::uint8_t { ptValorProdutos, ptValorNF, ptPersonalizado };
enum class TnfImprimeDescAcrescItem : std::uint8_t { idaiSempre, idaiNunca, idaiComValor };
enum class TImprimirUnidQtdeValor : std::uint8_t {
    iuComercial, iuTributavel, iuComercialETributavel,
};
enum class TnfInformacoesDePagamento : std::uint8_t { eipNunca, eipAdicionais, eipQuadro };
