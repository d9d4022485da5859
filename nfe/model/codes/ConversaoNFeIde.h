#pragma once

// NF-e code tables of the document's identification (ide), the emitter's tax regime and the
// referenced fiscal-printer coupon, with the model, layout version and QR-code version.
// Strict StrTo conversions raise EFisException; tolerant ones take `ok` first, never raise
// and fall back to their table's first row (see TabelaConversao.h).

#include <cstdint>

#include <QString>

enum class TnfModeloDF : std::uint8_t { moNFe, moNFCe };
[[nodiscard]] QString ModeloDFToStr(TnfModeloDF t);
[[nodiscard]] TnfModeloDF StrToModeloDF(bool& ok, const QString& s);
// "NFCe" for moNFCe, "NFe" for every other value.
[[nodiscard]] QString ModeloDFToPrefixo(TnfModeloDF t);

enum class TnfVersaoDF : std::uint8_t { ve200, ve300, ve310, ve400 };
[[nodiscard]] QString VersaoDFToStr(TnfVersaoDF t);
// 2, 3, 3.1 or 4; 0 for a value outside the enumeration.
[[nodiscard]] double VersaoDFToDbl(TnfVersaoDF t);
// Below 3: ve200; below 3.1: ve300; below 4: ve310; from 4 on: ve400. NaN: ve310, ok false.
[[nodiscard]] TnfVersaoDF DblToVersaoDF(bool& ok, double d);

enum class TnfVersaoQrCode : std::uint8_t { veqr000, veqr100, veqr200, veqr300 };
[[nodiscard]] QString VersaoQrCodeToStr(TnfVersaoQrCode t);
// 0 to 3; 0 for a value outside the enumeration.
[[nodiscard]] double VersaoQrCodeToDbl(TnfVersaoQrCode t);

// indPag. Mind the crossed names: IndPagToStr / StrToIndicadorPagamento are the strict pair,
// IndicadorPagamentoToStr / StrToIndPag the tolerant one.
enum class TnfIndicadorPagamento : std::uint8_t { ipVista, ipPrazo, ipOutras, ipNenhum };
[[nodiscard]] QString IndicadorPagamentoToStr(TnfIndicadorPagamento t);
[[nodiscard]] TnfIndicadorPagamento StrToIndPag(bool& ok, const QString& s);
[[nodiscard]] QString IndPagToStr(TnfIndicadorPagamento t);
[[nodiscard]] TnfIndicadorPagamento StrToIndicadorPagamento(const QString& s);

enum class TnfDestinoOperacao : std::uint8_t { doInterna, doInterestadual, doExterior };
[[nodiscard]] QString DestinoOperacaoToStr(TnfDestinoOperacao t);
[[nodiscard]] TnfDestinoOperacao StrToDestinoOperacao(bool& ok, const QString& s);

enum class TnfConsumidorFinal : std::uint8_t { cfNao, cfConsumidorFinal };
[[nodiscard]] QString ConsumidorFinalToStr(TnfConsumidorFinal t);
[[nodiscard]] TnfConsumidorFinal StrToConsumidorFinal(bool& ok, const QString& s);

enum class TnfPresencaComprador : std::uint8_t {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio,
    pcPresencialForaEstabelecimento, pcOutros,
};
[[nodiscard]] QString PresencaCompradorToStr(TnfPresencaComprador t);
[[nodiscard]] TnfPresencaComprador StrToPresencaComprador(bool& ok, const QString& s);

enum class TnfFinalidadeNFe : std::uint8_t {
    fnNormal, fnComplementar, fnAjuste, fnDevolucao, fnCredito, fnDebito,
};
[[nodiscard]] QString FinalidadeNFeToStr(TnfFinalidadeNFe t);
[[nodiscard]] TnfFinalidadeNFe StrToFinalidadeNFe(bool& ok, const QString& s);

enum class TindIntermed : std::uint8_t {
    iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador,
};
[[nodiscard]] QString indIntermedToStr(TindIntermed t);
[[nodiscard]] TindIntermed StrToindIntermed(bool& ok, const QString& s);

enum class TtpNFDebito : std::uint8_t {
    tdNenhum, tdTransferenciaCreditoCooperativa, tdAnulacao, tdDebitosNaoProcessadas,
    tdMultaJuros, tdTransferenciaCreditoSucessao, tdPagamentoAntecipado, tdPerdaEmEstoque,
    tdDesenquadramentodoSN,
};
[[nodiscard]] QString tpNFDebitoToStr(TtpNFDebito t);
[[nodiscard]] TtpNFDebito StrTotpNFDebito(const QString& s);

enum class TtpNFCredito : std::uint8_t {
    tcNenhum, tcMultaJuros, tcApropriacaoCreditoPresumido, tcRetorno, tcReducaoValores,
    tcTransferenciaCreditoSucessao,
};
[[nodiscard]] QString tpNFCreditoToStr(TtpNFCredito t);
[[nodiscard]] TtpNFCredito StrTotpNFCredito(const QString& s);

// CRT: '' and "3" both read as crtRegimeNormal, which is written "3" (the last row wins).
enum class TnfCRT : std::uint8_t {
    crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI,
};
[[nodiscard]] QString CRTToStr(TnfCRT t);
[[nodiscard]] TnfCRT StrToCRT(bool& ok, const QString& s);

enum class TnfECFModRef : std::uint8_t { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
[[nodiscard]] QString ECFModRefToStr(TnfECFModRef t);
[[nodiscard]] TnfECFModRef StrToECFModRef(bool& ok, const QString& s);
