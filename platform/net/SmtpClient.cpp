#include "platform/net/SmtpClient.h"

#include <QDateTime>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/net/CurlTls.h"
#include "platform/net/MailMessage.h"

namespace {

struct Envio
{
    const SmtpClient::Options* opcoes = nullptr;
    QByteArray dados;
    qsizetype lido = 0;
    bool entregueInteira = false; // every byte was handed to libcurl: the final "." follows
    QByteArray resposta;          // the server's last reply, its lines joined
    bool respostaCompleta = true;
    QByteArray recusa;            // the last reply that refused (4xx or 5xx), which the QUIT after it leaves
};

size_t ler(char* buffer, size_t tamanho, size_t n, void* usuario)
{
    auto* e = static_cast<Envio*>(usuario);
    const qsizetype resta = e->dados.size() - e->lido;
    const qsizetype quanto = qMin<qsizetype>(resta, static_cast<qsizetype>(tamanho * n));
    if (quanto > 0) {
        memcpy(buffer, e->dados.constData() + e->lido, static_cast<size_t>(quanto));
        e->lido += quanto;
    }
    // libcurl knows the size and asks no further once it has every byte: the final "." follows.
    e->entregueInteira = e->lido >= e->dados.size();
    return static_cast<size_t>(qMax<qsizetype>(quanto, 0));
}

// Keeps the server's replies (never what the client sent, which holds the credentials).
int depurar(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* usuario)
{
    if (tipo != CURLINFO_HEADER_IN)
        return 0;
    auto* e = static_cast<Envio*>(usuario);
    const QByteArray linha = QByteArray(dados, static_cast<qsizetype>(tamanho)).trimmed();
    if (e->respostaCompleta)
        e->resposta.clear();
    e->resposta += (e->resposta.isEmpty() ? QByteArray() : QByteArray(" ")) + linha;
    // "250-..." continues a reply, "250 ..." ends it.
    e->respostaCompleta = linha.size() < 4 || linha.at(3) != '-';
    if (e->respostaCompleta && (e->resposta.startsWith('4') || e->resposta.startsWith('5')))
        e->recusa = e->resposta;
    return 0;
}

CURLcode prepararTls(CURL*, void* sslCtx, void* usuario)
{
    const auto* e = static_cast<Envio*>(usuario);
    return CurlTls::addCaFile(static_cast<SSL_CTX*>(sslCtx), e->opcoes->caFile) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

struct Resultado
{
    CURLcode codigo = CURLE_OK;
    long respostaSmtp = 0;
    QString motivo;
    QString respostaServidor;
    bool entregueInteira = false;
};

Resultado tentar(const SmtpClient::Options& o, const MailMessage& m, const QByteArray& dados)
{
    Resultado r;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        r.codigo = CURLE_FAILED_INIT;
        r.motivo = QString::fromUtf8(curl_easy_strerror(r.codigo));
        return r;
    }
    Envio e;
    e.opcoes = &o;
    e.dados = dados;
    char erro[CURL_ERROR_SIZE] = {};
    const bool implicito = o.security == SmtpClient::Security::ImplicitTls;
    const QByteArray url = (implicito ? QStringLiteral("smtps://") : QStringLiteral("smtp://")).toLatin1()
        + o.host.trimmed().toUtf8() + ':' + QByteArray::number(o.port);
    // A login is made only with a password: a user name alone (the shop's address, which is also
    // the sender) sends without one, as a relay that offers no login takes it. A password never
    // goes in clear: with one, the plain connection must become TLS.
    const bool entrar = SmtpClient::usaLogin(o);
    const bool exigeStartTls = !implicito && (o.security == SmtpClient::Security::StartTls || entrar);
    const QByteArray remetente = m.from.trimmed().toUtf8();
    const QByteArray usuario = o.username.toUtf8();
    const QByteArray senha = o.password.toUtf8();
    curl_slist* destinatarios = nullptr;
    for (const QString& d : m.recipients())
        destinatarios = curl_slist_append(destinatarios, d.trimmed().toUtf8().constData());
    const long segundos = qMax(1, o.timeoutMs / 1000);

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, exigeStartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, prepararTls);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &e);
    if (entrar) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, remetente.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinatarios);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ler);
    curl_easy_setopt(curl, CURLOPT_READDATA, &e);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(dados.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, segundos);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, segundos);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, depurar);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &e);

    r.codigo = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.respostaSmtp);
    r.motivo = erro[0] != '\0' ? QString::fromUtf8(erro).trimmed() : QString::fromUtf8(curl_easy_strerror(r.codigo));
    r.respostaServidor = QString::fromUtf8(e.recusa.isEmpty() ? e.resposta : e.recusa);
    r.entregueInteira = e.entregueInteira;
    curl_slist_free_all(destinatarios);
    curl_easy_cleanup(curl);
    ERR_clear_error();
    return r;
}

// Failures of the connection itself, before any refusal of the server.
bool falhaDeTransporte(CURLcode c)
{
    switch (c) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

QString texto(const SmtpClient::Options& o, const Resultado& r)
{
    const QString servidor = QStringLiteral("%1:%2").arg(o.host.trimmed()).arg(o.port);
    const QString resposta = r.respostaServidor.isEmpty() || r.respostaSmtp < 400
        ? QString()
        : QStringLiteral(" Resposta do servidor: ") + r.respostaServidor;
    if (r.codigo == CURLE_USE_SSL_FAILED)
        return QStringLiteral("O servidor de e-mail %1 não oferece STARTTLS: o usuário e a senha não são enviados "
                              "sem criptografia. Ative SSL/TLS (EMAIL_SSLTSL) nas configurações de e-mail da "
                              "empresa ou use a porta segura do servidor.")
            .arg(servidor);
    if (r.codigo == CURLE_LOGIN_DENIED)
        return QStringLiteral("O servidor de e-mail %1 recusou o usuário ou a senha.%2").arg(servidor, resposta);
    if (r.entregueInteira && falhaDeTransporte(r.codigo))
        return QStringLiteral("A conexão com o servidor de e-mail %1 caiu depois do envio da mensagem, sem "
                              "confirmação: ela pode ter sido entregue e não foi enviada de novo (%2).")
            .arg(servidor, r.motivo);
    return QStringLiteral("Falha ao enviar e-mail por %1: %2.%3").arg(servidor, r.motivo, resposta);
}

} // namespace

bool SmtpClient::usaLogin(const Options& options)
{
    return !options.username.isEmpty() && !options.password.isEmpty();
}

void SmtpClient::send(const Options& options, const MailMessage& message)
{
    CurlTls::initialize();
    if (options.host.trimmed().isEmpty())
        throw InvalidArgumentError(QStringLiteral("Servidor de e-mail (SMTP) não informado."));
    if (message.recipients().isEmpty())
        throw InvalidArgumentError(QStringLiteral("Nenhum destinatário informado para o e-mail."));
    // The envelope's MAIL FROM and RCPT TO lines carry the addresses as they are: one holding a
    // line break would add commands to the session.
    message.checkAddresses();
    const QByteArray dados = message.toMime(Clock::now());
    const int tentativas = qMax(1, options.attempts);
    for (int i = 1;; ++i) {
        const Resultado r = tentar(options, message, dados);
        if (r.codigo == CURLE_OK)
            return;
        // Only a failure of the connection before the message went out whole, with no refusal
        // of the server, is worth another attempt.
        const bool repetir = falhaDeTransporte(r.codigo) && !r.entregueInteira && r.respostaSmtp < 500;
        if (!repetir || i >= tentativas)
            throw SendError(texto(options, r), repetir);
    }
}
