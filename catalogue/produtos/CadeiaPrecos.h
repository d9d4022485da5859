#pragma once

// The product's price chain: purchase price, cost margin, cost price, profit margin and sale
// price, each with four decimals. Every operation is computed exactly on the four-decimal inputs
// and rounded once, half to even, to four decimals. An empty result means the value stays as it
// is (its base is not above 0). A margin is never negative: a price below its base gives 0.

#include <optional>

#include "platform/money/Currency.h"

namespace CadeiaPrecos {

// Purchase + purchase × cost margin / 100, when the purchase is above 0.
[[nodiscard]] std::optional<Currency> PrecoCusto(Currency ACompra, Currency AMargemCusto);
// (cost − purchase) / purchase × 100, 0 when the cost is below the purchase; when the purchase
// is above 0.
[[nodiscard]] std::optional<Currency> MargemCusto(Currency ACompra, Currency ACusto);
// Cost + cost × profit margin / 100, when the cost is above 0.
[[nodiscard]] std::optional<Currency> PrecoVenda(Currency ACusto, Currency AMargemLucro);
// (sale − cost) / cost × 100, 0 when the sale is below the cost; when the cost is above 0.
[[nodiscard]] std::optional<Currency> MargemLucro(Currency ACusto, Currency AVenda);

} // namespace CadeiaPrecos
