/*
 * Money is held as an int64 count of ten-thousandths. Text comes in through lerDecimal, which
 * rounds digits past the fourth half to even. It goes out through escreverDecimal after
 * arredondarABNT: toText uses a decimal comma and optional dot grouping, toXml a plain dot.
 * Arithmetic runs in 128 bits and returns through paraInt64, which throws overflow_error outside
 * int64; division by zero throws domain_error.
 */
#include "platform/money/Currency.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/money/RoundHalfEven.h"

namespace {

// Holds 10^0 to 10^10, and every index used stays within them, since fromScaled returns zero
// beyond ten extra digits.
constexpr std::int64_t Potencias10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                        100000000, 1000000000, 10000000000LL};

[[noreturn]] void estouro()
{
    throw std::overflow_error("Valor monetário fora do limite permitido.");
}

std::int64_t paraInt64(__int128 v)
{
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        estouro();
    return static_cast<std::int64_t>(v);
}

// Reads "[-]digits[.digits]" with `ponto` as the decimal mark into ten-thousandths,
// rounding a longer tail once by NBR 5891. Returns nothing for any other shape.
std::optional<std::int64_t> lerDecimal(QStringView texto, QChar ponto)
{
    // Example: 1.23455 keeps 12345 and discards a 5 with nothing after it, so the odd 12345
    // becomes 12346. 1.23465 stays 12346, and 1.234651 gives 12347. The sign comes after rounding,
    // so negatives round like positives.
    qsizetype i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) {
        negativo = texto[i] == u'-';
        ++i;
    }
    __int128 inteiro = 0;
    int digitosInteiros = 0;
    // isDigit alone also accepts digits of other scripts, so the code-point check keeps to 0-9.
    // The 2^100 cap keeps the 128-bit value from overflowing before the int64 range check.
    while (i < texto.size() && texto[i].isDigit() && texto[i].unicode() < 128) {
        inteiro = inteiro * 10 + (texto[i].unicode() - u'0');
        if (inteiro > (__int128(1) << 100))
            return std::nullopt;
        ++digitosInteiros;
        ++i;
    }
    __int128 fracao = 0;
    int digitosFracao = 0;
    int primeiroDescartado = -1;
    bool restoNaoZero = false;
    if (i < texto.size() && texto[i] == ponto) {
        ++i;
        while (i < texto.size() && texto[i].isDigit() && texto[i].unicode() < 128) {
            const int d = texto[i].unicode() - u'0';
            if (digitosFracao < Currency::CasasDecimais) {
                fracao = fracao * 10 + d;
                ++digitosFracao;
            } else if (primeiroDescartado < 0) {
                primeiroDescartado = d;
            } else if (d != 0) {
                restoNaoZero = true;
            }
            ++i;
        }
        // A mark with no digits on either side is rejected, while 5. and .5 are accepted.
        if (digitosFracao == 0 && digitosInteiros == 0)
            return std::nullopt;
    }
    if (i != texto.size() || (digitosInteiros == 0 && digitosFracao == 0))
        return std::nullopt;
    while (digitosFracao < Currency::CasasDecimais) {
        fracao *= 10;
        ++digitosFracao;
    }
    __int128 valor = inteiro * Currency::Escala + fracao;
    if (primeiroDescartado > 5 || (primeiroDescartado == 5 && restoNaoZero)
        || (primeiroDescartado == 5 && !restoNaoZero && (valor % 2) != 0))
        ++valor;
    if (negativo)
        valor = -valor;
    if (valor > std::numeric_limits<std::int64_t>::max() || valor < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return static_cast<std::int64_t>(valor);
}

QString escreverDecimal(std::int64_t raw, int casas, QChar separadorDecimal, QChar separadorMilhar)
{
    const bool negativo = raw < 0;
    // The negation runs in 128 bits, so the int64 minimum has a positive magnitude.
    const unsigned __int128 absoluto = negativo ? -static_cast<__int128>(raw) : static_cast<__int128>(raw);
    const auto divisor = static_cast<unsigned __int128>(Potencias10[casas]);
    const auto inteiro = static_cast<unsigned long long>(absoluto / divisor);
    const auto fracao = static_cast<unsigned long long>(absoluto % divisor);

    QString digitos = QString::number(inteiro);
    if (!separadorMilhar.isNull()) {
        // A separator goes every three digits from the right: 1234567 gives 1.234.567.
        for (qsizetype pos = digitos.size() - 3; pos > 0; pos -= 3)
            digitos.insert(pos, separadorMilhar);
    }
    QString texto;
    if (negativo && (inteiro != 0 || fracao != 0))
        texto += u'-';
    texto += digitos;
    if (casas > 0) {
        texto += separadorDecimal;
        // The fraction is zero-padded to casas digits: 5 with two places gives 05.
        texto += QString::number(fracao).rightJustified(casas, u'0');
    }
    return texto;
}

} // namespace

Currency Currency::fromInt64(std::int64_t inteiro)
{
    return fromRaw(paraInt64(static_cast<__int128>(inteiro) * Escala));
}

Currency Currency::fromScaled(std::int64_t valor, int escala)
{
    // The result is valor × 10^-escala: fromScaled(12345, 2) is 123.45, raw 1234500. Scales above
    // four divide with rounding.
    if (escala < 0) {
        __int128 v = valor;
        for (int i = 0; i < -escala; ++i)
            v *= 10;
        return fromRaw(paraInt64(v * Escala));
    }
    if (escala <= CasasDecimais)
        return fromRaw(paraInt64(static_cast<__int128>(valor) * Potencias10[CasasDecimais - escala]));
    if (escala - CasasDecimais > 10)
        return Currency();
    return fromRaw(paraInt64(divideRoundHalfEven(valor, Potencias10[escala - CasasDecimais])));
}

Currency Currency::fromDouble(double valor)
{
    // 9.2e14 × 10^4 stays below the int64 maximum of about 9.22e18.
    if (!std::isfinite(valor) || std::fabs(valor) >= 9.2e14)
        estouro();
    // Below a hundred-thousandth nothing survives rounding to four decimals; the fixed text of
    // such a value (1e-70) would not even fit the buffer.
    if (std::fabs(valor) < 1e-5)
        return {};
    char buffer[64];
    // to_chars without a precision gives the shortest text that reads back to the same double, so
    // 0.1 is written 0.1 and not its binary expansion.
    const auto resultado = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed);
    if (resultado.ec != std::errc())
        estouro();
    const auto texto = QString::fromLatin1(buffer, resultado.ptr - buffer);
    const auto lido = lerDecimal(texto, u'.');
    if (!lido)
        estouro();
    return fromRaw(*lido);
}

Currency Currency::abs() const
{
    return FValor < 0 ? -*this : *this;
}

Currency Currency::arredondarABNT(int casas) const
{
    if (casas >= CasasDecimais)
        return *this;
    if (casas < 0)
        casas = 0;
    // Rounds, then multiplies back, so raw keeps four decimals: casas 2 leaves raw a multiple of
    // 100.
    const std::int64_t divisor = Potencias10[CasasDecimais - casas];
    return fromRaw(paraInt64(divideRoundHalfEven(FValor, divisor) * divisor));
}

Currency Currency::truncar(int casas) const
{
    if (casas >= CasasDecimais)
        return *this;
    if (casas < 0)
        casas = 0;
    const std::int64_t divisor = Potencias10[CasasDecimais - casas];
    // Integer division truncates toward zero: raw -12345 with casas 2 gives -12300.
    return fromRaw((FValor / divisor) * divisor);
}

QString Currency::toText(int casas, bool separarMilhar) const
{
    casas = std::clamp(casas, 0, CasasDecimais);
    // After rounding, the division is exact and gives units of 10^-casas. For example, 1234.5 with
    // casas 2 is 123450, written 1.234,50 with grouping.
    const std::int64_t arredondado = arredondarABNT(casas).raw() / Potencias10[CasasDecimais - casas];
    return escreverDecimal(arredondado, casas, u',', separarMilhar ? QChar(u'.') : QChar());
}

std::optional<Currency> Currency::tryFromText(QStringView texto)
{
    QString limpo = texto.trimmed().toString();
    // Every dot is taken as grouping and the first comma as the mark: 1.234,56 reads 1234.56, and
    // 1.5 reads 15.
    limpo.remove(u'.');
    const qsizetype virgula = limpo.indexOf(u',');
    if (virgula >= 0)
        limpo[virgula] = u'.';
    const auto lido = lerDecimal(limpo, u'.');
    if (!lido)
        return std::nullopt;
    return fromRaw(*lido);
}

Currency Currency::fromText(QStringView texto)
{
    return tryFromText(texto).value_or(Currency());
}

QString Currency::toXml(int casas) const
{
    casas = std::clamp(casas, 0, CasasDecimais);
    const std::int64_t arredondado = arredondarABNT(casas).raw() / Potencias10[CasasDecimais - casas];
    return escreverDecimal(arredondado, casas, u'.', QChar());
}

std::optional<Currency> Currency::fromXml(QStringView texto)
{
    // No trimming and no grouping; the dot is the only mark.
    const auto lido = lerDecimal(texto, u'.');
    if (!lido)
        return std::nullopt;
    return fromRaw(*lido);
}

Currency Currency::operator-() const
{
    if (FValor == std::numeric_limits<std::int64_t>::min())
        estouro();
    return fromRaw(-FValor);
}

// On overflow the value is left as it was: the sum goes to a temporary first.
Currency& Currency::operator+=(Currency outro)
{
    std::int64_t soma = 0;
    if (__builtin_add_overflow(FValor, outro.FValor, &soma))
        estouro();
    FValor = soma;
    return *this;
}

Currency& Currency::operator-=(Currency outro)
{
    std::int64_t diferenca = 0;
    if (__builtin_sub_overflow(FValor, outro.FValor, &diferenca))
        estouro();
    FValor = diferenca;
    return *this;
}

Currency Currency::multiplicarDividirABNT(Currency a, Currency b, Currency c, int casas)
{
    if (c.FValor == 0)
        throw std::domain_error("Divisão por zero.");
    casas = std::clamp(casas, 0, CasasDecimais);
    // (a.raw / 10^4) × (b.raw / 10^4) ÷ (c.raw / 10^4), counted in units of 10^-casas:
    // a.raw × b.raw ÷ (c.raw × 10^(4 - casas)). |a.raw × b.raw| < 2^126 fits the 128 bits.
    const __int128 produto = static_cast<__int128>(a.FValor) * b.FValor;
    // Example: 10 × 3 ÷ 7 at two places gives 100000 × 30000 = 3e9 over 70000 × 100 = 7e6. That is
    // 428.57 hundredths, rounded by divideRoundHalfEven and scaled back by 100.
    const __int128 divisor = static_cast<__int128>(c.FValor) * Potencias10[CasasDecimais - casas];
    const __int128 unidades = divideRoundHalfEven(produto, divisor);
    return Currency::fromRaw(paraInt64(unidades * Potencias10[CasasDecimais - casas]));
}

Currency operator*(Currency a, Currency b)
{
    const __int128 produto = static_cast<__int128>(a.FValor) * b.FValor;
    // The raw product carries eight decimals, and one division brings it back to four: 1.5 × 2.5
    // is 15000 × 25000 = 375000000, then 37500, which is 3.75.
    return Currency::fromRaw(paraInt64(divideRoundHalfEven(produto, Currency::Escala)));
}

Currency operator*(Currency a, std::int64_t b)
{
    return Currency::fromRaw(paraInt64(static_cast<__int128>(a.FValor) * b));
}

Currency operator/(Currency a, Currency b)
{
    if (b.FValor == 0)
        throw std::domain_error("Divisão por zero.");
    // a is scaled up first so the quotient keeps four decimals: 1 ÷ 4 is 10000 × 10000 ÷ 40000 =
    // 2500, which is 0.25.
    return Currency::fromRaw(paraInt64(divideRoundHalfEven(static_cast<__int128>(a.FValor) * Currency::Escala, b.FValor)));
}

Currency operator/(Currency a, std::int64_t b)
{
    if (b == 0)
        throw std::domain_error("Divisão por zero.");
    return Currency::fromRaw(paraInt64(divideRoundHalfEven(a.FValor, b)));
}
