/*
 * Converts the identification enumerations of the document, such as model, layout and QR-code
 * version, payment, destination, purpose and CRT, to and from their layout text through constexpr
 * tables in the anonymous namespace. Most types have only the tolerant pair, which falls back to a
 * table's first row. The payment indicator and the debit and credit note types also have strict
 * functions, and only their tables carry a static_assert for member order. Version numbers and the
 * file prefix are produced by hand-written code instead of tables.
 */
#include "nfe/model/codes/ConversaoNFeIde.h"

#include "nfe/model/codes/TabelaConversao.h"

using namespace TabelaConversao;

namespace {

// Tolerant only; "55" leads, so text that matches neither code reads as moNFe.
constexpr TParTabela<TnfModeloDF> tabModeloDF[] = {
    {u"55", TnfModeloDF::moNFe},
    {u"65", TnfModeloDF::moNFCe},
};

// Versions as text with two decimals; no function here parses this text back, and DblToVersaoDF
// works from a number instead.
constexpr TParTabela<TnfVersaoDF> tabVersaoDF[] = {
    {u"2.00", TnfVersaoDF::ve200},
    {u"3.00", TnfVersaoDF::ve300},
    {u"3.10", TnfVersaoDF::ve310},
    {u"4.00", TnfVersaoDF::ve400},
};

constexpr TParTabela<TnfVersaoQrCode> tabVersaoQrCode[] = {
    {u"0", TnfVersaoQrCode::veqr000},
    {u"1", TnfVersaoQrCode::veqr100},
    {u"2", TnfVersaoQrCode::veqr200},
    {u"3", TnfVersaoQrCode::veqr300},
};

// One table for the strict and the tolerant pair of indPag.
constexpr TParTabela<TnfIndicadorPagamento> tabIndicadorPagamento[] = {
    {u"0", TnfIndicadorPagamento::ipVista},
    {u"1", TnfIndicadorPagamento::ipPrazo},
    {u"2", TnfIndicadorPagamento::ipOutras},
    {u"", TnfIndicadorPagamento::ipNenhum},
};
// ipNenhum is the last member, so its "" row must come last; this means StrToIndPag falls back to
// ipVista, not ipNenhum, on unknown text.
static_assert(tabelaEstrita<TnfIndicadorPagamento::ipNenhum>(tabIndicadorPagamento));

// There is no row for "0" or empty text, so unknown input reads as doInterna.
constexpr TParTabela<TnfDestinoOperacao> tabDestinoOperacao[] = {
    {u"1", TnfDestinoOperacao::doInterna},
    {u"2", TnfDestinoOperacao::doInterestadual},
    {u"3", TnfDestinoOperacao::doExterior},
};

constexpr TParTabela<TnfConsumidorFinal> tabConsumidorFinal[] = {
    {u"0", TnfConsumidorFinal::cfNao},
    {u"1", TnfConsumidorFinal::cfConsumidorFinal},
};

constexpr TParTabela<TnfPresencaComprador> tabPresencaComprador[] = {
    {u"0", TnfPresencaComprador::pcNao},
    {u"1", TnfPresencaComprador::pcPresencial},
    {u"2", TnfPresencaComprador::pcInternet},
    {u"3", TnfPresencaComprador::pcTeleatendimento},
    {u"4", TnfPresencaComprador::pcEntregaDomicilio},
    {u"5", TnfPresencaComprador::pcPresencialForaEstabelecimento},
    {u"9", TnfPresencaComprador::pcOutros},
};

constexpr TParTabela<TnfFinalidadeNFe> tabFinalidadeNFe[] = {
    {u"1", TnfFinalidadeNFe::fnNormal},
    {u"2", TnfFinalidadeNFe::fnComplementar},
    {u"3", TnfFinalidadeNFe::fnAjuste},
    {u"4", TnfFinalidadeNFe::fnDevolucao},
    {u"5", TnfFinalidadeNFe::fnCredito},
    {u"6", TnfFinalidadeNFe::fnDebito},
};

// The "" row leads, so StrToindIntermed gives iiSemOperacao for empty or unknown text.
constexpr TParTabela<TindIntermed> tabIndIntermed[] = {
    {u"", TindIntermed::iiSemOperacao},
    {u"0", TindIntermed::iiOperacaoSemIntermediador},
    {u"1", TindIntermed::iiOperacaoComIntermediador},
};

constexpr TParTabela<TtpNFDebito> tabTpNFDebito[] = {
    {u"", TtpNFDebito::tdNenhum},
    {u"01", TtpNFDebito::tdTransferenciaCreditoCooperativa},
    {u"02", TtpNFDebito::tdAnulacao},
    {u"03", TtpNFDebito::tdDebitosNaoProcessadas},
    {u"04", TtpNFDebito::tdMultaJuros},
    {u"05", TtpNFDebito::tdTransferenciaCreditoSucessao},
    {u"06", TtpNFDebito::tdPagamentoAntecipado},
    {u"07", TtpNFDebito::tdPerdaEmEstoque},
    {u"08", TtpNFDebito::tdDesenquadramentodoSN},
};
static_assert(tabelaEstrita<TtpNFDebito::tdDesenquadramentodoSN>(tabTpNFDebito));

constexpr TParTabela<TtpNFCredito> tabTpNFCredito[] = {
    {u"", TtpNFCredito::tcNenhum},
    {u"01", TtpNFCredito::tcMultaJuros},
    {u"02", TtpNFCredito::tcApropriacaoCreditoPresumido},
    {u"03", TtpNFCredito::tcRetorno},
    {u"04", TtpNFCredito::tcReducaoValores},
    {u"05", TtpNFCredito::tcTransferenciaCreditoSucessao},
};
static_assert(tabelaEstrita<TtpNFCredito::tcTransferenciaCreditoSucessao>(tabTpNFCredito));

// crtRegimeNormal owns two rows: "" leads, so empty or unknown text reads as crtRegimeNormal, and
// "3" also reads as it.
constexpr TParTabela<TnfCRT> tabCRT[] = {
    {u"", TnfCRT::crtRegimeNormal},
    {u"1", TnfCRT::crtSimplesNacional},
    {u"2", TnfCRT::crtSimplesExcessoReceita},
    {u"3", TnfCRT::crtRegimeNormal},
    {u"4", TnfCRT::crtMEI},
};

constexpr TParTabela<TnfECFModRef> tabECFModRef[] = {
    {u"", TnfECFModRef::ECFModRefVazio},
    {u"2B", TnfECFModRef::ECFModRef2B},
    {u"2C", TnfECFModRef::ECFModRef2C},
    {u"2D", TnfECFModRef::ECFModRef2D},
};

} // namespace

QString ModeloDFToStr(TnfModeloDF t) { return ValorTabelaToStr(t, tabModeloDF); }
TnfModeloDF StrToModeloDF(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabModeloDF);
}
// Only moNFCe gives "NFCe"; moNFe and any other value give "NFe".
QString ModeloDFToPrefixo(TnfModeloDF t)
{
    return t == TnfModeloDF::moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QString VersaoDFToStr(TnfVersaoDF t) { return ValorTabelaToStr(t, tabVersaoDF); }

// ve310 maps to the number 3.1; an ordinal outside the switch returns 0.
double VersaoDFToDbl(TnfVersaoDF t)
{
    switch (t) {
    case TnfVersaoDF::ve200: return 2;
    case TnfVersaoDF::ve300: return 3;
    case TnfVersaoDF::ve310: return 3.1;
    case TnfVersaoDF::ve400: return 4;
    }
    return 0;
}

TnfVersaoDF DblToVersaoDF(bool& ok, double d)
{
    // 3.1 here is the same double as the number read from "3.10", so that text gives ve310.
    ok = true;
    // The lower range is open: 0, negative numbers and 2.5 all give ve200.
    if (d < 3)
        return TnfVersaoDF::ve200;
    // For example, 3.05 gives ve300.
    if (d >= 3 && d < 3.1)
        return TnfVersaoDF::ve300;
    if (d >= 3.1 && d < 4)
        return TnfVersaoDF::ve310;
    // 4 and anything above it, such as 4.5, give ve400.
    if (d >= 4)
        return TnfVersaoDF::ve400;
    ok = false; // NaN compares false with everything
    // Only NaN gets here; ok stays false and ve310 is returned.
    return TnfVersaoDF::ve310;
}

QString VersaoQrCodeToStr(TnfVersaoQrCode t) { return ValorTabelaToStr(t, tabVersaoQrCode); }

// Gives the "0" to "3" codes as numbers; an out-of-range ordinal also returns 0, the same as
// veqr000.
double VersaoQrCodeToDbl(TnfVersaoQrCode t)
{
    switch (t) {
    case TnfVersaoQrCode::veqr000: return 0;
    case TnfVersaoQrCode::veqr100: return 1;
    case TnfVersaoQrCode::veqr200: return 2;
    case TnfVersaoQrCode::veqr300: return 3;
    }
    return 0;
}

// Here the long name is the tolerant writer and IndPagToStr is the strict one, the reverse of the
// pattern in ConversaoDFe.
QString IndicadorPagamentoToStr(TnfIndicadorPagamento t)
{
    return ValorTabelaToStr(t, tabIndicadorPagamento);
}
TnfIndicadorPagamento StrToIndPag(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndicadorPagamento);
}
QString IndPagToStr(TnfIndicadorPagamento t) { return estritoToStr(t, tabIndicadorPagamento); }
TnfIndicadorPagamento StrToIndicadorPagamento(const QString& s)
{
    // Raises for text outside "0", "1", "2" and ""; "" is a valid code here and gives ipNenhum.
    return estritoStrTo(s, tabIndicadorPagamento, u"TnfIndicadorPagamento");
}

QString DestinoOperacaoToStr(TnfDestinoOperacao t)
{
    return ValorTabelaToStr(t, tabDestinoOperacao);
}
TnfDestinoOperacao StrToDestinoOperacao(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabDestinoOperacao);
}

QString ConsumidorFinalToStr(TnfConsumidorFinal t)
{
    return ValorTabelaToStr(t, tabConsumidorFinal);
}
TnfConsumidorFinal StrToConsumidorFinal(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabConsumidorFinal);
}

QString PresencaCompradorToStr(TnfPresencaComprador t)
{
    return ValorTabelaToStr(t, tabPresencaComprador);
}
TnfPresencaComprador StrToPresencaComprador(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabPresencaComprador);
}

QString FinalidadeNFeToStr(TnfFinalidadeNFe t) { return ValorTabelaToStr(t, tabFinalidadeNFe); }
TnfFinalidadeNFe StrToFinalidadeNFe(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabFinalidadeNFe);
}

QString indIntermedToStr(TindIntermed t) { return ValorTabelaToStr(t, tabIndIntermed); }
TindIntermed StrToindIntermed(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabIndIntermed);
}

QString tpNFDebitoToStr(TtpNFDebito t) { return estritoToStr(t, tabTpNFDebito); }
// Strict: "" gives tdNenhum, "01" to "08" give the other members, and anything else raises.
TtpNFDebito StrTotpNFDebito(const QString& s)
{
    return estritoStrTo(s, tabTpNFDebito, u"TtpNFDebito");
}

QString tpNFCreditoToStr(TtpNFCredito t) { return estritoToStr(t, tabTpNFCredito); }
// Strict: "" gives tcNenhum, "01" to "05" give the other members, and anything else raises.
TtpNFCredito StrTotpNFCredito(const QString& s)
{
    return estritoStrTo(s, tabTpNFCredito, u"TtpNFCredito");
}

QString CRTToStr(TnfCRT t) { return ValorTabelaToStr(t, tabCRT); }
TnfCRT StrToCRT(bool& ok, const QString& s) { return StrToValorTabela(ok, s, tabCRT); }

QString ECFModRefToStr(TnfECFModRef t) { return ValorTabelaToStr(t, tabECFModRef); }
TnfECFModRef StrToECFModRef(bool& ok, const QString& s)
{
    return StrToValorTabela(ok, s, tabECFModRef);
}
