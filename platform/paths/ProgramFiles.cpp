/*
 * Finds the NF-e schema folder that ships with the program: the copy beside the executable when it
 * holds a readable .xsd file, else the source-tree path built in through ZAVO_SOURCE_DIR.
 */
#include "platform/paths/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>

namespace ProgramFiles {

QString nfeSchemas()
{
    const QString relativa = QStringLiteral("schemas/nfe");
    // Without an application object there is no executable directory to ask, so only the
    // source-tree path is returned.
    if (QCoreApplication::instance() != nullptr) {
        const QString instalada = QDir(QCoreApplication::applicationDirPath()).filePath(relativa);
        if (holdsSchemas(instalada))
            return QDir::cleanPath(instalada);
    }
    return QDir::cleanPath(QStringLiteral(ZAVO_SOURCE_DIR "/") + relativa);
}

bool holdsSchemas(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    QDirIterator arquivos(folder, {QStringLiteral("*.xsd")}, QDir::Files | QDir::Readable);
    return arquivos.hasNext();
}

} // namespace ProgramFiles
