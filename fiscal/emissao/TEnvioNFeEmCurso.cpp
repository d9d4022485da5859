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

namespace {

const QString MensagemOcupada = QStringLiteral(
    "A NF-e desta venda está sendo transmitida ou alterada em outro terminal. Aguarde o fim da operação e tente "
    "de novo.");

} // namespace

TEnvioNFeEmCurso::TEnvioNFeEmCurso(Connection& aConexao, int aVenda, const QString& aTerminal)
    : FTransacao(aConexao)
{
    TVezVenda::CriarLinha(aConexao, aVenda);
    const qint64 limite = qint64(qMax(1, aConexao.params().lockTimeoutSeconds)) * 1000;
    // A save that held the turn and committed answers a conflict at once: the turn is asked again.
    constexpr int Tentativas = 5;
    for (int vez = 1;; ++vez) {
        QElapsedTimer relogio;
        relogio.start();
        FTransacao.start();
        try {
            Query q(aConexao, QStringLiteral("UPDATE NFE_ENVIO_EM_CURSO SET TERMINAL = :TERMINAL, INICIO = :INICIO "
                                             "WHERE ID_VENDA = :V"));
            q.setTransaction(&FTransacao);
            q.param(QStringLiteral("TERMINAL")).setString(aTerminal.left(60));
            q.param(QStringLiteral("INICIO")).setDateTime(TDateTime::fromDateTime(Clock::now()));
            q.param(QStringLiteral("V")).setInteger(aVenda);
            q.execute();
            // The other terminals that meet this turn are told who holds it.
            TVezVenda::RegistrarDono(aConexao, aVenda, aTerminal, TVezVenda::TAcao::Transmissao);
            return;
        } catch (const DbError& e) {
            FTransacao.rollback();
            if (!e.isLockConflict())
                throw;
            if (vez >= Tentativas || relogio.elapsed() >= limite)
                throw ETransmissaoEmCurso(MensagemOcupada);
        }
    }
}

TEnvioNFeEmCurso::~TEnvioNFeEmCurso()
{
    if (FTransacao.isActive()) {
        try {
            FTransacao.rollback();
        } catch (...) {
            // The attachment's end gives the turn back as well; the failure goes to the log.
            FailureLog::reportCurrent(QStringLiteral("Transmissão de NF-e: devolver a vez"));
        }
    }
}

void TEnvioNFeEmCurso::Aguardar(Connection& aConexao, int aVenda)
{
    // The row is made, committed on its own, by the first write or send that finds none: from the
    // draft's first save on, a write and the first send meet at one row, as every later send does.
    // Firebird answers a wait on the row with an update conflict when the holder (a send, another
    // write of the draft) commits: the holder is done, and the statement run again takes the row.
    // The statement alone is undone; the caller's transaction goes on.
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
                throw ETransmissaoEmCurso(MensagemOcupada);
            throw;
        }
        TVezVenda::CriarLinha(aConexao, aVenda);
        ++vez;
    }
    throw ETransmissaoEmCurso(MensagemOcupada);
}
