// Stress program of the interrupted upgrade: a database at version 026 is upgraded to the newest many
// times, each run killed with SIGKILL at a random checkpoint of the runner or at a random
// instant, then started again; every result must equal an uninterrupted upgrade.
//
//     build/tests/core/zavo_atualizacao_estresse [trials, default 100]
//
// Prints one line per trial and a summary; exits 1 when any trial ends differently.

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "tests/core/AtualizacaoInterrompidaApoio.h"

using namespace AtualizacaoInterrompida;

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    const int ensaios = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    QTemporaryDir pasta;
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toLocal8Bit());
    const QString base = pasta.filePath(QStringLiteral("base026.fdb"));
    CriarBanco026(base);
    const auto copia = [&](const QString& nome) {
        const QString destino = pasta.filePath(nome);
        QFile::remove(destino);
        QFile::copy(base, destino);
        QFile(destino).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return destino;
    };
    const QString referencia = copia(QStringLiteral("referencia.fdb"));
    if (RodarDriver(referencia, 0) != TFim::Terminou) {
        std::fprintf(stderr, "a atualização sem interrupção falhou\n");
        return 1;
    }
    const QStringList esperada = Impressao(referencia);

    int diferentes = 0;
    QRandomGenerator* sorte = QRandomGenerator::global();
    for (int i = 1; i <= ensaios; ++i) {
        const QString banco = copia(QStringLiteral("ensaio.fdb"));
        QString como;
        TFim fim;
        if (sorte->bounded(2) == 0) {
            const int parar = sorte->bounded(1, 300);
            como = QStringLiteral("ponto %1").arg(parar);
            fim = RodarDriver(banco, parar);
        } else {
            const int ms = sorte->bounded(10, 2000);
            como = QStringLiteral("%1 ms").arg(ms);
            fim = MatarDriverApos(banco, ms);
        }
        QString saida;
        const bool terminou = fim != TFim::Falhou && RodarDriver(banco, 0, {}, &saida) == TFim::Terminou;
        const bool igual = terminou && Impressao(banco) == esperada;
        if (!igual)
            ++diferentes;
        std::printf("ensaio %d (%s, %s): %s\n", i, como.toUtf8().constData(),
                    fim == TFim::Parado ? "morto" : "terminou antes", igual ? "igual" : "DIFERENTE");
        if (!terminou)
            std::printf("%s\n", saida.toUtf8().constData());
        std::fflush(stdout);
    }
    std::printf("%d ensaios, %d diferentes\n", ensaios, diferentes);
    return diferentes == 0 ? 0 : 1;
}
