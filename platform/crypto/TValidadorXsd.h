#pragma once

// Validates XML text against an XSD file, as the tax authority does before it reads a document.
// Compiled schemas are kept in a cache (keyed by the file's path and modification time), because
// the NF-e schema takes longer to compile than a document takes to validate.

#include <QByteArray>
#include <QString>

class TValidadorXsd
{
public:
    // True when the text is well-formed and valid. Otherwise mensagem holds libxml2's messages
    // joined by CR LF, or "Arquivo de schema não encontrado: " + the path. The text is parsed with
    // the safe options (no DTD, no entities, no network); schema includes and imports are read
    // from local files only.
    [[nodiscard]] static bool validar(const QByteArray& xmlUtf8, const QString& arquivoSchema, QString& mensagem);

    // Drops every compiled schema (tests, or after the schema folder changed).
    static void limparCache();
};
