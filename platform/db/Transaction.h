#pragma once

// A Firebird transaction on a Connection: read committed, record version; a writing one waits
// for a locked row up to the connection's lock timeout, then fails with a lock conflict, and one
// started with ReadWriteNoWait meets a locked row with that conflict at once.
// Ending a transaction (commit or rollback) closes the cursors of the queries that ran in it;
// a retaining commit keeps them. The destructor rolls back an active transaction.

namespace Firebird {
class ITransaction;
}
class Connection;

class Transaction
{
public:
    enum class Mode { ReadWrite, ReadOnly, ReadWriteNoWait };

    explicit Transaction(Connection& conexao, Mode modo = Mode::ReadWrite);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Raises DbError when already active or when the connection is closed.
    void start();
    // The failures of commit (lock conflict, lost connection) raise DbError; the transaction
    // then stays active so that the caller can roll it back.
    void commit();
    // Commits and keeps the transaction (and its cursors) open.
    void commitRetaining();
    void rollback();

    [[nodiscard]] bool isActive() const { return FHandle != nullptr; }
    [[nodiscard]] Mode mode() const { return FModo; }
    [[nodiscard]] Connection& connection() const { return FConexao; }
    // The handle, for the classes of this folder. Raises DbError when not active.
    [[nodiscard]] Firebird::ITransaction* handle() const;

private:
    friend class Connection;
    friend class Query;
    // Rolls back without raising and drops the handle (closing the connection).
    void abandonar();
    // The handle is gone: the connection's observer is told the end it was told the start of.
    void terminou();

    Connection& FConexao;
    Mode FModo;
    Firebird::ITransaction* FHandle = nullptr;
    // Its start was told to the connection's observer.
    bool FAvisada = false;
};
