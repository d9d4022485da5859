// What the sale screen's benchmarks share: a new database with the whole schema, measured
// embedded and then, when the tests' server fixture is there or can be started, as a copy on
// the server (lock timeout 10 s); the fixture started here is stopped again.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/TClassificacaoErro.h"
#include "core/TEstadoMensagensLog.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/MessagePresenter.h"
#include "tests/support/BenchmarkBanco.h"
#include "tests/support/PresenterSim.h"
#include "tests/support/TestServer.h"

namespace benchmark_banco {

// Whether the database writes through to disk at each commit (the figures depend on it).
inline bool forcedWrites(Connection& c)
{
    Query q(c, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE"));
    q.open();
    return q.field(0).asInteger() == 1;
}


// Runs the tests' server fixture ("start" or "stop"); true when it ended well.
inline bool fixtureServidor(const char* acao)
{
    return QProcess::execute(QStringLiteral(ZAVO_SERVER_FIXTURE),
                             {QString::fromLatin1(acao), QStringLiteral(ZAVO_BINARY_DIR "/firebird-server.state")}) == 0;
}

// Calls `medir` with the embedded database ("embedded") and the server's copy ("server
// 127.0.0.1"); `nome` names the database files. Returns the program's exit code.
inline int medirNosDoisBancos(const QString& nome,
                              const std::function<void(const ConnectionParams&, const char* onde)>& medir)
{
    QTemporaryDir pasta;
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toUtf8());
    TEstadoMensagensLog estado;
    const QString modelo = pasta.filePath(QStringLiteral("modelo.fdb"));
    bool iniciouServidor = false;
    int resultado = 0;
    try {
        {
            Connection c;
            criarBanco(c, modelo);
            c.close();
        }
        ConnectionParams embutido;
        embutido.database = pasta.filePath(nome + QStringLiteral(".fdb"));
        if (!QFile::copy(modelo, embutido.database))
            throw DbError(QStringLiteral("cópia do banco falhou"));
        medir(embutido, "embedded");

        if (!TestServer::motivo().isEmpty())
            iniciouServidor = fixtureServidor("start");
        if (const std::optional<ConnectionParams> servidor =
                TestServer::fileCopy(modelo, nome + QStringLiteral("-benchmark.fdb"))) {
            ConnectionParams p = *servidor;
            p.lockTimeoutSeconds = 10;
            medir(p, "server 127.0.0.1");
            QFile::remove(p.database);
        } else {
            std::printf("server: not measured (%s)\n", TestServer::motivo().toUtf8().constData());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", TClassificacaoErro::Mensagem(e).toUtf8().constData());
        resultado = 1;
    }
    if (iniciouServidor)
        fixtureServidor("stop");
    return resultado;
}

} // namespace benchmark_banco
