/*
 * Checks the free helpers of RenderizacaoCampo apart from any writer: text normalisation under
 * TFisXmlWriterOptions, decimal reading and NBR 5891 rounding, plain text of values and versions,
 * and integer reading. The last test compares LerNumeroDecimal with std::to_chars on values drawn
 * from a fixed seed, so any failure repeats on every run.
 */
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "nfe/model/xml/RenderizacaoCampo.h"
#include "nfe/model/xml/TFisXmlWriterOptions.h"
#include "platform/money/Currency.h"
#include "tests/support/QtPrinters.h"

TEST(RenderizacaoCampo, NormalisationTable)
{
    const struct {
        const char16_t* entrada;
        const char16_t* esperado;
    } casos[] = {
        {u"AÇÃO  DE\r\nTESTE", u"ACAO DE;TESTE"},
        {u"ø×÷ßþ", u"0x/Bb"},
        {u"ÀÁÂÃÄÅÆ ÈÉÊË ÌÍÎÏ Ð Ñ ÒÓÔÕÖ ÙÚÛÜ Ý", u"AAAAAAA EEEE IIII D N OOOOO UUUU Y"},
        {u"àáâãäåæ ç èéêë ìíîï ð ñ òóôõö ùúûü ý ÿ", u"aaaaaaa c eeee iiii o n ooooo uuuu y y"},
        {u"D’ÁGUA", u"D AGUA"},
        {u"R€ 5", u"R 5"},
        {u"Łódź", u"?od?"},
        {u"nº 5 ª", u"n 5"},
        {u"emoji \U0001F600 fim", u"emoji ? fim"},
        {u"a\rb", u"a;b"},
        {u"a\nb", u"a;b"},
        {u"a\r\n\r\nb", u"a;;b"},
        {u"a\tb", u"a b"},
        {u"  \r\n  x  \r\n", u"; x ;"},
        {u" \r\n ", u""},
    };
    // Default options remove accents, collapse blank runs and turn each line break into ';'.
    // "\r\n" counts as one break but "\r\n\r\n" as two. "  \r\n  x  \r\n" keeps both breaks as ";
    // x ;", yet text holding only blanks and one break becomes empty.
    const TFisXmlWriterOptions opcoes;
    for (const auto& caso : casos) {
        const QString entrada = QString::fromUtf16(caso.entrada);
        EXPECT_EQ(NormalizarTextoXml(entrada, opcoes), QString::fromUtf16(caso.esperado)) << entrada.toStdString();
    }
}

TEST(RenderizacaoCampo, NormalisationFollowsTheOptions)
{
    TFisXmlWriterOptions opcoes;
    opcoes.RetirarAcentos = false;
    // With accents kept, ’ and € pass through unchanged, while blanks still collapse and the break
    // still becomes ';'.
    EXPECT_EQ(NormalizarTextoXml(QStringLiteral("AÇÃO  ’€\r\nX"), opcoes), QStringLiteral("AÇÃO ’€;X"));
    opcoes.RetirarEspacos = false;
    opcoes.QuebraLinha = QStringLiteral("|");
    EXPECT_EQ(NormalizarTextoXml(QStringLiteral("a  b\rc"), opcoes), QStringLiteral("a  b|c"));
    opcoes.QuebraLinha = QStringLiteral("\n");
    // A "\r\n" pair is one break even when the replacement is "\n" itself, so "a\r\nb\rc" has two
    // breaks.
    EXPECT_EQ(NormalizarTextoXml(QStringLiteral("a\r\nb\rc"), opcoes), QStringLiteral("a\nb\nc"));
}

TEST(RenderizacaoCampo, DecimalsRoundByNbr5891)
{
    // Rounding works on the value's shortest decimal text, not its binary value: the double
    // nearest 2.675 lies just below it, yet it gives "2.68". An exact half goes to the even digit
    // (0.125 gives "0.12", 0.135 gives "0.14"). Any digit after the 5 rounds up (0.1251 gives
    // "0.13"). A zero result drops its sign (-0.001 gives "0.00").
    const struct {
        QVariant valor;
        int casas;
        const char16_t* esperado;
    } casos[] = {
        {2.675, 2, u"2.68"},
        {0.125, 2, u"0.12"},
        {0.135, 2, u"0.14"},
        {2.665, 2, u"2.66"},
        {0.1251, 2, u"0.13"},
        {-2.675, 2, u"-2.68"},
        {-0.001, 2, u"0.00"},
        {9.995, 2, u"10.00"},
        {99.5, 0, u"100"},
        {1e-7, 10, u"0.0000001000"},
        {1e20, 2, u"100000000000000000000.00"},
        {QVariant::fromValue(Currency::fromRaw(26750)), 2, u"2.68"},
        {QVariant::fromValue(Currency::fromRaw(1250)), 2, u"0.12"},
        {QVariant::fromValue(Currency::fromRaw(-15)), 3, u"-0.002"},
        {QVariant::fromValue(Currency::fromRaw(15000)), 10, u"1.5000000000"},
        {qint64(-42), 4, u"-42.0000"},
        {QStringLiteral(" 3.14159 "), 3, u"3.142"},
    };
    // Currency raw values carry four decimal places, as the rows show: raw 26750 reads 2.675, and
    // raw -15 is -0.0015, whose half rounds to the even "-0.002".
    for (const auto& caso : casos) {
        const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(caso.valor);
        ASSERT_TRUE(numero.has_value()) << caso.valor.toString().toStdString();
        EXPECT_EQ(FormatarNumeroDecimal(*numero, caso.casas, u'.'), QString::fromUtf16(caso.esperado))
            << caso.valor.toString().toStdString();
    }
    // An empty variant, a comma decimal, letters and NaN are not numbers, while blanks around a
    // number (" 3.14159 ") are accepted.
    for (const QVariant& naoNumero : {QVariant(), QVariant(QStringLiteral("1,5")), QVariant(QStringLiteral("abc")),
                                      QVariant(std::numeric_limits<double>::quiet_NaN())})
        EXPECT_FALSE(LerNumeroDecimal(naoNumero).has_value()) << naoNumero.toString().toStdString();
}

TEST(RenderizacaoCampo, PlainTextOfValuesAndVersions)
{
    // Plain text never uses an exponent (1e15 gives all 16 digits), drops a Currency's trailing
    // zeros (raw -105000 gives "-10.5") and returns strings untouched.
    EXPECT_EQ(TextoSimples(QVariant(42)), QStringLiteral("42"));
    EXPECT_EQ(TextoSimples(QVariant(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(TextoSimples(QVariant(1e15)), QStringLiteral("1000000000000000"));
    EXPECT_EQ(TextoSimples(QVariant::fromValue(Currency::fromRaw(-105000))), QStringLiteral("-10.5"));
    EXPECT_EQ(TextoSimples(QVariant(QStringLiteral(" as given "))), QStringLiteral(" as given "));
    EXPECT_EQ(TextoSimples(QVariant()), QString());

    EXPECT_EQ(FormatarVersaoXml(4), QStringLiteral("4.00"));
    EXPECT_EQ(FormatarVersaoXml(3.1), QStringLiteral("3.10"));
    EXPECT_EQ(FormatarVersaoXml(2), QStringLiteral("2.00"));

    // Leading zeros are accepted, but a fraction or trailing letters give nothing.
    EXPECT_EQ(LerInteiro(QVariant(QStringLiteral("04"))), 4);
    EXPECT_EQ(LerInteiro(QVariant(3.0)), 3);
    EXPECT_FALSE(LerInteiro(QVariant(3.5)).has_value());
    EXPECT_FALSE(LerInteiro(QVariant(QStringLiteral("12a"))).has_value());
}

// A double's digits are its shortest round-trip text, found the quick way for the decimals that
// prices and rates are, or the general way.
TEST(RenderizacaoCampo, DigitsOfADoubleAreItsShortestText)
{
    std::mt19937_64 gerador(65);
    std::uniform_int_distribution<int> casas(0, 12);
    std::uniform_int_distribution<std::int64_t> inteiros(-(std::int64_t(1) << 53), std::int64_t(1) << 53);
    // Reference digits are the fixed-notation std::to_chars text of the magnitude, its shortest
    // round-trip form. A '.' is appended when there is no fraction, so 42.0 compares as "42." with
    // an empty fracao. 400 characters hold even the smallest subnormal, whose fixed text runs past
    // 320 digits.
    const auto esperado = [](double valor) {
        std::array<char, 400> texto;
        const auto fim = std::to_chars(texto.data(), texto.data() + texto.size(), std::fabs(valor),
                                       std::chars_format::fixed).ptr;
        QByteArray r(texto.data(), fim - texto.data());
        if (!r.contains('.'))
            r += '.';
        return r;
    };
    for (int i = 0; i < 200000; ++i) {
        double valor = 0;
        switch (i % 3) {
        case 0: // n / 10^k, as prices, quantities and rates are
            valor = static_cast<double>(inteiros(gerador) >> casas(gerador)) / std::pow(10.0, casas(gerador));
            break;
        case 1: { // any finite double
            const std::uint64_t bits = gerador();
            std::memcpy(&valor, &bits, sizeof valor);
            // NaN and infinities are skipped without a replacement, so fewer than 200000 values
            // get checked.
            if (!std::isfinite(valor))
                continue;
            break;
        }
        default: // the neighbours of a short decimal
            // One step away from a short decimal, the shortest text needs many digits, e.g. the
            // next double above 0.01 is 0.010000000000000002.
            valor = std::nextafter(static_cast<double>(i % 10000) / 100.0, i % 2 != 0 ? 1e9 : -1e9);
            break;
        }
        const std::optional<TNumeroDecimal> numero = LerNumeroDecimal(valor);
        ASSERT_TRUE(numero.has_value());
        ASSERT_EQ(numero->inteiro + '.' + numero->fracao, esperado(valor)) << valor;
        // -0.0 is not below zero, so its reading must not be negative either.
        ASSERT_EQ(numero->negativo, valor < 0 && !numero->ehZero()) << valor;
    }
}
