// The pure helpers of TUtilitarios: receipt columns, documents, typed numbers, percentages,
// emptiness, dates.

#include <type_traits>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "platform/money/Clock.h"
#include "tests/support/QtPrinters.h"

namespace {

// Checks TUtilitarios' pure helpers with table-driven GoogleTest cases: each test walks an array
// of inputs and expected outputs, calls the helper for each row, and tags any failure with that
// row's inputs. dinheiro builds Currency values from decimal text through fromXml and dereferences
// the result directly, so every literal in the tables is expected to parse. Compile-time
// static_asserts fix the argument order of GetValorPercentual, and comTaxa adapts it to the
// two-Currency signature used by the percentage table. The machine tests write small identity
// files into a temporary directory and ask for the version of the running executable.
Currency dinheiro(const char* texto) { return *Currency::fromXml(QString::fromLatin1(texto)); }

TEST(UtilitariosTexto, AlignmentAndPadding)
{
    // Each row carries the helper pointer and its name, so a failure message says which of the
    // three helpers ran; all three share the (const QString&, int) signature.
    struct Caso
    {
        QString (*funcao)(const QString&, int);
        const char* nome;
        const char* texto;
        int largura;
        const char* esperado;
    };
    // A width of zero or less gives an empty string for both aligners, but ZeroEsquerda returns
    // its input unchanged. Longer input is cut by the aligners: AlinhaEsquerda keeps the first
    // characters ("ABCDEF", 4 gives "ABCD") and AlinhaDireita keeps the last ("CDEF").
    // ZeroEsquerda never truncates.
    const Caso casos[] = {
        {TUtilitarios::AlinhaEsquerda, "AlinhaEsquerda", "ABC", 5, "ABC  "},
        {TUtilitarios::AlinhaEsquerda, "AlinhaEsquerda", "ABCDEF", 4, "ABCD"},
        {TUtilitarios::AlinhaEsquerda, "AlinhaEsquerda", "ABC", 3, "ABC"},
        {TUtilitarios::AlinhaEsquerda, "AlinhaEsquerda", "ABC", 0, ""},
        {TUtilitarios::AlinhaEsquerda, "AlinhaEsquerda", "ABC", -2, ""},
        {TUtilitarios::AlinhaDireita, "AlinhaDireita", "ABC", 5, "  ABC"},
        {TUtilitarios::AlinhaDireita, "AlinhaDireita", "ABCDEF", 4, "CDEF"},
        {TUtilitarios::AlinhaDireita, "AlinhaDireita", "ABC", 0, ""},
        {TUtilitarios::ZeroEsquerda, "ZeroEsquerda", "123", 6, "000123"},
        {TUtilitarios::ZeroEsquerda, "ZeroEsquerda", "1234567", 6, "1234567"},
        {TUtilitarios::ZeroEsquerda, "ZeroEsquerda", "", 3, "000"},
        {TUtilitarios::ZeroEsquerda, "ZeroEsquerda", "12", 0, "12"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(c.funcao(QString::fromUtf8(c.texto), c.largura), QString::fromUtf8(c.esperado))
            << c.nome << "(\"" << c.texto << "\", " << c.largura << ")";
    }
    // Accented letters count as one character each.
    EXPECT_EQ(TUtilitarios::AlinhaEsquerda(QStringLiteral("Pão"), 4), QStringLiteral("Pão "));
}

TEST(UtilitariosTexto, FormataCnpjCpf)
{
    // Eleven digits get the CPF mask and fourteen get the CNPJ mask, and text that is already
    // masked comes back unchanged. Sixteen digits give "0", while every other length shown, and
    // non-digit text, gives an empty string.
    const std::pair<const char*, const char*> casos[] = {
        {"123.456.789-01", "123.456.789-01"},
        {"12345678901", "123.456.789-01"},
        {"12345678000195", "12.345.678/0001-95"},
        {"12.345.678/0001-95", "12.345.678/0001-95"},
        {"99999999999999", "99.999.999/9999-99"},
        {"1234567890123456", "0"},   // 16 digits
        {"1234567890", ""},          // fewer than 11
        {"123456789012", ""},        // 12
        {"1234567890123", ""},       // 13
        {"123456789012345", ""},     // 15
        {"", ""},
        {"abc", ""},
    };
    for (const auto& [entrada, esperado] : casos)
        EXPECT_EQ(TUtilitarios::Formata_CNPJ_CPF(QString::fromUtf8(entrada)), QString::fromUtf8(esperado)) << entrada;
}

TEST(UtilitariosTexto, EhNumeroAcceptsAsciiDigitsOnly)
{
    // A null QString counts as a number. Only ASCII 0 to 9 are accepted, so signs, spaces, commas
    // and digits from other scripts all fail.
    const std::pair<QString, bool> casos[] = {
        {QString(), true},
        {QStringLiteral("0123456789"), true},
        {QStringLiteral("12a"), false},
        {QStringLiteral(" 12"), false},
        {QStringLiteral("-1"), false},
        {QStringLiteral("1,5"), false},
        {QStringLiteral("\u0661\u0662"), false},  // Arabic-Indic digits
        {QStringLiteral("\uFF11"), false},        // full-width 1
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(TUtilitarios::EhNumero(texto), esperado) << texto.toStdString();
}

TEST(UtilitariosTexto, StringParaFloatReadsTypedMoney)
{
    // The comma is the decimal separator and dots are dropped, so "12.5" reads as 125. Surrounding
    // spaces are ignored, and unreadable text, more than one comma, "inf" and "nan" all give 0.0.
    const std::pair<const char*, double> casos[] = {
        {"1.234,56", 1234.56},
        {"12.5", 125.0},       // the dot is a thousands mark
        {"1,5", 1.5},
        {"-3,25", -3.25},
        {" 7,10 ", 7.1},
        {"abc", 0.0},
        {"", 0.0},
        {"1,2,3", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_DOUBLE_EQ(TUtilitarios::StringParaFloat(QString::fromUtf8(texto)), esperado) << texto;
}

TEST(UtilitariosTexto, SubstituirCampoTexto)
{
    struct Caso
    {
        const char* texto;
        const char* antigo;
        const char* novo;
        const char* esperado;
    };
    // Matches are replaced left to right without overlap: in "XXX", replacing "XX" with "Y"
    // consumes the first two X and leaves "YX".
    const Caso casos[] = {
        {"aXbXc", "X", "YY", "aYYbYYc"},
        {"aXbXc", "X", "XX", "aXXbXXc"},   // never searched inside what was put in
        {"aXbXc", "X", "", "abc"},
        {"axbX", "X", "Y", "axbY"},        // case-sensitive
        {"aXbXc", "", "Z", "aXbXc"},       // empty oldstring: unchanged, and it ends
        {"", "X", "Y", ""},
        {"XXX", "XX", "Y", "YX"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TUtilitarios::SubstituirCampoTexto(QString::fromUtf8(c.texto), QString::fromUtf8(c.antigo),
                                                     QString::fromUtf8(c.novo)),
                  QString::fromUtf8(c.esperado))
            << c.texto << " / " << c.antigo << " / " << c.novo;
    }
}

// The rate has its own type: GetValorPercentual with the amount and the rate swapped (as the
// callers' texts write them) does not compile.
static_assert(std::is_invocable_v<decltype(&TUtilitarios::GetValorPercentual), Currency, Percentage>);
// Because Currency to Currency is also rejected, a Currency does not convert implicitly to
// Percentage; a caller has to build the rate explicitly.
static_assert(!std::is_invocable_v<decltype(&TUtilitarios::GetValorPercentual), Percentage, Currency>);
static_assert(!std::is_invocable_v<decltype(&TUtilitarios::GetValorPercentual), Currency, Currency>);

// The Percentage is built explicitly here so that GetValorPercentual fits the same
// function-pointer type as the discount and surcharge helpers.
Currency comTaxa(Currency aValor, Currency aTaxa)
{
    return TUtilitarios::GetValorPercentual(aValor, Percentage(aTaxa));
}

TEST(UtilitariosNumeros, PercentagesAreExactAndRoundedOnceByNbr5891)
{
    struct Caso
    {
        Currency (*funcao)(Currency, Currency);
        const char* nome;
        const char* valor;
        const char* percentual;
        const char* esperado;
    };
    // A zero or negative rate gives zero, not the original value. Otherwise the value moves by the
    // rounded rate amount: 100 at 10 gives 90 or 110. With 0.0001 at 50, the 0.00005 discount
    // rounds to zero before it is subtracted, so 0.0001 stays. GetValorPercentual caps the result
    // at the value (200 at 150 gives 200) and gives zero for any non-positive value or rate. For
    // example, 150 at 1.65 gives 2.475.
    const Caso casos[] = {
        {TUtilitarios::ValorComDesconto, "ValorComDesconto", "100", "10", "90"},
        {TUtilitarios::ValorComDesconto, "ValorComDesconto", "100", "0", "0"},
        {TUtilitarios::ValorComDesconto, "ValorComDesconto", "100", "-5", "0"},
        {TUtilitarios::ValorComDesconto, "ValorComDesconto", "0.0001", "50", "0.0001"},
        {TUtilitarios::ValorComAcrescimo, "ValorComAcrescimo", "100", "10", "110"},
        {TUtilitarios::ValorComAcrescimo, "ValorComAcrescimo", "100", "0", "0"},
        {TUtilitarios::ValorComAcrescimo, "ValorComAcrescimo", "100", "-1", "0"},
        {TUtilitarios::ValorComAcrescimo, "ValorComAcrescimo", "100", "150", "250"},
        {TUtilitarios::ValorComAcrescimo, "ValorComAcrescimo", "0.02", "1.2501", "0.0203"},
        // GetValorPercentual(value, rate).
        {comTaxa, "GetValorPercentual", "150", "1.65", "2.475"},
        {comTaxa, "GetValorPercentual", "200", "150", "200"},
        {comTaxa, "GetValorPercentual", "200", "100", "200"},
        {comTaxa, "GetValorPercentual", "0", "10", "0"},
        {comTaxa, "GetValorPercentual", "10", "0", "0"},
        {comTaxa, "GetValorPercentual", "-10", "10", "0"},
        {comTaxa, "GetValorPercentual", "10", "-10", "0"},
        // An exact tail of 5 goes to the even digit: 0.00005 -> 0.0000, 0.00015 -> 0.0002.
        {comTaxa, "GetValorPercentual", "0.0001", "50", "0"},
        {comTaxa, "GetValorPercentual", "0.0003", "50", "0.0002"},
        // 0.00025002 -> 0.0003 (rounding 0.0002 x 1.2501 first would give 0.0002).
        {comTaxa, "GetValorPercentual", "0.02", "1.2501", "0.0003"},
        {comTaxa, "GetValorPercentual", "1234.5678", "12.3456", "152.4148"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(c.funcao(dinheiro(c.valor), dinheiro(c.percentual)), dinheiro(c.esperado))
            << c.nome << "(" << c.valor << ", " << c.percentual << ")";
    }
    // Half of the int64 range raised by 200 percent triples the raw value, which is past the int64
    // limit, so an overflow_error is expected instead of a wrapped result.
    EXPECT_THROW((void)TUtilitarios::ValorComAcrescimo(Currency::fromRaw(INT64_MAX / 2), Currency(200)),
                 std::overflow_error);
}

TEST(UtilitariosNumeros, EmptyByValueKind)
{
    // Blank or whitespace-only strings, zero int, short and double, zero Currency, and the
    // 30/12/1899 date are empty, whether it comes as a TDateTime or as a QDate. Booleans of either
    // value and a qlonglong zero are not empty, and neither is today's date.
    const std::pair<QVariant, bool> casos[] = {
        {QVariant(), true},
        {QVariant(QString()), true},
        {QVariant(QStringLiteral("   ")), true},
        {QVariant(QStringLiteral(" a ")), false},
        {QVariant(0), true},
        {QVariant(7), false},
        {QVariant(static_cast<short>(0)), true},
        {QVariant(0.0), true},
        {QVariant(0.5), false},
        {QVariant::fromValue(Currency()), true},
        {QVariant::fromValue(Currency::fromRaw(1)), false},
        {QVariant::fromValue(TDateTime()), true},
        {QVariant::fromValue(TDateTime::fromDate(QDate(1899, 12, 30))), true},
        {QVariant(QDate(1899, 12, 30)), true},
        {QVariant::fromValue(TDateTime::fromDate(Clock::today())), false},
        {QVariant(Clock::today()), false},
        {QVariant(false), false},
        {QVariant(true), false},
        {QVariant(static_cast<qlonglong>(0)), false},
    };
    // The counter and the variant's type name identify which row failed, since a QVariant does not
    // print itself here.
    int i = 0;
    for (const auto& [valor, esperado] : casos)
        EXPECT_EQ(TUtilitarios::Empty(valor), esperado) << "case " << i++ << " " << valor.typeName();
}

TEST(UtilitariosNumeros, DayMonthYear)
{
    // The 18:30 time must not change the day, month or year that are read back.
    const TDateTime data = TDateTime::fromDateTime(QDate(2025, 7, 31), QTime(18, 30));
    EXPECT_EQ(TUtilitarios::Dia(data), 31);
    EXPECT_EQ(TUtilitarios::Mes(data), 7);
    EXPECT_EQ(TUtilitarios::Ano(data), 2025);
    // The zero date is 30/12/1899.
    EXPECT_EQ(TUtilitarios::Dia(TDateTime()), 30);
    EXPECT_EQ(TUtilitarios::Mes(TDateTime()), 12);
    EXPECT_EQ(TUtilitarios::Ano(TDateTime()), 1899);
}

TEST(UtilitariosMaquina, HddSerieFromTheMachineIdentity)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The helper writes the bytes into the temporary directory and returns the full path. It uses
    // EXPECT rather than ASSERT because ASSERT macros only compile in functions that return void.
    auto gravar = [&](const QString& nome, const QByteArray& conteudo) {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return f.fileName();
    };
    // The first eight hexadecimal characters of the identity file come back in upper case
    // ("0a1b2c3d..." gives "0A1B2C3D"). A missing file, one that is too short, or one that is not
    // hexadecimal gives "00000000".
    EXPECT_EQ(TUtilitarios::HDDSerie(QStringLiteral("C"), gravar(QStringLiteral("id"), "0a1b2c3d4e5f60718293a4b5c6d7e8f9\n")),
              QStringLiteral("0A1B2C3D"));
    EXPECT_EQ(TUtilitarios::HDDSerie(QStringLiteral("C"), pasta.filePath(QStringLiteral("nenhum"))),
              QStringLiteral("00000000"));
    EXPECT_EQ(TUtilitarios::HDDSerie(QStringLiteral("C"), gravar(QStringLiteral("curto"), "abc\n")),
              QStringLiteral("00000000"));
    EXPECT_EQ(TUtilitarios::HDDSerie(QStringLiteral("C"), gravar(QStringLiteral("texto"), "not-an-identity\n")),
              QStringLiteral("00000000"));
    // The machine's own identity is 8 upper-case hexadecimal digits (or the zero text).
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(TUtilitarios::HDDSerie(QStringLiteral("C"))).hasMatch());
}

TEST(UtilitariosMaquina, GetVersaoOfTheRunningExecutableOnly)
{
    // Only the running test executable reports the project version; another binary, a path that
    // does not exist, and an empty path all give an empty QString.
    EXPECT_EQ(TUtilitarios::GetVersao(QCoreApplication::applicationFilePath()), QStringLiteral(ZAVO_VERSAO_PROJETO));
    EXPECT_EQ(TUtilitarios::GetVersao(QStringLiteral("/bin/sh")), QString());
    EXPECT_EQ(TUtilitarios::GetVersao(QStringLiteral("/nao/existe.exe")), QString());
    EXPECT_EQ(TUtilitarios::GetVersao(QString()), QString());
}

} // namespace
