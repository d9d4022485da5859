#include "fiscal/emissao/TEnvioNFeEmCurso.h"

#include <QElapsedTimer>

#include <ibase.h>
#include <iberror.h>

#include "core/TVezVenda.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/TDateTime.h"

TVezDoEnvio::TVezDoEnvio(Connection& aConexao, int aVenda, const QString& aTerminal)
try : FVez(aConexao, aVenda, aTerminal, TVezVenda::TAcao::Transmissao) {
} catch (const EVendaEmConversa& e) {
    throw ETransmissaoEmCurso(e.mensagem());
}

void TEnvioNFeEmCurso::Aguardar(Connection& aConexao, int aVenda)
{
    // The row is made, committed on its own, by the first write or send that finds none: from the
    // draft's first save on, a write and the first send meet at one row, as every later send does.
    // Firebird answers a wait on the row with an update conflict when the holder (a send, another
    // write of the draft) commits: the holder is done, and the statement run again takes the row.
    // The statement alone is undone; the caller's transaction goes on.
    // A request to the authority holding the turn is told at once, naming its terminal.
    if (const QString emConversa = TVezVenda::EmConversa(aConexao, aVenda); !emConversa.isEmpty())
        throw ETransmissaoEmCurso(emConversa);
    constexpr int Tentativas = 5;
    int conflitos = 0;
    for (int vez = 0; vez < 2;) {
        Query q(aConexao, QStringLiteral("SELECT ID_VENDA FROM NFE_ENVIO_EM_CURSO WHERE ID_VENDA = :V WITH LOCK"));
        q.param(QStringLiteral("V")).setInteger(aVenda);
        try {
            q.open();
            const bool travada = !q.isEmpty();
            q.close();
            if (travada)
                return;
        } catch (const DbError& e) {
            if (e.hasCode(isc_update_conflict) && ++conflitos < Tentativas)
                continue;
            if (e.isLockConflict())
                throw ETransmissaoEmCurso(TVezVenda::MensagemOcupada(aConexao, aVenda));
            throw;
        }
        TVezVenda::CriarLinha(aConexao, aVenda);
        ++vez;
    }
    throw ETransmissaoEmCurso(TVezVenda::MensagemOcupada(aConexao, aVenda));
}
