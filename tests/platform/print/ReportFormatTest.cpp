// Values under display masks, masks as spreadsheet formats, and the font table.

#include <QDate>
#include <QDateTime>
#include <QFontInfo>
#include <QTime>

#include <gtest/gtest.h>

#include "platform/money/Currency.h"
#include "platform/print/ReportFonts.h"
#include "platform/print/ReportFormat.h"
#include "tests/support/QtPrinters.h"

namespace {

// Parses a decimal with '.' as separator through fromXml and dereferences the result, so only
// literals that parse may be passed.
Currency dinheiro(const char16_t* texto)
{
    return Currency::fromXml(QString::fromUtf16(texto)).value();
}

// One formatting case: a name used as the test's suffix, the value, a mask (empty for the default
// format) and the expected text.
struct CasoValor
{
    const char* nome;
    QVariant valor;
    const char16_t* mascara;
    const char16_t* esperado;
};

class FormatReportValueTest : public ::testing::TestWithParam<CasoValor>
{
};

TEST_P(FormatReportValueTest, GivesTheBrazilianText)
{
    const CasoValor& c = GetParam();
    EXPECT_EQ(FormatReportValue(c.valor, QString::fromUtf16(c.mascara)), QString::fromUtf16(c.esperado));
}

// The cases show Brazilian output: '.' groups thousands and ',' marks decimals. A Currency with no
// mask rounds to two places (1234.5651 gives 1.234,57). Dates default to dd/mm/yyyy and times to
// hh:mm:ss. A null value, an invalid date and a byte array all give empty text.
INSTANTIATE_TEST_SUITE_P(
    Valores, FormatReportValueTest,
    ::testing::Values(
        CasoValor{"quantidade", QVariant::fromValue(dinheiro(u"1234.56")), u"#,##0.00", u"1.234,56"},
        CasoValor{"dinheiro", QVariant::fromValue(dinheiro(u"1234.56")), u"R$ #,##0.00", u"R$ 1.234,56"},
        CasoValor{"percentual", QVariant::fromValue(dinheiro(u"7.5")), u"#0.00", u"7,50"},
        CasoValor{"negativo", QVariant::fromValue(dinheiro(u"-1")), u"#,##0.00", u"-1,00"},
        CasoValor{"dinheiroSemMascara", QVariant::fromValue(dinheiro(u"1234.5651")), u"", u"1.234,57"},
        CasoValor{"inteiro", QVariant(42), u"", u"42"},
        CasoValor{"inteiroComMascara", QVariant(qint64(1234567)), u"#,##0", u"1.234.567"},
        CasoValor{"double", QVariant(2.5), u"0.00", u"2,50"},
        CasoValor{"data", QVariant(QDate(2026, 3, 5)), u"", u"05/03/2026"},
        CasoValor{"dataComMascara", QVariant(QDate(2026, 3, 5)), u"dd/mm/yy", u"05/03/26"},
        CasoValor{"dataHora", QVariant(QDateTime(QDate(2026, 3, 5), QTime(8, 9, 10))), u"", u"05/03/2026 08:09:10"},
        CasoValor{"hora", QVariant(QTime(8, 9, 10)), u"", u"08:09:10"},
        CasoValor{"texto", QVariant(QStringLiteral("D'Ávila")), u"", u"D'Ávila"},
        CasoValor{"nulo", QVariant(), u"#,##0.00", u""},
        CasoValor{"dataInvalida", QVariant(QDate()), u"", u""},
        CasoValor{"blob", QVariant(QByteArray("\x01\x02")), u"", u""}),
    [](const ::testing::TestParamInfo<CasoValor>& caso) { return std::string(caso.param.nome); });

// The result tests false when there is no amount. Currency comes back exactly, integers and
// doubles convert exactly (0.1 equals the parsed 0.1), and strings are read in Brazilian form or
// with a '.' decimal. Null, dates and non-numeric text give nothing.
TEST(ReportValueToCurrency, SumsExactlyWhatTheModelHolds)
{
    EXPECT_EQ(ReportValueToCurrency(QVariant::fromValue(dinheiro(u"0.0001"))), dinheiro(u"0.0001"));
    EXPECT_EQ(ReportValueToCurrency(QVariant(7)), Currency(7));
    EXPECT_EQ(ReportValueToCurrency(QVariant(0.1)), dinheiro(u"0.1"));
    EXPECT_EQ(ReportValueToCurrency(QVariant(QStringLiteral("1.234,5"))), dinheiro(u"1234.5"));
    EXPECT_EQ(ReportValueToCurrency(QVariant(QStringLiteral("12.5"))), dinheiro(u"12.5"));
    EXPECT_FALSE(ReportValueToCurrency(QVariant()));
    EXPECT_FALSE(ReportValueToCurrency(QVariant(QDate(2026, 1, 1))));
    EXPECT_FALSE(ReportValueToCurrency(QVariant(QStringLiteral("abc"))));
}

struct CasoFormato
{
    const char16_t* mascara;
    const char16_t* esperado;
};

class SpreadsheetNumberFormatTest : public ::testing::TestWithParam<CasoFormato>
{
};

TEST_P(SpreadsheetNumberFormatTest, QuotesEverythingButTheDigits)
{
    EXPECT_EQ(SpreadsheetNumberFormat(QString::fromUtf16(GetParam().mascara)), QString::fromUtf16(GetParam().esperado));
}

// Digits, grouping, the decimal point, the ';' section separator and an E+ exponent pass through.
// Every other literal is wrapped in double quotes, including 'R$ ', '%', brackets and
// single-quoted text (whose single quotes are dropped). An empty mask gives General.
INSTANTIATE_TEST_SUITE_P(Mascaras, SpreadsheetNumberFormatTest,
                         ::testing::Values(CasoFormato{u"#,##0.00", u"#,##0.00"},
                                           CasoFormato{u"R$ #,##0.00", u"\"R$ \"#,##0.00"},
                                           CasoFormato{u"#0.00", u"#0.00"},
                                           CasoFormato{u"0.00 '%'", u"0.00\" %\""},
                                           CasoFormato{u"0.00%", u"0.00\"%\""},
                                           CasoFormato{u"#,##0.00;(#,##0.00)", u"#,##0.00;\"(\"#,##0.00\")\""},
                                           CasoFormato{u"0.0E+00", u"0.0E+00"},
                                           CasoFormato{u"", u"General"}));

struct CasoFonte
{
    const char16_t* pedida;
    const char16_t* impressa;
};

class ReportFontFamilyTest : public ::testing::TestWithParam<CasoFonte>
{
};

// Checks both the name table and that Qt actually resolves the mapped family at 96 DPI, so the
// test fails where that font is not installed.
TEST_P(ReportFontFamilyTest, MapsToAnInstalledDebianFont)
{
    const QString impressa = QString::fromUtf16(GetParam().impressa);
    EXPECT_EQ(ReportFontFamily(QString::fromUtf16(GetParam().pedida)), impressa);
    ReportFont fonte;
    fonte.family = QString::fromUtf16(GetParam().pedida);
    // The font really resolves to that family: it is installed.
    EXPECT_EQ(QFontInfo(ReportQFont(fonte, 96)).family(), impressa);
}

// Matching ignores case (segoe ui gives the same result as Segoe UI). Tahoma and an empty name
// both give DejaVu Sans, and a family that is already a target maps to itself.
INSTANTIATE_TEST_SUITE_P(Tabela, ReportFontFamilyTest,
                         ::testing::Values(CasoFonte{u"Segoe UI", u"DejaVu Sans"}, CasoFonte{u"segoe ui", u"DejaVu Sans"},
                                           CasoFonte{u"Arial", u"Liberation Sans"},
                                           CasoFonte{u"Courier New", u"Liberation Mono"},
                                           CasoFonte{u"Lucida Console", u"DejaVu Sans Mono"},
                                           CasoFonte{u"Times New Roman", u"Liberation Serif"},
                                           CasoFonte{u"Tahoma", u"DejaVu Sans"}, CasoFonte{u"", u"DejaVu Sans"},
                                           CasoFonte{u"DejaVu Sans Mono", u"DejaVu Sans Mono"}));

} // namespace
