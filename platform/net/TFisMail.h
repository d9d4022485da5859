#pragma once

// The e-mail component the fiscal engine sends documents through: SMTP server and account, sender,
// the message being composed (recipients, copies, blind copies, reply-to addresses, subject, an
// HTML or plain body with its plain alternative, attachments from files or from memory) and one
// call that sends it. The NF-e data module copies the company's SMTP settings into it; the engine
// component links to it without owning it.
//
// Enviar speaks SMTP through SmtpClient under the program's TLS rules (tests derive from this
// class to record the message instead). The password never appears in a text this class produces.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TFisMail : public QObject
{
    Q_OBJECT

public:
    // One attachment: a file on disk (path, name = its file name) or bytes in memory under a name.
    struct Attachment
    {
        QString name;
        QString path;    // empty for bytes in memory
        QByteArray data; // empty for a file
    };

    explicit TFisMail(QObject* parent = nullptr);
    ~TFisMail() override;

    // Server and account.
    [[nodiscard]] const QString& Host() const { return FHost; }
    void setHost(const QString& v) { FHost = v; }
    // As text, the way the settings hold it ("25", "465", "587").
    [[nodiscard]] const QString& Port() const { return FPort; }
    void setPort(const QString& v) { FPort = v; }
    [[nodiscard]] const QString& Username() const { return FUsername; }
    void setUsername(const QString& v) { FUsername = v; }
    [[nodiscard]] const QString& Password() const { return FPassword; }
    void setPassword(const QString& v) { FPassword = v; }
    // Implicit TLS from the first byte (SetSSL) or STARTTLS after the greeting (SetTLS).
    [[nodiscard]] bool SSL() const { return FSSL; }
    void SetSSL(bool v) { FSSL = v; }
    [[nodiscard]] bool TLS() const { return FTLS; }
    void SetTLS(bool v) { FTLS = v; }
    // PEM file of certificate authorities trusted besides the system store (the same setting as
    // the fiscal engine's), and the time limit of the connection and of each server reply.
    [[nodiscard]] const QString& caFile() const { return FCaFile; }
    void setCaFile(const QString& v) { FCaFile = v; }
    [[nodiscard]] int timeoutMs() const { return FTimeoutMs; }
    void setTimeoutMs(int v) { FTimeoutMs = v; }
    // Deferred: Enviar hands the message (attachments read at that moment) to the background
    // outbox (MailOutbox) and returns at once; a failure is logged there and tried again later,
    // never raised to the caller. The counter sends this way, so that no sale waits for the mail.
    [[nodiscard]] bool deferred() const { return FDeferred; }
    void setDeferred(bool v) { FDeferred = v; }
    // Sending attempts of one message (3); values below 1 count as 1. Only a failure before the
    // whole message went out is tried again: the customer never gets an invoice twice.
    [[nodiscard]] int attempts() const { return FAttempts; }
    void setAttempts(int v) { FAttempts = v < 1 ? 1 : v; }

    // Sender.
    [[nodiscard]] const QString& From() const { return FFrom; }
    void setFrom(const QString& v) { FFrom = v; }
    [[nodiscard]] const QString& FromName() const { return FFromName; }
    void setFromName(const QString& v) { FFromName = v; }

    // The message. Blank addresses are not added.
    void addAddress(const QString& address);
    void addCC(const QString& address);
    void addBCC(const QString& address);
    void addReplyTo(const QString& address);
    [[nodiscard]] const QStringList& addresses() const { return FTo; }
    [[nodiscard]] const QStringList& cc() const { return FCC; }
    [[nodiscard]] const QStringList& bcc() const { return FBCC; }
    [[nodiscard]] const QStringList& replyTo() const { return FReplyTo; }

    [[nodiscard]] const QString& subject() const { return FSubject; }
    void setSubject(const QString& v) { FSubject = v; }
    // The body (may hold HTML) and its plain-text alternative.
    [[nodiscard]] const QString& body() const { return FBody; }
    void setBody(const QString& v) { FBody = v; }
    [[nodiscard]] const QString& altBody() const { return FAltBody; }
    void setAltBody(const QString& v) { FAltBody = v; }

    // A file, read when the message is sent, named after its file name unless a name is given.
    void addAttachment(const QString& path, const QString& name = {});
    // Bytes under a name.
    void addAttachment(const QString& name, const QByteArray& data);
    void clearAttachments() { FAttachments.clear(); }
    [[nodiscard]] const QList<Attachment>& attachments() const { return FAttachments; }

    // Empties the message (addresses, subject, bodies, attachments); the server, account and
    // sender stay.
    void Clear();

    // Sends the message: implicit TLS with SetSSL, STARTTLS with SetTLS, and STARTTLS anyway when
    // it logs in, which it does when a password is set (credentials never cross in clear; a user
    // name without a password sends without a login). An empty port is 465 with SetSSL,
    // else 25. Raises PlatformError with a readable text on failure (deferred: only for what is
    // wrong before sending, such as the port, the sender, an attachment or an address holding a
    // control character).
    virtual void Enviar();

private:
    QString FHost;
    QString FPort = QStringLiteral("25");
    QString FUsername;
    QString FPassword;
    bool FSSL = false;
    bool FTLS = false;
    int FAttempts = 3;
    bool FDeferred = false;
    QString FFrom;
    QString FFromName;
    QStringList FTo;
    QStringList FCC;
    QStringList FBCC;
    QStringList FReplyTo;
    QString FSubject;
    QString FBody;
    QString FAltBody;
    QList<Attachment> FAttachments;
    QString FCaFile;
    int FTimeoutMs = 30000;
};
