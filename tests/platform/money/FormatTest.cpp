/*
 * Checks Format, FormatFloat, FormatDateTime and the date and float text helpers, which print and
 * parse in Brazilian regional form: decimal comma, point thousands, "R$" money and day/month/year
 * dates. Format takes a printf-like pattern and a list of mixed arguments, and throws
 * ConversionError when a specifier does not fit its argument. None of these functions may change
 * the C locale, which is checked through localeconv.
 */
#include <clocale>

#include <gtest/gtest.h>

#include "platform/money/Errors.h"
#include "platform/money/Format.h"

namespace {

// Dereferences without a check, so only valid point-decimal text may be passed.
Currency xml(const char* t)
{
    return *Currency::fromXml(QString::fromLatin1(t));
}

TEST(Format, SpecifiersWithDecimalComma)
{
    // %f without a precision uses two decimals, %n adds thousands points, %m adds the currency
    // symbol with any minus before it, and a precision on %d or %x pads with zeros after the sign.
    EXPECT_EQ(Format(u"%.2f", {1.5}), u"1,50");
    EXPECT_EQ(Format(u"%f", {2.675}), u"2,68");
    EXPECT_EQ(Format(u"%.3f", {xml("-1234.5")}), u"-1234,500");
    EXPECT_EQ(Format(u"%n", {1234567.891}), u"1.234.567,89");
    EXPECT_EQ(Format(u"%.0n", {1234.5}), u"1.235");
    EXPECT_EQ(Format(u"%m", {xml("1234.5")}), u"R$ 1.234,50");
    EXPECT_EQ(Format(u"%m", {-3.0}), u"-R$ 3,00");
    EXPECT_EQ(Format(u"%d itens", {42}), u"42 itens");
    EXPECT_EQ(Format(u"%.3d", {7}), u"007");
    EXPECT_EQ(Format(u"%.3d", {-7}), u"-007");
    EXPECT_EQ(Format(u"%x", {255}), u"FF");
    EXPECT_EQ(Format(u"%.4x", {31}), u"001F");
    // A width pads on the left, or on the right after "-".
    EXPECT_EQ(Format(u"%5d|%-5d|", {12, 34}), u"   12|34   |");
    EXPECT_EQ(Format(u"%.3s", {QStringLiteral("abcdef")}), u"abc");
    EXPECT_EQ(Format(u"%10s|", {"Zavo"}), u"      Zavo|");
    EXPECT_EQ(Format(u"100%%", {}), u"100%");
    // "%1:s" picks an argument by index, and a later plain "%s" goes on from the argument after
    // the last one used, here index 1 again.
    EXPECT_EQ(Format(u"%1:s %0:s %s", {"a", "b"}), u"b a b");
    // "*" takes the width from the next argument: width 4, value 7.
    EXPECT_EQ(Format(u"%*d", {4, 7}), u"   7");
    EXPECT_EQ(Format(u"%.3d", {QString::number(5).toInt()}), u"005");
    EXPECT_EQ(Format(u"Terminal: %s - Empresa: %d", {QStringLiteral("CAIXA01"), 1}), u"Terminal: CAIXA01 - Empresa: 1");
    EXPECT_EQ(Format(u"%g", {0.5}), u"0,5");
    // %e prints fifteen significant digits and a signed three-digit exponent.
    EXPECT_EQ(Format(u"%e", {1234.5}), u"1,23450000000000E+003");
}

TEST(Format, MismatchedArgumentsRaise)
{
    // A double for %d, an int for %s, too few arguments, a lone "%" and an unknown letter each
    // throw ConversionError.
    EXPECT_THROW((void)Format(u"%d", {1.5}), ConversionError);
    EXPECT_THROW((void)Format(u"%s", {1}), ConversionError);
    EXPECT_THROW((void)Format(u"%s %s", {"a"}), ConversionError);
    EXPECT_THROW((void)Format(u"%", {1}), ConversionError);
    EXPECT_THROW((void)Format(u"%k", {1}), ConversionError);
}

TEST(Format, NeverTouchesTheCLocale)
{
    (void)Format(u"%.2f", {1.5});
    (void)FormatFloat(u"#,##0.00", 1.5);
    // The process C locale must be left alone, so the decimal point stays "." and toXml still
    // prints a point.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(xml("1.5").toXml(2), "1.50");
}

// One FormatFloat mask, the value to format, and the expected text.
struct CasoMascara
{
    const char16_t* mascara;
    double valor;
    const char16_t* esperado;
};

class FormatFloatMascaras : public ::testing::TestWithParam<CasoMascara>
{
};

TEST_P(FormatFloatMascaras, MatchesTheOriginal)
{
    const auto& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf16(c.mascara), c.valor), QString::fromUtf16(c.esperado))
        << QString::fromUtf16(c.mascara).toStdString() << " " << c.valor;
}

// A "," before the decimal point asks for thousands grouping, "0" forces a digit and "#" drops it,
// so 0.5 with "#.##" loses its leading zero; ";" separates positive, negative and zero forms, and
// quoted text is copied. Halves round up in magnitude, so 0.005 gives 0,01 and 2.5 gives 3, and an
// empty mask prints like FloatToStr.
INSTANTIATE_TEST_SUITE_P(Mascaras, FormatFloatMascaras,
                         ::testing::Values(CasoMascara{u",0.00", 1234.56, u"1.234,56"},
                                           CasoMascara{u"#,##0.00", 1234.56, u"1.234,56"},
                                           CasoMascara{u"#,##0.00", 1234567.891, u"1.234.567,89"},
                                           CasoMascara{u"#,##0.00", 0.5, u"0,50"},
                                           CasoMascara{u"#,##0.00", -1234.5, u"-1.234,50"},
                                           CasoMascara{u"#,##0.00", 0.005, u"0,01"},
                                           CasoMascara{u"#,##0.00", 999.995, u"1.000,00"},
                                           CasoMascara{u"0.00", 1234.5, u"1234,50"},
                                           CasoMascara{u"0.00", 2.675, u"2,68"},
                                           CasoMascara{u"000000", 42, u"000042"},
                                           CasoMascara{u"000000", 1234567, u"1234567"},
                                           CasoMascara{u"0", 2.5, u"3"},
                                           CasoMascara{u"#.##", 0.5, u",5"},
                                           CasoMascara{u"0.##", 1.0, u"1"},
                                           CasoMascara{u"0.0#", 1.25, u"1,25"},
                                           CasoMascara{u"0.0#", 1.2, u"1,2"},
                                           CasoMascara{u"R$ #,##0.00", 10, u"R$ 10,00"},
                                           CasoMascara{u"#,##0.00;(#,##0.00)", -5, u"(5,00)"},
                                           CasoMascara{u"#,##0.00;-#,##0.00;'zero'", 0, u"zero"},
                                           CasoMascara{u"0.00 '%'", 18, u"18,00 %"},
                                           CasoMascara{u"", 1.5, u"1,5"}));

TEST(FormatFloat, CurrencyUsesItsExactDigits)
{
    // A Currency is formatted from its exact digits: 1234.565 is a true half and rounds up to
    // 1.234,57.
    EXPECT_EQ(FormatFloat(u"#,##0.00", xml("1234.565")), u"1.234,57");
    EXPECT_EQ(FormatFloat(u"#,##0.0000", xml("-0.0001")), u"-0,0001");
    EXPECT_EQ(FormatFloat(u",0.00", xml("1000000")), u"1.000.000,00");
}

struct CasoData
{
    const char16_t* mascara;
    const char16_t* esperado;
};

class FormatDateTimeTokens : public ::testing::TestWithParam<CasoData>
{
};

TEST_P(FormatDateTimeTokens, EveryToken)
{
    // Month, day, minute and second are single digits and there are 45 ms, so padded and unpadded
    // tokens give different text.
    const QDateTime quando(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    const auto& c = GetParam();
    EXPECT_EQ(FormatDateTime(QString::fromUtf16(c.mascara), quando), QString::fromUtf16(c.esperado))
        << QString::fromUtf16(c.mascara).toStdString();
}

// "mm" right after "hh" means minutes and otherwise means month, while "nn" is always minutes;
// quoted text is copied, "ddddd" and "c" give the short date and date-time, names are in
// Portuguese, and am/pm switches to a 12-hour clock.
INSTANTIATE_TEST_SUITE_P(Tokens, FormatDateTimeTokens,
                         ::testing::Values(CasoData{u"dd/mm/yyyy hh:nn:ss", u"05/03/2024 14:07:09"},
                                           CasoData{u"dd/mm/yyyy hh:mm:ss", u"05/03/2024 14:07:09"},
                                           CasoData{u"yyyymmdd_hhnnss", u"20240305_140709"},
                                           CasoData{u"yyyy\\mm", u"2024\\03"},
                                           CasoData{u"yyyy-mm-dd", u"2024-03-05"},
                                           CasoData{u"hh:mm", u"14:07"},
                                           CasoData{u"h:n:s.zzz", u"14:7:9.045"},
                                           CasoData{u"d/m/yy", u"5/3/24"},
                                           CasoData{u"dddd, d 'de' mmmm", u"terça-feira, 5 de março"},
                                           CasoData{u"ddd mmm", u"ter mar"},
                                           CasoData{u"ddddd", u"05/03/2024"},
                                           CasoData{u"hh:nn am/pm", u"02:07 pm"},
                                           CasoData{u"c", u"05/03/2024 14:07:09"},
                                           CasoData{u"\"Backup_\"yyyymmdd", u"Backup_20240305"}));

TEST(DateText, RegionalForms)
{
    const TDateTime meioDia = TDateTime::fromDateTime(QDate(2024, 12, 31), QTime(12, 0));
    EXPECT_EQ(DateToStr(meioDia), u"31/12/2024");
    EXPECT_EQ(TimeToStr(meioDia), u"12:00:00");
    EXPECT_EQ(DateTimeToStr(meioDia), u"31/12/2024 12:00:00");
    // DateTimeToStr leaves out a midnight time and prints only the date.
    EXPECT_EQ(DateTimeToStr(TDateTime::fromDate(QDate(2024, 12, 31))), u"31/12/2024");
    EXPECT_EQ(StrToDateTime(u"31/12/2024 12:00:00"_qs), meioDia);
    EXPECT_EQ(StrToDateTime(u"1/2/2024"_qs), TDateTime::fromDate(QDate(2024, 2, 1)));
    // StrToDateTime takes day/month/year with an optional time and gives no value for an
    // impossible day, an ISO date or an hour past 23.
    EXPECT_FALSE(StrToDateTime(u"31/02/2024"_qs).has_value());
    EXPECT_FALSE(StrToDateTime(u"2024-12-31"_qs).has_value());
    EXPECT_FALSE(StrToDateTime(u"31/12/2024 25:00"_qs).has_value());
}

TEST(FloatText, RegionalForms)
{
    // FloatToStr prints the shortest text with a comma, so 0.1 + 0.2 shows as 0,3, and switches to
    // exponent form for very large values.
    EXPECT_EQ(FloatToStr(1.5), u"1,5");
    EXPECT_EQ(FloatToStr(100), u"100");
    EXPECT_EQ(FloatToStr(0.1 + 0.2), u"0,3");
    EXPECT_EQ(FloatToStr(-2.25), u"-2,25");
    EXPECT_EQ(FloatToStr(1e20), u"1E+20");
    // StrToFloat trims spaces but rejects a point decimal, letters and empty text.
    EXPECT_EQ(StrToFloat(u"1,5"_qs), 1.5);
    EXPECT_EQ(StrToFloat(u" -2,25 "_qs), -2.25);
    EXPECT_FALSE(StrToFloat(u"1.5"_qs).has_value());
    EXPECT_FALSE(StrToFloat(u"abc"_qs).has_value());
    EXPECT_FALSE(StrToFloat(u""_qs).has_value());
}

} // namespace
