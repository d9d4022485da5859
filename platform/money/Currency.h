#pragma once

// Fixed-point money: a 64-bit count of ten-thousandths, as the stored amounts expect.
// Amounts, quantities and percentages of the shop all travel in it; never in double.

#include <compare>
#include <cstdint>
#include <optional>

#include <QMetaType>
#include <QString>
#include <QStringView>

class Currency
{
public:
    static constexpr std::int64_t Escala = 10000;
    static constexpr int CasasDecimais = 4;

    constexpr Currency() = default;
    // Whole units (reais, pieces). Exact.
    constexpr Currency(int inteiro) : FValor(static_cast<std::int64_t>(inteiro) * Escala) {}
    // A double never becomes money by accident: use fromDouble.
    Currency(double) = delete;
    Currency(float) = delete;

    [[nodiscard]] static constexpr Currency fromRaw(std::int64_t dezMilesimos)
    {
        Currency c;
        c.FValor = dezMilesimos;
        return c;
    }
    // Whole units from a 64-bit integer; raises std::overflow_error when out of range.
    [[nodiscard]] static Currency fromInt64(std::int64_t inteiro);
    // A scaled integer as a database NUMERIC/DECIMAL carries it: valor * 10^-escala.
    // Exact up to four decimals; a longer scale is rounded once by NBR 5891.
    [[nodiscard]] static Currency fromScaled(std::int64_t valor, int escala);
    // Float columns only: the double's shortest decimal text, rounded to four decimals by NBR 5891.
    // Raises std::overflow_error for NaN, infinities and values out of range.
    [[nodiscard]] static Currency fromDouble(double valor);

    [[nodiscard]] constexpr std::int64_t raw() const { return FValor; }
    [[nodiscard]] double toDouble() const { return static_cast<double>(FValor) / Escala; }
    // Whole part, truncated towards zero.
    [[nodiscard]] constexpr std::int64_t inteiro() const { return FValor / Escala; }
    [[nodiscard]] constexpr bool isZero() const { return FValor == 0; }
    [[nodiscard]] constexpr bool isNegative() const { return FValor < 0; }
    [[nodiscard]] Currency abs() const;

    // NBR 5891 rounding to `casas` decimals (0 to 4): below half keep, above half up,
    // exactly half (a 5 followed only by zeros) to the even digit; negatives symmetric.
    [[nodiscard]] Currency arredondarABNT(int casas = 2) const;
    // Cuts the decimals beyond `casas` (towards zero).
    [[nodiscard]] Currency truncar(int casas) const;
    // a × b ÷ c computed exactly (128 bits) and rounded once by NBR 5891 to `casas` decimals
    // (0 to 4): a percentage of an amount is multiplicarDividirABNT(valor, pct, 100, 2), a line
    // total multiplicarDividirABNT(qtde, preco, 1, 2). Raises std::domain_error for c = 0 and
    // std::overflow_error when the result leaves Currency's range.
    [[nodiscard]] static Currency multiplicarDividirABNT(Currency a, Currency b, Currency c, int casas);

    // pt-BR text: thousands point, decimal comma ("1.234,56"); rounded by NBR 5891 to `casas`.
    [[nodiscard]] QString toText(int casas = 2, bool separarMilhar = true) const;
    // Money as a person types it: every "." is dropped and "," is the decimal point;
    // blanks around and a leading sign are accepted. Unreadable text is 0.
    [[nodiscard]] static Currency fromText(QStringView texto);
    // As fromText, but tells unreadable text apart.
    [[nodiscard]] static std::optional<Currency> tryFromText(QStringView texto);

    // XML and SQL form: a point, no thousands mark ("1234.56"), rounded by NBR 5891 to `casas`.
    [[nodiscard]] QString toXml(int casas = 2) const;
    // Reads "1234.56" or "-0.5"; more than four decimals are rounded once by NBR 5891.
    // Anything else (commas, exponents, blanks inside) gives nothing.
    [[nodiscard]] static std::optional<Currency> fromXml(QStringView texto);

    constexpr auto operator<=>(const Currency&) const = default;

    Currency operator-() const;
    Currency& operator+=(Currency outro);
    Currency& operator-=(Currency outro);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }

    // Products and quotients are rounded to four decimals, half to even (as the stored amounts expect).
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator*(Currency a, std::int64_t b);
    friend Currency operator*(std::int64_t a, Currency b) { return b * a; }
    friend Currency operator*(Currency a, int b) { return a * static_cast<std::int64_t>(b); }
    friend Currency operator*(int a, Currency b) { return b * static_cast<std::int64_t>(a); }
    // Division by zero raises std::domain_error.
    friend Currency operator/(Currency a, Currency b);
    friend Currency operator/(Currency a, std::int64_t b);
    friend Currency operator/(Currency a, int b) { return a / static_cast<std::int64_t>(b); }
    Currency& operator*=(Currency outro) { return *this = *this * outro; }
    Currency& operator/=(Currency outro) { return *this = *this / outro; }

private:
    std::int64_t FValor = 0;
};

Q_DECLARE_METATYPE(Currency)
