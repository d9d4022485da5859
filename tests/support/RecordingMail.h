#pragma once

// A mail component for tests: Enviar keeps a copy of the message (files attached are read at that
// moment, so a file deleted afterwards can still be compared) instead of speaking SMTP, or raises
// the failure it was told to.
//
//     RecordingMail mail;
//     nfe.setMAIL(&mail);
//     ... nfe.NotasFiscais().Items(0).EnviarEmail(...);
//     ASSERT_EQ(mail.sent().size(), 1);

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/net/TFisMail.h"

class RecordingMail : public TFisMail
{
public:
    struct SentAttachment
    {
        QString name;
        QString path; // empty for bytes given in memory
        QByteArray data;
    };
    struct Message
    {
        QStringList to, cc, bcc, replyTo;
        QString subject, body, altBody;
        QList<SentAttachment> attachments;
    };

    using TFisMail::TFisMail;

    // Each later Enviar raises PlatformError with this text (after counting the attempt); an empty
    // optional sends again.
    void failWith(std::optional<QString> mensagem) { FFalha = std::move(mensagem); }
    [[nodiscard]] const QList<Message>& sent() const { return FEnviadas; }
    // Calls of Enviar, failed ones included.
    [[nodiscard]] int calls() const { return FChamadas; }

    void Enviar() override;

private:
    std::optional<QString> FFalha;
    QList<Message> FEnviadas;
    int FChamadas = 0;
};
