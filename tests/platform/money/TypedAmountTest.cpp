// Amounts as a cashier types them: the one reading of "," and ".", and the refusal of a text that
// could mean two amounts or none.

#include <gtest/gtest.h>

#include "platform/money/TypedAmount.h"

namespace {

struct CasoDigitado
{
    const char* digitado;
    const char* lido; // four decimals, pt-BR; "" when refused
};

class BalcaoExatoValorDigitado : public ::testing::TestWithParam<CasoDigitado>
{
};

TEST_P(BalcaoExatoValorDigitado, OneReadingOrARefusal)
{
    const CasoDigitado& caso = GetParam();
    const TypedAmount::Result r = TypedAmount::read(QString::fromUtf8(caso.digitado));
    EXPECT_EQ(r.value ? r.value->toText(4) : QString(), QString::fromUtf8(caso.lido)) << caso.digitado;
    // A refusal always says why and names the text; a reading says nothing.
    EXPECT_EQ(r.error.isEmpty(), r.value.has_value()) << r.error.toStdString();
    if (!r.value) {
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(caso.digitado).trimmed())) << r.error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BalcaoExatoValorDigitado,
    ::testing::Values(
        // The Brazilian form.
        CasoDigitado{"0,350", "0,3500"}, CasoDigitado{"1.234,50", "1.234,5000"}, CasoDigitado{"12,50", "12,5000"},
        CasoDigitado{"1.234.567,89", "1.234.567,8900"}, CasoDigitado{",5", "0,5000"}, CasoDigitado{"3", "3,0000"},
        CasoDigitado{" 7 ", "7,0000"}, CasoDigitado{"1234,5", "1.234,5000"}, CasoDigitado{"-2,5", "-2,5000"},
        // A keypad's "." where it cannot be a thousands mark.
        CasoDigitado{"0.350", "0,3500"}, CasoDigitado{"4.99", "4,9900"}, CasoDigitado{"1.5", "1,5000"},
        CasoDigitado{".350", "0,3500"}, CasoDigitado{"12.3456", "12,3456"},
        // Thousands marks alone, when nothing else can be meant.
        CasoDigitado{"1.234.567", "1.234.567,0000"},
        // Refused: ambiguous, malformed, or beyond what an amount holds.
        CasoDigitado{"1.234", ""}, CasoDigitado{"12.500", ""}, CasoDigitado{"12,5.0", ""}, CasoDigitado{"1,2,3", ""},
        CasoDigitado{"1.23,50", ""}, CasoDigitado{"01.234,50", ""}, CasoDigitado{"1.2.3", ""}, CasoDigitado{"AB", ""},
        CasoDigitado{"", ""}, CasoDigitado{",", ""}, CasoDigitado{"1,23456", ""}, CasoDigitado{"4 99", ""},
        CasoDigitado{"123456789012345", ""}, CasoDigitado{"１２", ""}));

} // namespace
