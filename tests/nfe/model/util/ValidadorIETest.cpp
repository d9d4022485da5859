/*
 * Checks the state registration validator for each state. A parameterised suite takes each sample
 * from CasosIE and expects its valid number to pass and its altered one to fail. Other tests cover
 * the ISENTO word in any case, state letters given in any case or with blanks, and shapes that
 * each state's rule must reject.
 */
#include <gtest/gtest.h>

#include "nfe/model/util/ValidadorIE.h"
#include "tests/nfe/model/util/AmostrasIE.h"

namespace {

// Empty fixture whose only job is to bind CasoIE as the test parameter.
class IEPorEstado : public testing::TestWithParam<CasoIE>
{
};

} // namespace

TEST_P(IEPorEstado, ValidPassesAndChangedCheckDigitFails)
{
    const CasoIE& caso = GetParam();
    const QString uf = QString::fromUtf16(caso.uf);
    EXPECT_TRUE(EhIEValida(QString::fromUtf16(caso.valida), uf));
    EXPECT_FALSE(EhIEValida(QString::fromUtf16(caso.alterada), uf));
}

// The name joins the state letters with the sample index, so several samples of one state get
// distinct test names.
INSTANTIATE_TEST_SUITE_P(Estados, IEPorEstado, testing::ValuesIn(CasosIE),
                         [](const testing::TestParamInfo<CasoIE>& parametro) {
                             const QString uf = QString::fromUtf16(parametro.param.uf);
                             return uf.toStdString() + std::to_string(parametro.index);
                         });

TEST(ValidadorIE, EveryStateHasARuleAndAcceptsIsento)
{
    // The 27 states. Each must accept ISENTO with any case and surrounding blanks, and reject
    // empty text and punctuation alone.
    const char16_t* estados[] = {u"AC", u"AL", u"AP", u"AM", u"BA", u"CE", u"DF", u"ES", u"GO",
                                 u"MA", u"MT", u"MS", u"MG", u"PA", u"PB", u"PR", u"PE", u"PI",
                                 u"RJ", u"RN", u"RS", u"RO", u"RR", u"SC", u"SP", u"SE", u"TO"};
    for (const char16_t* estado : estados) {
        const QString uf = QString::fromUtf16(estado);
        EXPECT_TRUE(EhIEValida(QStringLiteral("ISENTO"), uf)) << uf.toStdString();
        EXPECT_TRUE(EhIEValida(QStringLiteral(" isento "), uf)) << uf.toStdString();
        EXPECT_FALSE(EhIEValida(QString(), uf)) << uf.toStdString();
        EXPECT_FALSE(EhIEValida(QStringLiteral("..."), uf)) << uf.toStdString();
    }
    // EX, an empty state or a near-miss word fails even where ISENTO alone would pass.
    EXPECT_FALSE(EhIEValida(QStringLiteral("ISENTO"), QStringLiteral("EX")));
    EXPECT_FALSE(EhIEValida(QStringLiteral("ISENTO"), QString()));
    EXPECT_FALSE(EhIEValida(QStringLiteral("ISENTA"), QStringLiteral("SP")));
}

TEST(ValidadorIE, ShapesThatMustFail)
{
    // Every row must fail, each through a different rule: digit count, stray characters, the rural
    // P form outside São Paulo or with the wrong length, or a state's required prefix.
    const struct {
        const char16_t* uf;
        const char16_t* ie;
    } casos[] = {
        {u"SP", u"110.042.490.11"},        // 11 digits
        {u"SP", u"110.042.490.114.0"},     // 13 digits
        {u"SP", u"110A042490114"},         // a letter
        {u"SP", u"110_042_490_114"},       // an unknown separator
        {u"SP", u"P-0110042.3/002"},       // rural with 11 digits
        {u"SP", u"PP01100424.3/002"},
        {u"RJ", u"P-01100424.3/002"},      // the rural form is São Paulo's alone
        {u"AC", u"02.004.823/001-12"},     // AC starts with 01
        {u"DF", u"0100482300112"},         // DF starts with 07
        {u"AP", u"040123459"},             // AP starts with 03
        {u"RR", u"25006628-1"},            // RR starts with 24
        {u"RN", u"21.040.040-1"},          // RN starts with 20
        {u"BA", u"1234563"},               // 7 digits
        {u"TO", u"29.05.022783-6"},        // 05 is no TO category
        {u"MT", u"000130000019"},          // 12 digits
        {u"RO", u"1016252"},               // neither 9 nor 14 digits
        {u"MG", u"62.307.904/0081"},       // 12 digits
    };
    for (const auto& caso : casos)
        EXPECT_FALSE(EhIEValida(QString::fromUtf16(caso.ie), QString::fromUtf16(caso.uf)))
            << QString::fromUtf16(caso.uf).toStdString() << " " << QString::fromUtf16(caso.ie).toStdString();
}

TEST(ValidadorIE, StateLettersInAnyCaseAndRuralPInAnyCase)
{
    // State letters are trimmed and uppercased before the rule is chosen, and the rural P may be
    // lowercase.
    EXPECT_TRUE(EhIEValida(QStringLiteral("110042490114"), QStringLiteral(" sp ")));
    EXPECT_TRUE(EhIEValida(QStringLiteral("p-01100424.3/002"), QStringLiteral("SP")));
    EXPECT_FALSE(EhIEValida(QStringLiteral("110042490114"), QStringLiteral("XX")));
}
