// Driver of the log kill test: with the process-wide state of the log manager and the message
// service that the program makes at its start, it logs one system event and one message line
// for each argument, prints "LOGADO <n>" and waits to be killed. The data root is ZAVO_HOME.
//
//     zavo_log_driver <text>...

#include <cstdio>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>

#include "core/TEstadoMensagensLog.h"
#include "core/TGerenciadorLog.h"
#include "core/TSistemaMensagens.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TEstadoMensagensLog estado;
    const QStringList textos = app.arguments().mid(1);
    for (const QString& texto : textos) {
        TGerenciadorLog::LogarSistema(0, QStringLiteral("NFCE"), QStringLiteral("PDV"), QStringLiteral("NUMERO_PULADO"),
                                      texto, TNivelLog::nlWarn);
        TSistemaMensagens::Logar(QStringLiteral("AVISO: ") + texto, TTipoMensagem::tmAviso);
    }
    std::printf("LOGADO %d\n", static_cast<int>(textos.size()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
