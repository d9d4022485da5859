#pragma once

// The daily message log: every message, answer and handled failure of the message services as
// one line of <data root>/Logs/yyyy-mm-dd_sistema.log. Not the log manager's files.

#include <QString>

class TArquivoMensagens
{
public:
    TArquivoMensagens() = delete;

    // Appends "[dd/mm/yyyy hh:nn:ss] [<APalavraTipo>] <AMensagem>" and an LF, UTF-8, opening and
    // closing the file for this one line. Every failure is swallowed.
    static void Acrescentar(const QString& APalavraTipo, const QString& AMensagem);
    // The file of the current day.
    [[nodiscard]] static QString Caminho();
};
