#pragma once

// A load and interruption driver run by the tests (tests/catalogue/CargaEstoque.cpp,
// tests/core/CargaLancamentos.cpp): started with its database and arguments, read line by line,
// stopped at a checkpoint, killed by its process id. The driver's side is DriverCarga.h.

#include <csignal>
#include <functional>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/db/ConnectionParams.h"

class ProgramaDriver
{
public:
    // `esperaTrava`: the lock wait of the program's attachment in seconds (DriverCarga's
    // ZAVO_ESPERA_TRAVA), for a race test whose side must outlast a holder's commit
    // (EsperaNaTrava::Longa) or give up on a row held on (EsperaNaTrava::Curta); 0 leaves it as the
    // test's environment says (ConnectionParams' default when unset).
    ProgramaDriver(const QString& programa, const ConnectionParams& banco, const QStringList& argumentos,
                   int esperaTrava = 0)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        if (!banco.isEmbedded())
            ambiente.insert(QStringLiteral("ZAVO_SENHA_BANCO"), banco.password);
        if (esperaTrava > 0)
            ambiente.insert(QStringLiteral("ZAVO_ESPERA_TRAVA"), QString::number(esperaTrava));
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

    // The next line of its output; empty when it ended first. Read however long it takes: a
    // driver waiting out a held row or starting on a loaded machine has not ended.
    QString proximaLinha()
    {
        while (!FProcesso.canReadLine()) {
            if (FProcesso.state() == QProcess::NotRunning || !FProcesso.waitForReadyRead(-1)) {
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
    // Lets the program go on from its stop. The line is handed to the program now: QProcess keeps
    // what is written until an event loop or a wait sends it, and a test that goes on to watch the
    // program wait on a row runs no event loop, so the program would stay stopped until the test
    // ended it.
    void continuar()
    {
        FProcesso.write("continuar\n");
        while (FProcesso.bytesToWrite() > 0 && FProcesso.state() != QProcess::NotRunning)
            FProcesso.waitForBytesWritten(-1);
    }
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
    [[nodiscard]] qint64 pid() const { return FProcesso.processId(); }
    QString erros() { return QString::fromUtf8(FProcesso.readAllStandardError()); }

private:
    QProcess FProcesso;
};

// The interruption test's two runs: the driver stopped at `passo` and killed there (then
// `depoisDaMorte` looks at the database), and run again to its end, which must print exactly one
// line, `saida` (or a line starting with it when `prefixo`), and exit with 0.
inline void InterromperERepetir(const QString& programa, const ConnectionParams& banco, const QStringList& argumentos,
                                const QString& passo, const std::function<void()>& depoisDaMorte,
                                const QString& saida, bool prefixo = false)
{
    {
        ProgramaDriver driver(programa, banco, argumentos + QStringList{QStringLiteral("--parar-em"), passo});
        ASSERT_TRUE(driver.esperarParada(passo));
        driver.matar();
    }
    depoisDaMorte();
    ProgramaDriver driver(programa, banco, argumentos);
    const QStringList linhas = driver.terminar();
    ASSERT_EQ(linhas.size(), 1) << driver.erros().toStdString();
    EXPECT_TRUE(prefixo ? linhas.at(0).startsWith(saida) : linhas.at(0) == saida)
        << linhas.at(0).toStdString() << "\n" << driver.erros().toStdString();
    EXPECT_EQ(driver.codigoSaida(), 0);
}
