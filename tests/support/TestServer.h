#pragma once

// The Firebird server that the ctest fixture "firebird_server" provides on 127.0.0.1:3050 (see
// FirebirdServerFixture.cpp). A server test starts with
//
//     const auto servidor = TestServer::params(QStringLiteral("x.fdb"));
//     if (!servidor) GTEST_SKIP() << TestServer::motivo();
//
// The tests matching "Servidor*" require the fixture (cmake: zavo_test's FIXTURE argument).

#include <optional>

#include <QString>

#include "platform/db/ConnectionParams.h"

namespace TestServer {

// Server 127.0.0.1, port 3050, SYSDBA with the password of /etc/firebird/3.0/SYSDBA.password,
// database `arquivo` in a folder the server can write (removed by the fixture's cleanup).
// Empty when the server or the password is not available here.
[[nodiscard]] std::optional<ConnectionParams> params(const QString& arquivo);
// params(arquivo) on a byte copy of this executable's template database (the schema steps it
// registered, see TestDatabase.h), readable and writable by the server; a previous file of that
// name is replaced. Empty when the server is not available; raises when the copy fails.
[[nodiscard]] std::optional<ConnectionParams> templateCopy(const QString& arquivo);
// params(arquivo) on a byte copy of the database file `origem` (closed by its attachments),
// readable and writable by the server; a previous file of that name is replaced.
[[nodiscard]] std::optional<ConnectionParams> fileCopy(const QString& origem, const QString& arquivo);
// Why params() is empty.
[[nodiscard]] QString motivo();
// The SYSDBA password from the Debian package's file; empty when unreadable.
[[nodiscard]] QString senhaSysdba();

} // namespace TestServer
