#pragma once

// A load and interruption driver run by the tests (tests/catalogue/CargaEstoque.cpp,
// tests/core/CargaLancamentos.cpp): started with its database and arguments, read line by line,
// stopped at a checkpoint, killed by its process id. The driver's side is DriverCarga.h.

#include <csignal>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/db/ConnectionParams.h"

class ProgramaDriver
{
public:
    ProgramaDriver(const QString& programa, const ConnectionParams& banco, const QStringList& argumentos)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        if (!banco.isEmbedded())
            ambiente.insert(QStringLiteral("ZAVO_SENHA_BANCO"), banco.password);
        FProcesso.setProcessEnvironment(ambiente);
        FProcesso.setProcessChannelMode(QProcess::SeparateChannels);
        FProcesso.start(programa, QStringList{banco.connectionString()} + argumentos);
    }
    ~ProgramaDriver()
    {
        if (FProcesso.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(FProcesso.processId()), SIGKILL);
            FProcesso.waitForFinished(-1);
        }
    }

    // The next line of its output; empty when it ended first.
    QString proximaLinha()
    {
        while (!FProcesso.canReadLine()) {
            if (FProcesso.state() == QProcess::NotRunning || !FProcesso.waitForReadyRead(60000)) {
                if (!FProcesso.canReadLine())
                    return {};
            }
        }
        return QString::fromUtf8(FProcesso.readLine()).trimmed();
    }
    // Reads until "PARADO <passo>"; false when the program ended or said something else first.
    bool esperarParada(const QString& passo)
    {
        const QString l = proximaLinha();
        EXPECT_EQ(l, QStringLiteral("PARADO ") + passo) << erros().toStdString();
        return l == QStringLiteral("PARADO ") + passo;
    }
    void continuar() { FProcesso.write("continuar\n"); }
    void matar()
    {
        ::kill(static_cast<pid_t>(FProcesso.processId()), SIGKILL);
        FProcesso.waitForFinished(-1);
    }
    // Waits for the end; every remaining line of its output.
    QStringList terminar()
    {
        FProcesso.closeWriteChannel();
        FProcesso.waitForFinished(-1);
        const QString resto = QString::fromUtf8(FProcesso.readAllStandardOutput());
        return resto.split(u'\n', Qt::SkipEmptyParts);
    }
    [[nodiscard]] int codigoSaida() const { return FProcesso.exitCode(); }
    QString erros() { return QString::fromUtf8(FProcesso.readAllStandardError()); }

private:
    QProcess FProcesso;
};
