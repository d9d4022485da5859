/*
 * Checks and locks a sale row in one statement. NoEstado runs a no-op UPDATE of VENDAS limited to
 * the listed STATUS values and reports whether exactly one row matched. Exigir turns a false into
 * an InvalidOperationError carrying MensagemMudou. The lock lasts for the caller's transaction.
 */
#include "pos/venda/TTravaVenda.h"

#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"

bool TTravaVenda::NoEstado(Connection& AConexao, int AIDVenda, const QStringList& AEstados)
{
    // A non-positive id or an empty state list returns false without touching the database; an
    // empty list would otherwise give an empty IN ().
    if (AIDVenda <= 0 || AEstados.isEmpty())
        return false;
    // One placeholder per state (:E0, :E1, …), so the states are bound as parameters and never
    // pasted into the SQL.
    QStringList marcas;
    for (qsizetype i = 0; i < AEstados.size(); ++i)
        marcas << QStringLiteral(":E%1").arg(i);
    // The update is the lock: a second writer waits for this transaction, then meets a conflict
    // and reads the row again.
    Query q(AConexao, QStringLiteral("UPDATE VENDAS SET STATUS = STATUS WHERE CODIGO = :V AND STATUS IN (%1)")
                          .arg(marcas.join(QStringLiteral(", "))));
    q.param(QStringLiteral("V")).setInteger(AIDVenda);
    for (qsizetype i = 0; i < AEstados.size(); ++i)
        q.param(QStringLiteral("E%1").arg(i)).setString(AEstados.at(i));
    TOrdemTravas::NomeandoVenda(AIDVenda, [&] { q.execute(); });
    // The count is 1 only when the row exists and holds one of the states. A deleted row and a
    // changed state both give 0.
    return q.rowsAffected() == 1;
}

void TTravaVenda::Exigir(Connection& AConexao, int AIDVenda, const QStringList& AEstados)
{
    if (!NoEstado(AConexao, AIDVenda, AEstados))
        throw InvalidOperationError(MensagemMudou(AIDVenda));
}

QString TTravaVenda::MensagemMudou(int AIDVenda)
{
    return QStringLiteral("A venda %1 mudou de situação em outra tela ou terminal: nada foi gravado.").arg(AIDVenda);
}
