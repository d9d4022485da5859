#include "tests/support/Gbak.h"

#include <QProcess>

QString restoreWithGbak(const QString& arquivo, const QString& destino)
{
    QProcess gbak;
    // Nothing to read: a question gbak might ask ends at once instead of waiting out the limit.
    gbak.setStandardInputFile(QProcess::nullDevice());
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), arquivo, destino});
    if (!gbak.waitForFinished(300000)) {
        const QString erro = gbak.errorString();
        gbak.kill();
        gbak.waitForFinished(10000);
        return QStringLiteral("gbak não terminou: ") + erro + QLatin1Char(' ')
               + QString::fromLocal8Bit(gbak.readAllStandardOutput() + gbak.readAllStandardError());
    }
    if (gbak.exitStatus() != QProcess::NormalExit || gbak.exitCode() != 0)
        return QStringLiteral("gbak falhou: ") + QString::fromLocal8Bit(gbak.readAllStandardError());
    return {};
}
