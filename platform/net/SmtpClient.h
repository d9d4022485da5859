#pragma once

// Sends a MailMessage to an SMTP server through libcurl, under the program's TLS rules: peer
// and host verified, TLS 1.2 or later, the extra certificate-authority file trusted besides the
// system store, no proxy from the environment. TLS from the first byte (implicit, usually port
// 465) or by STARTTLS after the greeting.
//
// A login (AUTH) is made only when a password is set: with a user name and no password the
// message goes without one, to a server that asks for none (one that does refuses the sender, and
// that refusal is the failure). Credentials never cross unencrypted: with a password, a server
// reached without TLS must offer STARTTLS, else the send fails before AUTH. A failure before the message was handed over whole
// is tried again up to the attempts; once the final "." went out the message may have been
// accepted, so it is never sent again. The password appears in no text this class produces.

#include <QString>

#include "platform/money/Errors.h"

struct MailMessage;

class SmtpClient
{
public:
    enum class Security {
        None,        // plain, upgraded by STARTTLS when a login is made
        ImplicitTls, // TLS from the first byte
        StartTls,    // STARTTLS required
    };

    struct Options
    {
        QString host;
        int port = 25;
        Security security = Security::None;
        QString username;
        QString password;
        QString caFile;          // PEM file trusted besides the system store
        int timeoutMs = 30000;   // connection, each server reply, and a stalled transfer
        int attempts = 1;        // values below 1 count as 1
    };

    // A failed send: the readable text, and whether sending again later may deliver it without
    // ever delivering it twice (the connection failed before the message went out whole, and
    // the server refused nothing for good).
    class SendError : public PlatformError
    {
    public:
        SendError(const QString& text, bool retryable) : PlatformError(text), FRetryable(retryable) {}
        [[nodiscard]] bool retryable() const { return FRetryable; }

    private:
        bool FRetryable;
    };

    // Raises SendError with a readable Portuguese text naming the server and, when it answered,
    // its last reply; InvalidArgumentError for a message or server that cannot be sent to.
    static void send(const Options& options, const MailMessage& message);
    // Whether a send logs in: a user name and a password are both set.
    [[nodiscard]] static bool usaLogin(const Options& options);
};
