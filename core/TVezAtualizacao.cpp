/*
 * Manages the upgrade turn through a database attachment of its own. Tomar opens the attachment
 * and makes sure CONFIG_VERSAO_VEZ and its rows 1 and 2 exist. It then tries to lock row 1 in a
 * transaction kept open in FVez, trying again after each lock conflict until the wait runs out.
 * Between tries it reads row 2 and tells the caller who holds the turn; once it has the turn it
 * writes its own name there in a transaction committed apart. Liberar, which the destructor also
 * calls, clears that name, commits FVez to drop the lock and closes the attachment.
 */
#include "core/TVezAtualizacao.h"

#include <QElapsedTimer>
#include <QThread>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/FailureLog.h"

namespace {

// Each try waits this long for the turn's row; between tries the waiter hears who holds it.
constexpr int kEsperaPorTentativaSegundos = 1;

bool TabelaExiste(Connection& AConexao)
{
    Query q(AConexao, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONFIG_VERSAO_VEZ'"));
    q.open();
    return q.field(0).asInteger() > 0;
}

} // namespace

TVezAtualizacao::TVezAtualizacao(ConnectionParams AParams, QString AComputador)
    : FParams(std::move(AParams)), FComputador(std::move(AComputador))
{
    // Lock waits on this attachment last at most one second, so a held row 1 raises a lock
    // conflict after about a second and Tomar can name the holder between tries.
    FParams.lockTimeoutSeconds = kEsperaPorTentativaSegundos;
}

TVezAtualizacao::~TVezAtualizacao()
{
    Liberar();
}

void TVezAtualizacao::PrepararTabela()
{
    // Two first starts may create it at once: the one that loses finds it made.
    for (int tentativa = 0;; ++tentativa) {
        // A DbError is tried again only while the table turns out to exist, over at most four
        // passes (tentativa 0 to 3); otherwise it goes up.
        try {
            if (!TabelaExiste(*FConexao)) {
                // The server checks again inside the block, so a table made between TabelaExiste
                // and here causes no error; the DDL goes through EXECUTE STATEMENT because a PSQL
                // block cannot hold CREATE TABLE directly.
                Query criacao(*FConexao, QStringLiteral(
                    "EXECUTE BLOCK AS BEGIN"
                    " IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CONFIG_VERSAO_VEZ')) THEN"
                    " EXECUTE STATEMENT 'CREATE TABLE CONFIG_VERSAO_VEZ (ID INTEGER NOT NULL, COMPUTADOR VARCHAR(100),"
                    " DESDE TIMESTAMP, CONSTRAINT PK_CONFIG_VERSAO_VEZ PRIMARY KEY (ID))';"
                    " END"));
                criacao.execute();
            }
            // Inserted only when missing: never an update, which would wait for the holder.
            for (int id : {1, 2}) {
                Query linha(*FConexao, QStringLiteral(
                    "INSERT INTO CONFIG_VERSAO_VEZ (ID) SELECT :ID FROM RDB$DATABASE"
                    " WHERE NOT EXISTS (SELECT 1 FROM CONFIG_VERSAO_VEZ WHERE ID = :ID)"));
                linha.param(QStringLiteral("ID")).setInteger(id);
                try {
                    linha.execute();
                } catch (const DbError& erro) {
                    // Another start inserted it meanwhile.
                    if (!erro.isUniqueKeyViolation() && !erro.isLockConflict())
                        throw;
                }
            }
            return;
        } catch (const DbError&) {
            if (tentativa >= 3 || !TabelaExiste(*FConexao))
                throw;
        }
    }
}

QString TVezAtualizacao::LerOcupante()
{
    // A read-only transaction of its own reads row 2's committed name without touching the lock on
    // row 1; empty when row 2 is absent.
    Transaction leitura(*FConexao, Transaction::Mode::ReadOnly);
    leitura.start();
    Query q(*FConexao, QStringLiteral("SELECT COMPUTADOR FROM CONFIG_VERSAO_VEZ WHERE ID = 2"));
    q.setTransaction(&leitura);
    q.open();
    const QString nome = q.eof() ? QString() : q.field(QStringLiteral("COMPUTADOR")).asString().trimmed();
    q.close();
    leitura.commit();
    return nome;
}

void TVezAtualizacao::GravarOcupante(const QString& AComputador)
{
    // Committed apart from FVez so waiting computers can read the name while the turn is still
    // held; an empty name stores NULL, and a longer one is cut to the column's 100 characters.
    Transaction gravacao(*FConexao);
    gravacao.start();
    Query q(*FConexao, QStringLiteral("UPDATE CONFIG_VERSAO_VEZ SET COMPUTADOR = :COMPUTADOR,"
                                      " DESDE = CURRENT_TIMESTAMP WHERE ID = 2"));
    q.setTransaction(&gravacao);
    if (AComputador.isEmpty())
        q.param(QStringLiteral("COMPUTADOR")).setNull();
    else
        q.param(QStringLiteral("COMPUTADOR")).setString(AComputador.left(100));
    q.execute();
    gravacao.commit();
}

bool TVezAtualizacao::Tomar(std::chrono::milliseconds AEsperaMaxima, const TAoEsperar& AAoEsperar)
{
    // Each call opens a new attachment; the lock on row 1 belongs to it, so a process that dies
    // loses the attachment and the server hands the turn on.
    FConexao = std::make_unique<Connection>();
    FConexao->open(FParams);
    PrepararTabela();
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        // A new transaction for each try; after a conflict it is rolled back and dropped, so FVez
        // is set only while it holds the lock or is trying to.
        FVez = std::make_unique<Transaction>(*FConexao);
        FVez->start();
        QElapsedTimer tentativa;
        tentativa.start();
        try {
            // This lock on row 1 is the turn itself. It lasts until FVez ends, which happens in
            // Liberar once the turn is taken.
            Query trava(*FConexao, QStringLiteral("SELECT ID FROM CONFIG_VERSAO_VEZ WHERE ID = 1 WITH LOCK"));
            trava.setTransaction(FVez.get());
            trava.open();
            trava.close();
            GravarOcupante(FComputador);
            Checkpoint::reach(QStringLiteral("atualizacao.vez"));
            return true;
        } catch (const DbError& erro) {
            FVez->rollback();
            FVez.reset();
            // Any other failure ends Tomar with the error; FVez is already reset, so Liberar only
            // closes the attachment.
            if (!erro.isLockConflict())
                throw;
        }
        FOcupante = LerOcupante();
        if (AAoEsperar)
            AAoEsperar(FOcupante);
        Checkpoint::reach(QStringLiteral("atualizacao.vez.esperando"));
        // Checked after the holder was told, so even a zero wait reports the holder once before
        // returning false.
        if (espera.elapsed() >= AEsperaMaxima.count())
            return false;
        // A conflict told at once (the holder committed meanwhile) is tried again a moment later.
        if (tentativa.elapsed() < 200)
            QThread::msleep(200);
    }
}

void TVezAtualizacao::Liberar()
{
    if (!FConexao)
        return;
    try {
        // The name is cleared while the lock is still held, so row 2 does not keep naming a
        // computer that gave the turn back; any failure here is logged, and closing the attachment
        // still follows.
        if (FVez && FVez->isActive()) {
            GravarOcupante(QString());
            FVez->commit();
        }
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("Atualização: devolver a vez"));
    }
    FVez.reset();
    try {
        FConexao->close();
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("Atualização: fechar a conexão da vez"));
    }
    FConexao.reset();
}
