/*
 * Checks Currency, a fixed-point money value kept as a 64-bit count of ten-thousandths, as raw()
 * shows ("-1.5" is -15000). The xml helper parses point-decimal text, and most checks compare
 * toXml output, so equality is judged on printed digits. Products and quotients keep four decimals
 * with half-to-even rounding. arredondarABNT rounds to fewer decimals in one step, and
 * multiplicarDividirABNT multiplies and divides before a single rounding. Each overflow or
 * division by zero is expected to throw, and text is read either in regional form (comma decimal,
 * point thousands) or in strict point-decimal form.
 */
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/money/Currency.h"

namespace {

// Records a test failure if the text is rejected and returns zero in that case, so the test
// carries on and also reports the wrong result.
Currency xml(const char* texto)
{
    const auto v = Currency::fromXml(QString::fromLatin1(texto));
    EXPECT_TRUE(v.has_value()) << texto;
    return v.value_or(Currency());
}

// entrada rounded to casas decimals should equal esperado.
struct CasoABNT
{
    const char* entrada;
    int casas;
    const char* esperado;
};

class ArredondamentoABNT : public ::testing::TestWithParam<CasoABNT>
{
};

TEST_P(ArredondamentoABNT, RoundsTheWholeTailOnce)
{
    const auto& c = GetParam();
    // Comparing at four decimals also checks that every digit past casas became zero.
    EXPECT_EQ(xml(c.entrada).arredondarABNT(c.casas).toXml(4), xml(c.esperado).toXml(4)) << c.entrada;
}

// The whole tail after casas is judged at once: in 2.3451 the tail 51 is above half, so it rounds
// up, while 2.3450 is exactly half and keeps the even 4; 9.9995 to three places has tail 5 on the
// odd digit 9, so it carries to 10.000.
INSTANTIATE_TEST_SUITE_P(NBR5891, ArredondamentoABNT,
                         ::testing::Values(CasoABNT{"2.3450", 2, "2.34"},   // 5 then zeros, even digit kept
                                           CasoABNT{"2.3350", 2, "2.34"},   // 5 then zeros, odd digit up
                                           CasoABNT{"2.3550", 2, "2.36"},
                                           CasoABNT{"2.3451", 2, "2.35"},   // 5 then a non-zero digit
                                           CasoABNT{"2.3449", 2, "2.34"},
                                           CasoABNT{"10.005", 2, "10.00"},
                                           CasoABNT{"10.015", 2, "10.02"},
                                           CasoABNT{"-2.3450", 2, "-2.34"}, // negatives symmetric
                                           CasoABNT{"-2.3350", 2, "-2.34"},
                                           CasoABNT{"-2.3451", 2, "-2.35"},
                                           CasoABNT{"-10.015", 2, "-10.02"},
                                           CasoABNT{"0.5", 0, "0"},
                                           CasoABNT{"1.5", 0, "2"},
                                           CasoABNT{"2.5", 0, "2"},
                                           CasoABNT{"9.9995", 3, "10.000"},
                                           CasoABNT{"1.2345", 4, "1.2345"}));

TEST(Currency, MultiplicationKeepsFourDecimalsHalfToEven)
{
    // 0.0001 x 0.5 = 0.00005: half, 0 is even.
    EXPECT_EQ((xml("0.0001") * xml("0.5")).toXml(4), "0.0000");
    // 0.0003 x 0.5 = 0.00015: half, 1 is odd, up to 2.
    EXPECT_EQ((xml("0.0003") * xml("0.5")).toXml(4), "0.0002");
    // 3.3333 × 3 is exactly 9.9999, so no rounding happens.
    EXPECT_EQ((xml("3.3333") * xml("3")).toXml(4), "9.9999");
    EXPECT_EQ((xml("1.2345") * xml("1.2345")).toXml(4), "1.5240"); // 1.52399025
    EXPECT_EQ((xml("-1.2345") * xml("1.2345")).toXml(4), "-1.5240");
    // A Currency times a plain int stays exact: 19.99 × 3 = 59.97.
    EXPECT_EQ((xml("19.99") * 3).toXml(2), "59.97");
}

TEST(Currency, DivisionRoundsToFourDecimals)
{
    // 10 / 3 = 3.33333… is below half in the fifth decimal and gives 3.3333, while 20 / 3 =
    // 6.66666… rounds up to 6.6667.
    EXPECT_EQ((xml("10") / xml("3")).toXml(4), "3.3333");
    EXPECT_EQ((xml("20") / 3).toXml(4), "6.6667");
    // 0.0001 / 2 and 0.0003 / 2 fall exactly on half a ten-thousandth and give 0 and 2 by
    // half-to-even, as multiplication does.
    EXPECT_EQ((xml("0.0001") / 2).toXml(4), "0.0000");
    EXPECT_EQ((xml("0.0003") / 2).toXml(4), "0.0002");
    // A zero divisor (default Currency) throws domain_error.
    EXPECT_THROW((void)(xml("1") / Currency()), std::domain_error);
}

TEST(Currency, TwoDecimalRoundingIsAnExplicitLaterStep)
{
    // Rounding each product to two decimals first would give 0.00 + 0.00.
    const Currency a = xml("0.01") * xml("0.5");
    const Currency b = xml("0.01") * xml("0.5");
    EXPECT_EQ((a + b).arredondarABNT(2).toXml(2), "0.01");
    EXPECT_EQ((a.arredondarABNT(2) + b.arredondarABNT(2)).toXml(2), "0.00");
}

// a × b / c is rounded to casas decimals and should equal esperado.
struct CasoMultDiv
{
    const char* a;
    const char* b;
    const char* c;
    int casas;
    const char* esperado;
};

class MultiplicarDividirABNT : public ::testing::TestWithParam<CasoMultDiv>
{
};

TEST_P(MultiplicarDividirABNT, ExactThenRoundedOnce)
{
    const auto& c = GetParam();
    EXPECT_EQ(Currency::multiplicarDividirABNT(xml(c.a), xml(c.b), xml(c.c), c.casas).toXml(4), xml(c.esperado).toXml(4))
        << c.a << " x " << c.b << " / " << c.c;
}

INSTANTIATE_TEST_SUITE_P(
    NBR5891, MultiplicarDividirABNT,
    ::testing::Values(CasoMultDiv{"1.4960", "1", "100", 2, "0.01"},    // 0.01496; four decimals first gives 0.02
                      CasoMultDiv{"3", "3.335", "1", 2, "10.00"},      // 10.005: 5 then zeros, 0 is even
                      CasoMultDiv{"3", "3.345", "1", 2, "10.04"},      // 10.035: 3 is odd, up
                      CasoMultDiv{"10.0050", "10", "100", 2, "1.00"},  // 1.0005
                      CasoMultDiv{"10.0051", "10", "100", 2, "1.00"},  // 1.00051: below half of a cent
                      CasoMultDiv{"0.3333", "3", "1", 4, "0.9999"},
                      CasoMultDiv{"10", "1", "3", 4, "3.3333"},        // a quotient
                      CasoMultDiv{"2", "1", "3", 0, "1"},
                      CasoMultDiv{"-1.4960", "1", "100", 2, "-0.01"},  // negatives symmetric
                      CasoMultDiv{"1.5", "1", "-1", 0, "-2"},
                      CasoMultDiv{"92233720368", "100", "100", 2, "92233720368"}));  // product past 64 bits

TEST(Currency, MultiplicarDividirLimits)
{
    // A zero divisor throws domain_error.
    EXPECT_THROW((void)Currency::multiplicarDividirABNT(xml("1"), xml("1"), Currency(), 2), std::domain_error);
    // 900000000000 × 10000 = 9e15, which in ten-thousandths is 9e19, past the int64 maximum of
    // about 9.22e18.
    EXPECT_THROW((void)Currency::multiplicarDividirABNT(xml("900000000000"), xml("10000"), xml("1"), 2),
                 std::overflow_error);
}

TEST(Currency, OverflowRaises)
{
    // fromRaw sets the ten-thousandths count directly, so this is the largest value Currency can
    // hold.
    const Currency maximo = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(maximo + Currency::fromRaw(1), std::overflow_error);
    EXPECT_THROW(Currency::fromRaw(std::numeric_limits<std::int64_t>::min()) - Currency::fromRaw(1), std::overflow_error);
    EXPECT_THROW(maximo * 2, std::overflow_error);
    EXPECT_THROW(maximo * xml("1.5"), std::overflow_error);
    // In two's complement the minimum has no positive counterpart, so negating it must throw.
    EXPECT_THROW(-Currency::fromRaw(std::numeric_limits<std::int64_t>::min()), std::overflow_error);
    // 2^62 whole units times 10000 does not fit in 64 bits.
    EXPECT_THROW((void)Currency::fromInt64(std::int64_t(1) << 62), std::overflow_error);
    // NaN has no fixed-point value and is also reported as overflow_error.
    EXPECT_THROW((void)Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
    // Adding zero to the maximum stays in range and must not throw.
    EXPECT_NO_THROW(maximo + Currency());
}

// A compound assignment that overflows raises and leaves its left side as it was.
TEST(Currency, CompoundAssignmentKeepsTheValueOnOverflow)
{
    const Currency maximo = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    const Currency minimo = Currency::fromRaw(std::numeric_limits<std::int64_t>::min());
    struct Caso
    {
        Currency valor;
        Currency outro;
        bool soma;
    };
    // Currency(5) and Currency(6) are whole units, so maximo - 5 plus 6 passes the limit by one
    // whole unit; -1 minus maximo drops below the minimum by 9999 raw units.
    const Caso casos[] = {
        {maximo, Currency::fromRaw(1), true},  {maximo - Currency(5), Currency(6), true},
        {minimo, Currency::fromRaw(-1), true}, {minimo, Currency::fromRaw(1), false},
        {maximo, Currency::fromRaw(-1), false}, {Currency(-1), maximo, false},
    };
    for (const Caso& caso : casos) {
        Currency valor = caso.valor;
        // The ternary picks += or -= for each case; each must throw, and the next check requires
        // the old value unchanged.
        EXPECT_THROW(caso.soma ? (void)(valor += caso.outro) : (void)(valor -= caso.outro), std::overflow_error);
        EXPECT_EQ(valor, caso.valor);
    }
}

struct CasoTexto
{
    // Regional text, the raw ten-thousandths fromText should give, and whether tryFromText accepts
    // it.
    const char* texto;
    std::int64_t raw;
    bool legivel;
};

class TextoBR : public ::testing::TestWithParam<CasoTexto>
{
};

TEST_P(TextoBR, TypedMoneyDropsPointsAndReadsComma)
{
    const auto& c = GetParam();
    const auto lido = Currency::tryFromText(QString::fromUtf8(c.texto));
    EXPECT_EQ(lido.has_value(), c.legivel) << c.texto;
    // For text that tryFromText rejects, fromText is expected to give raw 0.
    EXPECT_EQ(Currency::fromText(QString::fromUtf8(c.texto)).raw(), c.raw) << c.texto;
}

// A point is always a thousands mark, so "12.5" is 125; a fifth decimal rounds half to even
// ("0,00015" is 1.5 units, up to 2); a currency symbol, a second comma or an exponent makes the
// text unreadable.
INSTANTIATE_TEST_SUITE_P(Leitura, TextoBR,
                         ::testing::Values(CasoTexto{"1.234,56", 12345600, true},
                                           CasoTexto{"  10,5 ", 105000, true},
                                           CasoTexto{"12.5", 1250000, true},   // "." is a thousands mark
                                           CasoTexto{"-0,01", -100, true},
                                           CasoTexto{"0,00005", 0, true},      // half to even
                                           CasoTexto{"0,00015", 2, true},
                                           CasoTexto{"1.000.000", 10000000000, true},
                                           CasoTexto{",5", 5000, true},
                                           CasoTexto{"", 0, false},
                                           CasoTexto{"abc", 0, false},
                                           CasoTexto{"R$ 10,00", 0, false},
                                           CasoTexto{"1,2,3", 0, false},
                                           CasoTexto{"1e3", 0, false}));

TEST(Currency, TextRoundTripsInBothForms)
{
    // Each value must come back unchanged through toText then fromText, and through toXml then
    // fromXml, at two decimals.
    const char* valores[] = {"0", "0.01", "-0.01", "1234.56", "-1234567.89", "999999999.99", "0.5"};
    for (const char* v : valores) {
        const Currency c = xml(v);
        EXPECT_EQ(Currency::fromText(c.toText(2)), c) << v;
        EXPECT_EQ(xml(c.toXml(2).toLatin1().constData()), c) << v;
    }
    // toText groups thousands with points unless the second argument is false; -0.004 rounds to
    // zero and prints without a minus sign.
    EXPECT_EQ(xml("1234567.891").toText(2), "1.234.567,89");
    EXPECT_EQ(xml("1234567.891").toText(2, false), "1234567,89");
    EXPECT_EQ(xml("-0.004").toText(2), "0,00");
    EXPECT_EQ(xml("1234.5").toXml(2), "1234.50");
    // 2.345 at two decimals is exactly half, and 4 is even, so it prints 2.34.
    EXPECT_EQ(xml("2.345").toXml(2), "2.34");
    EXPECT_EQ(xml("7").toXml(0), "7");
    EXPECT_EQ(xml("-7.25").toXml(4), "-7.2500");
}

TEST(Currency, XmlReadingIsStrict)
{
    // Extra decimals round half to even when read: 2.00005 gives 20000 (0 is even), but 2.000051
    // gives 20001 because the tail is above half.
    EXPECT_EQ(xml("0.00015").raw(), 2);
    EXPECT_EQ(xml("2.00005").raw(), 20000);
    EXPECT_EQ(xml("2.000051").raw(), 20001);
    EXPECT_EQ(xml("-1.5").raw(), -15000);
    EXPECT_EQ(xml("5.").raw(), 50000);
    // A trailing point was accepted above; commas, a bare sign or point, spaces, exponents and a
    // second point must all be rejected.
    for (const char* t : {"", "1,5", "1.2.3", " 1", "1e5", "-", ".", "abc", "1 000"})
        EXPECT_FALSE(Currency::fromXml(QString::fromLatin1(t)).has_value()) << t;
}

TEST(Currency, FromDoubleAndScaledAreExact)
{
    // The results follow the decimal text of the double rather than its binary error: 2.675 gives
    // 2.6750, 0.1 + 0.2 gives 0.3000, and -3.14159 rounds in magnitude to -3.1416.
    EXPECT_EQ(Currency::fromDouble(2.675).raw(), 26750);
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2).raw(), 3000);
    EXPECT_EQ(Currency::fromDouble(1.00005).raw(), 10000); // shortest text "1.00005": half to even
    EXPECT_EQ(Currency::fromDouble(-3.14159).raw(), -31416);
    // Too small to show in ten-thousandths: zero, not an overflow.
    for (double pequeno : {1e-70, -1e-70, 4e-6, 5e-324, -0.0})
        EXPECT_EQ(Currency::fromDouble(pequeno).raw(), 0) << pequeno;
    // 0.00006 is above half a ten-thousandth, so it gives 1 unit.
    EXPECT_EQ(Currency::fromDouble(0.00006).raw(), 1);
    // fromScaled takes an integer and its number of decimals: 123456 with 2 is 1234.56, and with 6
    // decimals 123.456789 rounds to 123.4568.
    EXPECT_EQ(Currency::fromScaled(123456, 2).toXml(2), "1234.56");
    EXPECT_EQ(Currency::fromScaled(-1234567, 3).toXml(4), "-1234.5670");
    EXPECT_EQ(Currency::fromScaled(123456789, 6).toXml(4), "123.4568");
    EXPECT_EQ(Currency::fromScaled(5, 0).toXml(0), "5");
    EXPECT_EQ(Currency(12).toXml(2), "12.00");
}

} // namespace
