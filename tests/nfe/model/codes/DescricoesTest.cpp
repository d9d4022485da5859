// Printed descriptions and the numeric forms of codes.

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/ConversaoDFe.h"
#include "nfe/model/codes/ConversaoNFeIde.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"

namespace {

// One table row: a label streamed with any failure, the call held in a std::function so each row
// runs inside the loop, and the expected text in UTF-16 so accented letters compare exactly.
struct CasoDescricao
{
    const char* onde;
    std::function<QString()> descricao;
    const char16_t* esperado;
};

} // namespace

// Out-of-range enum values such as TModal{9}, TUnidMed{6} or TnfFormaPagamento{22} are expected to
// give either an empty string or a "NÃO DEFINIDO" wording, depending on the function. Freight
// wording depends on the layout version: value 1 reads "DEST/REM" under 3.10 but "DESTINATARIO"
// under 4.00, and value 0 reads "EMITENTE" under 2.00 but "REMETENTE" under 4.00.
TEST(Descricoes, PrintedWordings)
{
    using F = TnfModalidadeFrete;
    // Vehicle colour codes "1" and "01" both give "01-AMARELO", and " 2" with a leading blank
    // still gives "02-AZUL". A trailing blank ("2 "), "17" or "AZ" gives the input followed
    // directly by "NÃO DEFINIDA". Unknown restriction, species, type and fuel codes follow the
    // same input-then-wording form, but an empty fuel code or a lowercase VIN "r" gives the
    // wording alone.
    const CasoDescricao casos[] = {
        {"modal", [] { return ModalToDescricao(TModal::mdAquaviario); }, u"AQUAVIÁRIO"},
        {"modal out", [] { return ModalToDescricao(TModal{9}); }, u""},
        {"unid UND", [] { return UnidMedToDescricao(TUnidMed::uUNIDADE); }, u"UND"},
        {"unid LT", [] { return UnidMedToDescricao(TUnidMed::uLITROS); }, u"LT"},
        {"unid out", [] { return UnidMedToDescricao(TUnidMed{6}); }, u"NÃO DEFINIDO"},
        {"CST SN", [] { return ICMSCSTToDescricao(TCSTIcms::cstICMSSN); }, u"90 - SIMPLES NACIONAL"},
        {"CST 80", [] { return ICMSCSTToDescricao(TCSTIcms::cst80); },
         u"80 - RESPONSABILIDADE DO RECOLHIMENTO DO ICMS ATRIBUÍDO AO TOMADOR OU 3° POR ST"},
        {"CST outra UF", [] { return ICMSCSTToDescricao(TCSTIcms::cstICMSOutraUF); },
         u"90 - ICMS DEVIDO A UF DE ORIGEM DA PRESTACAO, QUANDO DIFERENTE DA UF DO EMITENTE"},
        {"CST 61", [] { return ICMSCSTToDescricao(TCSTIcms::cst61); },
         u"61 - Tributação monofásica sobre combustíveis cobrada anteriormente"},
        {"CST 74", [] { return ICMSCSTToDescricao(TCSTIcms::cst74); }, u""},
        {"CST 01", [] { return ICMSCSTToDescricao(TCSTIcms::cst01); }, u""},
        {"tPag 16", [] { return FormaPagamentoToDescricao(TnfFormaPagamento::fpDepositoBancario); },
         u"Deposito Bancário"},
        {"tPag 17", [] { return FormaPagamentoToDescricao(TnfFormaPagamento::fpPagamentoInstantaneo); },
         u"PIX - Dinâmico"},
        {"tPag 98", [] { return FormaPagamentoToDescricao(TnfFormaPagamento::fpRegimeEspecial); },
         u"Regime Especial NFF"},
        {"tPag 91", [] { return FormaPagamentoToDescricao(TnfFormaPagamento::fpPagamentoPosterior); },
         u"Pagamento Posterior"},
        {"tPag out", [] { return FormaPagamentoToDescricao(TnfFormaPagamento{22}); }, u""},
        {"tBand 03", [] { return BandeiraCartaoToDescricao(TnfBandeiraCartao::bcAmericanExpress); },
         u"AmericanExpress"},
        {"tBand 05", [] { return BandeiraCartaoToDescricao(TnfBandeiraCartao::bcDinersClub); },
         u"Diners Club"},
        {"tBand 18", [] { return BandeiraCartaoToDescricao(TnfBandeiraCartao::bcJcB); }, u"JcB"},
        {"tBand 255", [] { return BandeiraCartaoToDescricao(bcNaoInformado); }, u""},
        {"frete 1 v3.10", [] { return ModalidadeFreteToDescricao(F::mfContaDestinatario, TnfVersaoDF::ve310); },
         u"1 - DEST/REM"},
        {"frete 1 v4.00", [] { return ModalidadeFreteToDescricao(F::mfContaDestinatario, TnfVersaoDF::ve400); },
         u"1 - DESTINATARIO"},
        {"frete 0 v2.00", [] { return ModalidadeFreteToDescricao(F::mfContaEmitente, TnfVersaoDF::ve200); },
         u"0 - EMITENTE"},
        {"frete 0 v4.00", [] { return ModalidadeFreteToDescricao(F::mfContaEmitente, TnfVersaoDF::ve400); },
         u"0 - REMETENTE"},
        {"frete 9 v3.00", [] { return ModalidadeFreteToDescricao(F::mfSemFrete, TnfVersaoDF::ve300); },
         u"9 - SEM FRETE"},
        {"tpOp", [] { return TipoOperacaoToDescricao(TnfTipoOperacao::toFaturamentoDireto); },
         u"2-FAT. DIRETO CONS. FINAL"},
        {"condVeic", [] { return CondicaoVeiculoToDescricao(TnfCondicaoVeiculo::cvSemiAcabado); },
         u"3-SEMI-ACABADO"},
        {"tpArma", [] { return TipoArmaToDescricao(TnfTipoArma::taUsoRestrito); }, u"1-USO RESTRITO"},
        {"indProc", [] { return IndicadorProcessoToDescricao(TnfIndicadorProcesso::ipSecexRFB); },
         u"SECEX / RFB"},
        {"indProc out", [] { return IndicadorProcessoToDescricao(TnfIndicadorProcesso{6}); }, u""},
        {"cor 1", [] { return VeiculoCorToDescricao(u"1"_qs); }, u"01-AMARELO"},
        {"cor 01", [] { return VeiculoCorToDescricao(u"01"_qs); }, u"01-AMARELO"},
        {"cor 17", [] { return VeiculoCorToDescricao(u"17"_qs); }, u"17NÃO DEFINIDA"},
        {"cor text", [] { return VeiculoCorToDescricao(u"AZ"_qs); }, u"AZNÃO DEFINIDA"},
        {"cor blank after", [] { return VeiculoCorToDescricao(u"2 "_qs); }, u"2 NÃO DEFINIDA"},
        {"cor blank before", [] { return VeiculoCorToDescricao(u" 2"_qs); }, u"02-AZUL"},
        {"restricao 5", [] { return VeiculoRestricaoToDescricao(5); }, u"5NÃO DEFINIDO"},
        {"restricao 9", [] { return VeiculoRestricaoToDescricao(9); }, u"9-OUTRAS"},
        {"VIN R", [] { return VeiculoVINToDescricao(u"R"_qs); }, u"R-REMARCADO"},
        {"VIN N", [] { return VeiculoVINToDescricao(u"N"_qs); }, u"N-NORMAL"},
        {"VIN r", [] { return VeiculoVINToDescricao(u"r"_qs); }, u"NÃO DEFINIDA"},
        {"especie 5", [] { return VeiculoEspecieToDescricao(5); }, u"05-TRAÇÃO"},
        {"especie 8", [] { return VeiculoEspecieToDescricao(8); }, u"8NÃO DEFINIDA"},
        {"tipo 26", [] { return VeiculoTipoToDescricao(26); }, u"26-MOTOR-CASA"},
        {"tipo 0", [] { return VeiculoTipoToDescricao(0); }, u"0NÃO DEFINIDO"},
        {"comb 10", [] { return VeiculoCombustivelToDescricao(u"10"_qs); }, u"10-DIESEL / GNC"},
        {"comb 27", [] { return VeiculoCombustivelToDescricao(u"27"_qs); }, u"27-ETANOL/ELÉTRICO"},
        {"comb empty", [] { return VeiculoCombustivelToDescricao(QString()); }, u"NÃO DEFINIDO"},
        {"comb 28", [] { return VeiculoCombustivelToDescricao(u"28"_qs); }, u"28NÃO DEFINIDO"},
    };
    // EXPECT_EQ carries on after a mismatch, so one run reports every failing row, each named by
    // its label.
    for (const auto& caso : casos)
        EXPECT_EQ(caso.descricao(), QString::fromUtf16(caso.esperado)) << caso.onde;
}

// Each version is turned into text and into a double, and the double is turned back into a
// version. Doubles are compared exactly, so VersaoDFToDbl(ve310) must return the same double as
// the literal 3.1.
TEST(Descricoes, LayoutAndQrCodeVersionsAsTextAndNumber)
{
    const struct { TnfVersaoDF versao; const char16_t* texto; double numero; } versoes[] = {
        {TnfVersaoDF::ve200, u"2.00", 2}, {TnfVersaoDF::ve300, u"3.00", 3},
        {TnfVersaoDF::ve310, u"3.10", 3.1}, {TnfVersaoDF::ve400, u"4.00", 4},
    };
    for (const auto& v : versoes) {
        EXPECT_EQ(VersaoDFToStr(v.versao), QString::fromUtf16(v.texto));
        EXPECT_EQ(VersaoDFToDbl(v.versao), v.numero);
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, v.numero), v.versao);
        EXPECT_TRUE(ok);
    }
    // The value 4 lies past the last version and is expected to give 0 and an empty string.
    EXPECT_EQ(VersaoDFToDbl(TnfVersaoDF{4}), 0);
    EXPECT_EQ(VersaoDFToStr(TnfVersaoDF{4}), QString());

    // A number between two versions maps down to the lower one: 3.09 gives 3.00, 3.99 gives 3.10
    // and 2.5 gives 2.00. The value -1 is expected as 2.00 and anything above 4.00 as 4.00, all
    // with ok true. The first row parses "3.10" from text, so a parsed value must land on 3.10 and
    // not on 3.00.
    const struct { double numero; TnfVersaoDF versao; } limites[] = {
        {u"3.10"_qs.toDouble(), TnfVersaoDF::ve310}, {3.09, TnfVersaoDF::ve300},
        {2.5, TnfVersaoDF::ve200}, {-1, TnfVersaoDF::ve200}, {4.01, TnfVersaoDF::ve400},
        {5, TnfVersaoDF::ve400}, {3.99, TnfVersaoDF::ve310},
    };
    for (const auto& l : limites) {
        bool ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, l.numero), l.versao) << l.numero;
        EXPECT_TRUE(ok);
    }
    // ok starts true so the check below shows that NaN is what clears it; the version returned for
    // NaN is expected to be ve310.
    bool ok = true;
    EXPECT_EQ(DblToVersaoDF(ok, std::numeric_limits<double>::quiet_NaN()), TnfVersaoDF::ve310);
    EXPECT_FALSE(ok);

    // QR-code versions 0 to 3 appear as text and as numbers; the out-of-range value 4 gives an
    // empty string and 0.
    const struct { TnfVersaoQrCode versao; const char16_t* texto; double numero; } qr[] = {
        {TnfVersaoQrCode::veqr000, u"0", 0}, {TnfVersaoQrCode::veqr100, u"1", 1},
        {TnfVersaoQrCode::veqr200, u"2", 2}, {TnfVersaoQrCode::veqr300, u"3", 3},
        {TnfVersaoQrCode{4}, u"", 0},
    };
    for (const auto& v : qr) {
        EXPECT_EQ(VersaoQrCodeToStr(v.versao), QString::fromUtf16(v.texto));
        EXPECT_EQ(VersaoQrCodeToDbl(v.versao), v.numero);
    }
}

TEST(Descricoes, ModelPrefixAndSimplesNacionalGroup)
{
    EXPECT_EQ(ModeloDFToPrefixo(TnfModeloDF::moNFe), u"NFe"_qs);
    EXPECT_EQ(ModeloDFToPrefixo(TnfModeloDF::moNFCe), u"NFCe"_qs);
    // An unknown model, here 7, falls back to the "NFe" prefix.
    EXPECT_EQ(ModeloDFToPrefixo(TnfModeloDF{7}), u"NFe"_qs);

    using S = TCSOSNIcms;
    // Several CSOSN codes share a group: 103, 300 and 400 report "102", 203 reports "202", and
    // csosnVazio gives an empty string.
    const struct { S csosn; const char16_t* grupo; } grupos[] = {
        {S::csosnVazio, u""}, {S::csosn101, u"101"}, {S::csosn102, u"102"}, {S::csosn103, u"102"},
        {S::csosn201, u"201"}, {S::csosn202, u"202"}, {S::csosn203, u"202"}, {S::csosn300, u"102"},
        {S::csosn400, u"102"}, {S::csosn500, u"500"}, {S::csosn900, u"900"},
    };
    // The code's integer value is streamed so that a failure names its row.
    for (const auto& g : grupos)
        EXPECT_EQ(CSOSNIcmsToGrupo(g.csosn), QString::fromUtf16(g.grupo)) << int(g.csosn);
}
