// The item tax computation alone, without a database: ICMS by situation and regime, ICMS-ST,
// PIS/COFINS, IPI, IBS/CBS and the selective tax, and the bases that equal the item's total.

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/money/Errors.h"
#include "pos/impostos/CalculoImpostos.h"

using namespace Impostos;

namespace {

Currency v(const char* texto) { return *Currency::fromXml(QString::fromLatin1(texto)); }
QString t(Currency c) { return c.toXml(2); }

// One unit at 100,00 with ICMS 18 %, a base reduction of 33,3333 %, PIS 1,65 %, COFINS 7,6 %
// and IPI 5 %, both PIS and COFINS at the basic rate.
TEntradaImpostos item(const char* cst, int regime)
{
    TEntradaImpostos e;
    e.QUANTIDADE = v("1");
    e.VLR_UNIT = v("100");
    e.ICMS = v("18");
    e.REDBC_ICMS = v("33.3333");
    e.PPIS = v("1.65");
    e.PCOFINS = v("7.6");
    e.IPI = v("5");
    e.TipoAliquotaPIS = QStringLiteral("BASICA");
    e.TipoAliquotaCOFINS = QStringLiteral("BASICA");
    e.ID_CST_ICMS = QString::fromLatin1(cst);
    e.REGIME_TRIB = regime;
    return e;
}

struct CasoICMS
{
    const char* cst;
    int regime;
    // BASE_ICMS|VLR_ICMS|ICMS|VPIS|VCOFINS|VLR_IPI
    const char* esperado;
};

QString resumo(const TImpostosItem& s)
{
    const QList<Currency> valores = {s.BASE_ICMS, s.VLR_ICMS, s.ICMS, s.VPIS, s.VCOFINS, s.VLR_IPI};
    QStringList textos;
    for (Currency c : valores)
        textos.append(t(c));
    return textos.join(u'|');
}

class ICMSPorSituacao : public ::testing::TestWithParam<CasoICMS>
{
};

TEST_P(ICMSPorSituacao, BaseValueRateAndTheTaxesOnIt)
{
    const CasoICMS& c = GetParam();
    EXPECT_EQ(resumo(CalcularImpostos(item(c.cst, c.regime))), QString::fromLatin1(c.esperado));
}

constexpr const char* Cheio = "100.00|18.00|18.00|1.35|6.23|5.00";     // PIS/COFINS on 82,00
constexpr const char* Reduzido = "66.67|12.00|18.00|0.90|4.15|3.33";   // 100 less 33,3333 %
constexpr const char* Nada = "0.00|0.00|0.00|0.00|0.00|0.00";

INSTANTIATE_TEST_SUITE_P(
    Tabela, ICMSPorSituacao,
    ::testing::Values(CasoICMS{"0", 3, Cheio}, CasoICMS{"10", 3, Cheio}, CasoICMS{"20", 3, Reduzido},
                      CasoICMS{"70", 3, Reduzido}, CasoICMS{"30", 3, Nada}, CasoICMS{"40", 3, Nada},
                      CasoICMS{"41", 3, Nada}, CasoICMS{"50", 3, Nada}, CasoICMS{"51", 3, Cheio},
                      CasoICMS{"60", 3, Nada}, CasoICMS{"90", 3, Cheio}, CasoICMS{"02", 3, Nada},
                      CasoICMS{"999", 3, Nada}, CasoICMS{"0", 1, Nada}, CasoICMS{"10", 1, Nada},
                      CasoICMS{"20", 1, Nada}, CasoICMS{"70", 1, Nada}, CasoICMS{"30", 1, Nada},
                      CasoICMS{"40", 1, Nada}, CasoICMS{"41", 1, Nada}, CasoICMS{"50", 1, Nada},
                      CasoICMS{"51", 1, Nada}, CasoICMS{"60", 1, Nada}, CasoICMS{"90", 1, Nada},
                      CasoICMS{"02", 1, Nada}, CasoICMS{"999", 1, Nada}),
    [](const auto& caso) {
        return "Cst" + std::string(caso.param.cst) + "Regime" + std::to_string(caso.param.regime);
    });

TEST(CalculoImpostos, RateAboveAHundredUnderCst0TaxesTheWholeBase)
{
    TEntradaImpostos e = item("0", 3);
    e.ICMS = v("120");
    const TImpostosItem s = CalcularImpostos(e);
    EXPECT_EQ(t(s.BASE_ICMS), "100.00");
    EXPECT_EQ(t(s.VLR_ICMS), "100.00");
}

TEST(CalculoImpostos, SubstitutionOnTheMarginLessTheOwnICMS)
{
    // Two at 10,00, own ICMS 18 % = 3,60, a 40 % margin: 28,00 at the item's 18 % less 3,60.
    TEntradaImpostos e = item("10", 3);
    e.QUANTIDADE = v("2");
    e.VLR_UNIT = v("10");
    e.ICMS_ST = v("40");
    TImpostosItem s = CalcularImpostos(e);
    EXPECT_EQ(t(s.VLR_ICMS), "3.60");
    EXPECT_EQ(t(s.BICMS_ST), "28.00");
    EXPECT_EQ(t(s.VLR_ICMS_ST), "1.44");

    // "30" carries no own ICMS and keeps its rate, the substitution's: all of 28,00 × 18 %.
    e.ID_CST_ICMS = QStringLiteral("30");
    s = CalcularImpostos(e);
    EXPECT_EQ(t(s.ICMS), "18.00");
    EXPECT_EQ(t(s.VLR_ICMS), "0.00");
    EXPECT_EQ(t(s.BICMS_ST), "28.00");
    EXPECT_EQ(t(s.VLR_ICMS_ST), "5.04");

    // The point of sale never fills ICMS_ST, so its items carry no ST under any situation.
    e.ICMS_ST = Currency();
    for (const char* cst : {"10", "30", "70"}) {
        e.ID_CST_ICMS = QString::fromLatin1(cst);
        s = CalcularImpostos(e);
        EXPECT_EQ(t(s.BICMS_ST) + t(s.VLR_ICMS_ST), "0.000.00") << cst;
    }
}

TEST(CalculoImpostos, PisCofinsBaseAndItsFailures)
{
    // The base excludes the ICMS: 100,00 - 18,00.
    TImpostosItem s = CalcularImpostos(item("0", 3));
    EXPECT_EQ(t(s.BASE_PIS_ICMS) + " " + t(s.VPIS), "82.00 1.35");
    EXPECT_EQ(t(s.BASE_COFINS_ICMS) + " " + t(s.VCOFINS), "82.00 6.23");
    EXPECT_TRUE(s.FalhaPISCOFINS.isEmpty());

    // An ICMS above its base leaves a negative difference: the base is 0.
    TEntradaImpostos e = item("10", 3);
    e.ICMS = v("120");
    s = CalcularImpostos(e);
    EXPECT_EQ(t(s.BASE_PIS_ICMS) + t(s.VPIS) + t(s.BASE_COFINS_ICMS) + t(s.VCOFINS), "0.000.000.000.00");

    struct Caso
    {
        const char* pis;
        const char* cofins;
        const char* falhaLida;
        const char* falha;
    };
    const Caso casos[] = {
        {"UNIDADE", "BASICA", "",
         "CST com alíquota por UNIDADE requer implementação específica. Entre em contato com o suporte técnico."},
        {"BASICA", "UNIDADE", "",
         "CST com alíquota por UNIDADE requer implementação específica. Entre em contato com o suporte técnico."},
        {"", "", "ID de CST inválido: 0", "ID de CST inválido: 0"},
        {"MONOFASICA", "MONOFASICA", "", ""},
    };
    for (const Caso& c : casos) {
        e = item("0", 3);
        e.TipoAliquotaPIS = QString::fromLatin1(c.pis);
        e.TipoAliquotaCOFINS = QString::fromLatin1(c.cofins);
        e.FalhaTipoAliquota = QString::fromUtf8(c.falhaLida);
        s = CalcularImpostos(e);
        EXPECT_EQ(s.FalhaPISCOFINS, QString::fromUtf8(c.falha)) << c.pis << c.cofins;
        EXPECT_EQ(t(s.BASE_PIS_ICMS) + t(s.VPIS) + t(s.BASE_COFINS_ICMS) + t(s.VCOFINS), "0.000.000.000.00")
            << c.pis << c.cofins;
        // The rest of the item is computed.
        EXPECT_EQ(t(s.VLR_ICMS), "18.00");
    }
    // 'DIFERENCIADA' is a rate in per cent too.
    e = item("0", 3);
    e.TipoAliquotaCOFINS = QStringLiteral("DIFERENCIADA");
    EXPECT_EQ(t(CalcularImpostos(e).VCOFINS), "6.23");
}

TEST(CalculoImpostos, IbsCbsOnTheWholeBaseAtEachTaxsEffectiveRate)
{
    TEntradaImpostos e = item("0", 3);
    e.GERA_REFORMA_TRIBUTARIA = true;
    e.ID_CST_IBS_CBS = 1;
    e.ALIQ_IBS_UF = v("0.1");
    e.ALIQ_IBS_MUN = v("0.05");
    e.ALIQ_CBS = v("0.9");
    e.ALIQ_IS = v("1");
    e.PRED_IBS = v("60");
    e.PRED_CBS = v("40");
    TImpostosItem s = CalcularImpostos(e);
    EXPECT_TRUE(s.CalculouIBSCBS);
    // The base stays whole; each rate is reduced by its own tax's reduction (amount = base ×
    // effective rate): CBS 0,9 % less 40 % is 0,54 %, IBS 0,1 % and 0,05 % less 60 %.
    EXPECT_EQ(t(s.VLR_BASE_IBS_CBS), "100.00");
    EXPECT_EQ(t(s.VLR_CBS), "0.54");
    EXPECT_EQ(t(s.VLR_IBS_UF), "0.04");
    EXPECT_EQ(t(s.VLR_IBS_MUN), "0.02");
    EXPECT_EQ(t(s.VLR_BASE_IS), "100.00");
    EXPECT_EQ(t(s.VLR_IS), "1.00");

    e.PRED_IBS = Currency();
    e.PRED_CBS = v("30");
    s = CalcularImpostos(e);
    EXPECT_EQ(t(s.VLR_BASE_IBS_CBS) + t(s.VLR_IBS_UF) + t(s.VLR_CBS), "100.000.100.63");

    // Without a situation nothing is reduced; without a selective rate no IS base.
    e.ID_CST_IBS_CBS = 0;
    e.ALIQ_IS = Currency();
    s = CalcularImpostos(e);
    EXPECT_EQ(t(s.VLR_BASE_IBS_CBS), "100.00");
    EXPECT_EQ(t(s.VLR_BASE_IS) + t(s.VLR_IS), "0.000.00");

    e.GERA_REFORMA_TRIBUTARIA = false;
    s = CalcularImpostos(e);
    EXPECT_FALSE(s.CalculouIBSCBS);
    EXPECT_EQ(t(s.VLR_BASE_IBS_CBS) + t(s.VLR_CBS), "0.000.00");
}

TEST(CalculoImpostos, BasesEqualTheItemsTotalAndPercentagesRoundOnce)
{
    // A weighed item: 0,345 kg at 12,99 is 4,48 (the quantity is not rounded to 2 decimals).
    TEntradaImpostos e = item("0", 3);
    e.QUANTIDADE = v("0.345");
    e.VLR_UNIT = v("12.99");
    EXPECT_EQ(t(CalcularImpostos(e).BASE_ICMS), "4.48");

    // 3 x 10,00 with 1,00 off is 29,00 (no unit discount rounded first), under each form.
    e.QUANTIDADE = v("3");
    e.VLR_UNIT = v("10");
    e.VLR_DESCONTO = v("1");
    for (const char* cst : {"0", "10", "90"}) {
        e.ID_CST_ICMS = QString::fromLatin1(cst);
        EXPECT_EQ(t(CalcularImpostos(e).BASE_ICMS), "29.00") << cst;
    }
    e.ID_CST_ICMS = QStringLiteral("10");
    e.ICMS_ST = v("40");
    EXPECT_EQ(t(CalcularImpostos(e).BICMS_ST), "40.60");  // 29,00 x 1,4
    e.GERA_REFORMA_TRIBUTARIA = true;
    EXPECT_EQ(t(CalcularImpostos(e).VLR_BASE_IBS_CBS), "29.00");

    // PIS 1,65 % of 20,30 is 0,33495: 0,33 rounded once (0,3350 and then 0,34 when rounded to
    // four decimals first). 21,83 less its ICMS 7 % (1,53) is 20,30.
    e = item("0", 3);
    e.VLR_UNIT = v("21.83");
    e.ICMS = v("7");
    const TImpostosItem s = CalcularImpostos(e);
    EXPECT_EQ(t(s.BASE_PIS_ICMS), "20.30");
    EXPECT_EQ(t(s.VPIS), "0.33");
}

TEST(CalculoImpostos, QuantityNotAboveZeroFails)
{
    for (const char* q : {"0", "-1"}) {
        TEntradaImpostos e = item("0", 3);
        e.QUANTIDADE = v(q);
        try {
            (void)CalcularImpostos(e);
            ADD_FAILURE() << q;
        } catch (const InvalidArgumentError& erro) {
            EXPECT_STREQ(erro.what(), "Quantidade do item deve ser maior que zero.");
        }
    }
}

} // namespace
