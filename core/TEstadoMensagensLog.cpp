/*
 * Owners form a stack: each constructor remembers the current owner and takes its place; each
 * destructor flushes the buffer and restores the previous one.
 */
#include "core/TEstadoMensagensLog.h"

namespace {

TEstadoMensagensLog* g_atual = nullptr;

} // namespace

TEstadoMensagensLog::TEstadoMensagensLog() : FAnterior(g_atual)
{
    g_atual = this;
}

TEstadoMensagensLog::~TEstadoMensagensLog()
{
    TGerenciadorLog::FlushLogs();
    g_atual = FAnterior;
}

TEstadoMensagensLog* TEstadoMensagensLog::Atual()
{
    return g_atual;
}
