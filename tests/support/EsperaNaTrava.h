#pragma once

// For the race tests on the shop's server: the two sides of a race are ordered by the rows they
// hold, never by the clock. One side holds a row (stopped at a checkpoint, or in a transaction of
// its own); the test waits until the other side's statement runs on that row, as the monitoring
// tables show it (a condition waited for with a generous bound, never a pause that hopes), and
// only then lets the holder go on. The waiting side's lock wait is set for the test: long when the
// holder is let go and the waiter must outlast its commit on a loaded machine; short when the
// holder stays held and the test checks what the program gives once that wait runs out.

#include <chrono>

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace EsperaNaTrava {

// A lock wait long enough for a holder's commit on a machine whose every core is busy; a test
// whose holder is let go never waits it out.
constexpr int Longa = 60;
// A lock wait for a side that meets a row held until it gives up: it runs out in a second.
constexpr int Curta = 1;

// Who waits: the attachments of process `pid` (MON$REMOTE_PID; another program of the test), or
// attachment `anexo` (CURRENT_CONNECTION of a connection of this process).
struct TLado
{
    qint64 pid = 0;
    qint64 anexo = 0;
};

inline TLado DoProcesso(qint64 pid)
{
    return TLado{pid, 0};
}

// The attachment of AConexao as the monitoring tables name it.
inline qint64 Anexo(Connection& AConexao)
{
    Query q(AConexao, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    q.open();
    return q.field(0).asInteger();
}

inline TLado DoAnexo(Connection& AConexao)
{
    return TLado{0, Anexo(AConexao)};
}

namespace detalhe {

// The side's statements that run now (never AMonitor's own): by the attachment, or by the
// attachments of a process.
inline QString DoLado(const TLado& ALado)
{
    return QStringLiteral("SELECT S.MON$STATEMENT_ID, S.MON$STAT_ID FROM MON$STATEMENTS S"
                          " JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID"
                          " WHERE S.MON$STATE = 1 AND S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND ") +
           (ALado.anexo > 0 ? QStringLiteral("S.MON$ATTACHMENT_ID = %1") : QStringLiteral("A.MON$REMOTE_PID = %1"))
               .arg(ALado.anexo > 0 ? ALado.anexo : ALado.pid);
}

// The first column of every row of ASql, read in a transaction of its own: the monitoring tables
// are a snapshot of their transaction, so each look starts a new one.
inline QStringList Tabelas(Connection& AMonitor, const QString& ASql)
{
    Transaction t(AMonitor, Transaction::Mode::ReadOnly);
    t.start();
    Query q(AMonitor, ASql);
    q.setTransaction(&t);
    q.open();
    QStringList tabelas;
    while (!q.eof()) {
        tabelas << q.field(0).asString();
        q.next();
    }
    q.close();
    t.commit();
    return tabelas;
}

// The tables on whose rows a running statement of ALado has waited: the engine counts a record
// wait (MON$RECORD_WAITS) on the table when the statement meets a row another transaction holds
// and waits for it, whether by a lock (SELECT ... WITH LOCK, one row or several in order), an
// update, a delete, or an insert whose unique key meets another's uncommitted row, in the
// statement itself or in a procedure or trigger it runs (MON$CALL_STACK). A driver stopped at a
// checkpoint reaches its row only once ProgramaDriver::continuar has handed it the line.
inline QStringList TabelasEsperadas(Connection& AMonitor, const TLado& ALado)
{
    const QString sql =
        QStringLiteral("SELECT DISTINCT TRIM(T.MON$TABLE_NAME) FROM MON$TABLE_STATS T"
                       " JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID"
                       " WHERE R.MON$RECORD_WAITS > 0 AND T.MON$STAT_ID IN ("
                       " SELECT L.MON$STAT_ID FROM (%1) L"
                       " UNION ALL SELECT C.MON$STAT_ID FROM MON$CALL_STACK C WHERE C.MON$STATEMENT_ID IN"
                       " (SELECT L2.MON$STATEMENT_ID FROM (%1) L2))")
            .arg(DoLado(ALado));
    return Tabelas(AMonitor, sql);
}

// The tables of which an attachment of ADono holds rows now: its running transactions locked,
// updated, deleted or inserted rows of them (MON$RECORD_LOCKS, _UPDATES, _DELETES, _INSERTS; a
// row inserted and not committed holds its unique keys).
inline QStringList TabelasPresas(Connection& AMonitor, const TLado& ADono)
{
    const QString sql =
        QStringLiteral("SELECT DISTINCT TRIM(T.MON$TABLE_NAME) FROM MON$TABLE_STATS T"
                       " JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID"
                       " WHERE R.MON$RECORD_LOCKS + R.MON$RECORD_UPDATES + R.MON$RECORD_DELETES"
                       " + R.MON$RECORD_INSERTS > 0"
                       " AND T.MON$STAT_ID IN (SELECT X.MON$STAT_ID FROM MON$TRANSACTIONS X"
                       " JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = X.MON$ATTACHMENT_ID"
                       " WHERE X.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND ") +
        (ADono.anexo > 0 ? QStringLiteral("X.MON$ATTACHMENT_ID = %1)") : QStringLiteral("A.MON$REMOTE_PID = %1)"))
            .arg(ADono.anexo > 0 ? ADono.anexo : ADono.pid);
    return Tabelas(AMonitor, sql);
}

} // namespace detalhe

// True when a running statement of ALado waits now on a row of a table whose rows ADono holds
// (one look, no waiting): for a helper that lets ADono go once the other side either waits on it
// or has finished without meeting its rows.
inline bool EsperaPeloDono(Connection& AMonitor, const TLado& ALado, const TLado& ADono)
{
    const QStringList esperadas = detalhe::TabelasEsperadas(AMonitor, ALado);
    if (esperadas.isEmpty())
        return false;
    for (const QString& tabela : detalhe::TabelasPresas(AMonitor, ADono))
        if (esperadas.contains(tabela))
            return true;
    return false;
}

// True once a running statement of ALado (never AMonitor's own) waits on a row of one of
// ATabelas that another transaction holds, as the engine counts it (see TabelasEsperadas): the
// table by its exact name (VENDAS is not VENDAS_EM_CONVERSA), whatever the statement's text. The
// row is the one the holding side holds of that table: a test holds one row of it, or names in a
// comment which of its rows the side meets first. False when it never does within minutes (the
// caller's assertion tells it). AMonitor is any free attachment of the same database whose user
// sees every attachment, as the server's administrator does.
inline bool EsperarNaLinha(Connection& AMonitor, const TLado& ALado, const QStringList& ATabelas)
{
    const QDeadlineTimer prazo(std::chrono::minutes(3));
    while (!prazo.hasExpired()) {
        const QStringList esperadas = detalhe::TabelasEsperadas(AMonitor, ALado);
        for (const QString& tabela : ATabelas)
            if (esperadas.contains(tabela))
                return true;
        QThread::msleep(20);
    }
    return false;
}

inline bool EsperarNaLinha(Connection& AMonitor, const TLado& ALado, const QString& ATabela)
{
    return EsperarNaLinha(AMonitor, ALado, QStringList{ATabela});
}

// True once a running statement of ALado waits on ATabela while an attachment of ADono holds rows
// of it: for a side that meets, in a unique key, a row ADono inserted or changed and has not
// committed (the row is ADono's, whatever row of the table ALado itself writes). False when it
// never does within minutes.
inline bool EsperarNaChave(Connection& AMonitor, const TLado& ALado, const TLado& ADono, const QString& ATabela)
{
    const QDeadlineTimer prazo(std::chrono::minutes(3));
    while (!prazo.hasExpired()) {
        if (detalhe::TabelasEsperadas(AMonitor, ALado).contains(ATabela)
            && detalhe::TabelasPresas(AMonitor, ADono).contains(ATabela))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// A sale's row (VENDAS), met by its lock or an update of it; never the sale's turn
// (VENDAS_EM_CONVERSA), which a path takes before the sale.
inline bool EsperarNaVenda(Connection& AMonitor, const TLado& ALado)
{
    return EsperarNaLinha(AMonitor, ALado, QStringLiteral("VENDAS"));
}

// AConexao opened again on AParametros with a lock wait of ASegundos (Longa or Curta).
inline void Reabrir(Connection& AConexao, ConnectionParams AParametros, int ASegundos)
{
    AParametros.lockTimeoutSeconds = ASegundos;
    if (AConexao.isOpen())
        AConexao.close();
    AConexao.open(AParametros);
}

// AParametros with a lock wait of ASegundos, for a connection of its own.
inline ConnectionParams ComEspera(ConnectionParams AParametros, int ASegundos)
{
    AParametros.lockTimeoutSeconds = ASegundos;
    return AParametros;
}

} // namespace EsperaNaTrava
