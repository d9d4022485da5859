// The mail component and its SMTP transport against the local SMTP server and against
// python3-aiosmtpd, with the messages read back by Python's e-mail parser: implicit TLS and
// STARTTLS, certificate checks, AUTH, credentials never in clear, the attempts, and the MIME
// text itself.

#include <chrono>
#include <functional>
#include <thread>

#include <QTimeZone>

#include <gtest/gtest.h>

#include "platform/money/Errors.h"
#include "platform/net/MailMessage.h"
#include "platform/net/MailOutbox.h"
#include "platform/net/SmtpClient.h"
#include "platform/net/TFisMail.h"
#include "tests/support/LocalListener.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/MensagemEmail.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestPki.h"

namespace {

// The credentials the local servers require. Every failure text is checked never to contain Senha.
const QString Usuario = QStringLiteral("loja@exemplo.com.br");
const QString Senha = QStringLiteral("s3nh4-do-email");

// Every byte value, so that nothing on the way may change a single one.
QByteArray bytesDoAnexo()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(static_cast<char>(i));
    // Two copies of all 256 byte values surround a CRLF-dot-CRLF and a line that starts with two
    // dots. SMTP's DATA phase ends the message at the first and dot-stuffs the second, so a
    // transport that does not escape them would cut or change the attachment.
    return b + "\r\n.\r\n..linha com ponto\n" + b;
}

MailMessage mensagem()
{
    // The message has non-ASCII text in the sender name and the subject, all four address lists
    // filled, an HTML body with a plain alternative, and two attachments: one XML and one binary
    // with a non-ASCII name.
    MailMessage m;
    m.from = QStringLiteral("nfe@loja.com.br");
    m.fromName = QStringLiteral("Padaria São João Ltda");
    m.to = {QStringLiteral("cliente@exemplo.com.br")};
    m.cc = {QStringLiteral("copia@exemplo.com.br")};
    m.bcc = {QStringLiteral("oculta@exemplo.com.br")};
    m.replyTo = {QStringLiteral("atendimento@loja.com.br")};
    m.subject = QStringLiteral("Nota Fiscal Nº: 000123 de Padaria São João");
    m.body = QStringLiteral("<p>Segue em anexo o arquivo XML referente à Nota Fiscal de Número 000123</p>");
    m.altBody = QStringLiteral("Segue em anexo o arquivo XML referente à Nota Fiscal de Número 000123");
    m.attachments = {{QStringLiteral("35251211222333000181550010000001231123456789-nfe.xml"),
                      QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe>ção</NFe>")},
                     {QStringLiteral("relatório.bin"), bytesDoAnexo()}};
    return m;
}

// What every delivered copy must read as.
void conferir(const MensagemLida& lida, const MailMessage& m)
{
    // ASSERT only leaves this helper. The calling test goes on after a parse error.
    ASSERT_TRUE(lida.erro.isEmpty()) << lida.erro.toStdString();
    EXPECT_EQ(lida.defeitos, 0);
    EXPECT_EQ(lida.subject, m.subject);
    // The sender reads back as display name plus address in angle brackets, after the encoded name
    // is decoded.
    EXPECT_EQ(lida.from, QStringLiteral("Padaria São João Ltda <nfe@loja.com.br>"));
    EXPECT_EQ(lida.to, QStringLiteral("cliente@exemplo.com.br"));
    EXPECT_EQ(lida.cc, QStringLiteral("copia@exemplo.com.br"));
    // A blind copy must never appear among the headers read back.
    EXPECT_EQ(lida.bcc, QString());
    EXPECT_EQ(lida.replyTo, QStringLiteral("atendimento@loja.com.br"));
    EXPECT_EQ(lida.plain, m.altBody);
    EXPECT_EQ(lida.html, m.body);
    ASSERT_EQ(lida.anexos.size(), 2);
    EXPECT_EQ(lida.anexos[0].nome, m.attachments[0].name);
    // application/xml is checked only for the XML attachment. The binary one is checked by name
    // and bytes.
    EXPECT_EQ(lida.anexos[0].tipo, QStringLiteral("application/xml"));
    EXPECT_EQ(lida.anexos[0].dados, m.attachments[0].data);
    EXPECT_EQ(lida.anexos[1].nome, m.attachments[1].name);
    EXPECT_EQ(lida.anexos[1].dados, m.attachments[1].data);
}

SmtpClient::Options opcoes(quint16 porta, SmtpClient::Security seguranca)
{
    SmtpClient::Options o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = porta;
    o.security = seguranca;
    o.username = Usuario;
    o.password = Senha;
    o.caFile = TestPki::instance().caPem();
    o.timeoutMs = 10000;
    // Three attempts per send. The drop tests count connections against this number.
    o.attempts = 3;
    return o;
}

// The mail component set up from the options and the message, as the fiscal engine sets it; the
// text of its failure, empty when the send went through.
QString falhaDoEnvio(const SmtpClient::Options& o, const MailMessage& m)
{
    // A fresh TFisMail on each call, so no addresses or attachments carry over from an earlier
    // send.
    TFisMail mail;
    mail.setHost(o.host);
    mail.setPort(QString::number(o.port));
    // The Security enum maps to the two switches: ImplicitTls sets SSL, StartTls sets TLS, and
    // None leaves both off.
    mail.SetSSL(o.security == SmtpClient::Security::ImplicitTls);
    mail.SetTLS(o.security == SmtpClient::Security::StartTls);
    mail.setUsername(o.username);
    mail.setPassword(o.password);
    mail.setCaFile(o.caFile);
    mail.setTimeoutMs(o.timeoutMs);
    mail.setAttempts(o.attempts);
    mail.setFrom(m.from);
    mail.setFromName(m.fromName);
    for (const QString& e : m.to)
        mail.addAddress(e);
    for (const QString& e : m.cc)
        mail.addCC(e);
    for (const QString& e : m.bcc)
        mail.addBCC(e);
    for (const QString& e : m.replyTo)
        mail.addReplyTo(e);
    mail.setSubject(m.subject);
    mail.setBody(m.body);
    mail.setAltBody(m.altBody);
    for (const MailAttachment& a : m.attachments)
        mail.addAttachment(a.name, a.data);
    // Enviar reports failure by throwing PlatformError. Its message is returned so tests can
    // compare text, and an empty return means the send went through.
    try {
        mail.Enviar();
    } catch (const PlatformError& e) {
        return e.mensagem();
    }
    return {};
}

} // namespace

TEST(MensagemMime, PythonReadsHeadersBodiesAndAttachmentsBack)
{
    // The clock is fixed at a UTC-3 offset, so the Date header is predictable: Thursday, and
    // -0300.
    ScopedClock relogio(QDateTime(QDate(2025, 12, 11), QTime(15, 30, 0), QTimeZone(-3 * 3600)));
    const MailMessage m = mensagem();
    const QByteArray mime = m.toMime(relogio.now());
    // The blind copy is absent from the MIME text, yet recipients() below still lists it for the
    // envelope.
    EXPECT_FALSE(mime.contains("oculta@")) << "a blind copy is never in a header";
    EXPECT_TRUE(mime.startsWith("Date: Thu, 11 Dec 2025 15:30:00 -0300\r\n")) << mime.left(80).constData();
    for (const QByteArray& linha : mime.split('\n'))
        EXPECT_LE(linha.size(), 77) << linha.constData(); // 76 and the CR
    conferir(lerMensagemEmail(mime), m);
    EXPECT_EQ(m.recipients(), (QStringList{QStringLiteral("cliente@exemplo.com.br"), QStringLiteral("copia@exemplo.com.br"),
                                          QStringLiteral("oculta@exemplo.com.br")}));
}

TEST(MensagemMime, EncodedWordsStayShortAndKeepEveryCharacter)
{
    struct Caso
    {
        QString texto;
        bool codificado;
    };
    // Plain ASCII stays raw. Text that already looks like an encoded word must itself be encoded.
    // The long accented subject must be folded. The repeated multibyte and emoji text checks that
    // folding never splits a character.
    const Caso casos[] = {
        {QStringLiteral("Nota Fiscal 000123"), false},
        {QStringLiteral("=?UTF-8?B?falso?="), true},
        {QStringLiteral("Nota Fiscal Nº: 000123 de Açougue & Mercearia Irmãos Conceição Comércio de Alimentos"), true},
        {QString::fromUtf8("ç😀ã") .repeated(20), true},
    };
    for (const Caso& c : casos) {
        const QByteArray cab = MailMessage::encodeHeaderText(c.texto);
        EXPECT_EQ(cab.startsWith("=?UTF-8?B?"), c.codificado) << cab.constData();
        for (const QByteArray& palavra : cab.split('\n'))
            EXPECT_LE(palavra.trimmed().size(), 75) << palavra.constData();
        MailMessage m;
        m.from = QStringLiteral("a@b.c");
        m.to = {QStringLiteral("d@e.f")};
        m.subject = c.texto;
        m.body = QStringLiteral("corpo");
        // Reading the text back through the Python parser shows that the folded words decode to
        // exactly the original subject.
        const MensagemLida lida = lerMensagemEmail(m.toMime(QDateTime::currentDateTime()));
        EXPECT_EQ(lida.subject, c.texto);
        EXPECT_EQ(lida.plain.trimmed(), QStringLiteral("corpo"));
        EXPECT_EQ(lida.defeitos, 0);
    }
}

TEST(FisMailSmtp, ImplicitTlsAndStartTlsDeliverTheSameMessage)
{
    const MailMessage m = mensagem();
    // The same message goes over implicit TLS and over STARTTLS on a plain-start server. Both must
    // arrive under TLS with identical content.
    for (auto [modo, seguranca] : {std::pair{LocalSmtpServer::Mode::ImplicitTls, SmtpClient::Security::ImplicitTls},
                                   std::pair{LocalSmtpServer::Mode::Plain, SmtpClient::Security::StartTls}}) {
        LocalSmtpServer servidor(TestPki::instance(), modo);
        servidor.setCredentials(Usuario.toUtf8(), Senha.toUtf8());
        EXPECT_EQ(falhaDoEnvio(opcoes(servidor.port(), seguranca), m), QString());
        const auto recebidas = servidor.messages();
        ASSERT_EQ(recebidas.size(), 1);
        EXPECT_TRUE(recebidas[0].tls);
        EXPECT_EQ(recebidas[0].authUser, Usuario.toUtf8());
        EXPECT_EQ(recebidas[0].mailFrom, QByteArray("nfe@loja.com.br"));
        // RCPT TO lists to, cc and bcc in that order, even though the blind copy never appears in
        // the headers.
        EXPECT_EQ(recebidas[0].rcptTo, (QList<QByteArray>{"cliente@exemplo.com.br", "copia@exemplo.com.br",
                                                          "oculta@exemplo.com.br"}));
        conferir(lerMensagemEmail(recebidas[0].data), m);
        // plaintextAuthAttempts counts AUTH sent without TLS. Zero means the password never
        // travelled in clear.
        EXPECT_EQ(servidor.plaintextAuthAttempts(), 0);
    }
}

TEST(FisMailSmtp, FailuresAndCredentialsInClear)
{
    struct Caso
    {
        const char* nome;
        std::function<void(LocalSmtpServer&)> preparar;
        SmtpClient::Security seguranca;
        bool comUsuario;
        const char* falhaContem; // empty: delivered
        bool tls;                // of the delivered message
    };
    // With a username and no security, the client still upgrades if STARTTLS is offered. When it
    // is not offered, the client refuses with EMAIL_SSLTSL. Only a send without a username may go
    // in clear.
    const Caso casos[] = {
        {"certificado nao confiavel", [](LocalSmtpServer& s) { s.setUntrustedCa(true); },
         SmtpClient::Security::StartTls, true, "Falha ao enviar e-mail por 127.0.0.1:", false},
        {"login recusado", [](LocalSmtpServer& s) { s.refuseAuth("535 5.7.8 Senha recusada pelo servidor de teste"); },
         SmtpClient::Security::StartTls, true, "535 5.7.8 Senha recusada pelo servidor de teste", false},
        {"sem STARTTLS com usuario", [](LocalSmtpServer& s) { s.setOfferStartTls(false); },
         SmtpClient::Security::None, true, "EMAIL_SSLTSL", false},
        {"sem seguranca com usuario sobe por STARTTLS", [](LocalSmtpServer&) {}, SmtpClient::Security::None, true, "",
         true},
        {"sem usuario fica em claro", [](LocalSmtpServer& s) { s.setOfferStartTls(false); },
         SmtpClient::Security::None, false, "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        LocalSmtpServer servidor(TestPki::instance());
        if (c.comUsuario)
            servidor.setCredentials(Usuario.toUtf8(), Senha.toUtf8());
        c.preparar(servidor);
        SmtpClient::Options o = opcoes(servidor.port(), c.seguranca);
        if (!c.comUsuario) {
            o.username.clear();
            o.password.clear();
        }
        const QString falha = falhaDoEnvio(o, mensagem());
        EXPECT_FALSE(falha.contains(Senha));
        EXPECT_EQ(servidor.plaintextAuthAttempts(), 0);
        // An empty falhaContem marks a case that must deliver.
        if (*c.falhaContem != '\0') {
            EXPECT_TRUE(falha.contains(QString::fromUtf8(c.falhaContem))) << falha.toStdString();
            EXPECT_TRUE(servidor.messages().isEmpty());
            // Although attempts is 3, each refusal stops after one connection.
            EXPECT_EQ(servidor.connections(), 1) << "refusals are not repeated";
        } else {
            EXPECT_EQ(falha, QString());
            ASSERT_EQ(servidor.messages().size(), 1);
            EXPECT_EQ(servidor.messages()[0].tls, c.tls);
        }
    }
}

TEST(FisMailSmtp, DropBeforeTheFinalDotIsRetriedDropAfterItIsNot)
{
    {
        LocalSmtpServer servidor(TestPki::instance());
        servidor.setCredentials(Usuario.toUtf8(), Senha.toUtf8());
        // With the first two sessions cut during DATA, the third of the three attempts delivers:
        // three connections and one message.
        servidor.dropAtData(2);
        EXPECT_EQ(falhaDoEnvio(opcoes(servidor.port(), SmtpClient::Security::StartTls), mensagem()), QString());
        EXPECT_EQ(servidor.connections(), 3);
        EXPECT_EQ(servidor.messages().size(), 1);
    }
    {
        LocalSmtpServer servidor(TestPki::instance());
        servidor.setCredentials(Usuario.toUtf8(), Senha.toUtf8());
        // Five drops outnumber the three attempts, so the send fails after the third connection
        // and nothing is stored.
        servidor.dropAtData(5);
        const QString falha = falhaDoEnvio(opcoes(servidor.port(), SmtpClient::Security::StartTls), mensagem());
        EXPECT_TRUE(falha.startsWith(QStringLiteral("Falha ao enviar e-mail por 127.0.0.1:"))) << falha.toStdString();
        EXPECT_EQ(servidor.connections(), 3) << "up to the attempts";
        EXPECT_TRUE(servidor.messages().isEmpty());
    }
    {
        LocalSmtpServer servidor(TestPki::instance());
        servidor.setCredentials(Usuario.toUtf8(), Senha.toUtf8());
        // The server stores the message, then cuts before answering. The message may have been
        // delivered, so the client does not retry and says so in the failure text.
        servidor.dropAfterFinalDot(1);
        const QString falha = falhaDoEnvio(opcoes(servidor.port(), SmtpClient::Security::StartTls), mensagem());
        EXPECT_TRUE(falha.contains(QStringLiteral("pode ter sido entregue"))) << falha.toStdString();
        EXPECT_EQ(servidor.connections(), 1) << "the customer must not get the invoice twice";
        EXPECT_EQ(servidor.messages().size(), 1);
    }
}

// An address holding a line break would add commands to the shop's logged-in session, or headers
// to the message: refused before anything is sent, in whichever field, directly or deferred.
TEST(FisMailSmtp, BalcaoExatoControlCharactersNeverReachTheServer)
{
    // The line break closes the RCPT line and starts a new command. The other fields use LF alone,
    // CR alone, NUL, DEL and a C1 control, and each of them must be refused.
    const QString injetado = QStringLiteral("cliente@exemplo.com.br\r\nRCPT TO:<todos@concorrente.com.br>");
    const std::pair<const char*, std::function<void(MailMessage&)>> campos[] = {
        {"to", [&](MailMessage& m) { m.to = {injetado}; }},
        {"cc", [&](MailMessage& m) { m.cc << injetado; }},
        {"bcc", [&](MailMessage& m) { m.bcc << QStringLiteral("oculta@exemplo.com.br\nDATA"); }},
        {"reply-to", [&](MailMessage& m) { m.replyTo = {QStringLiteral("a@b.com.br") + QChar(0)}; }},
        {"from", [&](MailMessage& m) { m.from = QStringLiteral("nfe@loja.com.br\rDATA"); }},
        {"DEL", [&](MailMessage& m) { m.to = {QStringLiteral("cliente@exemplo.com.br\x7f")}; }},
        {"C1", [&](MailMessage& m) { m.to = {QStringLiteral("cliente@exemplo") + QChar(0x85) + QStringLiteral(".com.br")}; }},
    };
    LocalSmtpServer servidor(TestPki::instance());
    servidor.setCredentials(Usuario.toUtf8(), Senha.toUtf8());
    // The outbox count before the loop. Each enqueue below must throw and leave this count
    // unchanged.
    const int antes = MailOutbox::instance().pending();
    for (const auto& [campo, estragar] : campos) {
        SCOPED_TRACE(campo);
        MailMessage m = mensagem();
        estragar(m);
        const SmtpClient::Options o = opcoes(servidor.port(), SmtpClient::Security::StartTls);
        // Direct send, MIME building, TFisMail and the outbox all reject the message. TFisMail
        // reports the rejection as text.
        EXPECT_THROW(SmtpClient::send(o, m), InvalidArgumentError);
        EXPECT_THROW((void)m.toMime(QDateTime::currentDateTime()), InvalidArgumentError);
        EXPECT_TRUE(falhaDoEnvio(o, m).contains(QStringLiteral("caractere de controle")));
        EXPECT_THROW(MailOutbox::instance().enqueue(o, m), InvalidArgumentError);
    }
    // Zero connections across all seven cases shows that the check comes before any network step.
    EXPECT_EQ(servidor.connections(), 0);
    EXPECT_TRUE(servidor.messages().isEmpty());
    EXPECT_EQ(MailOutbox::instance().pending(), antes);
}

// Deferred mail: Enviar hands the message over and returns; the outbox's thread waits on a server
// that never answers, and a message that failed is sent again later, unless it may have been
// delivered.
TEST(FisMailSmtp, BalcaoExatoDeferredMailNeverWaitsAndIsRetriedLater)
{
    MailOutbox& caixa = MailOutbox::instance();
    // Drains sends left over from other tests, so the counts below see only this test's messages.
    ASSERT_TRUE(caixa.waitIdle(std::chrono::seconds(60)));
    const MailMessage m = mensagem();
    auto adiado = [&](quint16 porta) {
        TFisMail mail;
        mail.setHost(QStringLiteral("127.0.0.1"));
        mail.setPort(QString::number(porta));
        mail.SetTLS(true);
        mail.setUsername(Usuario);
        mail.setPassword(Senha);
        mail.setCaFile(TestPki::instance().caPem());
        // One attempt per round, so any repeat seen comes from the outbox's rounds.
        mail.setAttempts(1);
        mail.setFrom(m.from);
        for (const QString& e : m.to)
            mail.addAddress(e);
        mail.setSubject(m.subject);
        mail.setBody(m.altBody);
        mail.setDeferred(true);
        // With deferred set, Enviar queues the message and returns without connecting.
        mail.Enviar();
    };
    {
        // Nobody answers: the call returned with the message still waiting for the greeting.
        LocalListener mudo;
        adiado(mudo.port());
        EXPECT_EQ(caixa.pending(), 1);
        // Polls for up to 600 × 50 ms (30 s) for the outbox thread to connect. The listener never
        // greets, so the message stays pending.
        for (int i = 0; i < 600 && !mudo.anyoneConnected(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(mudo.anyoneConnected());
        EXPECT_EQ(caixa.pending(), 1);
        // A zero retry delay makes the later rounds follow at once. The delay is restored at the
        // end because the outbox is one shared instance.
        caixa.setRetryDelay(std::chrono::milliseconds(0));
    }
    // The silent server is gone: every round fails at once, and the outbox gives up.
    EXPECT_TRUE(caixa.waitIdle(std::chrono::seconds(120)));

    {
        // The first round fails before the message went out: the next round delivers it.
        LocalSmtpServer servidor(TestPki::instance());
        servidor.setCredentials(Usuario.toUtf8(), Senha.toUtf8());
        servidor.dropAtData(1);
        adiado(servidor.port());
        EXPECT_TRUE(caixa.waitIdle(std::chrono::seconds(60)));
        // Two connections: the first round was cut during DATA and the second delivered.
        EXPECT_EQ(servidor.connections(), 2);
        EXPECT_EQ(servidor.messages().size(), 1);
    }
    {
        // Dropped after the final dot: maybe delivered, so never sent again.
        LocalSmtpServer servidor(TestPki::instance());
        servidor.setCredentials(Usuario.toUtf8(), Senha.toUtf8());
        servidor.dropAfterFinalDot(1);
        adiado(servidor.port());
        EXPECT_TRUE(caixa.waitIdle(std::chrono::seconds(60)));
        // A single connection: a message that may have been delivered is never queued for another
        // round.
        EXPECT_EQ(servidor.connections(), 1);
        EXPECT_EQ(servidor.messages().size(), 1);
    }
    caixa.setRetryDelay(std::chrono::minutes(1));
}

TEST(FisMailSmtp, AiosmtpdStoresTheMessageWhole)
{
    // python3-aiosmtpd runs with these credentials. A port of 0 means it did not start, and erro
    // gives the reason.
    AiosmtpdServer servidor(TestPki::instance(), Usuario, Senha);
    ASSERT_NE(servidor.port(), 0) << servidor.erro().toStdString();
    const MailMessage m = mensagem();
    EXPECT_EQ(falhaDoEnvio(opcoes(servidor.port(), SmtpClient::Security::StartTls), m), QString());
    const QList<QByteArray> recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    conferir(lerMensagemEmail(recebidas[0]), m);
    // envelope(1) lists MAIL FROM followed by every RCPT of the first message, the blind copy
    // included.
    EXPECT_EQ(servidor.envelope(1), (QStringList{QStringLiteral("nfe@loja.com.br"), QStringLiteral("cliente@exemplo.com.br"),
                                                 QStringLiteral("copia@exemplo.com.br"), QStringLiteral("oculta@exemplo.com.br")}));

    // A wrong password: aiosmtpd's own refusal reaches the caller.
    SmtpClient::Options o = opcoes(servidor.port(), SmtpClient::Security::StartTls);
    o.password = QStringLiteral("errada");
    const QString falha = falhaDoEnvio(o, m);
    EXPECT_TRUE(falha.contains(QStringLiteral("recusou o usuário ou a senha"))) << falha.toStdString();
    EXPECT_TRUE(falha.contains(QStringLiteral("535"))) << falha.toStdString();
    // The refused login stored nothing, so the earlier message is still the only one.
    EXPECT_EQ(servidor.mensagens().size(), 1);
}
