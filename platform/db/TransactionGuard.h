#pragma once

// Scope guard for a posting of several rows: it joins the connection's default transaction
// when that is already active, else starts it. Only commit() commits; leaving the scope
// without it (an exception, an early return) rolls back what the guard started. A joined
// transaction is left to its owner.
//
//     TransactionGuard guarda(conexao);
//     ... several statements ...
//     guarda.commit();

class Connection;
class Transaction;

class TransactionGuard
{
public:
    explicit TransactionGuard(Connection& conexao);
    explicit TransactionGuard(Transaction& transacao);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Commits when this guard started the transaction; raises DbError when the commit fails
    // (the destructor then rolls back).
    void commit();

    [[nodiscard]] bool started() const { return FIniciou; }
    [[nodiscard]] Transaction& transaction() const { return FTransacao; }

private:
    Transaction& FTransacao;
    bool FIniciou = false;
    bool FConfirmada = false;
};
