#pragma once

// Decimal text by integer arithmetic, shared by the field rendering and the writer's decimal path
// (inline, so that the writer's path needs no call). Internal to the XML layer.

#include <iterator>

#include "nfe/model/xml/RenderizacaoCampo.h"
#include "nfe/model/xml/TFisXmlWriterOptions.h"

namespace escrita_decimal {

// x / 10^k for k up to 10, with the remainder: a division by a constant for each k, which the
// compiler turns into a multiplication.
inline unsigned long long DividirPorPotencia(unsigned long long x, int k, unsigned long long& resto)
{
    const auto dividir = [x, &resto](unsigned long long potencia) {
        const unsigned long long q = x / potencia;
        resto = x - q * potencia;
        return q;
    };
    switch (k) {
    case 0: resto = 0; return x;
    case 1: return dividir(10ULL);
    case 2: return dividir(100ULL);
    case 3: return dividir(1000ULL);
    case 4: return dividir(10000ULL);
    case 5: return dividir(100000ULL);
    case 6: return dividir(1000000ULL);
    case 7: return dividir(10000000ULL);
    case 8: return dividir(100000000ULL);
    case 9: return dividir(1000000000ULL);
    default: return dividir(10000000000ULL);
    }
}

// EscreverDecimal for the number magnitude / 10^escala (escala up to 10), by integer arithmetic:
// a Currency (escala 4) or a short decimal double. Written from the right, two digits at a time,
// so that the text ends just before `fim` (room for a sign, 20 digits, the separator and 10
// decimals before it); gives where it starts.
template <class Caractere>
Caractere* EscreverEscalado(unsigned long long magnitude, int escala, bool negativo, int casas, char16_t separador,
                            Caractere* fim)
{
    static constexpr unsigned long long Metades[] = {0ULL, 5ULL, 50ULL, 500ULL, 5000ULL, 50000ULL, 500000ULL,
                                                     5000000ULL, 50000000ULL, 500000000ULL, 5000000000ULL};
    static constexpr char Pares[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    unsigned long long q = magnitude;
    int casasDeQ = escala;
    if (casas < escala) {
        unsigned long long resto = 0;
        q = DividirPorPotencia(magnitude, escala - casas, resto);
        const unsigned long long metade = Metades[escala - casas];
        // NBR 5891: above half up; exactly half (5 followed by zeros) to the even digit.
        if (resto > metade || (resto == metade && q % 2 != 0))
            ++q;
        casasDeQ = casas;
    }
    Caractere* p = fim;
    const bool sinal = negativo && q != 0;
    if (casas > 0) {
        // The decimals the value does not have are zeros; then its own decimals, then the separator.
        for (int k = casasDeQ; k < casas; ++k)
            *--p = '0';
        int k = casasDeQ;
        for (; k >= 2; k -= 2) {
            const auto par = static_cast<unsigned>(q % 100);
            q /= 100;
            *--p = static_cast<Caractere>(Pares[2 * par + 1]);
            *--p = static_cast<Caractere>(Pares[2 * par]);
        }
        if (k == 1) {
            *--p = static_cast<Caractere>('0' + q % 10);
            q /= 10;
        }
        *--p = static_cast<Caractere>(separador);
    }
    // The integer part, at least one digit.
    while (q >= 100) {
        const auto par = static_cast<unsigned>(q % 100);
        q /= 100;
        *--p = static_cast<Caractere>(Pares[2 * par + 1]);
        *--p = static_cast<Caractere>(Pares[2 * par]);
    }
    if (q >= 10) {
        *--p = static_cast<Caractere>(Pares[2 * q + 1]);
        *--p = static_cast<Caractere>(Pares[2 * q]);
    } else {
        *--p = static_cast<Caractere>('0' + q);
    }
    if (sinal)
        *--p = '-';
    return p;
}

// The decimals a decimal kind takes for the value: none when SuprimirDecimais drops a zero
// fraction.
inline int CasasEscritas(const TDecimalEscalado& numero, TFisTipoCampo tipo, const TFisXmlWriterOptions& opcoes)
{
    if (opcoes.SuprimirDecimais) {
        unsigned long long fracao = 0;
        (void)DividirPorPotencia(numero.magnitude, numero.escala, fracao);
        if (fracao == 0)
            return 0;
    }
    return CasasDecimais(tipo);
}

} // namespace escrita_decimal

// The text of a decimal kind for such a value as RenderizarCampo writes it (rounded by NBR 5891,
// SuprimirDecimais and DecimalChar applied), without the zeros in front, written so that it ends
// just before `fim` (room for 48 characters before it); gives where it starts. The decimal
// character must be ASCII.
[[nodiscard]] inline char* EscreverDecimalAscii(const TDecimalEscalado& numero, TFisTipoCampo tipo,
                                                const TFisXmlWriterOptions& opcoes, char* fim)
{
    using namespace escrita_decimal;
    return EscreverEscalado(numero.magnitude, numero.escala, numero.negativo, CasasEscritas(numero, tipo, opcoes),
                            opcoes.DecimalChar.unicode(), fim);
}
