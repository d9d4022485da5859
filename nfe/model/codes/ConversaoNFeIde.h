#pragma once

// NF-e code tables of the document's identification (ide), the emitter's tax regime and the
// referenced fiscal-printer coupon, with the model, layout version and QR-code version.

#include <cstdint>

#include <QString>

enum class TnfModeloDF : std::uint8_t { moNFe, moNFCe };

enum class TnfVersaoDF : std::uint8_t { ve200, ve300, ve310, ve400 };

enum class TnfVersaoQrCode : std::uint8_t { veqr000, veqr100, veqr200, veqr300 };

enum class TnfIndicadorPagamento : std::uint8_t { ipVista, ipPrazo, ipOutras, ipNenhum };

enum class TnfDestinoOperacao : std::uint8_t { doInterna, doInterestadual, doExterior };

enum class TnfConsumidorFinal : std::uint8_t { cfNao, cfConsumidorFinal };

enum class TnfPresencaComprador : std::uint8_t {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio,
    pcPresencialForaEstabelecimento, pcOutros,
};

enum class TnfFinalidadeNFe : std::uint8_t {
    fnNormal, fnComplementar, fnAjuste, fnDevolucao, fnCredito, fnDebito,
};

enum class TindIntermed : std::uint8_t {
    iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador,
};

enum class TtpNFDebito : std::uint8_t {
    tdNenhum, tdTransferenciaCreditoCooperativa, tdAnulacao, tdDebitosNaoProcessadas,
    tdMultaJuros, tdTransferenciaCreditoSucessao, tdPagamentoAntecipado, tdPerdaEmEstoque,
    tdDesenquadramentodoSN,
};

enum class TtpNFCredito : std::uint8_t {
    tcNenhum, tcMultaJuros, tcApropriacaoCreditoPresumido, tcRetorno, tcReducaoValores,
    tcTransferenciaCreditoSucessao,
};

enum class TnfCRT : std::uint8_t {
    crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI,
};

enum class TnfECFModRef : std::uint8_t { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
