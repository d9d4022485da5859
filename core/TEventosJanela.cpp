/*
 * Skips event processing while dmConexao's connection is in a transaction; without dmConexao it
 * always processes.
 */
#include "core/TEventosJanela.h"

#include "core/TdmConexao.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessagePresenter.h"

void TEventosJanela::Processar()
{
    if (dmConexao && dmConexao->DBConexao.inTransaction())
        return;
    MessagePresenter::current().processEvents();
}
