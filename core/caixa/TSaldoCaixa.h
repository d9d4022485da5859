#pragma once

// The cash in a register's drawer, and the rule for money that leaves it: an amount that would
// leave the drawer below zero goes out only when the person confirms it (a payable paid from
// the register) or not at all (a withdrawal).

#include <QString>

#include "platform/money/Currency.h"

class Connection;
class Transaction;

class TSaldoCaixa
{
public:
    TSaldoCaixa() = delete;

    // The register's opening balance plus its cash credits other than the opening movement, less
    // its cash debits, over movements in force; 0 when the register is not found. Card, PIX,
    // cheque and term takings are not in the drawer and do not count. With a transaction the
    // movements are read there.
    [[nodiscard]] static Currency Dinheiro(Connection& AConexao, Transaction* ATransacao, int ACaixa, int AEmpresa);

    // The text that tells what is left in the drawer after AValor leaves it for AOperacao;
    // ALugar names the holder ("caixa", or "cofre" for the safe's cash).
    [[nodiscard]] static QString TextoSaldoNegativo(const QString& AOperacao, Currency ASaldo, Currency AValor,
                                                    const QString& ALugar = QStringLiteral("caixa"));

    // True when AValor leaves the drawer with zero or more, or when the person confirms that it
    // may leave it negative ("Confirmar Saldo Negativo").
    [[nodiscard]] static bool ConfirmarSaida(Connection& AConexao, int ACaixa, int AEmpresa, Currency AValor,
                                             const QString& AOperacao);
};
