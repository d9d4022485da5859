/*
 * Runs a posting again after a lock conflict that came back quickly. Each attempt is timed on its
 * own clock, and any other failure propagates unchanged.
 */
#include "platform/db/RetryOnConflict.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

bool retryOnConflict(Connection& conexao, const std::function<bool()>& postagem, int tentativas)
{
    if (conexao.inTransaction())
        return postagem();
    // Example: a lockTimeoutSeconds of 0 still gives a limit of 1000 ms.
    const qint64 limite = qint64(qMax(1, conexao.params().lockTimeoutSeconds)) * 1000;
    for (int vez = 1;; ++vez) {
        QElapsedTimer relogio;
        relogio.start();
        try {
            return postagem();
        } catch (const DbError& e) {
            if (!e.isLockConflict() || vez >= tentativas || relogio.elapsed() >= limite)
                throw;
        }
    }
}
