/*
 * Builds a MIME message as CRLF-terminated bytes from a MailMessage's fields. toMime first checks
 * every address for control characters and throws InvalidArgumentError before producing any
 * output. It then writes the headers, encoding non-ASCII names and the subject as UTF-8 encoded
 * words through encodeHeaderText. The body is plain text alone, or a multipart/alternative of
 * altBody as plain text and body as HTML. Attachments wrap that body in multipart/mixed. Text and
 * attachment parts are Base64 in lines of 76 characters, and each multipart gets its own random
 * boundary.
 */
#include "platform/net/MailMessage.h"

#include <algorithm>

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimeZone>

#include "platform/money/Errors.h"

namespace {

bool controle(QChar c)
{
    const char16_t u = c.unicode();
    // U+2028 and U+2029 count as control characters too, since they are line and paragraph
    // separators.
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f) || u == 0x2028 || u == 0x2029
        || c.category() == QChar::Other_Control;
}

bool ehAsciiImprimivel(const QString& texto)
{
    for (const QChar c : texto) {
        // Anything outside 0x20..0x7e, tabs included, forces encoding.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    // A text that looks like an encoded word would be decoded by the reader: encode it.
    return !texto.contains(QStringLiteral("=?"));
}

QByteArray base64EmLinhas(const QByteArray& dados)
{
    const QByteArray b64 = dados.toBase64();
    QByteArray saida;
    // This reserves room for the CRLF after each full 76-character line and after the last,
    // partial one.
    saida.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    // Lines are 76 characters, the MIME limit for Base64 body lines, and the last line also ends
    // with CRLF.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        saida += b64.mid(i, 76) + "\r\n";
    return saida;
}

// "Name" <address> with the name encoded when needed; the bare address without a name.
QByteArray caixaPostal(const QString& nome, const QString& endereco)
{
    const QByteArray end = endereco.trimmed().toUtf8();
    if (nome.trimmed().isEmpty())
        return end;
    QByteArray n;
    if (ehAsciiImprimivel(nome)) {
        QString escapado = nome;
        // Backslashes are escaped first, so the backslashes added before quotes are not doubled
        // again.
        escapado.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        n = '"' + escapado.toLatin1() + '"';
    } else {
        // The 6 is the length of "From: ", the only header this mailbox is written to.
        n = MailMessage::encodeHeaderText(nome, 6);
    }
    return n + " <" + end + '>';
}

QByteArray lista(const QStringList& enderecos)
{
    QList<QByteArray> partes;
    for (const QString& e : enderecos)
        partes << e.trimmed().toUtf8();
    // Addresses are written as given, with no names or encoding. checkAddresses has already
    // refused control characters in them.
    return partes.join(", ");
}

// RFC 5322 date in English whatever the locale: "Thu, 11 Dec 2025 15:30:00 -0300".
QByteArray dataRfc5322(const QDateTime& data)
{
    static const char* const dias[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The offset is converted to minutes: -10800 s gives -180, which is written as -0300 below.
    const int deslocamento = data.offsetFromUtc() / 60;
    const int absoluto = deslocamento < 0 ? -deslocamento : deslocamento;
    return QStringLiteral("%1, %2 %3 %4 %5 %6%7%8")
        .arg(QString::fromLatin1(dias[data.date().dayOfWeek() - 1]))
        .arg(data.date().day())
        .arg(QString::fromLatin1(meses[data.date().month() - 1]))
        .arg(data.date().year())
        .arg(data.time().toString(QStringLiteral("HH:mm:ss")))
        .arg(deslocamento < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(absoluto / 60, 2, 10, QLatin1Char('0'))
        .arg(absoluto % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray tipoDoAnexo(const QString& nome)
{
    const QString ext = QFileInfo(nome).suffix().toLower();
    if (ext == u"xml")
        return "application/xml";
    if (ext == u"pdf")
        return "application/pdf";
    if (ext == u"txt")
        return "text/plain";
    return "application/octet-stream";
}

// name="..." for an ASCII name; RFC 2231 name*=UTF-8''... otherwise.
QByteArray parametroNome(const char* parametro, const QString& nome)
{
    if (ehAsciiImprimivel(nome)) {
        QString escapado = nome;
        escapado.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return QByteArray(parametro) + "=\"" + escapado.toLatin1() + '"';
    }
    // Bytes other than ASCII letters, digits and -._~ are percent-encoded, so "ç" becomes %C3%A7.
    return QByteArray(parametro) + "*=UTF-8''" + nome.toUtf8().toPercentEncoding("-._~");
}

QByteArray novaFronteira()
{
    // "=_" cannot appear in Base64 text or in an encoded word, so no part can contain it.
    return "=_zavo_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

QByteArray parteTexto(const char* subtipo, const QString& texto)
{
    return QByteArray("Content-Type: text/") + subtipo + "; charset=UTF-8\r\n"
        + "Content-Transfer-Encoding: base64\r\n\r\n" + base64EmLinhas(texto.toUtf8());
}

QByteArray multipart(const char* subtipo, const QList<QByteArray>& partes)
{
    const QByteArray fronteira = novaFronteira();
    // The boundary is quoted because it contains "=", which a bare parameter value cannot hold.
    QByteArray saida = QByteArray("Content-Type: multipart/") + subtipo + ";\r\n boundary=\"" + fronteira + "\"\r\n\r\n";
    for (const QByteArray& parte : partes)
        saida += "--" + fronteira + "\r\n" + parte + "\r\n";
    // The closing delimiter adds "--" after the boundary and ends the multipart.
    saida += "--" + fronteira + "--\r\n";
    return saida;
}

} // namespace

bool MailMessage::hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), controle);
}

bool MailMessage::validAddress(const QString& address)
{
    // Only emptiness and control characters are checked here; the address's syntax is not.
    return !address.trimmed().isEmpty() && !hasControlCharacter(address);
}

void MailMessage::checkAddresses() const
{
    auto recusar = [](const QString& endereco) {
        QString visivel = endereco;
        std::replace_if(visivel.begin(), visivel.end(), controle, QChar(u'?'));
        throw InvalidArgumentError(
            QStringLiteral("Endereço de e-mail inválido (caractere de controle): \"%1\". O e-mail não foi enviado.")
                .arg(visivel));
    };
    // An empty From is allowed, but a non-empty one must pass the check.
    if (!from.trimmed().isEmpty() && !validAddress(from))
        recusar(from);
    for (const QStringList* lista : {&to, &cc, &bcc, &replyTo})
        for (const QString& e : *lista)
            if (!validAddress(e))
                recusar(e);
}

QStringList MailMessage::recipients() const
{
    return to + cc + bcc;
}

QByteArray MailMessage::encodeHeaderText(const QString& text, int used)
{
    if (ehAsciiImprimivel(text))
        return text.toLatin1();
    // A line of 76 characters at most: "=?UTF-8?B?" + Base64 + "?=", after the header's name on
    // the first line and after one blank on the others (45 bytes, 60 Base64 characters).
    auto carga = [](qsizetype livre) { return qMax<qsizetype>(4, (livre - 12) / 4 * 3); };
    // Worked numbers: for the Subject, used is 9, so the first line has 67 free characters and
    // (67-12)/4*3 = 39 bytes per word. Later lines get (75-12)/4*3 = 45 bytes, which is 60 Base64
    // characters. The floor of 4 lets a four-byte UTF-8 character fit.
    qsizetype maximo = carga(qMin<qsizetype>(75, 76 - used));
    QList<QByteArray> palavras;
    QByteArray atual;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken whole, so a character is never split across two encoded words,
        // each of which must decode on its own.
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray caractere = text.mid(i, n).toUtf8();
        i += n - 1;
        // The break needs a non-empty word, so a single character longer than maximo still gets a
        // word of its own.
        if (!atual.isEmpty() && atual.size() + caractere.size() > maximo) {
            maximo = carga(75);
            palavras << atual;
            atual.clear();
        }
        atual += caractere;
    }
    if (!atual.isEmpty())
        palavras << atual;
    QList<QByteArray> codificadas;
    for (const QByteArray& p : palavras)
        codificadas << "=?UTF-8?B?" + p.toBase64() + "?=";
    // Words are joined by folding (CRLF and a blank). Whitespace between adjacent encoded words is
    // dropped when they are decoded.
    return codificadas.join("\r\n ");
}

QByteArray MailMessage::toMime(const QDateTime& date) const
{
    checkAddresses();
    QByteArray cab;
    cab += "Date: " + dataRfc5322(date) + "\r\n";
    cab += "From: " + caixaPostal(fromName, from) + "\r\n";
    if (!to.isEmpty())
        cab += "To: " + lista(to) + "\r\n";
    if (!cc.isEmpty())
        cab += "Cc: " + lista(cc) + "\r\n";
    if (!replyTo.isEmpty())
        cab += "Reply-To: " + lista(replyTo) + "\r\n";
    // The 9 is the length of "Subject: ".
    cab += "Subject: " + encodeHeaderText(subject, 9) + "\r\n";
    // This is the text after the last "@". With no "@", section returns the whole address, which
    // the comparison below catches.
    const QString dominio = from.section(u'@', -1).trimmed();
    cab += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '.'
        + QByteArray::number(date.toMSecsSinceEpoch()) + '@'
        + (dominio.isEmpty() || dominio == from.trimmed() ? QByteArray("zavo.local") : dominio.toUtf8()) + ">\r\n";
    cab += "MIME-Version: 1.0\r\n";

    // Without altBody, body is sent as plain text. With altBody, it becomes the plain part and
    // body the HTML part, placed last because readers prefer the last alternative.
    const QByteArray texto = altBody.isEmpty()
        ? parteTexto("plain", body)
        : multipart("alternative", {parteTexto("plain", altBody), parteTexto("html", body)});
    if (attachments.isEmpty())
        return cab + texto;
    QList<QByteArray> partes = {texto};
    for (const MailAttachment& a : attachments) {
        partes << "Content-Type: " + tipoDoAnexo(a.name) + ";\r\n " + parametroNome("name", a.name) + "\r\n"
                + "Content-Transfer-Encoding: base64\r\n"
                + "Content-Disposition: attachment;\r\n " + parametroNome("filename", a.name) + "\r\n\r\n"
                + base64EmLinhas(a.data);
    }
    return cab + multipart("mixed", partes);
}
