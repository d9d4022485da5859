#include "nfe/transmission/servicos/RecorteRetorno.h"

#include <optional>

#include <QRegularExpression>

namespace {

// End of the start tag that begins at de (the position after its ">"), skipping ">" inside
// quoted attribute values; -1 when the tag does not close.
qsizetype fimDaTag(const QString& texto, qsizetype de)
{
    QChar aspas;
    for (qsizetype i = de; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == u'"' || c == u'\'') {
            aspas = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return -1;
}

// The content of the first element of that local name (letter case ignored, as the authorities
// differ in it), or nothing when there is none.
std::optional<QString> conteudo(const QString& texto, const QString& nome)
{
    const QString n = QRegularExpression::escape(nome);
    const QRegularExpression abre(QStringLiteral("<([A-Za-z_][\\w.\\-]*:)?") + n + QStringLiteral("(?=[\\s/>])"),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = abre.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    const qsizetype inicio = fimDaTag(texto, m.capturedEnd());
    if (inicio < 0)
        return std::nullopt;
    if (texto[inicio - 2] == u'/')
        return QString();
    // The matching end tag, with the same prefix, counting elements of the same name inside.
    const QString prefixo = QRegularExpression::escape(m.captured(1));
    const QRegularExpression marca(QStringLiteral("<(/?)") + prefixo + n + QStringLiteral("(?=[\\s/>])"),
                                   QRegularExpression::CaseInsensitiveOption);
    int profundidade = 1;
    for (auto it = marca.globalMatch(texto, inicio); it.hasNext();) {
        const QRegularExpressionMatch t = it.next();
        const qsizetype fim = fimDaTag(texto, t.capturedEnd());
        if (fim < 0)
            break;
        if (!t.captured(1).isEmpty()) {
            if (--profundidade == 0)
                return texto.mid(inicio, t.capturedStart() - inicio).trimmed();
        } else if (texto[fim - 2] != u'/') {
            ++profundidade;
        }
    }
    return std::nullopt;
}

} // namespace

QString RecortarRetorno(const QString& RetornoWS, const QStringList& Nomes)
{
    for (const QString& nome : Nomes)
        if (const std::optional<QString> achado = conteudo(RetornoWS, nome))
            return *achado;
    return {};
}
