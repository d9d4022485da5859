/*
 * Finds the SQL statements written as complete string literals in a C++ source text. scan walks
 * the text once, skipping comments and character literals and collecting each string literal with
 * its line and span. findSqlLiterals then joins literals separated only by blanks and comments, as
 * the compiler does. It drops any group built with '+' or carrying a placeholder, and keeps those
 * that begin with a statement keyword and have at least three words.
 */
#include "tests/support/SqlLiterals.h"

#include <QRegularExpression>

namespace {

// begin and end bound the literal in the source, so the text between two literals can be tested
// for blanks.
struct Literal
{
    QString text;
    int line = 0;
    qsizetype begin = 0;  // index of the prefix or opening quote
    qsizetype end = 0;    // index just past the closing quote
};

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Only these four escapes are translated; any other escaped character stands for itself, so an
// escaped quote gives a quote and an escaped backslash one backslash.
QChar unescape(QChar c)
{
    switch (c.unicode()) {
    case 'n': return QLatin1Char('\n');
    case 't': return QLatin1Char('\t');
    case 'r': return QLatin1Char('\r');
    case '0': return QChar(0);
    default: return c;
    }
}

// Every string literal of the source, with comments and character literals skipped.
std::vector<Literal> scan(const QString& s)
{
    std::vector<Literal> out;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('/')) {
            while (i < n && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            i += 2;
            while (i + 1 < n && !(s.at(i) == QLatin1Char('*') && s.at(i + 1) == QLatin1Char('/'))) {
                if (s.at(i) == QLatin1Char('\n'))
                    ++line;
                ++i;
            }
            // Jumps past the closing star and slash; an unclosed comment takes i past n and ends
            // the scan.
            i += 2;
        } else if (c == QLatin1Char('\'')) {
            ++i;
            // A backslash skips the next character, so an escaped quote inside a character literal
            // does not end it.
            while (i < n && s.at(i) != QLatin1Char('\'')) {
                if (s.at(i) == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
            ++i;
        } else if (c == QLatin1Char('"')) {
            // A prefix (u8, u, U, L, R and their combinations) is part of the literal.
            qsizetype start = i;
            bool raw = false;
            // Walks back over identifier characters and keeps only a prefix the pattern accepts.
            // Before QStringLiteral's quote it finds '(' and the prefix is empty; u8R before the
            // quote makes a raw literal. Any other run of identifier characters leaves begin at
            // the quote.
            while (start > 0 && isIdentChar(s.at(start - 1)))
                --start;
            const QString prefix = s.mid(start, i - start);
            static const QRegularExpression prefixes(QStringLiteral("^(u8|u|U|L)?R?$"));
            if (!prefixes.match(prefix).hasMatch())
                start = i;
            else
                raw = prefix.endsWith(QLatin1Char('R'));
            Literal lit;
            lit.line = line;
            lit.begin = start;
            if (raw) {
                // The delimiter is what stands between the quote and the first '('. The text ends
                // at the first ')' + delimiter + quote, and the newlines inside it advance the
                // line count.
                const qsizetype paren = s.indexOf(QLatin1Char('('), i);
                const QString delimiter = s.mid(i + 1, paren - i - 1);
                const QString closing = QLatin1Char(')') + delimiter + QLatin1Char('"');
                const qsizetype close = s.indexOf(closing, paren);
                lit.text = s.mid(paren + 1, close - paren - 1);
                line += static_cast<int>(lit.text.count(QLatin1Char('\n')));
                i = close + closing.size();
            } else {
                ++i;
                while (i < n && s.at(i) != QLatin1Char('"')) {
                    if (s.at(i) == QLatin1Char('\\') && i + 1 < n) {
                        lit.text += unescape(s.at(i + 1));
                        i += 2;
                    } else {
                        lit.text += s.at(i);
                        ++i;
                    }
                }
                ++i;
            }
            // end lies just past the closing quote, so the gap to the next literal's prefix can be
            // checked for blanks.
            lit.end = i;
            out.push_back(lit);
        } else {
            ++i;
        }
    }
    return out;
}

// The source between two literals holds only blanks and comments.
bool onlyBlanks(const QString& s, qsizetype from, qsizetype to)
{
    qsizetype i = from;
    while (i < to) {
        if (s.at(i).isSpace()) {
            ++i;
        } else if (s.mid(i, 2) == QLatin1String("//")) {
            while (i < to && s.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            // A block comment must close before to; one running past it makes the gap count as not
            // blank.
            if (close < 0 || close + 2 > to)
                return false;
            i = close + 2;
        } else {
            return false;
        }
    }
    return true;
}

qsizetype skipBackBlanks(const QString& s, qsizetype i)
{
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    return i;
}

qsizetype skipBlanks(const QString& s, qsizetype i)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i;
}

// The operator before a literal; a wrapper call around it ("QStringLiteral(") is looked past.
QChar previousSignificant(const QString& s, qsizetype i)
{
    i = skipBackBlanks(s, i);
    // Looks past a call such as QStringLiteral( or ns::f( to the character before the name; a '('
    // with no name before it is returned itself.
    if (i > 0 && s.at(i - 1) == QLatin1Char('(')) {
        qsizetype j = skipBackBlanks(s, i - 1);
        const qsizetype endName = j;
        while (j > 0 && (isIdentChar(s.at(j - 1)) || s.at(j - 1) == QLatin1Char(':')))
            --j;
        if (j < endName)
            i = skipBackBlanks(s, j);
    }
    return i > 0 ? s.at(i - 1) : QChar();
}

// The operator after a literal; a "_s" suffix and the closing parenthesis of a wrapper call
// are looked past.
QChar nextSignificant(const QString& s, qsizetype i)
{
    // Looks past a _s suffix and one closing parenthesis, so after a literal with _s followed by +
    // x the '+' is found.
    if (s.mid(i, 2) == QLatin1String("_s"))
        i += 2;
    i = skipBlanks(s, i);
    if (i < s.size() && s.at(i) == QLatin1Char(')'))
        i = skipBlanks(s, i + 1);
    return i < s.size() ? s.at(i) : QChar();
}

} // namespace

std::vector<SqlLiteral> findSqlLiterals(const QString& source)
{
    static const QRegularExpression head(
        QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|EXECUTE|MERGE|WITH)(\\s|$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression placeholder(QStringLiteral("%[1-9sd]"));

    const std::vector<Literal> literals = scan(source);
    std::vector<SqlLiteral> out;
    std::size_t k = 0;
    while (k < literals.size()) {
        std::size_t last = k;
        QString text = literals[k].text;
        // Adjacent literals are joined as the compiler joins them; the group's line is its first
        // literal's.
        while (last + 1 < literals.size()
               && onlyBlanks(source, literals[last].end, literals[last + 1].begin)) {
            ++last;
            text += literals[last].text;
        }
        // A '+' on either side, or a %1 to %9, %s or %d placeholder, marks text assembled at run
        // time, which is not taken as a statement.
        const bool assembled = previousSignificant(source, literals[k].begin) == QLatin1Char('+')
                               || nextSignificant(source, literals[last].end) == QLatin1Char('+')
                               || placeholder.match(text).hasMatch();
        // Needs three words at least after simplifying: SELECT 1 has one space and is dropped,
        // SELECT CODIGO FROM VENDAS has three and is kept.
        const bool statement = head.match(text).hasMatch()
                               && text.simplified().count(QLatin1Char(' ')) >= 2;
        if (!assembled && statement)
            out.push_back(SqlLiteral{text, literals[k].line});
        // The next search starts after the whole group, so no literal is reported in two groups.
        k = last + 1;
    }
    return out;
}
