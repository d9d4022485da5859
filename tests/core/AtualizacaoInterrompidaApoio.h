#pragma once
// The pieces shared by the interrupted-upgrade tests and their stress program: running the
// driver (zavo_atualizacao_driver) until a checkpoint or an instant and killing it with SIGKILL,
// a database at version 026 with rows the later scripts change, and a fingerprint of a database.

#include <QString>
#include <QStringList>

class Connection;
class QProcess;

namespace AtualizacaoInterrompida {

enum class TFim { Parado, Terminou, Falhou };

// Runs the driver on the database file. With AParar > 0 it is killed (SIGKILL, by its process
// id) as soon as it reports checkpoint AParar; Terminou when it ended first. ASaida receives
// what it printed.
TFim RodarDriver(const QString& ABanco, int AParar, const QStringList& AExtra = {}, QString* ASaida = nullptr);
// Starts the driver on the database with the arguments given after it, without waiting.
void IniciarDriver(QProcess& AProcesso, const QString& ABanco, const QStringList& AArgumentos);
// Reads the driver's output into ASaida until it holds ATexto; false when it ended first.
bool LerAte(QProcess& AProcesso, QByteArray& ASaida, const QByteArray& ATexto);

// Runs the driver and kills it after AMilissegundos, wherever it stands; Terminou when it ended
// first.
TFim MatarDriverApos(const QString& ABanco, int AMilissegundos, const QStringList& AExtra = {});

// A checkpoint the driver reached, and when (microseconds since it started).
struct TPonto
{
    QString nome;
    long long micros = 0;
};
// Runs the driver to the end announcing its checkpoints; ADuracaoMs receives how long the process
// ran. Raises when it does not end well.
[[nodiscard]] QList<TPonto> PontosDoDriver(const QString& ABanco, qint64* ADuracaoMs = nullptr,
                                           const QStringList& AExtra = {});
// A commit of the runner: from its "atualizacao.antes_commit" (the k-th, from 1) to the
// "atualizacao.depois_commit" after it.
struct TCommit
{
    int ordem = 0;
    long long inicio = 0;
    long long duracao = 0;
};
[[nodiscard]] QList<TCommit> Commits(const QList<TPonto>& APontos);
// Runs the driver and lets it kill itself AMicros after it reaches the k-th commit, inside the
// engine's commit when AMicros is within the commit's length.
TFim MatarDentroDoCommit(const QString& ABanco, int ACommit, long long AMicros, QString* ASaida = nullptr,
                         const QStringList& AExtra = {});

// Writes to ADestino a database upgraded to version 026, holding products, NCM rates, sales and
// sale items with IBS/CBS values that versions 27, 35 and 36 clear or move. Needs the base-only
// template of the calling executable.
void CriarBanco026(const QString& ADestino);

// The database's catalogue (ConsultaTeste::Catalogo) and the rows of every table, sorted. The
// values of identity columns are left out (Firebird never gives back a number a killed
// transaction drew), and so is the time CONFIG_VERSAO was last written; a row lost or doubled
// still shows.
[[nodiscard]] QStringList Impressao(Connection& AConexao);
[[nodiscard]] QStringList Impressao(const QString& ABanco);

} // namespace AtualizacaoInterrompida
