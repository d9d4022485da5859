/*
 * Runs one HTTPS exchange per call on a fresh libcurl easy handle. post and get both go through
 * trocar, which builds the header list, picks the TLS version range and sets verification,
 * timeouts and the proxy before running the transfer. Two callbacks share a Contexto on trocar's
 * stack. receber collects the body up to LIMITE_RESPOSTA, and prepararTls puts the client
 * certificate and the CA files into the TLS context. Transport errors come back inside the
 * Resposta as codes and text rather than as exceptions. The caller judges the result, or calls
 * falha for the program's message.
 */
#include "platform/net/TClienteHttps.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "platform/crypto/TCertificadoA1.h"
#include "platform/net/CurlTls.h"

namespace {

// Replies larger than this are cut off as a failure: no tax-authority reply comes close.
constexpr qsizetype LIMITE_RESPOSTA = 256 * 1024 * 1024;

struct Contexto
{
    const TClienteHttps::Opcoes* opcoes = nullptr;
    QByteArray corpo;
    // Set when receber refused data, so trocar can replace libcurl's generic write error with the
    // size message.
    bool excedeu = false;
};

size_t receber(char* dados, size_t tamanho, size_t n, void* usuario)
{
    auto* c = static_cast<Contexto*>(usuario);
    const size_t total = tamanho * n;
    // The size is checked before appending, so the body never passes the limit. Returning 0, short
    // of total, makes libcurl abort the transfer. For example, a chunk that would bring the body
    // to 268435457 bytes is refused.
    if (c->corpo.size() + static_cast<qsizetype>(total) > LIMITE_RESPOSTA) {
        c->excedeu = true;
        return 0;
    }
    c->corpo.append(dados, static_cast<qsizetype>(total));
    return total;
}

// libcurl's OpenSSL context hook: the client certificate, its chain and key go straight from
// memory into TLS, and the configured CA files are added to the store libcurl already loaded.
CURLcode prepararTls(CURL*, void* sslCtx, void* usuario)
{
    auto* ctx = static_cast<SSL_CTX*>(sslCtx);
    const auto* c = static_cast<Contexto*>(usuario);
    const TCertificadoA1* cert = c->opcoes->certificado;
    // With no loaded certificate the handshake goes on without a client certificate, and the
    // server is still verified.
    if (cert != nullptr && cert->carregado()) {
        if (SSL_CTX_use_certificate(ctx, cert->certificado()) != 1 || SSL_CTX_use_PrivateKey(ctx, cert->chave()) != 1)
            return CURLE_SSL_CERTPROBLEM;
        for (X509* ac : cert->cadeia())
            SSL_CTX_add1_chain_cert(ctx, ac);
    }
    // The two files are tried in order, and the second is skipped when the first fails. Either
    // failure stops the handshake with CURLE_SSL_CACERT_BADFILE.
    return CurlTls::addCaFile(ctx, c->opcoes->arquivoCa) && CurlTls::addCaFile(ctx, c->opcoes->arquivoCaAdicional)
        ? CURLE_OK
        : CURLE_SSL_CACERT_BADFILE;
}

} // namespace

TClienteHttps::Resposta TClienteHttps::post(const QString& url, const QByteArray& corpo,
                                            const QList<QPair<QByteArray, QByteArray>>& cabecalhos,
                                            const Opcoes& opcoes)
{
    return trocar(url, &corpo, cabecalhos, opcoes);
}

TClienteHttps::Resposta TClienteHttps::get(const QString& url, const Opcoes& opcoes)
{
    return trocar(url, nullptr, {{"Accept", "application/json"}}, opcoes);
}

QString TClienteHttps::Resposta::falha(const QString& url) const
{
    // A libcurl failure takes precedence over the status, which may be 0 or left over from a
    // partial exchange.
    if (codigoCurl != 0) {
        if (tempoEsgotado)
            return QStringLiteral("Tempo limite de conexão esgotado: ") + url;
        return QStringLiteral("Falha de comunicação com ") + url + QStringLiteral(": ") + erro;
    }
    // Redirects are not followed, so a 302 also lands here as "Erro HTTP 302 em <url>".
    if (status < 200 || status > 299)
        return QStringLiteral("Erro HTTP %1 em %2").arg(status).arg(url);
    return {};
}

TClienteHttps::Resposta TClienteHttps::trocar(const QString& url, const QByteArray* corpo,
                                              const QList<QPair<QByteArray, QByteArray>>& cabecalhos,
                                              const Opcoes& opcoes)
{
    CurlTls::initialize();
    Resposta r;
    CURL* curl = curl_easy_init();
    // No option has been set yet. The failure comes back as codigoCurl with libcurl's own text, so
    // falha reports it like any other communication failure.
    if (curl == nullptr) {
        r.codigoCurl = CURLE_FAILED_INIT;
        r.erro = QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT));
        return r;
    }

    Contexto ctx;
    ctx.opcoes = &opcoes;
    // Zero-initialised so that an empty first byte means libcurl wrote no detailed reason, and
    // curl_easy_strerror is used instead.
    char erro[CURL_ERROR_SIZE] = {};
    const QByteArray urlUtf8 = url.toUtf8();

    curl_slist* lista = nullptr;
    for (const auto& [nome, valor] : cabecalhos)
        lista = curl_slist_append(lista, (nome + (valor.isEmpty() ? QByteArray(":") : ": " + valor)).constData());

    // The default sets only the minimum, so 1.3 is also allowed. The exact versions OR a minimum
    // with the matching maximum into one value.
    long versao = CURL_SSLVERSION_TLSv1_2;
    if (opcoes.versao == VersaoTls::SoTls12)
        versao = static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2);
    else if (opcoes.versao == VersaoTls::SoTls13)
        versao = static_cast<long>(CURL_SSLVERSION_TLSv1_3) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3);

    curl_easy_setopt(curl, CURLOPT_URL, urlUtf8.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    if (corpo != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, corpo->constData());
        // The size is given explicitly, so a body holding NUL bytes is sent whole rather than cut
        // at the first one.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo->size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lista);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receber);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, versao);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opcoes.tempoLimiteMs));
    // One limit covers both the connection and the whole exchange: with the default 5000,
    // everything must finish within five seconds.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(opcoes.tempoLimiteMs));
    // The CA file is added to the store inside the TLS hook, so the store must not be shared.
    curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, prepararTls);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &ctx);

    QByteArray proxy, usuario, senha;
    if (!opcoes.proxyHost.isEmpty()) {
        proxy = opcoes.proxyHost.toUtf8();
        if (!opcoes.proxyPorta.isEmpty())
            proxy += ':' + opcoes.proxyPorta.toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        // Proxy credentials are set only when a user name is given; the password may then be
        // empty.
        if (!opcoes.proxyUsuario.isEmpty()) {
            usuario = opcoes.proxyUsuario.toUtf8();
            senha = opcoes.proxySenha.toUtf8();
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, usuario.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, senha.constData());
        }
    } else {
        // Environment proxies (https_proxy) are ignored: only the configured one is used.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    const CURLcode res = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    r.codigoCurl = static_cast<int>(res);
    r.status = static_cast<int>(status);
    if (res == CURLE_OK) {
        // The body is kept only for a completed exchange; bytes that arrived before a failure are
        // discarded.
        r.corpo = ctx.corpo;
    } else {
        r.tempoEsgotado = res == CURLE_OPERATION_TIMEDOUT;
        r.erro = erro[0] != '\0' ? QString::fromUtf8(erro).trimmed() : QString::fromUtf8(curl_easy_strerror(res));
        // The size message replaces libcurl's reason, which after receber's refusal would only say
        // that writing failed.
        if (ctx.excedeu)
            r.erro = QStringLiteral("Resposta maior que o limite de %1 bytes.").arg(LIMITE_RESPOSTA);
    }
    curl_slist_free_all(lista);
    curl_easy_cleanup(curl);
    // Empties this thread's OpenSSL error queue, so errors left by this exchange are not picked up
    // by the next OpenSSL call on the thread.
    ERR_clear_error();
    return r;
}
