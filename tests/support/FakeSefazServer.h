#pragma once

// A fake web server inside the test process, for the tax authority (POST, asking for and
// verifying a client certificate issued by the test PKI's root CA) and for the look-up services
// and the update check (GET, setRequireClientCertificate(false)): HTTPS on 127.0.0.1 at a port
// the system picks, on its own thread, TLS 1.2 or later; each connection is served on a thread of
// its own. Replies are queued per path (the request target, query included) or made by a
// callback; every request is recorded. It stops when it is destroyed.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class LocalTcpServer;
class TestPki;

class FakeSefazServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/soap+xml; charset=utf-8";
        QByteArray body {};
        int delayMs = 0;      // wait before answering (bounded by maxDelayMs, cut short by stop)
        bool drop = false;    // close the connection after reading the request, without a reply
        QList<QPair<QByteArray, QByteArray>> headers {}; // further headers ("Location" of a redirect)
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers; // as received, in order
        QByteArray body;                              // exact bytes
        QString clientDocument;                       // CNPJ/CPF of the client certificate, or empty
        bool clientCertificateExpired = false;        // its validity has ended (see acceptExpired...)
        QString tlsVersion;                           // "TLSv1.2", "TLSv1.3"

        // First header with that name (case-insensitive); empty when absent.
        [[nodiscard]] QByteArray header(const QByteArray& nome) const;
        [[nodiscard]] bool hasHeader(const QByteArray& nome) const;
    };

    static constexpr int maxDelayMs = 20000;

    explicit FakeSefazServer(TestPki& pki);
    ~FakeSefazServer();
    FakeSefazServer(const FakeSefazServer&) = delete;
    FakeSefazServer& operator=(const FakeSefazServer&) = delete;

    [[nodiscard]] quint16 port() const;
    // "https://127.0.0.1:<port>" + path
    [[nodiscard]] QString url(const QString& path = QStringLiteral("/")) const;

    // Replies for a path, used in order; the callback answers when the path's queue is empty;
    // without either the server answers 404.
    void enqueue(const QByteArray& path, const Reply& reply);
    void setHandler(std::function<Reply(const Request&)> handler);

    // Switches, read when a connection is accepted.
    void setRequireClientCertificate(bool on);
    void setTls11Only(bool on);          // TLS 1.0/1.1 only, security level 0 on the server side
    void setWrongHostName(bool on);      // certificate for another host name
    void setUntrustedCa(bool on);        // certificate issued by the CA nothing trusts
    // A client certificate whose validity has ended completes the handshake (otherwise it fails
    // it), and its request says so: the tax authority answers it with a code of its own.
    void setAcceptExpiredClientCertificate(bool on);
    // The next `count` connections (every one while count is negative, none for 0) are closed as
    // soon as they are accepted, before the handshake: the client sends nothing, as when the
    // connection is refused.
    void setRefuseConnections(int count);

    [[nodiscard]] QList<Request> requests() const;
    // Connections whose TLS handshake failed on the server side.
    [[nodiscard]] int handshakeFailures() const;

    void stop();

private:
    void atender(int fd);
    Reply resposta(const Request& r);

    TestPki& FPki;

    mutable std::mutex FTrava;
    std::condition_variable FParar;
    bool FParado = false;
    std::map<QByteArray, std::deque<Reply>> FFilas;
    std::function<Reply(const Request&)> FHandler;
    bool FExigeCertificado = true;
    bool FSoTls11 = false;
    bool FOutroNome = false;
    bool FCaNaoConfiavel = false;
    bool FAceitaExpirado = false;
    int FRecusar = 0;
    QList<Request> FRequisicoes;
    int FFalhasHandshake = 0;
    std::unique_ptr<LocalTcpServer> FTcp; // last: its connections use everything above
};
