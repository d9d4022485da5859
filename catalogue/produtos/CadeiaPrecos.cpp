/*
 * Computes the four links of the price chain with two helpers. AplicarMargem raises a base by a
 * percentage, and Margem finds the percentage between a base and a price. Both go through
 * Currency::multiplicarDividirABNT, so the product and the quotient are rounded once, to four
 * decimals. Each public function refuses a base of 0 or below, which also keeps Margem from
 * dividing by zero.
 */
#include "catalogue/produtos/CadeiaPrecos.h"

namespace CadeiaPrecos {

namespace {

// base × (100 + margin) / 100 as one exact operation.
Currency AplicarMargem(Currency ABase, Currency AMargem)
{
    // For example, base 10.0000 and margin 25 give 10 × 125 / 100 = 12.5000.
    return Currency::multiplicarDividirABNT(ABase, Currency(100) + AMargem, Currency(100), 4);
}

// (price − base) / base × 100 as one exact operation; 0 below the base.
Currency Margem(Currency ABase, Currency APreco)
{
    if (APreco < ABase)
        return Currency();
    // For example, base 8 and price 10 give 2 × 100 / 8 = 25.0000.
    return Currency::multiplicarDividirABNT(APreco - ABase, Currency(100), ABase, 4);
}

} // namespace

std::optional<Currency> PrecoCusto(Currency ACompra, Currency AMargemCusto)
{
    if (ACompra <= Currency())
        return std::nullopt;
    return AplicarMargem(ACompra, AMargemCusto);
}

std::optional<Currency> MargemCusto(Currency ACompra, Currency ACusto)
{
    if (ACompra <= Currency())
        return std::nullopt;
    return Margem(ACompra, ACusto);
}

std::optional<Currency> PrecoVenda(Currency ACusto, Currency AMargemLucro)
{
    if (ACusto <= Currency())
        return std::nullopt;
    return AplicarMargem(ACusto, AMargemLucro);
}

std::optional<Currency> MargemLucro(Currency ACusto, Currency AVenda)
{
    if (ACusto <= Currency())
        return std::nullopt;
    return Margem(ACusto, AVenda);
}

} // namespace CadeiaPrecos
