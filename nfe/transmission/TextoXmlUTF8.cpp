/*
 * Puts XML text into one form, declared UTF-8: each function first drops a leading byte-order
 * mark, DeclaraUTF8 looks only at the first 50 characters, and NormalizarXmlUTF8 keeps a text that
 * already declares UTF-8 or replaces whatever declaration it has, through RemoverDeclaracaoXml,
 * with the fixed one.
 */
#include "nfe/transmission/TextoXmlUTF8.h"

namespace {

const QString DeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString semMarcaDeOrdem(const QString& xml)
{
    return xml.startsWith(QChar(0xFEFF)) ? xml.mid(1) : xml;
}

} // namespace

bool DeclaraUTF8(const QString& xml)
{
    const QString inicio = semMarcaDeOrdem(xml).left(50).toLower();
    const qsizetype encoding = inicio.indexOf(u"encoding");
    return encoding >= 0 && inicio.indexOf(u"utf-8", encoding) >= 0;
}

QString RemoverDeclaracaoXml(const QString& xml)
{
    const QString texto = semMarcaDeOrdem(xml);
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i).isSpace())
        ++i;
    if (!QStringView(texto).mid(i).startsWith(u"<?xml", Qt::CaseInsensitive))
        return texto;
    const qsizetype fim = texto.indexOf(u"?>", i);
    // A declaration with no closing "?>" leaves the text as it is.
    if (fim < 0)
        return texto;
    // Past the "?>" and the blanks after it, so the new declaration runs straight into the root
    // element.
    qsizetype resto = fim + 2;
    while (resto < texto.size() && texto.at(resto).isSpace())
        ++resto;
    return texto.mid(resto);
}

QString NormalizarXmlUTF8(const QString& xml)
{
    const QString texto = semMarcaDeOrdem(xml);
    if (DeclaraUTF8(texto))
        return texto;
    return DeclaracaoUTF8 + RemoverDeclaracaoXml(texto);
}
