/*
 * Parses a cashier's typed amount into a Currency and refuses any text that could be read two
 * ways. The text is trimmed, one sign is stripped, and every character must be an ASCII digit, ","
 * or ".". The number of commas then chooses the rule that separates the whole part from the
 * decimals, and milharesValidos checks any thousands groups. The pieces are rebuilt as a
 * dot-decimal text for Currency::fromXml. Every refusal goes through recusa, so the message always
 * quotes the trimmed input.
 */
#include "platform/money/TypedAmount.h"

#include <algorithm>

#include <QStringList>

namespace {

bool soDigitos(QStringView texto)
{
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// "1.234.567": a first group of one to three digits not starting with zero, then groups of
// exactly three.
bool milharesValidos(const QStringList& grupos)
{
    // A leading zero is refused because "01.234" has no thousands reading. An empty first group is
    // refused because ".234.567" has none either.
    if (grupos.isEmpty() || grupos.first().isEmpty() || grupos.first().size() > 3 || !soDigitos(grupos.first())
        || grupos.first().startsWith(u'0'))
        return false;
    for (qsizetype i = 1; i < grupos.size(); ++i)
        if (grupos[i].size() != 3 || !soDigitos(grupos[i]))
            return false;
    return true;
}

TypedAmount::Result recusa(const QString& texto, const QString& motivo)
{
    return {std::nullopt, QStringLiteral("Valor \"%1\" inválido: %2").arg(texto, motivo)};
}

} // namespace

TypedAmount::Result TypedAmount::read(QStringView text, int maxDecimals)
{
    // Out-of-range limits are clamped rather than refused: -1 acts as 0, and 9 acts as
    // Currency::CasasDecimais.
    maxDecimals = std::clamp(maxDecimals, 0, Currency::CasasDecimais);
    const QString original = text.trimmed().toString();
    QString corpo = original;
    const bool negativo = corpo.startsWith(u'-');
    if (negativo || corpo.startsWith(u'+'))
        corpo.remove(0, 1);
    const QString digitoOuSeparador = QStringLiteral("digite apenas números, \",\" para os centavos e \".\" para "
                                                     "os milhares.");
    if (corpo.isEmpty())
        return recusa(original, digitoOuSeparador);
    for (const QChar c : corpo)
        if (!(c.isDigit() && c.unicode() < 128) && c != u',' && c != u'.')
            return recusa(original, digitoOuSeparador);

    QString inteira;
    QString decimais;
    const qsizetype virgulas = corpo.count(u',');
    if (virgulas > 1)
        return recusa(original, QStringLiteral("mais de uma vírgula."));
    if (virgulas == 1) {
        const qsizetype virgula = corpo.indexOf(u',');
        decimais = corpo.mid(virgula + 1);
        if (decimais.contains(u'.'))
            return recusa(original, QStringLiteral("ponto depois da vírgula."));
        const QString antes = corpo.left(virgula);
        // With a comma present, any dot before it must be a thousands mark: "1.234,50" passes and
        // "12.34,5" is refused.
        if (antes.contains(u'.')) {
            if (!milharesValidos(antes.split(u'.')))
                return recusa(original, QStringLiteral("os pontos devem separar os milhares (1.234,50)."));
            inteira = QString(antes).remove(u'.');
        } else {
            inteira = antes;
        }
    } else {
        const QStringList grupos = corpo.split(u'.');
        if (grupos.size() == 1) {
            inteira = corpo;
        } else if (grupos.size() > 2) {
            if (!milharesValidos(grupos))
                return recusa(original, QStringLiteral("os pontos devem separar os milhares (1.234.567)."));
            inteira = QString(corpo).remove(u'.');
        } else {
            const QString& antes = grupos[0];
            const QString& depois = grupos[1];
            // A whole part of zero ("0", "00" or nothing) cannot start a thousands group, so
            // "0.350" and ".350" are read as decimals.
            const bool inteiraZero = antes.isEmpty() || QString(antes).remove(u'0').isEmpty();
            // One dot with exactly three digits after a non-zero whole part, as in "1.234", is
            // refused as ambiguous. "4.99" and "12.5" fall through and are read as decimals.
            if (depois.size() == 3 && !inteiraZero)
                return recusa(original, QStringLiteral("pode ser milhar ou decimal. Use a vírgula para os decimais "
                                                       "(%1,%2) ou escreva o milhar sem ponto (%1%2).")
                                            .arg(antes, depois));
            inteira = antes;
            decimais = depois;
        }
    }
    // This catches ",", "." and ".,", where every piece came out empty.
    if (inteira.isEmpty() && decimais.isEmpty())
        return recusa(original, digitoOuSeparador);
    // For example, "4,995" with maxDecimals 2 has three decimals and is refused.
    if (decimais.size() > maxDecimals)
        return recusa(original, maxDecimals == 0 ? QStringLiteral("sem casas decimais.")
                                                 : QStringLiteral("no máximo %1 casas decimais.").arg(maxDecimals));
    // At most 14 whole digits keep the amount inside Currency's range.
    QString semZeros = inteira;
    // Leading zeros do not count toward the limit, so "000001" has one digit. One zero is kept, so
    // "0" stays "0".
    while (semZeros.size() > 1 && semZeros.startsWith(u'0'))
        semZeros.remove(0, 1);
    if (semZeros.size() > 14)
        return recusa(original, QStringLiteral("valor grande demais."));
    // For example, "-1.234,5" becomes "-1234.5" and ",50" becomes "0.50".
    const QString xml = (negativo ? QStringLiteral("-") : QString()) + (inteira.isEmpty() ? QStringLiteral("0") : inteira)
        + (decimais.isEmpty() ? QString() : QStringLiteral(".") + decimais);
    const std::optional<Currency> valor = Currency::fromXml(xml);
    // A fromXml failure also gets the generic message.
    if (!valor)
        return recusa(original, digitoOuSeparador);
    return {valor, QString()};
}
