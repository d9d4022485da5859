/*
 * Runs the driver program as a child process and watches its standard output for the lines it
 * prints ("PARADO", "PONTO", "FIM"), killing it with SIGKILL by process id when a test needs the
 * upgrade cut short. RodarDriver, MatarDriverApos and MatarDentroDoCommit each start one driver
 * run and report how it ended as a TFim. PontosDoDriver and Commits measure an uninterrupted run,
 * so that kills can be aimed at a commit. CriarBanco026 builds the starting database. The two
 * Impressao overloads turn a database into sorted text, so that two databases can be compared with
 * ==.
 */
#include "tests/core/AtualizacaoInterrompidaApoio.h"

#include <csignal>
#include <stdexcept>

#include <QFile>
#include <QProcess>
#include <QElapsedTimer>
#include <QThread>

#include "core/TFrmAtualizaBanco.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Query.h"
#include "tests/core/ConsultaTeste.h"
#include "tests/support/TestDatabase.h"

namespace AtualizacaoInterrompida {

namespace {

// Long enough for any run on a loaded machine; only a guard against a driver that hangs.
constexpr int kEsperaMaximaMs = 300000;

// The driver built beside this program, or a copy named by ZAVO_DRIVER_ATUALIZACAO (a long stress
// run keeps its own copy while the build goes on).
QString driver()
{
    // The environment variable wins when set; otherwise the path compiled in through the
    // ZAVO_DRIVER_ATUALIZACAO macro is used.
    return qEnvironmentVariable("ZAVO_DRIVER_ATUALIZACAO", QStringLiteral(ZAVO_DRIVER_ATUALIZACAO));
}

void Matar(QProcess& AProcesso)
{
    ::kill(static_cast<pid_t>(AProcesso.processId()), SIGKILL);
    // Waits so that exitStatus and any output still buffered can be read afterwards.
    AProcesso.waitForFinished(kEsperaMaximaMs);
}

// A driver that exits with a nonzero code (3 FECHADA, 4 RECUSADO, 1 open failure) or is killed
// counts as Falhou.
TFim Fim(QProcess& AProcesso)
{
    return AProcesso.exitStatus() == QProcess::NormalExit && AProcesso.exitCode() == 0 ? TFim::Terminou
                                                                                        : TFim::Falhou;
}

} // namespace

TFim RodarDriver(const QString& ABanco, int AParar, const QStringList& AExtra, QString* ASaida)
{
    QProcess processo;
    processo.setProcessChannelMode(QProcess::SeparateChannels);
    processo.start(driver(), QStringList{ABanco, QString::number(AParar)} + AExtra);
    if (!processo.waitForStarted(kEsperaMaximaMs))
        throw std::runtime_error("driver não iniciou");
    QByteArray saida;
    TFim fim = TFim::Falhou;
    for (;;) {
        // The marker is checked before the process state. A driver parked at its checkpoint never
        // exits, so it must be killed here. With AParar 0 it never prints the marker.
        if (saida.contains("PARADO ")) {
            Matar(processo);
            fim = TFim::Parado;
            break;
        }
        if (processo.state() == QProcess::NotRunning) {
            fim = Fim(processo);
            break;
        }
        // A read timeout while the process still runs only waits one more second for it to end,
        // then loops again. The loop ends only on the marker or on exit.
        if (!processo.waitForReadyRead(kEsperaMaximaMs) && processo.state() != QProcess::NotRunning)
            processo.waitForFinished(1000);
        saida += processo.readAllStandardOutput();
    }
    // Picks up output written between the last read and the process's exit.
    saida += processo.readAllStandardOutput();
    // stderr is appended after stdout, so the runner's error messages follow the driver's own
    // lines.
    if (ASaida)
        *ASaida = QString::fromUtf8(saida) + QString::fromUtf8(processo.readAllStandardError());
    return fim;
}

void IniciarDriver(QProcess& AProcesso, const QString& ABanco, const QStringList& AArgumentos)
{
    AProcesso.setProcessChannelMode(QProcess::SeparateChannels);
    AProcesso.start(driver(), QStringList{ABanco} + AArgumentos);
    if (!AProcesso.waitForStarted(kEsperaMaximaMs))
        throw std::runtime_error("driver não iniciou");
}

bool LerAte(QProcess& AProcesso, QByteArray& ASaida, const QByteArray& ATexto)
{
    while (!ASaida.contains(ATexto)) {
        // Once the process has ended, one final read decides: the text either arrived in that last
        // output or will never come.
        if (AProcesso.state() == QProcess::NotRunning) {
            ASaida += AProcesso.readAllStandardOutput();
            return ASaida.contains(ATexto);
        }
        AProcesso.waitForReadyRead(kEsperaMaximaMs);
        ASaida += AProcesso.readAllStandardOutput();
    }
    return true;
}

TFim MatarDriverApos(const QString& ABanco, int AMilissegundos, const QStringList& AExtra)
{
    QProcess processo;
    // Checkpoint 0 means the driver never parks, so only the timer decides whether it dies or ends
    // by itself.
    processo.start(driver(), QStringList{ABanco, QStringLiteral("0")} + AExtra);
    if (!processo.waitForStarted(kEsperaMaximaMs))
        throw std::runtime_error("driver não iniciou");
    // True when the driver ended within AMilissegundos; its exit code then decides between
    // Terminou and Falhou.
    if (processo.waitForFinished(AMilissegundos))
        return Fim(processo);
    Matar(processo);
    return TFim::Parado;
}

QList<TPonto> PontosDoDriver(const QString& ABanco, qint64* ADuracaoMs, const QStringList& AExtra)
{
    QProcess processo;
    QElapsedTimer relogio;
    relogio.start();
    processo.start(driver(),
                   QStringList{ABanco, QStringLiteral("0"), QStringLiteral("anunciar")} + AExtra);
    // A run that exits nonzero, including a RECUSADO exit with code 4, raises here, because the
    // measurement needs a complete run.
    if (!processo.waitForFinished(kEsperaMaximaMs) || Fim(processo) != TFim::Terminou)
        throw std::runtime_error("o driver não terminou: " + processo.readAllStandardError().toStdString());
    if (ADuracaoMs)
        *ADuracaoMs = relogio.elapsed();
    QList<TPonto> pontos;
    for (const QByteArray& linha : processo.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> partes = linha.trimmed().split(' ');
        // Lines have the form "PONTO <n> <name> <micros>". The running count n is not kept, since
        // the position in the list already gives it.
        if (partes.size() == 4 && partes[0] == "PONTO")
            pontos.append({QString::fromUtf8(partes[2]), partes[3].toLongLong()});
    }
    return pontos;
}

QList<TCommit> Commits(const QList<TPonto>& APontos)
{
    QList<TCommit> commits;
    for (qsizetype i = 0; i < APontos.size(); ++i) {
        // Ordem counts the antes_commit points from 1 in the order they appear. This matches the k
        // the driver counts for "matar=atualizacao.antes_commit:k:us".
        if (APontos[i].nome != u"atualizacao.antes_commit")
            continue;
        TCommit commit;
        commit.ordem = static_cast<int>(commits.size()) + 1;
        commit.inicio = APontos[i].micros;
        // Pairs each start with the first depois_commit after it. For example, antes at 1200 us
        // and depois at 1450 us give inicio 1200 and duracao 250. Without a later depois_commit,
        // duracao stays 0.
        for (qsizetype j = i + 1; j < APontos.size(); ++j) {
            if (APontos[j].nome == u"atualizacao.depois_commit") {
                commit.duracao = APontos[j].micros - commit.inicio;
                break;
            }
        }
        commits.append(commit);
    }
    return commits;
}

TFim MatarDentroDoCommit(const QString& ABanco, int ACommit, long long AMicros, QString* ASaida,
                         const QStringList& AExtra)
{
    QProcess processo;
    processo.start(driver(),
                   QStringList{ABanco, QStringLiteral("0"),
                               QStringLiteral("matar=atualizacao.antes_commit:%1:%2").arg(ACommit).arg(AMicros)}
                       + AExtra);
    // The guard timeout only matters when the driver hangs. Normally it ends through its own
    // SIGKILL timer or by finishing.
    if (!processo.waitForFinished(kEsperaMaximaMs))
        Matar(processo);
    if (ASaida)
        *ASaida = QString::fromUtf8(processo.readAllStandardOutput() + processo.readAllStandardError());
    // CrashExit means the driver's own timer killed it. A normal exit means the run finished
    // before the timer fired.
    if (processo.exitStatus() == QProcess::CrashExit)
        return TFim::Parado;
    return Fim(processo);
}

void CriarBanco026(const QString& ADestino)
{
    using ConsultaTeste::Executar;
    TestDatabase banco;
    Connection& c = banco.connection();
    // Blanking every slot above version 26 makes ExecutarAtualizacoes stop at version 26.
    TFrmAtualizaBanco runner(c, [](QList<TAtualizacaoInfo>& slots) {
        for (TAtualizacaoInfo& info : slots)
            if (info.Versao > 26)
                info = TAtualizacaoInfo();
    });
    runner.ExecutarAtualizacoes();
    const char* linhas[] = {
        "UPDATE OR INSERT INTO CONFIG_EMPRESAS (EMPRESA) VALUES (1) MATCHING (EMPRESA)",
        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, ATIVO, DESCRICAO, ESTOQUESALDO, CUSTOM_CCLASS_TRIB,"
        " CUSTOM_ALIQ_IBS_UF, CUSTOM_ALIQ_IBS_MUN, CUSTOM_ALIQ_CBS) VALUES (1, 1, 'SIM', 'ARROZ', 10, '000001', 0.1,"
        " 0.05, 0.9)",
        "INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, ATIVO, DESCRICAO, ESTOQUESALDO, CUSTOM_ALIQ_CBS)"
        " VALUES (2, 1, 'SIM', 'FEIJÃO', 4, 0.9)",
        "INSERT INTO VENDAS (CODIGO, EMPRESA, VLR_BASE_IBS_UF, VLR_BASE_IBS_MUN, VLR_BASE_CBS)"
        " VALUES (1, 1, 100, 100, 100)",
        "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO, QUANTIDADE, VLR_UNIT, ALIQ_IBS_UF, VLR_IBS_UF, ALIQ_CBS, VLR_CBS,"
        " CCLASS_TRIB) VALUES (1, 1, 1, 2, 50, 0.1, 0.1, 0.9, 0.9, '000001')",
        "INSERT INTO VENDAS_ITENS (CODIGO, ITEM, ID_PRODUTO, QUANTIDADE, VLR_UNIT, ALIQ_CBS, VLR_CBS)"
        " VALUES (1, 2, 2, 1, 8, 0.9, 0.07)",
    };
    for (const char* sql : linhas)
        Executar(c, QString::fromUtf8(sql));
    // The database is closed before its file is copied.
    c.close();
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(ADestino);
    if (!QFile::copy(banco.path(), ADestino))
        throw std::runtime_error("cópia do banco 026 falhou");
}

QStringList Impressao(Connection& AConexao)
{
    QStringList impressao = ConsultaTeste::Catalogo(AConexao);
    const QStringList tabelas = ConsultaTeste::Linhas(AConexao, QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"
        " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    for (const QString& tabela : tabelas) {
        // Filtering on RDB$IDENTITY_TYPE IS NULL leaves identity columns out of the fingerprint.
        const QStringList colunas = ConsultaTeste::Linhas(AConexao, QStringLiteral(
            "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1'"
            " AND RDB$IDENTITY_TYPE IS NULL ORDER BY RDB$FIELD_POSITION").arg(tabela));
        QStringList lidas;
        for (const QString& coluna : colunas)
            if (!(tabela == u"CONFIG_VERSAO" && coluna == u"DATA_VERSAO_BANCO"))
                lidas << coluna;
        // A table whose only columns were left out contributes nothing, not even its header line.
        if (lidas.isEmpty())
            continue;
        QStringList linhas = ConsultaTeste::Linhas(
            AConexao, QStringLiteral("SELECT %1 FROM %2").arg(lidas.join(QStringLiteral(", ")), tabela));
        // Each row is prefixed with its table's name and the rows are sorted, so the order the
        // engine returns them in does not affect the comparison.
        for (QString& linha : linhas)
            linha.prepend(tabela + u':');
        std::sort(linhas.begin(), linhas.end());
        // The header carries the row count, so a lost or doubled row shows even when it duplicates
        // another row.
        impressao << QStringLiteral("TABELA %1 (%2 linhas)").arg(tabela).arg(linhas.size()) << linhas;
    }
    return impressao;
}

QStringList Impressao(const QString& ABanco)
{
    ConnectionParams parametros;
    // Only the file path is set, so the file is opened without a server host or port.
    parametros.database = ABanco;
    Connection conexao;
    conexao.open(parametros);
    QStringList impressao = Impressao(conexao);
    conexao.close();
    return impressao;
}

} // namespace AtualizacaoInterrompida
