#pragma once

// Where and how a Connection attaches: an embedded database file (empty server) or a database
// on a Firebird server ("server/port:path").

#include <QString>

struct ConnectionParams
{
    // Empty (after trimming): the embedded engine opens `database` as a local file.
    QString server;
    QString database;
    // 0 means Firebird's default port 3050.
    int port = 3050;
    QString user = QStringLiteral("SYSDBA");
    // Sent to a server only; never logged, shown or placed in an error message.
    QString password;
    // How long a writing transaction waits for a row locked by another one, in seconds.
    int lockTimeoutSeconds = 10;
    // Used when creating a database. false makes the new database write without waiting for the
    // disk (Firebird's forced writes off): many times faster, but a power cut may corrupt it.
    // Only for throw-away databases (tests); the shop's database keeps the default.
    bool forcedWrites = true;

    [[nodiscard]] bool isEmbedded() const { return server.trimmed().isEmpty(); }
    [[nodiscard]] int effectivePort() const { return port > 0 ? port : 3050; }
    // The path for the embedded engine, or "server/port:database". Holds no credentials.
    [[nodiscard]] QString connectionString() const
    {
        if (isEmbedded())
            return database;
        return QStringLiteral("%1/%2:%3").arg(server.trimmed()).arg(effectivePort()).arg(database);
    }
    // The service manager that serves this database: the local one of the embedded engine, or
    // "server/port:service_mgr".
    [[nodiscard]] QString serviceManager() const
    {
        if (isEmbedded())
            return QStringLiteral("service_mgr");
        return QStringLiteral("%1/%2:service_mgr").arg(server.trimmed()).arg(effectivePort());
    }
};
