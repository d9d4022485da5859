/*
 * Maps program paths onto a data root directory. root takes ZAVO_HOME, or ~/Zavo when it is empty,
 * and makes it absolute and clean. partesDe splits a relative or drive-letter path into parts, and
 * juntar appends those parts to the root. The folder variants also create the directory, throwing
 * InputOutputError when that fails.
 */
#include "platform/paths/DataRoot.h"

#include <QDir>
#include <QStringList>

#include "platform/money/Errors.h"

namespace {

QString juntar(const QStringList& partes)
{
    QString r = DataRoot::root();
    for (const QString& p : partes) {
        r += u'/';
        r += p;
    }
    return r;
}

QStringList partesDe(const QString& original)
{
    QString t = original;
    t.replace(u'\\', u'/');
    // Drive letter ("C:") and the fixed program folder.
    if (t.size() >= 2 && t[1] == u':' && t[0].isLetter())
        t.remove(0, 2);
    QStringList partes;
    const QStringList brutas = t.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < brutas.size(); ++i) {
        const QString p = brutas[i].trimmed();
        // Dropping ".." parts keeps the joined path under the root.
        if (p.isEmpty() || p == u"." || p == u"..")
            continue;
        // The Zavo folder is dropped only as the first part, and only when the original path
        // started with a drive letter.
        if (partes.isEmpty() && i == 0 && original.size() >= 2 && original[1] == u':'
            && p.compare(u"Zavo", Qt::CaseInsensitive) == 0)
            continue;
        if (p.compare(u"NFCe", Qt::CaseInsensitive) == 0)
            partes.append(QStringLiteral("NFCe"));
        else
            partes.append(p);
    }
    return partes;
}

void criarPasta(const QString& caminho)
{
    if (!QDir().mkpath(caminho))
        throw InputOutputError(QStringLiteral("Não foi possível criar a pasta: %1").arg(caminho));
}

} // namespace

namespace DataRoot {

QString root()
{
    QString base = qEnvironmentVariable("ZAVO_HOME").trimmed();
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/Zavo");
    base = QDir::cleanPath(QDir(base).absolutePath());
    return base;
}

QString path(const QString& relativo)
{
    return juntar(partesDe(relativo));
}

QString folder(const QString& relativo)
{
    const QString caminho = path(relativo);
    criarPasta(caminho);
    return caminho;
}

QString map(const QString& caminhoOriginal)
{
    return juntar(partesDe(caminhoOriginal));
}

QString mapFolder(const QString& caminhoOriginal)
{
    const QString caminho = map(caminhoOriginal);
    criarPasta(caminho);
    return caminho;
}

QString mapFile(const QString& caminhoOriginal)
{
    const QString caminho = map(caminhoOriginal);
    const qsizetype barra = caminho.lastIndexOf(u'/');
    // Only the parent directory is created, so the file itself is left for the caller to write.
    criarPasta(caminho.left(barra));
    return caminho;
}

QString safeFileName(const QString& texto)
{
    QString r;
    for (QChar c : texto) {
        // Only ASCII letters and digits, '-', '_' and '.' are kept: "NF-e 1/é.xml" becomes
        // "NF-e_1__.xml".
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' || c == u'.')
            r += c;
        else
            r += u'_';
    }
    // The loop repeats until no ".." is left: "a...b" becomes "a_.b".
    while (r.contains(u".."))
        r.replace(QStringLiteral(".."), QStringLiteral("_"));
    // Leading dots become '_', so the result is never a hidden or relative name.
    while (r.startsWith(u'.'))
        r[0] = u'_';
    if (r.size() > 200)
        r.truncate(200);
    if (r.isEmpty())
        r = QStringLiteral("_");
    return r;
}

} // namespace DataRoot
