// Stress program of the interrupted upgrade: a database at version 026 is upgraded to the newest
// version many times, each run killed with SIGKILL, then started again; every database must
// start, reach the newest version and equal an uninterrupted upgrade. The kills come in three kinds, in turn:
// - at an instant drawn over the whole length of an uninterrupted run (measured first), from
//   outside, by the process id;
// - inside a commit: the driver's own timer fires a drawn number of microseconds after it
//   reached a drawn commit, up to one and a half times that commit's measured length (so the
//   engine dies inside the commit of a schema change as often as after it);
// - at a drawn checkpoint of the runner (copy, steps, statements, commits, the copy's renaming).
//
//     build/tests/core/zavo_atualizacao_estresse [trials, default 100] [--no-lugar]
//
// --no-lugar runs every upgrade in place, as on a server database, instead of on a copy: it shows
// what a death inside a commit of the embedded engine does to the database itself.
//
// Prints one line per trial and a summary; exits 1 when any trial ends differently. The first
// database that ends differently is kept as estresse-falha-<trial>.fdb in the current folder.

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
    const QStringList args = QCoreApplication::arguments();
    const int ensaios = args.size() > 1 && args[1].toInt() > 0 ? args[1].toInt() : 100;
    const QStringList extra = args.contains(QStringLiteral("--no-lugar")) ? QStringList{QStringLiteral("no-lugar")}
                                                                          : QStringList();
    QTemporaryDir pasta;
    qputenv("ZAVO_HOME", pasta.filePath(QStringLiteral("raiz")).toLocal8Bit());
    const QString base = pasta.filePath(QStringLiteral("base026.fdb"));
    CriarBanco026(base);
    const auto copia = [&](const QString& nome) {
        const QString destino = pasta.filePath(nome);
        QFile::remove(destino);
        QFile::remove(destino + QStringLiteral(".atualizando"));
        QFile::copy(base, destino);
        QFile(destino).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return destino;
    };
    const QString referencia = copia(QStringLiteral("referencia.fdb"));
    qint64 duracaoMs = 0;
    QList<TPonto> pontos;
    try {
        pontos = PontosDoDriver(referencia, &duracaoMs, extra);
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "a atualização sem interrupção falhou: %s\n", erro.what());
        return 1;
    }
    const QStringList esperada = Impressao(referencia);
    // "FIM <newest version>", as the driver ends an upgrade that reached it.
    const QString fimEsperado = QStringLiteral("FIM ")
                                + esperada.filter(QStringLiteral("CONFIG_VERSAO:")).value(0).section(u':', 1).section(u'|', 0, 0);
    const QList<TCommit> commits = Commits(pontos);
    if (commits.isEmpty()) {
        std::fprintf(stderr, "a atualização sem interrupção não passou por nenhum commit\n");
        return 1;
    }
    long long totalCommits = 0;
    for (const TCommit& commit : commits)
        totalCommits += commit.duracao;
    std::printf("referência: %lld ms, %lld pontos, %lld commits (%lld ms dentro deles)\n",
                static_cast<long long>(duracaoMs), static_cast<long long>(pontos.size()),
                static_cast<long long>(commits.size()), totalCommits / 1000);
    std::fflush(stdout);

    int diferentes = 0;
    int mortos = 0;
    bool guardado = false;
    QRandomGenerator* sorte = QRandomGenerator::global();
    for (int i = 1; i <= ensaios; ++i) {
        const QString banco = copia(QStringLiteral("ensaio.fdb"));
        QString como;
        TFim fim;
        switch (i % 3) {
        case 0: {
            const int ms = sorte->bounded(1, static_cast<int>(duracaoMs * 21 / 20) + 2);
            como = QStringLiteral("instante %1 ms de %2").arg(ms).arg(duracaoMs);
            fim = MatarDriverApos(banco, ms, extra);
            break;
        }
        case 1: {
            const TCommit& commit = commits[sorte->bounded(static_cast<int>(commits.size()))];
            const long long micros = sorte->bounded(commit.duracao * 3 / 2 + 1);
            como = QStringLiteral("commit %1, %2 us de %3").arg(commit.ordem).arg(micros).arg(commit.duracao);
            fim = MatarDentroDoCommit(banco, commit.ordem, micros, nullptr, extra);
            break;
        }
        default: {
            const int parar = sorte->bounded(1, static_cast<int>(pontos.size()) + 1);
            como = QStringLiteral("ponto %1 (%2)").arg(parar).arg(pontos[parar - 1].nome);
            fim = RodarDriver(banco, parar, extra);
            break;
        }
        }
        if (fim == TFim::Parado)
            ++mortos;
        QString saida;
        const bool terminou = fim != TFim::Falhou && RodarDriver(banco, 0, extra, &saida) == TFim::Terminou
                              && saida.contains(fimEsperado);
        bool igual = false;
        try {
            igual = terminou && Impressao(banco) == esperada;
        } catch (const std::exception& erro) {
            saida += QString::fromUtf8(erro.what());
        }
        if (!igual) {
            ++diferentes;
            if (!guardado)
                guardado = QFile::copy(banco, QStringLiteral("estresse-falha-%1.fdb").arg(i));
        }
        std::printf("ensaio %d (%s, %s): %s\n", i, como.toUtf8().constData(),
                    fim == TFim::Parado ? "morto" : "terminou antes", igual ? "igual" : "DIFERENTE");
        if (!igual)
            std::printf("%s\n", saida.toUtf8().constData());
        std::fflush(stdout);
    }
    std::printf("%d ensaios (%d mortos durante a atualização), %d diferentes\n", ensaios, mortos, diferentes);
    return diferentes == 0 ? 0 : 1;
}
