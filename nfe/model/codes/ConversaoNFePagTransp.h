#pragma once

// NF-e code tables of payment (form of payment, card brand), freight mode, import declaration,
// fuel origin, transit guide, the vehicle and weapon sub-groups of a product and the
// referenced process, with the printed descriptions the DANFE and DANFCe use.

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

enum class TnfBandeiraCartao : std::uint8_t {
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard,
    bcAura, bcCabal, bcAlelo, bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard,
    bcGreenCard, bcHiper, bcJcB, bcMais, bcMaxVan, bcPolicard, bcRedeCompras, bcSodexo,
    bcValeCard, bcVerocheque, bcVR, bcTicket, bcOutros,
};
// tBand not informed: held as 255, written as ''. Not one of the named members.
inline constexpr TnfBandeiraCartao bcNaoInformado{255};

enum class TnfModalidadeFrete : std::uint8_t {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente,
    mfProprioDestinatario, mfSemFrete,
};

enum class TnfTipoViaTransp : std::uint8_t {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria,
    tvConduto, tvMeiosProprios, tvEntradaSaidaFicta, tvCourier, tvEmMaos, tvPorReboque,
};

enum class TnfTipoIntermedio : std::uint8_t { tiContaPropria, tiContaOrdem, tiEncomenda };

enum class TindImport : std::uint8_t { iiNacional, iiImportado };

enum class TtpGuia : std::uint8_t {
    tpgNenhum, tpgGTA, tpgTTA, tpgDTA, tpgATV, tpgPTV, tpgGTV, tpgGuiaFlorestal,
};

enum class TnfTipoOperacao : std::uint8_t {
    toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros,
};

enum class TnfCondicaoVeiculo : std::uint8_t { cvAcabado, cvInacabado, cvSemiAcabado };

enum class TnfTipoArma : std::uint8_t { taUsoPermitido, taUsoRestrito };

enum class TnfIndicadorProcesso : std::uint8_t {
    ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipCONFAZ, ipOutros,
};

enum class TtpAto : std::uint8_t {
    taNenhum, taTermoAcordo, taRegimeEspecial, taAutorizacaoEspecifica, taAjusteSNIEF,
    taConvenioICMS,
};
