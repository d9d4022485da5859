/*
 * Locks a safe's row only while the safe is open and belongs to the company, in the caller's
 * transaction when one is given.
 */
#include "core/caixa/TTravaCofre.h"

#include "core/caixa/TOrdemTravas.h"
#include "platform/db/Query.h"

bool TTravaCofre::TravarAberto(Connection& AConexao, Transaction* ATransacao, int ACofre, int AEmpresa)
{
    Query trava(AConexao, QStringLiteral("SELECT CODIGO FROM COFRE\n"
                                         "WHERE CODIGO = :CODIGO AND ID_EMPRESA = :ID_EMPRESA AND STATUS = 'ABERTO'\n"
                                         "WITH LOCK"));
    if (ATransacao)
        trava.setTransaction(ATransacao);
    trava.param(QStringLiteral("CODIGO")).setInteger(ACofre);
    trava.param(QStringLiteral("ID_EMPRESA")).setInteger(AEmpresa);
    // No row means the safe is closed, missing or another company's. A lock conflict comes back
    // naming the safe.
    return TOrdemTravas::Nomeando(QStringLiteral("o cofre %1").arg(ACofre), [&] {
        trava.open();
        return !trava.eof();
    });
}
