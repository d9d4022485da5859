#pragma once

// The balance rule of a shop's bank account, as the database computes it: the opening balance
// (SALDOINICIAL) plus the effective credits minus the effective debits of its movements. A
// pending movement (EFETIVADO other than 'SIM') does not count. Postings keep the stored SALDO
// equal to it (TMovimentoContaCorrente); the moves between accounts write it back; the finance
// tests compare the two.

#include "platform/money/Currency.h"

class Connection;

class TSaldoContaCorrente
{
public:
    explicit TSaldoContaCorrente(Connection& AConexao);

    // The rule's balance. Raises PlatformError when the account does not exist.
    [[nodiscard]] Currency SaldoCalculado(int AConta);
    // Writes the rule's balance into SALDO (and DATA_ATUALIZACAO = now) in one statement, in
    // the caller's transaction when one is active; returns it. Raises like SaldoCalculado.
    Currency RecalcularSaldo(int AConta);
    // The stored SALDO (NULL as 0) minus the rule's balance: 0 when they agree.
    [[nodiscard]] Currency ConferirSaldo(int AConta);

private:
    Connection& FConexao;
};
