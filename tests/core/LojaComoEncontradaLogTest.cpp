// The logs as a shop finds them after a crash: a program killed by SIGKILL right after it logged
// a line (a fiscal number left behind, a message shown) has that line in its files.

#include <csignal>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every line of every file under the folder whose name starts with APrefixo.
QStringList linhasDosArquivos(const QString& APasta, const QString& APrefixo)
{
    QStringList linhas;
    QDirIterator it(APasta, {APrefixo + QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            linhas += QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    return linhas;
}

TEST(LojaComoEncontradaLog, LinesLoggedRightBeforeASigkillAreInTheFiles)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    QProcess driver;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ZAVO_HOME"), raiz.path());
    driver.setProcessEnvironment(ambiente);
    const QStringList textos{QStringLiteral("NFC-e 41 deixada para trás"), QStringLiteral("NFC-e 42 emitida")};
    driver.start(QStringLiteral(ZAVO_LOG_DRIVER), textos);
    ASSERT_TRUE(driver.waitForStarted());
    QByteArray saida;
    // A guard against a hang, not a time the test relies on.
    while (!saida.contains('\n') && driver.state() == QProcess::Running && driver.waitForReadyRead(60000))
        saida += driver.readAllStandardOutput();
    ASSERT_EQ(saida.trimmed(), QByteArray("LOGADO 2")) << driver.readAllStandardError().constData();
    ::kill(static_cast<pid_t>(driver.processId()), SIGKILL);
    ASSERT_TRUE(driver.waitForFinished(60000));
    ASSERT_EQ(driver.exitStatus(), QProcess::CrashExit);

    const QString logs = raiz.filePath(QStringLiteral("Logs"));
    const QStringList sistema = linhasDosArquivos(logs, QStringLiteral("sistema_"));
    ASSERT_EQ(sistema.size(), 2) << sistema.join(u'\n').toStdString();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(sistema.at(i).endsWith(QStringLiteral("[WARN] User:0 Modulo:NFCE Form:PDV Acao:NUMERO_PULADO - ") +
                                           textos.at(i)))
            << sistema.at(i).toStdString();
    const QStringList mensagens = linhasDosArquivos(logs, QStringLiteral("*_sistema"));
    ASSERT_EQ(mensagens.size(), 2) << mensagens.join(u'\n').toStdString();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(mensagens.at(i).endsWith(QStringLiteral("[AVISO] AVISO: ") + textos.at(i))) << mensagens.at(i).toStdString();
}

} // namespace
