#pragma once

// Backup and restore through Firebird's service manager, on an attachment of its own: the local
// service manager of the embedded engine for an embedded database, "server/port:service_mgr"
// for a server. It does not use the program's connection, so it may run on a worker thread
// while that connection is closed.

#include <functional>

#include <QString>

#include "platform/db/ConnectionParams.h"

struct BackupOptions
{
    bool convert = false;              // external tables as internal ones
    bool noGarbageCollection = false;
    bool metadataOnly = false;
    bool ignoreLimbo = false;          // skip transactions in limbo
    bool ignoreChecksums = false;
};

enum class RestoreMode { Create, Replace };

class Services
{
public:
    using Verbose = std::function<void(const QString&)>;

    // `params` names the database (its path on the server), the server and the credentials.
    explicit Services(ConnectionParams params);

    // Writes a backup of the database to `arquivo` (a path on the server). With `linhas`, the
    // service runs verbose and hands over each line. Raises DbError.
    void backup(const QString& arquivo, const BackupOptions& opcoes = {}, const Verbose& linhas = {}) const;
    // Restores `arquivo` into the database: Create refuses an existing file, Replace overwrites
    // it (nobody may be attached). Raises DbError.
    void restore(const QString& arquivo, RestoreMode modo, const Verbose& linhas = {}) const;

private:
    void executar(const QByteArray& pedido, const Verbose& linhas) const;

    ConnectionParams FParams;
};
