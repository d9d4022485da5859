/*
 * Serves HTTPS for tests. LocalTcpServer hands each accepted socket to atender, which snapshots
 * the switches, picks a test-PKI certificate pair and runs an OpenSSL handshake. It then reads one
 * HTTP request, records it, gets a reply from resposta (the path's queue, then the handler) and
 * writes it. Queues, handler, switches, records and the stop flag sit behind FTrava, because
 * connection threads and the test's thread use them together.
 */
#include "FakeSefazServer.h"

#include <algorithm>
#include <chrono>

#include <sys/socket.h>

#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "LocalTcpServer.h"
#include "TestPki.h"
#include "platform/crypto/CryptoInit.h"
#include "platform/crypto/TCertificadoA1.h"

namespace {

QByteArray motivo(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

// Scans in received order, comparing names case-insensitively, so a repeated header yields its
// first value.
QByteArray FakeSefazServer::Request::header(const QByteArray& nome) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool FakeSefazServer::Request::hasHeader(const QByteArray& nome) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return h.first.compare(nome, Qt::CaseInsensitive) == 0; });
}

FakeSefazServer::FakeSefazServer(TestPki& pki) : FPki(pki)
{
    CryptoInit::openSsl();
    // Everything the connections' threads read is made here, on the test's thread.
    FPki.caPem();
    FPki.servidor();
    FPki.servidorOutroNome();
    FPki.servidorCaNaoConfiavel();
    FTcp = std::make_unique<LocalTcpServer>([this](int fd) { atender(fd); });
}

FakeSefazServer::~FakeSefazServer()
{
    stop();
}

quint16 FakeSefazServer::port() const
{
    return FTcp->port();
}

QString FakeSefazServer::url(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path);
}

void FakeSefazServer::enqueue(const QByteArray& path, const Reply& reply)
{
    std::lock_guard<std::mutex> g(FTrava);
    FFilas[path].push_back(reply);
}

void FakeSefazServer::setHandler(std::function<Reply(const Request&)> handler)
{
    std::lock_guard<std::mutex> g(FTrava);
    FHandler = std::move(handler);
}

void FakeSefazServer::setRequireClientCertificate(bool on)
{
    std::lock_guard<std::mutex> g(FTrava);
    FExigeCertificado = on;
}

void FakeSefazServer::setTls11Only(bool on)
{
    std::lock_guard<std::mutex> g(FTrava);
    FSoTls11 = on;
}

void FakeSefazServer::setWrongHostName(bool on)
{
    std::lock_guard<std::mutex> g(FTrava);
    FOutroNome = on;
}

void FakeSefazServer::setUntrustedCa(bool on)
{
    std::lock_guard<std::mutex> g(FTrava);
    FCaNaoConfiavel = on;
}

void FakeSefazServer::setAcceptExpiredClientCertificate(bool on)
{
    std::lock_guard<std::mutex> g(FTrava);
    FAceitaExpirado = on;
}

void FakeSefazServer::setRefuseConnections(int count)
{
    std::lock_guard<std::mutex> g(FTrava);
    FRecusar = count;
}

QList<FakeSefazServer::Request> FakeSefazServer::requests() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FRequisicoes;
}

int FakeSefazServer::handshakeFailures() const
{
    std::lock_guard<std::mutex> g(FTrava);
    return FFalhasHandshake;
}

// A second call returns at once through FParado; notifying after setting it wakes any delayed
// reply before the listener stops.
void FakeSefazServer::stop()
{
    {
        std::lock_guard<std::mutex> g(FTrava);
        if (FParado)
            return;
        FParado = true;
    }
    FParar.notify_all();
    FTcp->stop();
}

// FTrava stays held while the handler runs, so a handler must not call this server's locking
// members. A queued reply for the exact path wins over the handler; with neither, the client gets
// 404 naming the path.
FakeSefazServer::Reply FakeSefazServer::resposta(const Request& r)
{
    std::lock_guard<std::mutex> g(FTrava);
    auto it = FFilas.find(r.path);
    if (it != FFilas.end() && !it->second.empty()) {
        Reply reply = it->second.front();
        it->second.pop_front();
        return reply;
    }
    if (FHandler)
        return FHandler(r);
    Reply nada;
    nada.status = 404;
    nada.contentType = "text/plain";
    nada.body = "sem resposta configurada para " + r.path;
    return nada;
}

void FakeSefazServer::atender(int fd)
{

    // The switches are copied under one lock, so a connection keeps the settings it was accepted
    // with.
    bool exige = false, tls11 = false, outroNome = false, naoConfiavel = false, aceitaExpirado = false;
    {
        std::lock_guard<std::mutex> g(FTrava);
        // A negative FRecusar is never decremented and refuses every connection; a count of 2
        // refuses two and serves the third.
        if (FRecusar != 0) {
            if (FRecusar > 0)
                --FRecusar;
            // A reset rather than an orderly close: the client's handshake fails at once.
            const linger semEspera {1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &semEspera, sizeof semEspera);
            return;
        }
        exige = FExigeCertificado;
        tls11 = FSoTls11;
        outroNome = FOutroNome;
        naoConfiavel = FCaNaoConfiavel;
        aceitaExpirado = FAceitaExpirado;
    }
    // With both switches on, the untrusted-CA certificate takes precedence over the
    // wrong-host-name one.
    const TestPki::ParPem par = naoConfiavel ? FPki.servidorCaNaoConfiavel()
        : outroNome                          ? FPki.servidorOutroNome()
                                             : FPki.servidor();
    const QByteArray ca = QFile::encodeName(FPki.caPem());

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (tls11) {
        // Security level 0 lets OpenSSL negotiate TLS 1.0 and 1.1 at all.
        SSL_CTX_set_security_level(ctx, 0);
        SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(ctx, TLS1_1_VERSION);
    } else {
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    }
    SSL_CTX_use_certificate_chain_file(ctx, QFile::encodeName(par.certificado).constData());
    SSL_CTX_use_PrivateKey_file(ctx, QFile::encodeName(par.chave).constData(), SSL_FILETYPE_PEM);
    if (exige) {
        SSL_CTX_load_verify_locations(ctx, ca.constData(), nullptr);
        SSL_CTX_set_client_CA_list(ctx, SSL_load_client_CA_file(ca.constData()));
        // Overrides a verification failure whose error is certificate expiry; any other error
        // still fails the handshake.
        const auto soExpirado = [](int ok, X509_STORE_CTX* loja) {
            return ok != 0 || X509_STORE_CTX_get_error(loja) == X509_V_ERR_CERT_HAS_EXPIRED ? 1 : 0;
        };
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
                           aceitaExpirado ? static_cast<SSL_verify_cb>(soExpirado) : nullptr);
    }
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    auto fim = [&] {
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        ERR_clear_error();
    };
    if (SSL_accept(ssl) != 1) {
        {
            std::lock_guard<std::mutex> g(FTrava);
            ++FFalhasHandshake;
        }
        fim();
        return;
    }

    // The request: headers up to the blank line, then Content-Length bytes.
    QByteArray dados;
    char buf[16 * 1024];
    qsizetype fimCabecalho = -1;
    // Reads until the blank line ending the headers; a failed read before that drops the
    // connection unrecorded.
    while (fimCabecalho < 0) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) {
            fim();
            return;
        }
        dados.append(buf, n);
        fimCabecalho = dados.indexOf("\r\n\r\n");
    }
    Request req;
    // Lines are split on '\n' and trimmed, which removes the '\r'; lines with no colon after the
    // first character are skipped.
    const QList<QByteArray> linhas = dados.left(fimCabecalho).split('\n');
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    req.method = primeira.value(0);
    req.path = primeira.value(1);
    qsizetype tamanho = 0;
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray l = linhas[i].trimmed();
        const qsizetype dp = l.indexOf(':');
        if (dp <= 0)
            continue;
        req.headers.append({l.left(dp).trimmed(), l.mid(dp + 1).trimmed()});
    }
    // A missing Content-Length parses as 0, so the body is whatever arrived with the headers.
    tamanho = req.header("Content-Length").toLongLong();
    req.body = dados.mid(fimCabecalho + 4);
    while (req.body.size() < tamanho) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0)
            break;
        req.body.append(buf, n);
    }
    if (X509* cliente = SSL_get1_peer_certificate(ssl)) {
        req.clientDocument = TCertificadoA1::lerTitular(cliente).documento;
        req.clientCertificateExpired = X509_cmp_current_time(X509_get0_notAfter(cliente)) < 0;
        X509_free(cliente);
    }
    req.tlsVersion = QString::fromLatin1(SSL_get_version(ssl));
    {
        std::lock_guard<std::mutex> g(FTrava);
        // Recorded before the reply is chosen, so dropped and delayed requests appear in
        // requests() too.
        FRequisicoes.append(req);
    }

    const Reply r = resposta(req);
    if (r.delayMs > 0) {
        std::unique_lock<std::mutex> g(FTrava);
        // Waits min(delayMs, maxDelayMs) or until stop sets FParado; delayMs 60000 waits at most
        // 20000.
        FParar.wait_for(g, std::chrono::milliseconds(std::min(r.delayMs, maxDelayMs)), [this] { return FParado; });
    }
    if (!r.drop) {
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + motivo(r.status) + "\r\n";
        if (!r.contentType.isEmpty())
            saida += "Content-Type: " + r.contentType + "\r\n";
        for (const auto& [nome, valor] : r.headers)
            saida += nome + ": " + valor + "\r\n";
        // Connection: close tells the client each connection carries one request.
        saida += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
        SSL_write(ssl, saida.constData(), static_cast<int>(saida.size()));
        SSL_shutdown(ssl);
    }
    fim();
}
