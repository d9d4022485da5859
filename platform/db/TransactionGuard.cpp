/*
 * Starts the given transaction, or the connection's default one, only when it is not already
 * active, and remembers that. Commit and rollback then touch only a transaction this guard
 * started.
 */
#include "platform/db/TransactionGuard.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/money/FailureLog.h"

TransactionGuard::TransactionGuard(Connection& conexao) : TransactionGuard(conexao.defaultTransaction())
{
}

TransactionGuard::TransactionGuard(Transaction& transacao) : FTransacao(transacao)
{
    if (!FTransacao.isActive()) {
        FTransacao.start();
        FIniciou = true;
    }
}

TransactionGuard::~TransactionGuard()
{
    // isActive() skips a transaction that something else has already ended.
    if (FIniciou && !FConfirmada && FTransacao.isActive()) {
        try {
            FTransacao.rollback();
        } catch (const DbError& erro) {
            // Nothing was committed; the server rolls back what a dead attachment left.
            FailureLog::report(QStringLiteral("TransactionGuard: rollback"), erro.mensagem());
        }
    }
}

void TransactionGuard::commit()
{
    // A joined transaction, or a second call after a commit, does nothing.
    if (!FIniciou || FConfirmada)
        return;
    FTransacao.commit();
    FConfirmada = true;
}
