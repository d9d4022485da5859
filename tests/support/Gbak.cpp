#include "tests/support/Gbak.h"

#include <QProcess>

QString restoreWithGbak(const QString& arquivo, const QString& destino)
{
    QProcess gbak;
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), arquivo, destino});
    if (!gbak.waitForFinished(120000))
        return QStringLiteral("gbak não terminou: ") + gbak.errorString();
    if (gbak.exitStatus() != QProcess::NormalExit || gbak.exitCode() != 0)
        return QStringLiteral("gbak falhou: ") + QString::fromLocal8Bit(gbak.readAllStandardError());
    return {};
}
