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

// True once an attachment of ALado runs a statement matching ACondicao (on S.MON$SQL_TEXT, its
// parameters :T0, :T1 ... bound to ATrechos in order).
inline bool EsperarOnde(Connection& AMonitor, const TLado& ALado, const QString& ACondicao, const QStringList& ATrechos)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS S"
                                 " JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID"
                                 " WHERE S.MON$STATE = 1 AND S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    sql += ALado.anexo > 0 ? QStringLiteral(" AND S.MON$ATTACHMENT_ID = :QUEM") : QStringLiteral(" AND A.MON$REMOTE_PID = :QUEM");
    if (!ACondicao.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(ACondicao);
    const QDeadlineTimer prazo(std::chrono::minutes(3));
    while (!prazo.hasExpired()) {
        // The monitoring tables are a snapshot of their transaction: a new one each time.
        Transaction t(AMonitor, Transaction::Mode::ReadOnly);
        t.start();
        Query q(AMonitor, sql);
        q.setTransaction(&t);
        q.param(QStringLiteral("QUEM")).setInteger(static_cast<int>(ALado.anexo > 0 ? ALado.anexo : ALado.pid));
        for (qsizetype i = 0; i < ATrechos.size(); ++i)
            q.param(QStringLiteral("T%1").arg(i)).setString(ATrechos.at(i));
        q.open();
        const bool esperando = q.field(0).asInteger() > 0;
        q.close();
        t.commit();
        if (esperando)
            return true;
        QThread::msleep(20);
    }
    return false;
}

inline bool Esperar(Connection& AMonitor, const TLado& ALado, const QStringList& ATrechos, const QString& AUniao)
{
    QStringList textos;
    for (qsizetype i = 0; i < ATrechos.size(); ++i)
        textos << QStringLiteral("S.MON$SQL_TEXT CONTAINING :T%1").arg(i);
    return EsperarOnde(AMonitor, ALado, textos.join(AUniao), ATrechos);
}

} // namespace detalhe

// True once an attachment of ALado (never AMonitor's own) runs a statement whose text holds each
// of ATrechos (e.g. {"FROM CAIXA", "WITH LOCK"}, {"UPDATE VENDAS"}); false when it never does
// within minutes (the caller's assertion tells it). AMonitor is any free attachment of the same
// database whose user sees every attachment, as the server's administrator does.
inline bool Esperar(Connection& AMonitor, const TLado& ALado, const QStringList& ATrechos)
{
    return detalhe::Esperar(AMonitor, ALado, ATrechos, QStringLiteral(" AND "));
}

// As Esperar, for a statement whose text holds one of AAlternativas: the side meets the held row
// by whichever statement its path takes first (a lock, an update).
inline bool EsperarAlgum(Connection& AMonitor, const TLado& ALado, const QStringList& AAlternativas)
{
    return detalhe::Esperar(AMonitor, ALado, AAlternativas, QStringLiteral(" OR "));
}

// The lock statement of a row of `tabela` ("SELECT ... FROM VENDAS ... WITH LOCK").
inline bool EsperarTravar(Connection& AMonitor, const TLado& ALado, const QString& tabela)
{
    return Esperar(AMonitor, ALado, {QStringLiteral("FROM ") + tabela, QStringLiteral("WITH LOCK")});
}

// A sale's row met either way a path takes it: its lock ("SELECT ... FROM VENDAS ... WITH LOCK")
// or an update of it ("UPDATE VENDAS SET CODIGO = CODIGO ...").
inline bool EsperarNaVenda(Connection& AMonitor, const TLado& ALado)
{
    return detalhe::EsperarOnde(AMonitor, ALado,
                                QStringLiteral("S.MON$SQL_TEXT CONTAINING :T0 OR (S.MON$SQL_TEXT CONTAINING :T1 AND "
                                               "S.MON$SQL_TEXT CONTAINING :T2)"),
                                {QStringLiteral("UPDATE VENDAS"), QStringLiteral("FROM VENDAS"), QStringLiteral("WITH LOCK")});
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
