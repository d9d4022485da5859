/*
 * Splits a schema text into statements at lines ending with "^", and reads from each statement's
 * opening words the kind and name of the object it creates. DividirComandosEsquema gathers lines
 * until a terminator, then hands the joined text to Identificar, which raises when the header is
 * not recognised.
 */
#include "core/TComandoEsquema.h"

#include <stdexcept>

#include <QRegularExpression>
#include <QStringList>

namespace {

TComandoEsquema Identificar(const QString& sql)
{
    // Anchored at the start: "CREATE UNIQUE DESC INDEX idx_x ON T (C)" gives "INDEX" and "idx_x",
    // while "CREATE OR ALTER" or "RECREATE" do not match and raise.
    static const QRegularExpression cabecalho(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?"
                       "(DOMAIN|EXCEPTION|TABLE|VIEW|INDEX|TRIGGER|PROCEDURE)\\s+"
                       "([A-Za-z][A-Za-z0-9_$]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = cabecalho.match(sql);
    if (!m.hasMatch())
        throw std::invalid_argument(
            QStringLiteral("Comando de esquema sem objeto reconhecido: %1").arg(sql.left(80)).toStdString());
    return TComandoEsquema{m.captured(1).toUpper(), m.captured(2).toUpper(), sql};
}

} // namespace

std::vector<TComandoEsquema> DividirComandosEsquema(const QString& texto)
{
    std::vector<TComandoEsquema> comandos;
    QStringList atual;
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString linha : linhas) {
        // Keeps the carriage returns of CRLF files out of the statement text sent to the server.
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        const QString limpa = linha.trimmed();
        // Blank, "--" and "SET TERM" lines are dropped only between statements; inside one they
        // stay part of its SQL.
        if (atual.isEmpty()) {
            if (limpa.isEmpty() || limpa.startsWith(QStringLiteral("--"))
                || limpa.startsWith(QStringLiteral("SET TERM"), Qt::CaseInsensitive))
                continue;
        }
        // Tested on the trimmed line, so blanks after "^" still end the statement; truncating at
        // the last "^" removes it and them.
        if (limpa.endsWith(QLatin1Char('^'))) {
            QString ultima = linha;
            ultima.truncate(ultima.lastIndexOf(QLatin1Char('^')));
            atual << ultima;
            const QString sql = atual.join(QLatin1Char('\n')).trimmed();
            atual.clear();
            // A lone "^" with nothing gathered yields an empty statement, which is skipped.
            if (!sql.isEmpty())
                comandos.push_back(Identificar(sql));
            continue;
        }
        atual << linha;
    }
    // Only a started statement can be left here, since lines between statements are skipped or
    // begin one.
    if (!atual.join(QString()).trimmed().isEmpty())
        throw std::invalid_argument(
            QStringLiteral("Comando de esquema sem terminador: %1").arg(atual.join(QLatin1Char(' ')).left(80)).toStdString());
    return comandos;
}
