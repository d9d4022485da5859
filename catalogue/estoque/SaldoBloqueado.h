#pragma once

// The locked read of a product's balance that every stock posting makes before it writes: the
// product row is locked inside the posting's transaction, so a second terminal moving the same
// product waits until this posting ends and then reads the balance it left.

#include <optional>

#include "platform/money/Currency.h"

class Connection;
class Transaction;

struct TSaldoBloqueado
{
    Currency Saldo;
    // The product's company (1, the column default of the stock tables, when it has none).
    int Empresa = 1;
};

// Locks the product row in `t` and reads ESTOQUESALDO (NULL reads 0) and EMPRESA; nothing when
// the product does not exist. A row another transaction holds past the lock timeout raises
// DbError (Firebird reports it as a deadlock / update conflict).
[[nodiscard]] std::optional<TSaldoBloqueado> LerSaldoBloqueado(Connection& c, Transaction& t, int produto);
