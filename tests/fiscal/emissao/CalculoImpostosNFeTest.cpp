// The NF-e item arithmetic alone: discount and total, ICMS by situation and regime with its tail,
// and the figures that must match the item's total to the cent.

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include "fiscal/emissao/CalculoImpostosNFe.h"

using namespace ImpostosNFe;

namespace {

Currency v(const char* texto) { return *Currency::fromXml(QString::fromLatin1(texto)); }

struct CasoTotal
{
    const char* quantidade;
    const char* unitario;
    const char* desconto;
    const char* total;
    const char* valorDesconto;
};

class TotalItemNFe : public ::testing::TestWithParam<CasoTotal>
{
};

TEST_P(TotalItemNFe, DiscountAndNetTotal)
{
    const CasoTotal& c = GetParam();
    TItemNFe i;
    i.QUANTIDADE = v(c.quantidade);
    i.VLR_UNIT = v(c.unitario);
    i.DESCONTO = v(c.desconto);
    CalcularTotalItem(i);
    EXPECT_EQ(i.VLR_TOTAL, v(c.total));
    EXPECT_EQ(i.VLR_DESCONTO, v(c.valorDesconto));
}

INSTANTIATE_TEST_SUITE_P(Casos, TotalItemNFe,
                         ::testing::Values(CasoTotal{"3", "10", "10", "27", "3"},
                                           // above 100 % counts as 100 %
                                           CasoTotal{"3", "10", "150", "0", "30"},
                                           CasoTotal{"2", "10", "-5", "20", "0"},
                                           // a quantity not above 0 becomes 1
                                           CasoTotal{"0", "12.5", "0", "12.5", "0"},
                                           CasoTotal{"1", "0", "10", "0", "0"},
                                           // a weighed item keeps its three decimals
                                           CasoTotal{"0.345", "12.99", "0", "4.48", "0"},
                                           // 3 % of 10,01 is 0,3003 a unit, net 9,7097, × 7 = 67,9679
                                           CasoTotal{"7", "10.01", "3", "67.97", "2.1"},
                                           // the price keeps its four decimals: 3 × 13,3330 is 40,00
                                           CasoTotal{"3", "13.333", "0", "40", "0"},
                                           CasoTotal{"2.5", "19.9999", "3", "48.5", "1.5"}));

// One unit at 100,00 with ICMS 18 %, reduction 33,33, PIS 1,65 %, COFINS 7,6 %, IPI 5 %.
TItemNFe item100()
{
    TItemNFe i;
    i.QUANTIDADE = v("1");
    i.VLR_UNIT = v("100");
    i.ICMS = v("18");
    i.PPIS = v("1.65");
    i.PCOFINS = v("7.6");
    i.IPI = v("5");
    i.IDCSTPIS = 1;
    i.IDCSTCOFINS = 1;
    return i;
}

TContextoItemNFe contexto(const char* cst, int regime)
{
    TContextoItemNFe c;
    c.ID_CST_ICMS = QString::fromLatin1(cst);
    c.REDBC_ICMS = v("33.33");
    c.REGIME_TRIB = regime;
    c.TipoAliquotaPIS = QStringLiteral("BASICA");
    c.TipoAliquotaCOFINS = QStringLiteral("BASICA");
    return c;
}

struct CasoICMS
{
    const char* cst;
    int regime;
    // BASE_ICMS|VLR_ICMS|ICMS|VPIS|VCOFINS|VLR_IPI|IDCSTPIS
    const char* esperado;
};

QString resumo(const TItemNFe& i)
{
    QStringList textos;
    for (Currency c : {i.BASE_ICMS, i.VLR_ICMS, i.ICMS, i.VPIS, i.VCOFINS, i.VLR_IPI})
        textos.append(c.toXml(2));
    textos.append(QString::number(i.IDCSTPIS));
    return textos.join(u'|');
}

class ICMSNFe : public ::testing::TestWithParam<CasoICMS>
{
};

// PIS, COFINS and IPI stand on the ICMS base (less the ICMS for PIS/COFINS), so they are 0 for the
// situations without a base.
TEST_P(ICMSNFe, BySituationAndRegime)
{
    const CasoICMS& c = GetParam();
    TItemNFe i = item100();
    EXPECT_EQ(CalcularItem(i, contexto(c.cst, c.regime)), QString());
    EXPECT_EQ(resumo(i), QString::fromLatin1(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ICMSNFe,
    ::testing::Values(CasoICMS{"0", 3, "100.00|18.00|18.00|1.35|6.23|5.00|1"},
                      CasoICMS{"10", 3, "100.00|18.00|18.00|1.35|6.23|5.00|1"},
                      CasoICMS{"20", 3, "66.67|12.00|18.00|0.90|4.15|3.33|1"},
                      CasoICMS{"30", 3, "0.00|0.00|0.00|0.00|0.00|0.00|1"},
                      CasoICMS{"40", 3, "0.00|0.00|0.00|0.00|0.00|0.00|1"},
                      CasoICMS{"41", 3, "0.00|0.00|0.00|0.00|0.00|0.00|1"},
                      CasoICMS{"50", 3, "0.00|0.00|0.00|0.00|0.00|0.00|1"},
                      CasoICMS{"51", 3, "100.00|18.00|18.00|1.35|6.23|5.00|1"},
                      CasoICMS{"60", 3, "0.00|0.00|0.00|0.00|0.00|0.00|1"},
                      CasoICMS{"70", 3, "66.67|12.00|18.00|0.90|4.15|3.33|1"},
                      CasoICMS{"90", 3, "100.00|18.00|18.00|1.35|6.23|5.00|1"},
                      // an unknown text zeroes the rate
                      CasoICMS{"2", 3, "0.00|0.00|0.00|0.00|0.00|0.00|1"},
                      CasoICMS{"", 3, "0.00|0.00|0.00|0.00|0.00|0.00|1"},
                      // Simples Nacional: no ICMS, no PIS/COFINS, PIS CST 1 becomes 49
                      CasoICMS{"0", 1, "0.00|0.00|0.00|0.00|0.00|0.00|49"},
                      CasoICMS{"20", 1, "0.00|0.00|0.00|0.00|0.00|0.00|49"},
                      CasoICMS{"60", 1, "0.00|0.00|0.00|0.00|0.00|0.00|49"}));

TEST(ImpostosNFe, BasesEqualTheItemTotal)
{
    // 0,345 kg at 12,99: the base is the total, not 0,35 × 12,99.
    TItemNFe pesado = item100();
    pesado.QUANTIDADE = v("0.345");
    pesado.VLR_UNIT = v("12.99");
    EXPECT_EQ(CalcularItem(pesado, contexto("0", 3)), QString());
    EXPECT_EQ(pesado.VLR_TOTAL, v("4.48"));
    EXPECT_EQ(pesado.BASE_ICMS, pesado.VLR_TOTAL);

    // 3 × 10,00 with 1,00 off: 29,00 under every situation with a base, and for IBS/CBS.
    for (const char* cst : {"0", "10", "51", "90"}) {
        TItemNFe i = item100();
        i.QUANTIDADE = v("3");
        i.VLR_UNIT = v("10");
        i.VLR_DESCONTO = v("1");
        i.ALIQ_CBS = v("1");
        TContextoItemNFe c = contexto(cst, 3);
        c.GERA_REFORMA_TRIBUTARIA = true;
        EXPECT_EQ(CalcularICMS(i, c), QString());
        EXPECT_EQ(i.BASE_ICMS, v("29")) << cst;
        EXPECT_EQ(i.VLR_BASE_IBS_CBS, v("29")) << cst;
    }

    // 1,65 % of 20,30 is 0,33495: rounded once it is 0,33 (0,3350 first would give 0,34). The
    // PIS base of 24,76 at 18 % is 24,76 − 4,46.
    TItemNFe pis = item100();
    pis.VLR_UNIT = v("24.76");
    EXPECT_EQ(CalcularItem(pis, contexto("0", 3)), QString());
    EXPECT_EQ(pis.BASE_PIS_ICMS, v("20.30"));
    EXPECT_EQ(pis.VPIS, v("0.33"));
}

TEST(ImpostosNFe, SubstitutionIsNeverCarried)
{
    // The wizard never fills ICMS_ST, and a rate 0 gives no ST even when it is set.
    for (const char* cst : {"10", "30", "70"}) {
        TItemNFe i = item100();
        EXPECT_EQ(CalcularItem(i, contexto(cst, 3)), QString());
        EXPECT_EQ(i.BICMS_ST, Currency()) << cst;
        EXPECT_EQ(i.VLR_ICMS_ST, Currency()) << cst;
    }
    TItemNFe semAliquota = item100();
    semAliquota.ICMS = Currency();
    semAliquota.ICMS_ST = v("40");
    EXPECT_EQ(CalcularItem(semAliquota, contexto("10", 3)), QString());
    EXPECT_EQ(semAliquota.BICMS_ST, Currency());
    EXPECT_EQ(semAliquota.VLR_ICMS_ST, Currency());
}

TEST(ImpostosNFe, PisCofinsFailureZeroesBothAndKeepsTheItem)
{
    TItemNFe i = item100();
    i.BASE_PIS_ICMS = v("5");
    i.VPIS = v("5");
    TContextoItemNFe c = contexto("0", 3);
    c.TipoAliquotaPIS = QStringLiteral("UNIDADE");
    EXPECT_EQ(CalcularItem(i, c), QStringLiteral("CST com alíquota por UNIDADE requer implementação específica. "
                                                 "Entre em contato com o suporte técnico."));
    for (Currency z : {i.BASE_PIS_ICMS, i.VPIS, i.BASE_COFINS_ICMS, i.VCOFINS})
        EXPECT_EQ(z, Currency());
    EXPECT_EQ(i.VLR_ICMS, v("18"));
}

TEST(ImpostosNFe, ReformReducesEachRateByItsOwnReduction)
{
    TItemNFe i = item100();
    i.ID_CST_IBS_CBS = 1;
    i.ALIQ_IBS_UF = v("0.1");
    i.ALIQ_CBS = v("0.9");
    i.ALIQ_IS = v("2");
    TContextoItemNFe c = contexto("0", 3);
    c.GERA_REFORMA_TRIBUTARIA = true;
    c.PRED_IBS = v("60");
    c.PRED_CBS = v("40");
    EXPECT_EQ(CalcularItem(i, c), QString());
    EXPECT_EQ(i.VLR_BASE_IBS_CBS, v("100"));
    EXPECT_EQ(i.VLR_IBS_UF, v("0.04"));
    EXPECT_EQ(i.VLR_CBS, v("0.54"));
    EXPECT_EQ(i.VLR_BASE_IS, v("100"));
    EXPECT_EQ(i.VLR_IS, v("2"));

    // With the reform off the reform columns are left as they are.
    TItemNFe desligada = i;
    desligada.VLR_CBS = v("9.99");
    EXPECT_EQ(CalcularItem(desligada, contexto("0", 3)), QString());
    EXPECT_EQ(desligada.VLR_CBS, v("9.99"));
}

TEST(ImpostosNFe, NbrRoundingAtTheHalf)
{
    EXPECT_EQ(v("2.345").arredondarABNT(2), v("2.34"));
    EXPECT_EQ(v("2.355").arredondarABNT(2), v("2.36"));
    EXPECT_EQ(v("2.3451").arredondarABNT(2), v("2.35"));
}

} // namespace
