#pragma once

// The process-wide state of the message service and the log manager: the message settings, the
// log settings and the log manager's line buffer. One owner is made at program start (tests make
// one per test) and destroyed at its end; its destruction writes the buffer out. Without an
// owner the settings read as their defaults and each log line is written at once.

#include <mutex>
#include <vector>

#include <QString>

#include "core/TGerenciadorLog.h"
#include "core/TSistemaMensagens.h"

class TEstadoMensagensLog
{
public:
    // A file line waiting in the buffer; the path is kept apart from the line.
    struct TLinhaPendente
    {
        QString Caminho;
        QString Linha;
    };

    // Default settings and an empty buffer; becomes the current owner.
    TEstadoMensagensLog();
    // Writes the buffer out (FlushLogs) and gives the place back to the previous owner.
    ~TEstadoMensagensLog();
    TEstadoMensagensLog(const TEstadoMensagensLog&) = delete;
    TEstadoMensagensLog& operator=(const TEstadoMensagensLog&) = delete;

    // The current owner, or nullptr.
    [[nodiscard]] static TEstadoMensagensLog* Atual();

    TConfigMensagem ConfigMensagem = TConfigMensagem::Padrao();

    // The log settings and the buffer are read and changed only under Trava.
    std::recursive_mutex Trava;
    TConfigLog ConfigLog = TConfigLog::Padrao();
    std::vector<TLinhaPendente> Buffer;

private:
    TEstadoMensagensLog* FAnterior = nullptr;
};
