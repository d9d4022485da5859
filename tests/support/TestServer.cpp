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
    QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (!linha.startsWith(QLatin1String("ISC_PASSWORD=")))
            continue;
        linha = linha.mid(13).trimmed();
        if (linha.size() >= 2 && linha.startsWith(QLatin1Char('"')) && linha.endsWith(QLatin1Char('"')))
            linha = linha.mid(1, linha.size() - 2);
        return linha;
    }
    return {};
}

QString motivo()
{
    if (!QFileInfo::exists(estado()))
        return QStringLiteral("sem o fixture de ctest firebird_server (rode pelo ctest)");
    const QSettings s(estado(), QSettings::IniFormat);
    const QString indisponivel = s.value(QStringLiteral("indisponivel")).toString();
    if (!indisponivel.isEmpty())
        return indisponivel;
    if (senhaSysdba().isEmpty())
        return QStringLiteral("senha do SYSDBA ilegível em /etc/firebird/3.0/SYSDBA.password");
    return {};
}

std::optional<ConnectionParams> params(const QString& arquivo)
{
    if (!motivo().isEmpty())
        return std::nullopt;
    const QSettings s(estado(), QSettings::IniFormat);
    ConnectionParams p;
    p.server = QStringLiteral("127.0.0.1");
    p.port = 3050;
    p.user = QStringLiteral("SYSDBA");
    p.password = senhaSysdba();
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
    QFile::remove(p->database);
    if (!QFile::copy(origem, p->database))
        throw InputOutputError(QStringLiteral("Não foi possível copiar o banco %1 para %2").arg(origem, p->database));
    // The server runs as its own user: it must read and write the copy.
    QFile::setPermissions(p->database, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    return p;
}

} // namespace TestServer
