#pragma once

// An SMTP server inside the test process, on 127.0.0.1 at a port the system picks, speaking the
// real protocol: greeting, EHLO/HELO, STARTTLS (with the test PKI's server certificate), AUTH
// PLAIN and LOGIN, MAIL, RCPT, DATA, RSET, NOOP, QUIT; or TLS from the first byte. Each message
// accepted is stored whole (dot-unstuffed, without the final "."), with its envelope. Each
// connection runs on a thread of its own; the server stops when it is destroyed.
//
// Scriptable: the accepted account, whether STARTTLS is offered, a certificate from the CA
// nothing trusts, a refused AUTH with its text, and connections dropped when the DATA command
// arrives (before any byte of the message) or right after the final "." (the message stored,
// no reply sent).

#include <memory>
#include <mutex>

#include <QByteArray>
#include <QList>
#include <QString>

class LocalTcpServer;
class TestPki;

class LocalSmtpServer
{
public:
    enum class Mode { Plain, ImplicitTls };

    struct Message
    {
        QByteArray mailFrom;
        QList<QByteArray> rcptTo;
        QByteArray data;          // as received, dot-unstuffed, CRLF line ends, no final "."
        bool tls = false;         // the message travelled inside TLS
        QByteArray authUser;      // the account that logged in, or empty
    };

    LocalSmtpServer(TestPki& pki, Mode mode = Mode::Plain);
    ~LocalSmtpServer();
    LocalSmtpServer(const LocalSmtpServer&) = delete;
    LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

    [[nodiscard]] quint16 port() const;

    // Switches, read when a connection is accepted or a command arrives.
    void setCredentials(const QByteArray& user, const QByteArray& password); // AUTH offered and required
    void setOfferStartTls(bool on);   // default on (plain mode)
    void setUntrustedCa(bool on);     // certificate issued by the CA nothing trusts
    void refuseAuth(const QByteArray& reply); // e.g. "535 5.7.8 Credenciais invalidas"
    void dropAtData(int connections);         // the next N DATA commands close the connection
    void dropAfterFinalDot(int connections);  // the next N messages are stored, then the connection closes

    [[nodiscard]] QList<Message> messages() const;
    [[nodiscard]] int connections() const;
    // AUTH commands received before TLS was in place (credentials in clear).
    [[nodiscard]] int plaintextAuthAttempts() const;
    [[nodiscard]] int handshakeFailures() const;

    void stop();

private:
    class Sessao;
    void atender(int fd);

    TestPki& FPki;
    Mode FModo;
    mutable std::mutex FTrava;
    QByteArray FUsuario;
    QByteArray FSenha;
    bool FOfereceStartTls = true;
    bool FCaNaoConfiavel = false;
    QByteArray FRecusaAuth;
    int FQuedasNoData = 0;
    int FQuedasAposPonto = 0;
    QList<Message> FMensagens;
    int FAuthEmClaro = 0;
    int FFalhasHandshake = 0;
    std::unique_ptr<LocalTcpServer> FTcp; // last: its connections use everything above
};
