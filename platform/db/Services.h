#pragma once

// Backup, restore and online validation through Firebird's service manager, on an attachment of
// its own: the local service manager of the embedded engine for an embedded database,
// "server/port:service_mgr" for a server. It does not use the program's connection, so it may
// run on a worker thread while that connection is closed.
//
// Files: backup() and restore() name a file as the service sees it (a path on the server).
// backupToLocalFile() and restoreFromLocalFile() move the backup through the service's data
// stream instead, so the file is on this computer whatever the server is.

#include <functional>

#include <QString>

#include "platform/db/ConnectionParams.h"

class QIODevice;

namespace Firebird {
class IService;
}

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

    // Writes a backup into `arquivoLocal` on this computer, through the data stream. The file
    // appears only once the backup is complete (a failed one leaves an existing file as it was).
    // Raises DbError.
    void backupToLocalFile(const QString& arquivoLocal, const BackupOptions& opcoes = {}) const;
    // Restores the database from `arquivoLocal` on this computer, through the data stream.
    // Raises DbError (also when the file cannot be read).
    void restoreFromLocalFile(const QString& arquivoLocal, RestoreMode modo, const Verbose& linhas = {}) const;

    // Online validation of the database (others may stay attached); each line of Firebird's
    // report goes to `linhas`. A database with errors is no failure: the report says so.
    // Raises DbError when the validation cannot run.
    void validate(const Verbose& linhas) const;

private:
    [[nodiscard]] QByteArray pedidoBackup(const QString& arquivo, const BackupOptions& opcoes, bool verboso) const;
    [[nodiscard]] QByteArray pedidoRestore(const QString& arquivo, RestoreMode modo, bool verboso) const;
    // Attaches to the service manager and starts the request; the caller releases the service.
    [[nodiscard]] Firebird::IService* iniciar(const QByteArray& pedido) const;
    void executar(const QByteArray& pedido, const Verbose& linhas) const;

    ConnectionParams FParams;
};
