// Driver of the interrupted-upgrade tests: runs the upgrade runner on an embedded database file
// as the start-up does, and can stop at a chosen checkpoint of the runner so that the test kills
// it there with SIGKILL.
//
//     zavo_atualizacao_driver <database file> <stop at checkpoint N, 0 for never> [etapas]
//
// At checkpoint N it prints "PARADO <N> <checkpoint name>" and waits to be killed. "etapas"
// registers the fixture script as the version after the newest (a column added, then rows
// updated with it); the
// database must hold T_ETAPAS (ID, VALOR). It prints "FIM <version>" and exits 0 when the run
// ends, 1 on a failure (its text on stderr).

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <QCoreApplication>

#include "core/TFrmAtualizaBanco.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/money/Checkpoint.h"
#include "tests/core/ConsultaTeste.h"

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: %s <banco> <parar no ponto N> [etapas]\n", argv[0]);
        return 2;
    }
    const int parar = args[2].toInt();
    int alcancados = 0;
    Checkpoint::setHandler([&](const QString& nome) {
        if (++alcancados != parar)
            return;
        std::printf("PARADO %d %s\n", alcancados, nome.toUtf8().constData());
        std::fflush(stdout);
        for (;;)
            ::pause();
    });

    TFrmAtualizaBanco::TAjusteRegistro ajuste;
    if (args.size() > 3 && args[3] == QLatin1String("etapas")) {
        ajuste = [](QList<TAtualizacaoInfo>& slots) {
            int ultima = 0;
            for (const TAtualizacaoInfo& registrada : slots)
                ultima = qMax(ultima, registrada.Versao);
            TAtualizacaoInfo& info = slots[ultima + 1 - 2];
            info.Versao = ultima + 1;
            info.Descricao = QStringLiteral("Etapas de teste");
            info.TipoExecucao = TTipoExecucao::teLinhaALinha;
            info.Memo = QStringList{
                QStringLiteral("ALTER TABLE T_ETAPAS ADD DOBRO INTEGER;"),
                QStringLiteral("COMMIT WORK;"),
                QStringLiteral("UPDATE T_ETAPAS SET DOBRO = VALOR * 2;"),
                QStringLiteral("UPDATE T_ETAPAS SET VALOR = VALOR + 1;"),
            };
        };
    }

    try {
        ConnectionParams parametros;
        parametros.database = args[1];
        Connection conexao;
        conexao.open(parametros);
        TFrmAtualizaBanco runner(conexao, ajuste);
        runner.ExecutarAtualizacoes();
        std::printf("FIM %s\n", ConsultaTeste::Valor(conexao, QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO"))
                                    .toUtf8()
                                    .constData());
        conexao.close();
    } catch (const std::exception& erro) {
        std::fprintf(stderr, "%s\n", erro.what());
        return 1;
    }
    return 0;
}
