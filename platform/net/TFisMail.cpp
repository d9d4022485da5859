/*
 * Collects an e-mail's server settings, sender and contents, and sends them. The add methods trim
 * each address and drop blank ones. Attachments are kept either as a path or as bytes. Enviar
 * checks the port and the sender, copies everything into a MailMessage and reads file attachments
 * at that moment. It then builds SmtpClient::Options and either queues the message in MailOutbox
 * or sends it right away.
 */
#include "platform/net/TFisMail.h"

#include <QFile>
#include <QFileInfo>

#include "platform/money/Errors.h"
#include "platform/net/MailMessage.h"
#include "platform/net/MailOutbox.h"
#include "platform/net/SmtpClient.h"

namespace {

void acrescentar(QStringList& lista, const QString& endereco)
{
    const QString limpo = endereco.trimmed();
    if (!limpo.isEmpty())
        lista.append(limpo);
}

} // namespace

TFisMail::TFisMail(QObject* parent) : QObject(parent)
{
}

TFisMail::~TFisMail() = default;

void TFisMail::addAddress(const QString& address)
{
    acrescentar(FTo, address);
}

void TFisMail::addCC(const QString& address)
{
    acrescentar(FCC, address);
}

void TFisMail::addBCC(const QString& address)
{
    acrescentar(FBCC, address);
}

void TFisMail::addReplyTo(const QString& address)
{
    acrescentar(FReplyTo, address);
}

void TFisMail::addAttachment(const QString& path, const QString& name)
{
    // With no name given, the file name of the path is used: "/tmp/nota.xml" becomes "nota.xml".
    // The data stays empty.
    FAttachments.append({name.isEmpty() ? QFileInfo(path).fileName() : name, path, {}});
}

void TFisMail::addAttachment(const QString& name, const QByteArray& data)
{
    // An empty path is what marks bytes in memory; Enviar branches on it.
    FAttachments.append({name, {}, data});
}

void TFisMail::Clear()
{
    FTo.clear();
    FCC.clear();
    FBCC.clear();
    FReplyTo.clear();
    FSubject.clear();
    FBody.clear();
    FAltBody.clear();
    FAttachments.clear();
}

void TFisMail::Enviar()
{
    bool portaValida = false;
    const QString textoPorta = FPort.trimmed();
    // An empty port becomes 465 with SSL, else 25. Any other text is parsed in base 10: "587"
    // gives 587, while "abc" or "70000" is rejected just below.
    int porta = textoPorta.isEmpty() ? (FSSL ? 465 : 25) : textoPorta.toInt(&portaValida, 10);
    if (!textoPorta.isEmpty() && (!portaValida || porta <= 0 || porta > 65535))
        throw InvalidArgumentError(QStringLiteral("Porta do servidor de e-mail inválida: %1").arg(FPort));
    // A sender made only of blanks counts as missing.
    if (FFrom.trimmed().isEmpty())
        throw InvalidArgumentError(QStringLiteral("Remetente do e-mail não informado."));

    MailMessage m;
    m.from = FFrom;
    m.fromName = FFromName;
    m.to = FTo;
    m.cc = FCC;
    m.bcc = FBCC;
    m.replyTo = FReplyTo;
    m.subject = FSubject;
    m.body = FBody;
    m.altBody = FAltBody;
    for (const Attachment& a : FAttachments) {
        if (a.path.isEmpty()) {
            m.attachments.append({a.name, a.data});
            continue;
        }
        QFile arquivo(a.path);
        // An unreadable file throws before anything is sent or queued, so no partial message goes
        // out.
        if (!arquivo.open(QIODevice::ReadOnly))
            throw InputOutputError(QStringLiteral("Não foi possível ler o anexo do e-mail: ") + a.path);
        m.attachments.append({a.name, arquivo.readAll()});
    }

    SmtpClient::Options o;
    o.host = FHost;
    o.port = porta;
    // SSL takes precedence: with both SSL and TLS set, the connection uses implicit TLS.
    o.security = FSSL ? SmtpClient::Security::ImplicitTls
        : FTLS        ? SmtpClient::Security::StartTls
                      : SmtpClient::Security::None;
    o.username = FUsername;
    o.password = FPassword;
    o.caFile = FCaFile;
    o.timeoutMs = FTimeoutMs;
    o.attempts = FAttempts;
    // Both paths get the same options and message; only the moment of delivery differs.
    if (FDeferred)
        MailOutbox::instance().enqueue(o, m);
    else
        SmtpClient::send(o, m);
}
