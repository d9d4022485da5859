/*
 * Rewrites SQL text in a single left-to-right pass, copying it to the output and replacing each
 * :NAME marker with "?" while recording the marker names. tipoDe first classifies the statement
 * from its first one or two keywords, read by palavrasIniciais past blanks and comments. DDL is
 * returned unscanned, EXECUTE BLOCK stops rewriting at its body, and everything else is rewritten
 * throughout. Literals, quoted identifiers, comments and whole identifiers are each copied in one
 * step, so a colon inside them is never taken for a marker, and parentheses inside them are never
 * counted.
 */
#include "platform/db/NamedParameters.h"

namespace {

bool inicioNome(QChar c)
{
    // Only ASCII letters and underscore can start a name. A digit, accented letter or $ right
    // after a colon leaves the colon as plain text.
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || c == QLatin1Char('_');
}

bool parteNome(QChar c)
{
    // After the first character, digits and $ may follow, as in RDB$DATABASE.
    return inicioNome(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('$');
}

enum class Tipo { Comum, SemReescrita, Bloco };

// Reads the leading keywords, past blanks and comments.
QStringList palavrasIniciais(const QString& t, int quantas)
{
    QStringList palavras;
    qsizetype i = 0;
    const qsizetype n = t.size();
    // The scan stops at the first character that is not a blank, comment or name. A text starting
    // with "(SELECT" yields no words and counts as an ordinary statement.
    while (i < n && palavras.size() < quantas) {
        const QChar c = t.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && t.at(i + 1) == QLatin1Char('-')) {
            while (i < n && t.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && t.at(i + 1) == QLatin1Char('*')) {
            // An unterminated block comment uses up the rest of the text.
            const qsizetype fim = t.indexOf(QStringLiteral("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
        } else if (inicioNome(c)) {
            const qsizetype ini = i;
            while (i < n && parteNome(t.at(i)))
                ++i;
            palavras.append(t.mid(ini, i - ini).toUpper());
        } else {
            break;
        }
    }
    return palavras;
}

Tipo tipoDe(const QString& texto)
{
    const QStringList p = palavrasIniciais(texto, 2);
    if (p.isEmpty())
        return Tipo::Comum;
    // A first keyword in this list makes the whole text go out unchanged except for its
    // terminator, with no markers and no names.
    static const QStringList ddl = {
        QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("RECREATE"), QStringLiteral("DROP"),
        QStringLiteral("DECLARE"), QStringLiteral("COMMENT"), QStringLiteral("GRANT"), QStringLiteral("REVOKE"),
        QStringLiteral("SET")};
    if (ddl.contains(p.first()))
        return Tipo::SemReescrita;
    // Both words are required and compared upper-cased, so "execute   block" matches but EXECUTE
    // PROCEDURE does not.
    if (p.size() == 2 && p.at(0) == QLatin1String("EXECUTE") && p.at(1) == QLatin1String("BLOCK"))
        return Tipo::Bloco;
    return Tipo::Comum;
}

// Drops the semicolons and blanks that end the statement.
QString semTerminador(const QString& texto)
{
    qsizetype fim = texto.size();
    // Semicolons and blanks are removed together from the end: "SELECT 1;; \n" becomes "SELECT 1".
    while (fim > 0 && (texto.at(fim - 1).isSpace() || texto.at(fim - 1) == QLatin1Char(';')))
        --fim;
    return texto.left(fim);
}

} // namespace

NamedParameters NamedParameters::parse(const QString& texto)
{
    NamedParameters r;
    const Tipo tipo = tipoDe(texto);
    if (tipo == Tipo::SemReescrita) {
        // DDL produces empty markers and names lists, so the statement gets no parameters to bind.
        r.sql = semTerminador(texto).toUtf8();
        return r;
    }

    QString saida;
    saida.reserve(texto.size());
    const qsizetype n = texto.size();
    qsizetype i = 0;
    int parenteses = 0;
    bool reescrever = true;
    while (i < n) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal or quoted identifier; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (texto.at(j) == c) {
                    if (j + 1 < n && texto.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = qMin(j + 1, n);
            saida.append(QStringView(texto).mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && texto.at(i + 1) == QLatin1Char('-')) {
            // The copy stops before the newline, which the next pass copies as an ordinary
            // character.
            qsizetype j = texto.indexOf(QLatin1Char('\n'), i);
            j = j < 0 ? n : j;
            saida.append(QStringView(texto).mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && texto.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = texto.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            saida.append(QStringView(texto).mid(i, j - i));
            i = j;
        } else if (reescrever && c == QLatin1Char(':') && i + 1 < n && inicioNome(texto.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && parteNome(texto.at(j)))
                ++j;
            // ":id = :ID" gives markers [ID, ID] and names [ID]: one "?" per use, but one
            // parameter per name.
            const QString nome = texto.mid(i + 1, j - i - 1).toUpper();
            r.markers.append(nome);
            if (!r.names.contains(nome))
                r.names.append(nome);
            saida.append(QLatin1Char('?'));
            i = j;
        } else if (inicioNome(c)) {
            qsizetype j = i;
            while (j < n && parteNome(texto.at(j)))
                ++j;
            // EXECUTE BLOCK: the body starts at the first AS outside the parameter list.
            if (tipo == Tipo::Bloco && parenteses == 0 && j - i == 2
                && texto.mid(i, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0)
                reescrever = false;
            saida.append(QStringView(texto).mid(i, j - i));
            i = j;
        } else {
            if (c == QLatin1Char('('))
                ++parenteses;
            else if (c == QLatin1Char(')'))
                --parenteses;
            saida.append(c);
            ++i;
        }
    }
    // Semicolons and blanks are also trimmed from the rewritten text, after comments and literals
    // have been copied through.
    r.sql = semTerminador(saida).toUtf8();
    return r;
}
