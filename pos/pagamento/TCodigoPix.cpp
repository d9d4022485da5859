/*
 * Builds the PIX payload text. GerarPayload checks and normalizes its inputs with NormalizarChave
 * and NormalizarTexto, then writes each field with Campo as id, two-digit length and value. Fields
 * 26 and 62 nest fields of their own, and the text ends with tag 6304 and a CRC16 taken over
 * everything before the checksum itself. All lengths count characters.
 */
#include "pos/pagamento/TCodigoPix.h"

#include <algorithm>

#include <QRegularExpression>

#include "platform/money/Errors.h"

namespace
{
// The largest length that two decimal digits can write.
constexpr int LimiteCampo = 99;

// For example, Campo("58", "BR") gives "5802BR".
QString Campo(const char* id, const QString& valor)
{
    return QLatin1String(id) + QStringLiteral("%1").arg(valor.size(), 2, 10, QLatin1Char('0')) + valor;
}

bool SoDigitos(const QString& texto)
{
    // The unicode() < 128 test rejects digits of other scripts that isDigit accepts.
    return !texto.isEmpty() && std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}
} // namespace

quint16 TCodigoPix::CRC16(QByteArrayView dados)
{
    quint16 crc = 0xFFFF;
    for (const char byte : dados)
    {
        // MSB-first: each byte is XORed into the high byte, then shifted eight times, XORing the
        // polynomial whenever the top bit falls out.
        crc ^= static_cast<quint16>(static_cast<quint8>(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021) : static_cast<quint16>(crc << 1);
    }
    return crc;
}

QString TCodigoPix::NormalizarTexto(const QString& texto, int maximo)
{
    // NFD splits an accented letter into its base letter and a combining mark; the mark fails the
    // allowed test and is dropped, so "São" becomes "SAO".
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString saida;
    for (const QChar c : decomposto)
    {
        const char16_t u = c.unicode();
        const bool permitido = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' '
                               || u == '-' || u == '.' || u == ',' || u == '/';
        if (permitido)
            saida.append(c.toUpper());
        else if (c.isSpace())
            saida.append(QLatin1Char(' '));
    }
    // simplified collapses runs of blanks, left cuts to maximo, and trimmed removes a blank the
    // cut may leave; maximo 3 on "AB CD" gives "AB".
    return saida.simplified().left(maximo).trimmed();
}

QString TCodigoPix::NormalizarChave(const QString& chave)
{
    const QString c = chave.trimmed();
    static const QRegularExpression aleatoria(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    static const QRegularExpression telefone(QStringLiteral("^\\+[1-9][0-9]{7,14}$"));
    static const QRegularExpression email(QStringLiteral("^[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}$"));
    static const QRegularExpression documento(QStringLiteral("^[0-9./-]+$"));
    // A random key comes back in lower case.
    if (aleatoria.match(c).hasMatch())
        return c.toLower();
    if (telefone.match(c).hasMatch())
        return c;
    // Any '@' settles it as an e-mail, so an invalid one returns empty without trying the other
    // forms.
    if (c.contains(QLatin1Char('@')))
        return (c.size() <= 77 && email.match(c).hasMatch()) ? c : QString();
    // Dots, slashes and dashes are removed, and 11 or 14 digits remain; for example,
    // "111.222.333-44" gives "11122233344". Check digits are not verified.
    if (documento.match(c).hasMatch())
    {
        QString digitos = c;
        digitos.remove(QRegularExpression(QStringLiteral("[./-]")));
        // SoDigitos rejects input made only of punctuation, which is empty after the removal.
        if (SoDigitos(digitos) && (digitos.size() == 11 || digitos.size() == 14))
            return digitos;
    }
    return {};
}

QString TCodigoPix::GerarPayload() const
{
    // A blank key gets its own message instead of "invalid".
    if (Chave.trimmed().isEmpty())
        throw InvalidArgumentError(QStringLiteral("Chave PIX não informada."));
    const QString chave = NormalizarChave(Chave);
    if (chave.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Chave PIX inválida: %1").arg(Chave.trimmed()));
    const QString nome = NormalizarTexto(NomeRecebedor, 25);
    // Checked after normalization, so a name made only of symbols counts as missing.
    if (nome.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Nome do recebedor não informado."));
    const QString cidade = NormalizarTexto(Cidade, 15);
    if (cidade.isEmpty())
        throw InvalidArgumentError(QStringLiteral("Cidade do recebedor não informada."));
    if (Valor <= Currency())
        throw InvalidArgumentError(QStringLiteral("Valor para PIX deve ser maior que zero."));

    QString conta = Campo("00", QStringLiteral("br.gov.bcb.pix")) + Campo("01", chave);
    // The additional information takes what field 26 leaves, and nothing when no character fits.
    const int espaco = LimiteCampo - static_cast<int>(conta.size()) - 4;
    const QString info = NormalizarTexto(InfoAdicional, std::max(espaco, 0));
    if (!info.isEmpty())
        conta += Campo("02", info);
    // A field 26 over 99 characters cannot get a two-digit length, so it is refused as an invalid
    // key.
    if (conta.size() > LimiteCampo)
        throw InvalidArgumentError(QStringLiteral("Chave PIX inválida: %1").arg(Chave.trimmed()));

    QString txid = NormalizarTexto(IdTransacao, 25);
    txid.remove(QLatin1Char(' '));
    // With no usable character left, the identifier is "***".
    if (txid.isEmpty())
        txid = QStringLiteral("***");

    // Toplevel fields in ascending id order; the amount is written by toXml(2), as "10.00".
    QString payload = Campo("00", QStringLiteral("01")) + Campo("26", conta) + Campo("52", QStringLiteral("0000"))
                      + Campo("53", QStringLiteral("986")) + Campo("54", Valor.toXml(2)) + Campo("58", QStringLiteral("BR"))
                      + Campo("59", nome) + Campo("60", cidade);
    QString cep = CEP;
    // Only digits are kept, and left(99) keeps the length to two digits.
    cep.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (!cep.isEmpty())
        payload += Campo("61", cep.left(99));
    payload += Campo("62", Campo("05", txid));
    // The CRC's id and length go in before the CRC is computed, so the checksum covers them.
    payload += QStringLiteral("6304");
    // Four upper-case hex digits, zero-padded; 0x29B1 gives "29B1".
    payload += QStringLiteral("%1").arg(CRC16(payload.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
    return payload;
}
