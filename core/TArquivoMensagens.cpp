/*
 * Writes the daily message log one line at a time. The file name and the line's timestamp come
 * from one clock reading. A file that will not open, or any exception, becomes an entry in the log
 * manager's critical log under ERRO_LOG_MENSAGENS, so a call never raises.
 */
#include "core/TArquivoMensagens.h"

#include <QFile>

#include "core/TGerenciadorLog.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/paths/DataRoot.h"

namespace {

QString caminhoDoDia(const QDateTime& agora)
{
    return DataRoot::path(QStringLiteral("Logs/") + FormatDateTime(u"yyyy-mm-dd", agora)
                          + QStringLiteral("_sistema.log"));
}

} // namespace

void TArquivoMensagens::Acrescentar(const QString& APalavraTipo, const QString& AMensagem)
{
    try {
        // One reading serves both the name and the timestamp, so a line written across midnight
        // goes to the file of its own date.
        const QDateTime agora = Clock::now();
        DataRoot::folder(QStringLiteral("Logs"));
        QFile arquivo(caminhoDoDia(agora));
        // Append mode adds after the lines earlier calls wrote. When the open fails, the message
        // itself goes into the critical entry so it is not lost.
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) {
            TGerenciadorLog::GravarLogCritico(QStringLiteral("ERRO_LOG_MENSAGENS"),
                                              arquivo.fileName() + QStringLiteral(": ") + arquivo.errorString()
                                                  + QStringLiteral(" - ") + AMensagem);
            return;
        }
        const QString linha = Format(u"[%s] [%s] %s",
                                     {FormatDateTime(u"dd/mm/yyyy hh:nn:ss", agora), APalavraTipo,
                                      AMensagem});
        arquivo.write((linha + u'\n').toUtf8());
    } catch (...) {
        // A log that cannot be written must never stop a message; the fallback file keeps why.
        TGerenciadorLog::GravarLogCritico(QStringLiteral("ERRO_LOG_MENSAGENS"), FailureLog::currentExceptionText());
    }
}

QString TArquivoMensagens::Caminho()
{
    return caminhoDoDia(Clock::now());
}
