/*
 * Reads the INI state file that the firebird_server fixture leaves under the build folder and
 * turns it into connection parameters for server tests. motivo() decides whether that file is
 * usable, and params() returns nothing unless motivo() is empty. templateCopy() and fileCopy()
 * build on params() to place a fresh copy of a database file in the server's data folder. Every
 * call reads the file again; nothing is cached between calls.
 */
#include "tests/support/TestServer.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "platform/money/Errors.h"
#include "tests/support/TestDatabase.h"

namespace {

QString estado()
{
    return QStringLiteral(ZAVO_BINARY_DIR "/firebird-server.state");
}

} // namespace

namespace TestServer {

QString senhaSysdba()
{
    // Without the state file the password is empty, the same value a file without a senha key
    // gives.
    if (!QFileInfo::exists(estado()))
        return {};
    return QSettings(estado(), QSettings::IniFormat).value(QStringLiteral("senha")).toString();
}

QString motivo()
{
    if (!QFileInfo::exists(estado()))
        return QStringLiteral("sem o fixture de ctest firebird_server (rode pelo ctest)");
    const QSettings s(estado(), QSettings::IniFormat);
    // A usable state needs a positive port, a non-empty password and a non-empty data folder; a
    // missing key reads as 0 or empty and fails here too.
    if (s.value(QStringLiteral("porta")).toInt() <= 0 || s.value(QStringLiteral("senha")).toString().isEmpty() ||
        s.value(QStringLiteral("dados")).toString().isEmpty())
        return QStringLiteral("%1 não registra porta, senha e pasta do servidor").arg(estado());
    return {};
}

std::optional<ConnectionParams> params(const QString& arquivo)
{
    if (!motivo().isEmpty())
        return std::nullopt;
    const QSettings s(estado(), QSettings::IniFormat);
    ConnectionParams p;
    p.server = QStringLiteral("127.0.0.1");
    p.port = s.value(QStringLiteral("porta")).toInt();
    p.user = QStringLiteral("SYSDBA");
    p.password = s.value(QStringLiteral("senha")).toString();
    // The data folder joined with the caller's file name, e.g. dados /tmp/fb and arquivo x.fdb
    // give /tmp/fb/x.fdb.
    p.database = s.value(QStringLiteral("dados")).toString() + QLatin1Char('/') + arquivo;
    p.lockTimeoutSeconds = 1;
    return p;
}

std::optional<ConnectionParams> templateCopy(const QString& arquivo)
{
    return fileCopy(TestDatabase::templatePath(), arquivo);
}

std::optional<ConnectionParams> fileCopy(const QString& origem, const QString& arquivo)
{
    auto p = params(arquivo);
    if (!p)
        return std::nullopt;
    // An earlier file of that name is removed first, because QFile::copy does not overwrite an
    // existing destination.
    QFile::remove(p->database);
    if (!QFile::copy(origem, p->database))
        throw InputOutputError(QStringLiteral("Não foi possível copiar o banco %1 para %2").arg(origem, p->database));
    // The server may run as its own user: it must read and write the copy.
    QFile::setPermissions(p->database, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    return p;
}

} // namespace TestServer
