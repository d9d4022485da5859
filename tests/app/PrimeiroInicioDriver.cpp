// Driver of the interrupted first start: runs the program's real start-up (offscreen, no pauses,
// the silent presenter that answers No) on the data root ZAVO_HOME names, and can stop at a
// checkpoint of the database creation so that the test kills it there with SIGKILL.
//
//     zavo_primeiro_inicio_driver [<checkpoint name> <occurrence>]
//
// At the chosen checkpoint it prints "PARADO <name> <occurrence>" and waits to be killed.
// Otherwise it runs the start-up to its end and exits with its code; the silent presenter writes
// every message to stderr.

#include <cstdio>
#include <unistd.h>

#include <QApplication>

#include "app/IniciarSistema.h"
#include "platform/money/Checkpoint.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString parar = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int vez = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    int vistas = 0;
    Checkpoint::setHandler([&](const QString& nome) {
        if (nome != parar || ++vistas != vez)
            return;
        std::printf("PARADO %s %d\n", nome.toUtf8().constData(), vistas);
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    TOpcoesInicio opcoes;
    opcoes.PausaEtapaMs = 0;
    opcoes.InstalarApresentadorQt = false;
    int argcQt = 1;
    return IniciarSistema(argcQt, argv, opcoes);
}
