#pragma once

// The private Firebird server that the ctest fixture "firebird_server" starts for this build
// tree (see FirebirdServerFixture.cpp): its own port on 127.0.0.1, its own security database and
// SYSDBA password, its data folder under the build folder. A server test starts with
//
//     const auto servidor = TestServer::params(QStringLiteral("x.fdb"));
//     if (!servidor) GTEST_SKIP() << TestServer::motivo();
//
// The tests matching "Servidor*" require the fixture (cmake: zavo_test's FIXTURE argument), so
// under ctest the server is always there; run by hand, a test binary skips them.

#include <optional>

#include <QString>

#include "platform/db/ConnectionParams.h"

namespace TestServer {

// Server 127.0.0.1 on the fixture's port, SYSDBA with the fixture's password, database
// `arquivo` in the server's data folder (removed by the fixture's cleanup). Empty when the
// fixture has not started a server for this build tree.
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
// The SYSDBA password of the fixture's server; empty without one.
[[nodiscard]] QString senhaSysdba();

} // namespace TestServer
