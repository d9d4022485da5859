#pragma once

// One attachment to a Firebird database, embedded or on a server, with character set UTF8 and
// dialect 3. It owns a default transaction (the one the program's data module calls
// FDTransacao): while that is active, queries without a transaction of their own run in it;
// otherwise each write commits at once and each read runs in a read-only transaction of its
// own. Further transactions may live on the same connection. UI thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/ConnectionParams.h"
#include "platform/db/DbError.h"

namespace Firebird {
class IAttachment;
}
class Query;
class Transaction;

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Attaches; closes a previous attachment first. Raises DbError with Firebird's message.
    void open(const ConnectionParams& params);
    // Creates the database (page size 16384, dialect 3, default character set UTF8) and stays
    // attached to it. For an embedded database the parent folders are created first.
    void createDatabase(const ConnectionParams& params);
    // Attaches with the database's write mode set to params.forcedWrites (kept in the database
    // from then on; the owner or SYSDBA only). A database built fast with forced writes off is
    // turned to the safe mode this way before it is put to use.
    void openSettingForcedWrites(const ConnectionParams& params);
    // Rolls back every active transaction of this connection (commits nothing), frees the
    // statements of its queries and detaches. Raises the first failure after cleaning up.
    void close();
    // Drops the attached database: its engine (on a server, the server) deletes the file, and the
    // connection is closed. Refused (DbError, still attached) while others are attached to it.
    void dropDatabase();

    [[nodiscard]] bool isOpen() const { return FAnexo != nullptr; }
    [[nodiscard]] const ConnectionParams& params() const { return FParams; }

    // The default transaction (read-write); it is started and ended by the callers.
    [[nodiscard]] Transaction& defaultTransaction() { return *FPadrao; }
    [[nodiscard]] bool inTransaction() const;

    // The attachment, for the classes of this folder. Raises DbError when closed.
    [[nodiscard]] Firebird::IAttachment* attachment() const;

    // Told when a writing transaction of this connection has started (true) and once it has
    // ended (false: committed, rolled back, or dropped with a lost attachment), so that the
    // program above can hold what would wait for the person while the transaction may hold
    // locks. Read-only transactions are not told. One observer; an empty function removes it.
    // Each start told is followed by exactly one end.
    void setWriteTransactionObserver(std::function<void(bool started)> observer);

private:
    friend class Query;
    friend class Transaction;

    enum class Modo { Abrir, Criar, AbrirMudandoEscrita };
    void attach(const ConnectionParams& params, Modo modo);
    void registrar(Transaction* t) { FTransacoes.push_back(t); }
    void registrar(Query* q) { FQueries.push_back(q); }
    void remover(Transaction* t);
    void remover(Query* q);
    // Frees the queries' statements and rolls back the active transactions; the first failure.
    [[nodiscard]] std::optional<DbError> encerrarTransacoes();
    // Tells the queries whose cursor runs in `t` that it is about to end.
    void transacaoTerminando(Transaction* t);
    // The observer's call; false when there is none (the transaction then tells no end either).
    bool avisarTransacao(bool iniciou);

    ConnectionParams FParams;
    Firebird::IAttachment* FAnexo = nullptr;
    std::vector<Transaction*> FTransacoes;
    std::vector<Query*> FQueries;
    std::unique_ptr<Transaction> FPadrao;
    std::function<void(bool)> FObservador;
};
