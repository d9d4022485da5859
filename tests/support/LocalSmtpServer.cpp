/*
 * Runs an SMTP session on each connection that LocalTcpServer accepts. atender builds a TLS server
 * context from the TestPki pair chosen for that connection and wraps the socket in a Sessao. It
 * answers commands line by line until QUIT, a scripted drop, a failed handshake or the end of the
 * connection. The setters and counters share state with the connection threads under FTrava. The
 * account, the refusal and the STARTTLS switch are copied on every command; the certificate choice
 * is copied once per connection. Accepted messages are appended to FMensagens, and messages
 * returns a copy of them.
 */
#include "LocalSmtpServer.h"

#include <QFile>

#include <sys/socket.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "LocalTcpServer.h"
#include "TestPki.h"
#include "platform/crypto/CryptoInit.h"

// One connection: the socket, TLS once it is in place, and a line reader over either.
class LocalSmtpServer::Sessao
{
public:
    Sessao(int fd, SSL_CTX* ctx) : FFd(fd), FCtx(ctx) {}
    ~Sessao()
    {
        // When TLS was set up, SSL_shutdown sends a close_notify before the SSL is freed.
        // ERR_clear_error leaves this thread's OpenSSL error queue empty.
        if (FSsl) {
            SSL_shutdown(FSsl);
            SSL_free(FSsl);
        }
        ERR_clear_error();
    }

    bool iniciarTls()
    {
        // On a failed handshake the SSL is freed and FSsl stays null, so the session stays in
        // plain text and tls() returns false.
        FSsl = SSL_new(FCtx);
        SSL_set_fd(FSsl, FFd);
        if (SSL_accept(FSsl) != 1) {
            SSL_free(FSsl);
            FSsl = nullptr;
            return false;
        }
        // Bytes read before the handshake are discarded, so commands a client sent in clear after
        // STARTTLS are never run inside TLS.
        FBuffer.clear();
        return true;
    }
    [[nodiscard]] bool tls() const { return FSsl != nullptr; }

    bool enviar(const QByteArray& linha)
    {
        const QByteArray dados = linha + "\r\n";
        if (FSsl)
            return SSL_write(FSsl, dados.constData(), static_cast<int>(dados.size())) > 0;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A short send counts as a failure.
        return ::send(FFd, dados.constData(), static_cast<size_t>(dados.size()), MSG_NOSIGNAL) == dados.size();
    }

    // The next line without its CRLF; false when the connection ended.
    bool lerLinha(QByteArray& linha)
    {
        for (;;) {
            // Whole lines are served from FBuffer first. A new read happens only when no CRLF is
            // buffered, and a bare LF never ends a line.
            const qsizetype fim = FBuffer.indexOf("\r\n");
            if (fim >= 0) {
                linha = FBuffer.left(fim);
                FBuffer.remove(0, fim + 2);
                return true;
            }
            char buf[8192];
            const int n = FSsl ? SSL_read(FSsl, buf, sizeof buf) : static_cast<int>(::recv(FFd, buf, sizeof buf, 0));
            // A zero return, an error, or the receive timeout that LocalTcpServer sets on the
            // socket all end the session as a closed connection.
            if (n <= 0)
                return false;
            FBuffer.append(buf, n);
        }
    }

private:
    int FFd;
    SSL_CTX* FCtx;
    SSL* FSsl = nullptr;
    QByteArray FBuffer;
};

namespace {

QByteArray endereco(const QByteArray& argumento)
{
    // Takes what lies between the first '<' and the last '>': " <a@b> SIZE=10" gives "a@b".
    // Without brackets it returns the whole argument trimmed, parameters included.
    const qsizetype a = argumento.indexOf('<');
    const qsizetype b = argumento.lastIndexOf('>');
    return a >= 0 && b > a ? argumento.mid(a + 1, b - a - 1) : argumento.trimmed();
}

} // namespace

LocalSmtpServer::LocalSmtpServer(TestPki& pki, Mode mode) : FPki(pki), FModo(mode)
{
    // The OpenSSL setup and both certificate pairs are requested here, on the constructing thread,
    // before LocalTcpServer starts accepting connections.
    CryptoInit::openSsl();
    FPki.servidor();
    FPki.servidorCaNaoConfiavel();
    FTcp = std::make_unique<LocalTcpServer>([this](int fd) { atender(fd); });
}

LocalSmtpServer::~LocalSmtpServer()
{
    // stop joins every connection thread before the members those threads use are destroyed.
    stop();
}

void LocalSmtpServer::setCredentials(const QByteArray& user, const QByteArray& password)
{
    std::lock_guard<std::mutex> g(FTrava);
    FUsuario = user;
    FSenha = password;
}

void LocalSmtpServer::setOfferStartTls(bool on)
{
    std::lock_guard<std::mutex> g(FTrava);
    FOfereceStartTls = on;
}

void LocalSmtpServer::setUntrustedCa(bool on)
{
    std::lock_guard<std::mutex> g(FTrava);
    FCaNaoConfiavel = on;
}

void LocalSmtpServer::refuseAuth(const QByteArray& reply)
{
    std::lock_guard<std::mutex> g(FTrava);
    FRecusaAuth = reply;
}

void LocalSmtpServer::dropAtData(int connections)
{
    std::lock_guard<std::mutex> g(FTrava);
    FQuedasNoData = connections;
}

void LocalSmtpServer::dropAfterFinalDot(int connections)
{
    std::lock_guard<std::mutex> g(FTrava);
    FQuedasAposPonto = connections;
}

QList<LocalSmtpServer::Message> LocalSmtpServer::messages() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FMensagens;
}

quint16 LocalSmtpServer::port() const
{
    return FTcp->port();
}

int LocalSmtpServer::connections() const
{
    return FTcp->connections();
}

int LocalSmtpServer::plaintextAuthAttempts() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FAuthEmClaro;
}

int LocalSmtpServer::handshakeFailures() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FFalhasHandshake;
}

void LocalSmtpServer::stop()
{
    FTcp->stop();
}

void LocalSmtpServer::atender(int fd)
{

    bool naoConfiavel = false;
    {
        std::lock_guard<std::mutex> g(FTrava);
        // The certificate choice is read once at the start of a connection, so setUntrustedCa
        // affects only connections handled after it.
        naoConfiavel = FCaNaoConfiavel;
    }
    const TestPki::ParPem par = naoConfiavel ? FPki.servidorCaNaoConfiavel() : FPki.servidor();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // Clients offering nothing newer than TLS 1.1 fail the handshake.
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_use_certificate_chain_file(ctx, QFile::encodeName(par.certificado).constData());
    SSL_CTX_use_PrivateKey_file(ctx, QFile::encodeName(par.chave).constData(), SSL_FILETYPE_PEM);
    {
        // The inner block makes the Sessao, and its SSL, go out of scope before SSL_CTX_free at
        // the end.
        Sessao s(fd, ctx);
        auto falhaHandshake = [this] {
            std::lock_guard<std::mutex> g(FTrava);
            ++FFalhasHandshake;
        };
        // With implicit TLS the handshake comes before the greeting. A failed handshake is counted
        // and the connection is closed without a reply.
        if (FModo == Mode::ImplicitTls && !s.iniciarTls()) {
            falhaHandshake();
            SSL_CTX_free(ctx);
            return;
        }
        s.enviar("220 localhost ESMTP servidor de teste");
        Message atual;
        QByteArray autenticado;
        bool temRemetente = false;
        QByteArray linha;
        while (s.lerLinha(linha)) {
            const qsizetype espaco = linha.indexOf(' ');
            // The verb is matched without regard to case. The argument is everything after the
            // first space, unchanged.
            const QByteArray comando = (espaco < 0 ? linha : linha.left(espaco)).toUpper();
            const QByteArray argumento = espaco < 0 ? QByteArray() : linha.mid(espaco + 1);
            QByteArray usuario, senha, recusa;
            bool ofereceStartTls = false;
            {
                std::lock_guard<std::mutex> g(FTrava);
                usuario = FUsuario;
                senha = FSenha;
                recusa = FRecusaAuth;
                // STARTTLS is offered only in plain mode and only until TLS is up, so a second
                // STARTTLS gets 454.
                ofereceStartTls = FOfereceStartTls && FModo == Mode::Plain && !s.tls();
            }
            if (comando == "EHLO") {
                // Every EHLO line except the last starts with "250-", and the last starts with
                // "250 ". AUTH is advertised only once credentials have been set.
                s.enviar("250-localhost");
                if (ofereceStartTls)
                    s.enviar("250-STARTTLS");
                if (!usuario.isEmpty())
                    s.enviar("250-AUTH PLAIN LOGIN");
                s.enviar("250 8BITMIME");
            } else if (comando == "HELO") {
                s.enviar("250 localhost");
            } else if (comando == "STARTTLS") {
                if (!ofereceStartTls) {
                    s.enviar("454 4.7.0 TLS not available");
                    continue;
                }
                s.enviar("220 2.0.0 Ready to start TLS");
                if (!s.iniciarTls()) {
                    falhaHandshake();
                    break;
                }
                // Everything learned before TLS is dropped: the login, the sender and the
                // recipients must all be given again.
                autenticado.clear();
                temRemetente = false;
                atual = Message();
            } else if (comando == "AUTH") {
                // Counted before the mechanism is parsed, so an unknown mechanism sent in clear
                // also counts.
                if (!s.tls()) {
                    std::lock_guard<std::mutex> g(FTrava);
                    ++FAuthEmClaro;
                }
                const QList<QByteArray> partes = argumento.split(' ');
                const QByteArray mecanismo = partes.value(0).toUpper();
                QByteArray u, p;
                if (mecanismo == "PLAIN") {
                    QByteArray inicial = partes.value(1);
                    if (inicial.isEmpty()) {
                        s.enviar("334 ");
                        if (!s.lerLinha(inicial))
                            break;
                    }
                    // The decoded value is authzid NUL user NUL password. "\0u\0p" splits into "",
                    // "u", "p", so fields 1 and 2 hold the user and the password.
                    const QList<QByteArray> campos = QByteArray::fromBase64(inicial).split('\0');
                    u = campos.value(1);
                    p = campos.value(2);
                } else if (mecanismo == "LOGIN") {
                    // The user name may come with the command, which skips the first prompt. The
                    // password always gets a prompt of its own.
                    QByteArray linhaUsuario = partes.value(1), linhaSenha;
                    if (linhaUsuario.isEmpty()) {
                        s.enviar("334 VXNlcm5hbWU6");
                        if (!s.lerLinha(linhaUsuario))
                            break;
                    }
                    s.enviar("334 UGFzc3dvcmQ6");
                    if (!s.lerLinha(linhaSenha))
                        break;
                    u = QByteArray::fromBase64(linhaUsuario);
                    p = QByteArray::fromBase64(linhaSenha);
                } else {
                    s.enviar("504 5.5.4 Unrecognized authentication type");
                    continue;
                }
                // A configured refusal wins even over correct credentials. With no credentials
                // set, every AUTH ends in 535.
                if (!recusa.isEmpty()) {
                    s.enviar(recusa);
                } else if (!usuario.isEmpty() && u == usuario && p == senha) {
                    autenticado = u;
                    s.enviar("235 2.7.0 Authentication successful");
                } else {
                    s.enviar("535 5.7.8 Authentication credentials invalid");
                }
            } else if (comando == "MAIL") {
                // Login is required only once credentials have been set. A new MAIL starts a fresh
                // message and drops any recipients given before.
                if (!usuario.isEmpty() && autenticado.isEmpty()) {
                    s.enviar("530 5.7.0 Authentication required");
                    continue;
                }
                atual = Message();
                atual.mailFrom = endereco(argumento.mid(argumento.indexOf(':') + 1));
                temRemetente = true;
                s.enviar("250 2.1.0 OK");
            } else if (comando == "RCPT") {
                if (!temRemetente) {
                    s.enviar("503 5.5.1 MAIL first");
                    continue;
                }
                atual.rcptTo << endereco(argumento.mid(argumento.indexOf(':') + 1));
                s.enviar("250 2.1.5 OK");
            } else if (comando == "DATA") {
                if (atual.rcptTo.isEmpty()) {
                    s.enviar("503 5.5.1 RCPT first");
                    continue;
                }
                bool cair = false;
                {
                    std::lock_guard<std::mutex> g(FTrava);
                    // Each DATA that arrives while drops are pending uses up one of them under the
                    // lock. So dropAtData(2) closes exactly the next two DATA commands, on
                    // whichever connections they arrive.
                    if (FQuedasNoData > 0) {
                        --FQuedasNoData;
                        cair = true;
                    }
                }
                // Breaking out closes the connection with no 354 sent and nothing stored.
                if (cair)
                    break;
                s.enviar("354 End data with <CR><LF>.<CR><LF>");
                QByteArray dados;
                bool completo = false;
                while (s.lerLinha(linha)) {
                    if (linha == ".") {
                        completo = true;
                        break;
                    }
                    // Dot-unstuffing: "..x" is stored as ".x".
                    if (linha.startsWith('.'))
                        linha.remove(0, 1);
                    dados += linha + "\r\n";
                }
                // A connection lost before the lone "." stores nothing.
                if (!completo)
                    break;
                atual.data = dados;
                atual.tls = s.tls();
                atual.authUser = autenticado;
                bool cairAposPonto = false;
                {
                    std::lock_guard<std::mutex> g(FTrava);
                    // The message is stored before any reply is sent, so a drop after the final
                    // dot leaves it stored while the client never sees 250.
                    FMensagens << atual;
                    if (FQuedasAposPonto > 0) {
                        --FQuedasAposPonto;
                        cairAposPonto = true;
                    }
                }
                if (cairAposPonto)
                    break;
                s.enviar("250 2.0.0 OK queued");
                // Only the envelope is reset; the login stays in place for the next message on
                // this connection.
                atual = Message();
                temRemetente = false;
            } else if (comando == "RSET") {
                // RSET also keeps the login.
                atual = Message();
                temRemetente = false;
                s.enviar("250 2.0.0 OK");
            } else if (comando == "NOOP") {
                s.enviar("250 2.0.0 OK");
            } else if (comando == "QUIT") {
                s.enviar("221 2.0.0 Bye");
                break;
            } else {
                s.enviar("500 5.5.2 Command not recognized");
            }
        }
    }
    // Freed on every path that leaves the loop. The implicit-TLS failure path frees it above
    // before returning.
    SSL_CTX_free(ctx);
}
