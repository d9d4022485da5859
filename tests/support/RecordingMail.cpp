/*
 * Enviar counts every attempt before anything can fail, then raises the configured failure or
 * records a copy. Attachments given by path are read at that moment; an unreadable one raises
 * PlatformError and nothing is recorded.
 */
#include "tests/support/RecordingMail.h"

#include <QFile>

#include "platform/money/Errors.h"

void RecordingMail::Enviar()
{
    ++FChamadas;
    if (FFalha)
        throw PlatformError(*FFalha);
    Message m{addresses(), cc(), bcc(), replyTo(), subject(), body(), altBody(), {}};
    for (const Attachment& anexo : attachments()) {
        QByteArray dados = anexo.data;
        if (!anexo.path.isEmpty()) {
            QFile f(anexo.path);
            if (!f.open(QIODevice::ReadOnly))
                throw PlatformError(QStringLiteral("Anexo não encontrado: ") + anexo.path);
            dados = f.readAll();
        }
        m.attachments.append({anexo.name, anexo.path, dados});
    }
    FEnviadas.append(m);
}
