#pragma once

// The internet check of the services that go off-line, or refuse, without a connection: the
// counter's NFC-e, the NF-e wizard, the office's list of NFC-e. Its answer is
// TUtilitarios::CheckInternet's; a failed check is also a line of the system log
// ("SEM_INTERNET"), so that the day's documents issued off-line can be told why.

#include <QString>

namespace VerificacaoInternet {

// True when the connection of the internet check opens. When it does not, the system log says so
// with the service that asked (AServico, as "Form:"), the host and port, and the cause.
[[nodiscard]] bool Conectado(const QString& AServico);

} // namespace VerificacaoInternet
