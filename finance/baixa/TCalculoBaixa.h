#pragma once

// The amounts of a title's settlement, shared by the payables and the receivables: the discount
// and interest rates turned into amounts of the title's value, the charges summed, and the
// amount paid that follows. The settlement windows run it when the discount rate is left; the
// user may overwrite the amount paid afterwards.

#include <optional>

#include <QString>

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

// What a settlement covered of a title and what is left of it, at two decimals (NBR 5891): the
// value, the part of it the settlement covered (the amount paid less its charges, plus its
// discount: charges are paid first) and the balance still owed (0 or less: none).
struct TRestoBaixa
{
    Currency Real;
    Currency Quitado;
    Currency Saldo;
};

class TCalculoBaixa
{
public:
    // A title's value as it is settled: at the cent (NBR 5891). Older versions stored titles with
    // four decimals (a sale of 200 in three instalments of 66,6667); the window, the checks of the
    // parts and the settlement itself all take this one figure.
    [[nodiscard]] static Currency ValorEmCentavos(Currency AValor);
    // AValor less ADesconto plus ADespesas less APago, each at two decimals; the same on both sides.
    [[nodiscard]] static TRestoBaixa Resto(Currency AValor, Currency APago, Currency ADesconto, Currency ADespesas);
    // Why the stored parts of a settlement do not add up, or empty when they do: the charges'
    // total is the interest, fine, notary and other charges; the discount lies between 0 and the
    // value; the amount paid between 0 and the value less the discount plus the charges. AValor
    // is taken at the cent (ValorEmCentavos).
    [[nodiscard]] static QString RecusaPartes(Currency AValor, const TValoresBaixa& AValores);

    // Rates, charges and the two amounts that are empty or not positive become 0; the discount
    // and interest amounts are their rate of VALOR (rounded once to cents, NBR 5891; the whole
    // value above 100 %); DESPESAS_TOTAL is the bank-slip, notary and fine charges plus the
    // interest amount; VALOR_PAGO is VALOR less the discount amount plus DESPESAS_TOTAL. An
    // empty VALOR counts as 0, and VALOR is taken at the cent (ValorEmCentavos). Every field is
    // filled afterwards.
    static void CalcularValoresBaixa(TValoresBaixa& AValores);
};
