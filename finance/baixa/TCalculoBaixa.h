#pragma once

// The amounts of a title's settlement, shared by the payables and the receivables: the discount
// and interest rates turned into amounts of the title's value, the charges summed, and the
// amount paid that follows. The settlement windows run it when the discount rate is left; the
// user may overwrite the amount paid afterwards.

#include <optional>

#include "platform/money/Currency.h"

// The settlement columns of a title's row; an empty optional is an empty (NULL) field.
struct TValoresBaixa
{
    std::optional<Currency> VALOR;
    // Rates in per cent.
    std::optional<Currency> DESCONTO;
    std::optional<Currency> DESPESAS_JUROS;
    std::optional<Currency> DESCONTOVALOR;
    std::optional<Currency> DESPESAS_JUROSVALOR;
    std::optional<Currency> DESPESAS_TOTAL;
    std::optional<Currency> DESPESAS_BOLETO;
    std::optional<Currency> DESPESAS_CARTORIO;
    std::optional<Currency> DESPESAS_MULTA;
    std::optional<Currency> VALOR_PAGO;
};

class TCalculoBaixa
{
public:
    // Rates, charges and the two amounts that are empty or not positive become 0; the discount
    // and interest amounts are their rate of VALOR (rounded once to cents, NBR 5891; the whole
    // value above 100 %); DESPESAS_TOTAL is the bank-slip, notary and fine charges plus the
    // interest amount; VALOR_PAGO is VALOR less the discount amount plus DESPESAS_TOTAL. An
    // empty VALOR counts as 0. Every field is filled afterwards.
    static void CalcularValoresBaixa(TValoresBaixa& AValores);
};
