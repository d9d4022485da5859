#pragma once

// NF-e code tables of payment (form of payment, card brand), freight mode, import declaration,
// fuel origin, transit guide, the vehicle and weapon sub-groups of a product and the
// referenced process, with the printed descriptions the DANFE and DANFCe use. Strict StrTo
// conversions raise EFisException; tolerant ones take `ok` first and never raise (see
// TabelaConversao.h).

#include <cstdint>

#include <QString>

#include "nfe/model/codes/ConversaoNFeIde.h"

// Codes do not follow the member order: the last four are 20, 21, 22 and 91.
enum class TnfFormaPagamento : std::uint8_t {
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao,
    fpValeRefeicao, fpValePresente, fpValeCombustivel, fpDuplicataMercantil,
    fpBoletoBancario, fpDepositoBancario, fpPagamentoInstantaneo, fpTransfBancario,
    fpProgramaFidelidade, fpSemPagamento, fpRegimeEspecial, fpOutro,
    fpPagamentoInstantaneoEstatico, fpCreditoEmLojaPorDevolucao, fpFalhaHardware,
    fpPagamentoPosterior,
};
[[nodiscard]] QString FormaPagamentoToStr(TnfFormaPagamento t);
[[nodiscard]] TnfFormaPagamento StrToFormaPagamento(bool& ok, const QString& s);
[[nodiscard]] QString FormaPagamentoToDescricao(TnfFormaPagamento t);

enum class TnfBandeiraCartao : std::uint8_t {
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard,
    bcAura, bcCabal, bcAlelo, bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard,
    bcGreenCard, bcHiper, bcJcB, bcMais, bcMaxVan, bcPolicard, bcRedeCompras, bcSodexo,
    bcValeCard, bcVerocheque, bcVR, bcTicket, bcOutros,
};
// tBand not informed: held as 255, written as ''. Not one of the named members.
inline constexpr TnfBandeiraCartao bcNaoInformado{255};
[[nodiscard]] QString BandeiraCartaoToStr(TnfBandeiraCartao t);
[[nodiscard]] TnfBandeiraCartao StrToBandeiraCartao(bool& ok, const QString& s);
[[nodiscard]] QString BandeiraCartaoToDescricao(TnfBandeiraCartao t);

enum class TnfModalidadeFrete : std::uint8_t {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente,
    mfProprioDestinatario, mfSemFrete,
};
[[nodiscard]] QString ModalidadeFreteToStr(TnfModalidadeFrete t);
[[nodiscard]] TnfModalidadeFrete StrToModalidadeFrete(bool& ok, const QString& s);
// The wording of layout 4.00 for ve400, the older one for every other version.
[[nodiscard]] QString ModalidadeFreteToDescricao(TnfModalidadeFrete t, TnfVersaoDF versao);

enum class TnfTipoViaTransp : std::uint8_t {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria,
    tvConduto, tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvEmMaos, tvPorReboque,
};
[[nodiscard]] QString TipoViaTranspToStr(TnfTipoViaTransp t);
[[nodiscard]] TnfTipoViaTransp StrToTipoViaTransp(bool& ok, const QString& s);

enum class TnfTipoIntermedio : std::uint8_t { tiContaPropria, tiContaOrdem, tiEncomenda };
[[nodiscard]] QString TipoIntermedioToStr(TnfTipoIntermedio t);
[[nodiscard]] TnfTipoIntermedio StrToTipoIntermedio(bool& ok, const QString& s);

enum class TindImport : std::uint8_t { iiNacional, iiImportado };
[[nodiscard]] QString indImportToStr(TindImport t);
[[nodiscard]] TindImport StrToindImport(bool& ok, const QString& s);

enum class TtpGuia : std::uint8_t {
    tpgNenhum, tpgGTA, tpgTTA, tpgDTA, tpgATV, tpgPTV, tpgGTV, tpgGuiaFlorestal,
};
[[nodiscard]] QString tpGuiaToStr(TtpGuia t);
[[nodiscard]] TtpGuia StrTotpGuia(const QString& s);

enum class TnfTipoOperacao : std::uint8_t {
    toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros,
};
[[nodiscard]] QString TipoOperacaoToStr(TnfTipoOperacao t);
[[nodiscard]] TnfTipoOperacao StrToTipoOperacao(bool& ok, const QString& s);
[[nodiscard]] QString TipoOperacaoToDescricao(TnfTipoOperacao t);

enum class TnfCondicaoVeiculo : std::uint8_t { cvAcabado, cvInacabado, cvSemiAcabado };
[[nodiscard]] QString CondicaoVeiculoToStr(TnfCondicaoVeiculo t);
[[nodiscard]] TnfCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, const QString& s);
[[nodiscard]] QString CondicaoVeiculoToDescricao(TnfCondicaoVeiculo t);

enum class TnfTipoArma : std::uint8_t { taUsoPermitido, taUsoRestrito };
[[nodiscard]] QString TipoArmaToStr(TnfTipoArma t);
[[nodiscard]] TnfTipoArma StrToTipoArma(bool& ok, const QString& s);
[[nodiscard]] QString TipoArmaToDescricao(TnfTipoArma t);

// Printed wording of the vehicle fields the model holds as numbers or texts. A code outside
// the list gives the number (or the text) followed directly by "NÃO DEFINIDO"/"NÃO DEFINIDA".
// Colour and fuel codes are read as whole numbers, 0 when they are not one ("01" is 1).
[[nodiscard]] QString VeiculoRestricaoToDescricao(int tpRest);
[[nodiscard]] QString VeiculoCorToDescricao(const QString& cCorDENATRAN);
// Exact comparison: "R" and "N" only; anything else gives "NÃO DEFINIDA".
[[nodiscard]] QString VeiculoVINToDescricao(const QString& VIN);
[[nodiscard]] QString VeiculoEspecieToDescricao(int espVeic);
[[nodiscard]] QString VeiculoTipoToDescricao(int tpVeic);
[[nodiscard]] QString VeiculoCombustivelToDescricao(const QString& tpComb);

enum class TnfIndicadorProcesso : std::uint8_t {
    ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipCONFAZ, ipOutros,
};
[[nodiscard]] QString IndicadorProcessoToStr(TnfIndicadorProcesso t);
[[nodiscard]] TnfIndicadorProcesso StrToIndicadorProcesso(bool& ok, const QString& s);
[[nodiscard]] QString IndicadorProcessoToDescricao(TnfIndicadorProcesso t);

enum class TtpAto : std::uint8_t {
    taNenhum, taTermoAcordo, taRegimeEspecial, taAutorizacaoEspecifica, taAjusteSNIEF,
    taConvenioICMS,
};
[[nodiscard]] QString tpAtoToStr(TtpAto t);
[[nodiscard]] TtpAto StrTotpAto(bool& ok, const QString& s);
