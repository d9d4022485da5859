// Driver of the interrupted-upgrade tests: opens an embedded database file and runs the upgrade
// as the start-up does (TdmConexao::Conectar, then TFrmAtualizaBanco::Executar), and can stop at a
// chosen checkpoint of the runner so that the test kills it there with SIGKILL.
//
//     zavo_atualizacao_driver <database file> <stop at checkpoint N, 0 for never> [options]
//
// At checkpoint N it prints "PARADO <N> <checkpoint name>" and waits to be killed. Options:
// - "etapas" registers the fixture script as the version after the newest (a column added, then
//   rows updated with it); the database must hold T_ETAPAS (ID, VALOR);
// - "anunciar" prints "PONTO <n> <checkpoint name> <microseconds since the start>" at every
//   checkpoint, so that a caller learns where each commit begins and ends;
// - "matar=<checkpoint name>:<k>:<microseconds>": at the k-th time it reaches that checkpoint it
//   arms a timer that kills the process with SIGKILL that many microseconds later, wherever the
//   upgrade then stands (inside the engine's commit, for "atualizacao.antes_commit");
// - "no-lugar" runs the upgrade in place, as on a server database (no copy), to show what a death
//   inside a commit of the embedded engine does to the database itself;
// - "esperar=<checkpoint name>:<k>": at the k-th time it reaches that checkpoint it prints
//   "ESPERANDO <checkpoint name>" and stops itself (SIGSTOP) until the caller sends SIGCONT;
// - "servidor=<host>:<port>": the database is that path on a Firebird server (the password in
//   the environment variable ZAVO_SENHA_BANCO), as a terminal of a shop server opens it;
// - "computador=<name>": the name this run gives itself while it upgrades;
// - "espera=<ms>": how long it waits for another computer's upgrade;
// - "corte=<version>": the registered scripts above that version are left out;
// - "contadas": two more versions after the newest, each of two steps, and every step writes
//   one row (VERSAO, ETAPA) into T_VEZES, which the runner creates when missing: a step run
//   twice leaves two rows.
// - "falha": one more version after the newest (after "corte", before "contadas"), whose one
//   statement fails: the run fails at it.
// It prints "FIM <version>" when the run ends (failures shown by the runner go to stderr) and
// exits 0; "FECHADA" and exits 3 when the run left the connection closed; "RECUSADO" and exits
// 4 when the start must stop (a newer program's database, another computer's upgrade that
// outlasted the wait, or a run that failed); 1 when the database cannot be opened (the start-up's explanation, when it
// has one, on stderr) or read.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>

#include "core/TFrmAtualizaBanco.h"
#include "core/TdmConexao.h"
#include "platform/db/Connection.h"
#include "platform/money/Checkpoint.h"
#include "tests/core/ConsultaTeste.h"

// The newest version registered; the slots of the next AMais versions exist afterwards (the
// program's table may end at its newest version).
static int AbrirSlots(QList<TAtualizacaoInfo>& ASlots, int AMais)
{
    int ultima = 0;
    for (const TAtualizacaoInfo& registrada : ASlots)
        ultima = qMax(ultima, registrada.Versao);
    if (ASlots.size() < ultima + AMais - 1)
        ASlots.resize(ultima + AMais - 1);
    return ultima;
}

int main(int argc, char** argv)
{
    const auto inicio = std::chrono::steady_clock::now();
    QCoreApplication aplicacao(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: %s <banco> <parar no ponto N> [etapas] [anunciar] [matar=ponto:k:us]\n", argv[0]);
        return 2;
    }
    const int parar = args[2].toInt();
    const QStringList opcoes = args.mid(3);
    const bool anunciar = opcoes.contains(QStringLiteral("anunciar"));
    QString pontoMatar;
    int vezMatar = 0;
    long long microsMatar = 0;
    QString pontoEsperar;
    int vezEsperar = 0;
    for (const QString& opcao : opcoes) {
        const QStringList partes = opcao.section(u'=', 1).split(u':');
        if (opcao.startsWith(QStringLiteral("matar=")) && partes.size() == 3) {
            pontoMatar = partes[0];
            vezMatar = partes[1].toInt();
            microsMatar = partes[2].toLongLong();
        } else if (opcao.startsWith(QStringLiteral("esperar=")) && partes.size() == 2) {
            pontoEsperar = partes[0];
            vezEsperar = partes[1].toInt();
        } else if (opcao.startsWith(QStringLiteral("servidor=")) || opcao.startsWith(QStringLiteral("computador="))
                   || opcao.startsWith(QStringLiteral("espera=")) || opcao.startsWith(QStringLiteral("corte="))) {
            // Read below.
        } else if (opcao.contains(u'=')) {
            std::fprintf(stderr, "opção inválida: %s\n", opcao.toUtf8().constData());
            return 2;
        }
    }

    int alcancados = 0;
    int vezesDoPonto = 0;
    int vezesDaEspera = 0;
    Checkpoint::setHandler([&](const QString& nome) {
        ++alcancados;
        if (anunciar) {
            const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - inicio);
            std::printf("PONTO %d %s %lld\n", alcancados, nome.toUtf8().constData(),
                        static_cast<long long>(agora.count()));
            std::fflush(stdout);
        }
        if (!pontoMatar.isEmpty() && nome == pontoMatar && ++vezesDoPonto == vezMatar) {
            std::thread([microsMatar] {
                std::this_thread::sleep_for(std::chrono::microseconds(microsMatar));
                ::kill(::getpid(), SIGKILL);
            }).detach();
        }
        if (!pontoEsperar.isEmpty() && nome == pontoEsperar && ++vezesDaEspera == vezEsperar) {
            std::printf("ESPERANDO %s\n", nome.toUtf8().constData());
            std::fflush(stdout);
            ::raise(SIGSTOP);
        }
        if (alcancados != parar)
            return;
        std::printf("PARADO %d %s\n", alcancados, nome.toUtf8().constData());
        std::fflush(stdout);
        for (;;)
            ::pause();
    });

    const auto valorDe = [&opcoes](const QString& ANome) {
        for (const QString& opcao : opcoes)
            if (opcao.startsWith(ANome + u'='))
                return opcao.section(u'=', 1);
        return QString();
    };
    TFrmAtualizaBanco::TAjusteRegistro ajuste;
    if (const int corte = valorDe(QStringLiteral("corte")).toInt(); corte > 0) {
        ajuste = [corte](QList<TAtualizacaoInfo>& slots) {
            for (TAtualizacaoInfo& info : slots)
                if (info.Versao > corte)
                    info = TAtualizacaoInfo();
        };
    }
    if (opcoes.contains(QStringLiteral("falha"))) {
        ajuste = [corte = std::move(ajuste)](QList<TAtualizacaoInfo>& slots) {
            if (corte)
                corte(slots);
            const int ultima = AbrirSlots(slots, 1);
            TAtualizacaoInfo& info = slots[ultima + 1 - 2];
            info.Versao = ultima + 1;
            info.Descricao = QStringLiteral("Falha de teste");
            info.TipoExecucao = TTipoExecucao::teLinhaALinha;
            info.Memo = QStringList{QStringLiteral("UPDATE T_NAO_EXISTE SET X = 1;")};
        };
    }
    if (opcoes.contains(QStringLiteral("contadas"))) {
        ajuste = [corte = std::move(ajuste)](QList<TAtualizacaoInfo>& slots) {
            if (corte)
                corte(slots);
            const int ultima = AbrirSlots(slots, 2);
            for (int versao = ultima + 1; versao <= ultima + 2; ++versao) {
                TAtualizacaoInfo& info = slots[versao - 2];
                info.Versao = versao;
                info.Descricao = QStringLiteral("Contada %1").arg(versao);
                info.TipoExecucao = TTipoExecucao::teLinhaALinha;
                const QString linha = QStringLiteral("INSERT INTO T_VEZES (VERSAO, ETAPA) VALUES (%1, %2);").arg(versao);
                info.Memo = QStringList{linha.arg(1), QStringLiteral("COMMIT WORK;"), linha.arg(2)};
                if (versao == ultima + 1)
                    info.Memo = QStringList{QStringLiteral("CREATE TABLE T_VEZES (VERSAO INTEGER, ETAPA INTEGER);"),
                                            QStringLiteral("COMMIT WORK;")}
                                + info.Memo;
            }
        };
    }
    if (const QString espera = valorDe(QStringLiteral("espera")); !espera.isEmpty())
        TFrmAtualizaBanco::DefinirEsperaMaxima(std::chrono::milliseconds(espera.toLongLong()));
    TFrmAtualizaBanco::DefinirComputador(valorDe(QStringLiteral("computador")));
    if (opcoes.contains(QStringLiteral("etapas"))) {
        ajuste = [](QList<TAtualizacaoInfo>& slots) {
            const int ultima = AbrirSlots(slots, 1);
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

    TdmConexao dm;
    TDadosBancoDados dados;
    dados.BancoDados = args[1];
    if (const QString servidor = valorDe(QStringLiteral("servidor")); !servidor.isEmpty()) {
        dados.Endereco = servidor.section(u':', 0, 0);
        dados.Porta = servidor.section(u':', 1).toInt();
    }
    try {
        dm.Conectar(dados, qEnvironmentVariable("ZAVO_SENHA_BANCO"));
    } catch (const std::exception& erro) {
        const QString explicacao = TdmConexao::ExplicarFalhaConexao(QString::fromUtf8(erro.what()), args[1]);
        std::fprintf(stderr, "%s\n", explicacao.isEmpty() ? erro.what() : explicacao.toUtf8().constData());
        return 1;
    }
    Connection& conexao = dm.DBConexao;
    try {
        if (opcoes.contains(QStringLiteral("no-lugar")))
            TFrmAtualizaBanco(conexao, ajuste).FormCreate();
        else if (!TFrmAtualizaBanco::Executar(conexao, ajuste)) {
            std::printf("RECUSADO\n");
            return 4;
        }
        if (!conexao.isOpen()) {
            std::printf("FECHADA\n");
            return 3;
        }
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
