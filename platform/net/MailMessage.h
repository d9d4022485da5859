#pragma once

// One e-mail as it goes on the wire: sender, recipients, subject, a body with an optional plain
// alternative, and attachments, written as an Internet message (RFC 5322) with MIME parts.
// Header text outside ASCII (an accented subject or sender name) goes as RFC 2047 encoded words
// in UTF-8; the bodies are UTF-8 and every part is Base64, so no line or byte limit of a relay
// can change them.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct MailAttachment
{
    QString name;    // the file name the recipient sees
    QByteArray data; // the exact bytes
};

struct MailMessage
{
    QString from;
    QString fromName;
    QStringList to;
    QStringList cc;
    QStringList bcc; // envelope only, never in a header
    QStringList replyTo;
    QString subject;
    // With an alternative, the body is HTML and the alternative its plain text; without one,
    // the body is plain text.
    QString body;
    QString altBody;
    QList<MailAttachment> attachments;

    // A control character (CR, LF, NUL, DEL, the C1 range, the Unicode line and paragraph
    // separators) anywhere in the text.
    [[nodiscard]] static bool hasControlCharacter(const QString& text);
    // An address that may go on a protocol line: not blank, no control character.
    [[nodiscard]] static bool validAddress(const QString& address);
    // Raises InvalidArgumentError naming (controls shown as "?") the first address of the sender,
    // recipients or reply-to that is not valid; toMime and SmtpClient::send call it first.
    void checkAddresses() const;

    // Every envelope recipient: To, then Cc, then Bcc.
    [[nodiscard]] QStringList recipients() const;
    // The message text with CRLF line ends. `date` goes into the Date header with its offset.
    // Raises as checkAddresses.
    [[nodiscard]] QByteArray toMime(const QDateTime& date) const;

    // A header value: the text itself when it is printable ASCII, else encoded words folded with
    // CRLF + blank so that no line passes 76 characters (`used` of them already taken on the
    // first line by the header's name), never splitting a character.
    [[nodiscard]] static QByteArray encodeHeaderText(const QString& text, int used = 0);
};
