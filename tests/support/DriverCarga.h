#pragma once

// The shared side of the load and interruption drivers (their tests start them through
// ProgramaDriver.h): one output line at a time, the database named on the command line, options,
// the stop at a named checkpoint of the postings, and the frame of a driver's work.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

#include <QStringList>
#include <QTemporaryDir>

#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "core/TdmConexao.h"
#include "platform/db/ConnectionParams.h"
#include "platform/money/Checkpoint.h"

namespace DriverCarga {

// One line of output; a message of several lines (Firebird's) is joined with " / ".
inline void linha(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(u'\n', QStringLiteral(" / "));
    std::fputs((texto + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// <database>: a file (embedded) or "host/port:path"; a server's password comes from the
// environment variable ZAVO_SENHA_BANCO.
inline ConnectionParams parametros(const QString& banco)
{
    ConnectionParams p;
    const qsizetype doisPontos = banco.indexOf(u':');
    if (doisPontos > 0 && banco.left(doisPontos).contains(u'/')) {
        const QString endereco = banco.left(doisPontos);
        p.server = endereco.section(u'/', 0, 0);
        p.port = endereco.section(u'/', 1, 1).toInt();
        p.database = banco.mid(doisPontos + 1);
        p.password = qEnvironmentVariable("ZAVO_SENHA_BANCO");
    } else {
        p.database = banco;
    }
    // A race test that holds the other side on a checkpoint gives the waiting program a long lock
    // wait, so a loaded machine's slow commit of the holder is waited for.
    if (const int espera = qEnvironmentVariableIntValue("ZAVO_ESPERA_TRAVA"); espera > 0)
        p.lockTimeoutSeconds = espera;
    return p;
}

// The value after `nome`; empty when absent.
inline QString opcao(const QStringList& args, const QString& nome)
{
    const qsizetype i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

// --parar-em <step>: at that checkpoint the program prints "PARADO <step>" and waits for a line
// on its input (killed there by the tests, or let go on with any line). Given more than once, it
// stops at each of those steps.
// --matar-apos <step> <microseconds>: the first time it reaches that checkpoint the program arms
// a timer that kills it with SIGKILL that many microseconds later, wherever it then stands (in
// the middle of a send to the authority, of a commit), so a kill lands at a timed instant after
// a named step, which a kill from outside cannot aim at as closely.
inline void instalarParada(const QStringList& args)
{
    QStringList paradas;
    for (qsizetype p = args.indexOf(QStringLiteral("--parar-em")); p >= 0 && p + 1 < args.size();
         p = args.indexOf(QStringLiteral("--parar-em"), p + 2))
        paradas << args.at(p + 1);
    const qsizetype i = args.indexOf(QStringLiteral("--matar-apos"));
    const QString alvo = i >= 0 && i + 2 < args.size() ? args.at(i + 1) : QString();
    const long long micros = i >= 0 && i + 2 < args.size() ? args.at(i + 2).toLongLong() : 0;
    if (paradas.isEmpty() && alvo.isEmpty())
        return;
    Checkpoint::setHandler([paradas, alvo, micros, armado = false](const QString& passo) mutable {
        if (!armado && passo == alvo) {
            armado = true;
            std::thread([micros] {
                std::this_thread::sleep_for(std::chrono::microseconds(micros));
                ::kill(::getpid(), SIGKILL);
            }).detach();
        }
        if (!paradas.contains(passo))
            return;
        linha(QStringLiteral("PARADO ") + passo);
        std::string resposta;
        std::getline(std::cin, resposta);
    });
}

// Runs `trabalho` (returning the exit code) with the message and log files in a data root of
// its own unless ZAVO_HOME names one, the stop of --parar-em, and the data module attached to
// <database> (the first argument) and installed as dmConexao. A failure is printed on the error
// output and gives 1.
template <typename F>
int executar(const QStringList& args, F&& trabalho)
{
    QTemporaryDir raiz;
    if (qEnvironmentVariableIsEmpty("ZAVO_HOME"))
        qputenv("ZAVO_HOME", raiz.path().toUtf8());
    TEstadoMensagensLog estado;
    instalarParada(args);

    TdmConexao dm;
    dmConexao = &dm;
    int resultado = 1;
    try {
        dm.DBConexao.open(parametros(args.at(0)));
        resultado = trabalho();
        dm.DBConexao.close();
    } catch (const std::exception& e) {
        std::fputs((TClassificacaoErro::Mensagem(e) + u'\n').toUtf8().constData(), stderr);
        resultado = 1;
    }
    dmConexao = nullptr;
    return resultado;
}

} // namespace DriverCarga
