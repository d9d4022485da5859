/*
 * Exercises the field validators for state codes and letters, year-month text, export registration
 * and drawback numbers, RECOPI, NVE, service list items, country codes, referenced models,
 * municipality codes and street number padding. Checks that depend on the current year run under a
 * ScopedClock, first fixed at 2026-03-01 and then moved to 2030. Most tests pair each input with
 * its expected answer in a table and print the input when a check fails.
 */
#include <gtest/gtest.h>

#include "nfe/model/util/ValidacaoCampos.h"
#include "tests/support/ScopedClock.h"

TEST(ValidacaoCampos, StateCodesAndLetters)
{
    // Twenty-nine accepted codes. The list below shows gaps such as 18, 30 and 34 are rejected,
    // and so is the negative of a valid code.
    for (const int codigo : {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 35,
                             41, 42, 43, 50, 51, 52, 53, 90, 91})
        EXPECT_TRUE(ValidarCodigoUF(codigo)) << codigo;
    for (const int codigo : {0, 10, 18, 30, 34, 36, 54, 92, 99, -35})
        EXPECT_FALSE(ValidarCodigoUF(codigo)) << codigo;

    // EX is accepted alongside the state letters. Matching is exact, so lowercase or padded
    // letters fail.
    EXPECT_TRUE(ValidarSiglaUF(QStringLiteral("EX")));
    EXPECT_TRUE(ValidarSiglaUF(QStringLiteral("SP")));
    EXPECT_TRUE(ValidarSiglaUF(QStringLiteral("TO")));
    EXPECT_FALSE(ValidarSiglaUF(QStringLiteral("sp")));
    EXPECT_FALSE(ValidarSiglaUF(QStringLiteral(" SP")));
    EXPECT_FALSE(ValidarSiglaUF(QStringLiteral("XX")));
    EXPECT_FALSE(ValidarSiglaUF(QString()));
}

TEST(ValidacaoCampos, YearMonth)
{
    // Two-digit year then a month from 01 to 12. Any year passes, including 00, but exactly four
    // digits are required.
    EXPECT_TRUE(ValidarAAMM(QStringLiteral("2412")));
    EXPECT_TRUE(ValidarAAMM(QStringLiteral("0001")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("2413")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("2400")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("241")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("24-1")));
    EXPECT_FALSE(ValidarAAMM(QStringLiteral("24121")));
}

TEST(ValidacaoCampos, RegistrationYearsFollowTheClock)
{
    // With the clock in 2026, registration numbers starting 25, 26 or 27 pass and 24 fails.
    // Drawback numbers still accept 24 but not 23.
    ScopedClock relogio(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    // Each row gives the expected result for both validators. The two rules never accept the same
    // row, and empty text or twelve zeros count as a valid registration number.
    const struct {
        const char16_t* numero;
        bool re;
        bool drawback;
    } casos[] = {
        {u"", true, false},
        {u"000000000000", true, false},
        {u"261234567001", true, false},
        {u"251234567001", true, false},
        {u"271234567001", true, false},
        {u"241234567001", false, false},   // two years back
        {u"261234567000", false, false},   // last three "000"
        {u"26123456700", false, false},
        {u"26123456700A", false, false},
        {u"260000019", false, true},
        {u"26.0000.019", false, true},     // digits of the text
        {u"20260000019", false, true},     // eleven digits: the 3rd to the 11th
        {u"240000013", false, true},       // two years back is still accepted
        {u"230000010", false, false},      // three years back
        {u"260000018", false, false},      // wrong check digit
        {u"26000001", false, false},
    };
    for (const auto& caso : casos) {
        const QString numero = QString::fromUtf16(caso.numero);
        EXPECT_EQ(ValidarNumeroRE(numero), caso.re) << numero.toStdString();
        EXPECT_EQ(ValidarNumeroDrawback(numero), caso.drawback) << numero.toStdString();
    }
    // Moving the clock four years ahead pushes year 26 out of both windows.
    relogio.set(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(ValidarNumeroDrawback(QStringLiteral("260000019")));
    EXPECT_FALSE(ValidarNumeroRE(QStringLiteral("261234567001")));
}

TEST(ValidacaoCampos, RecopiAndNve)
{
    // Punctuation is ignored, exactly twenty digits are required, and changing either of the last
    // two digits breaks the check.
    EXPECT_TRUE(ValidarRECOPI(QStringLiteral("20260000000000000160")));
    EXPECT_TRUE(ValidarRECOPI(QStringLiteral("2026.0000.0000.0000.0160")));
    EXPECT_FALSE(ValidarRECOPI(QStringLiteral("20260000000000000150")));
    EXPECT_FALSE(ValidarRECOPI(QStringLiteral("20260000000000000161")));
    EXPECT_FALSE(ValidarRECOPI(QStringLiteral("2026000000000000016")));

    // Two ASCII letters in either case followed by four digits. An accented letter or a wrong
    // length fails.
    EXPECT_TRUE(ValidarNVE(QStringLiteral("AA0001")));
    EXPECT_TRUE(ValidarNVE(QStringLiteral("zb1234")));
    EXPECT_FALSE(ValidarNVE(QStringLiteral("A10001")));
    EXPECT_FALSE(ValidarNVE(QStringLiteral("ÁA0001")));
    EXPECT_FALSE(ValidarNVE(QStringLiteral("AA001")));
    EXPECT_FALSE(ValidarNVE(QStringLiteral("AA00011")));
}

TEST(ValidacaoCampos, ServiceListAndCountries)
{
    // Only codes in the list pass; 0 and gaps such as 714 or 1301 fail.
    for (const int codigo : {101, 1401, 1724, 4001})
        EXPECT_TRUE(ValidarItemListaServico(codigo)) << codigo;
    for (const int codigo : {0, 301, 714, 715, 1301, 1707, 4002})
        EXPECT_FALSE(ValidarItemListaServico(codigo)) << codigo;

    // Three outcomes. Listed codes give 1 even when the check digit fails, 19 gives 0, and 18,
    // 1059 and -1 give -1.
    const struct {
        int codigo;
        int resultado;
    } paises[] = {
        {1058, 1}, {1504, 1}, {132, 1}, {9970, 1}, {101058, 1},  // listed; 1504 fails the check digit
        {19, 0},   {18, -1},  {1059, -1}, {-1, -1},
    };
    for (const auto& pais : paises)
        EXPECT_EQ(ValidarCodigoPais(pais.codigo), pais.resultado) << pais.codigo;

    // The second argument is the layout version. Model 2 is accepted at 4.00 but not at 3.10, and
    // model 4 fails at both.
    EXPECT_TRUE(ValidarModeloRefNF(1, 3.10));
    EXPECT_FALSE(ValidarModeloRefNF(2, 3.10));
    EXPECT_TRUE(ValidarModeloRefNF(2, 4.00));
    EXPECT_FALSE(ValidarModeloRefNF(4, 4.00));
}

TEST(ValidacaoCampos, MunicipalityCodes)
{
    // Seven digits are needed, with a valid state in the first two and digits three to six not all
    // zero. 9999999 and the listed exceptions pass.
    const struct {
        int codigo;
        bool valido;
    } casos[] = {
        {9999999, true},  {2201919, true},  {5203962, true},
        {2201918, false}, // listed exception's first six digits, another seventh
        {3550308, true},  {3550309, false}, {1100015, true},
        {3500001, false}, // digits 3-6 "0000"
        {9950308, false}, // no state 99
        {355030, false},  {0, false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ValidarCodigoMunicipio(caso.codigo), caso.valido) << caso.codigo;
}

TEST(ValidacaoCampos, NumericTextAndStreetNumber)
{
    // Empty text fails, and only ASCII digits count.
    EXPECT_TRUE(EhNumerico(QStringLiteral("0123")));
    EXPECT_FALSE(EhNumerico(QString()));
    EXPECT_FALSE(EhNumerico(QStringLiteral("12 3")));
    EXPECT_FALSE(EhNumerico(QStringLiteral("١٢")));  // Arabic-Indic digits are no digits here

    // With true, an all-digit number is trimmed and left-padded to three digits, longer ones stay
    // as they are, other text is kept, and blank text becomes empty. With false, the text is only
    // trimmed.
    EXPECT_EQ(AjustarNumeroEndereco(true, QStringLiteral(" 7 ")), QStringLiteral("007"));
    EXPECT_EQ(AjustarNumeroEndereco(true, QStringLiteral("12")), QStringLiteral("012"));
    EXPECT_EQ(AjustarNumeroEndereco(true, QStringLiteral("1234")), QStringLiteral("1234"));
    EXPECT_EQ(AjustarNumeroEndereco(true, QStringLiteral("S/N")), QStringLiteral("S/N"));
    EXPECT_EQ(AjustarNumeroEndereco(true, QStringLiteral("  ")), QString());
    EXPECT_EQ(AjustarNumeroEndereco(false, QStringLiteral(" 7")), QStringLiteral("7"));
}
