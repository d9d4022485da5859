#pragma once

// The totals of one cash register by payment kind, as the cash book's six value boxes show them
// at the end of a shift: what came in as money, cheque and card, what went out, and the balance.

#include <QString>

#include "platform/money/Currency.h"

class Connection;

// One register's sums over its movements in force (a cancelled sale's movements left force);
// each is 0 when the register has nothing to sum.
struct TTotaisCaixa {
    Currency VLR_DEBITO;    // debits in money, cheque and debit or credit card: the kinds of the book's rows
    Currency VLR_CREDITO;   // credits in money, cheque and debit or credit card
    Currency VLR_DINHEIRO;  // money: credits minus debits
    Currency VLR_CHEQUE;    // cheque credits
    Currency VLR_CARTAO;    // debit and credit card credits

    [[nodiscard]] Currency Saldo() const { return VLR_CREDITO - VLR_DEBITO; }
};

// The six boxes' texts, "###,##0.00".
struct TTextosTotaisCaixa {
    QString Cartao;
    QString Cheque;
    QString Dinheiro;
    QString Credito;
    QString Debito;
    QString Saldo;
};

class TConsultaTotaisCaixa {
public:
    // The condition of a register's movements in force (a cancelled sale's left force): every
    // figure of the cash book adds these alone.
    [[nodiscard]] static QString EmVigor();
    // The totals query: one row for register :ID_CAIXA of any company (the id is one key).
    static const QString Sql;

    // Reads register IdCaixa's totals; a DbError passes through.
    [[nodiscard]] static TTotaisCaixa Ler(Connection& AConexao, int IdCaixa);
    [[nodiscard]] static TTextosTotaisCaixa Textos(const TTotaisCaixa& ATotais);
};
