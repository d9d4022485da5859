#pragma once

// Tests only: the client process id and program the next attachments report to the server, as
// another process's would be (a restarted computer's run given the same process id as its dead
// run). Nothing is forced until a test asks; 0 and an empty name give the process's own back.

#include <QString>

namespace ProcessoDoAnexo {

void forcarParaTestes(qint64 AProcessId, const QString& APrograma);

} // namespace ProcessoDoAnexo
