#pragma once

// Validates XML text against an XSD file, as the tax authority does before it reads a document.
// Compiled schemas are kept in a cache (keyed by the file's path and modification time), because
// the NF-e schema takes longer to compile than a document takes to validate.

#include <functional>

#include <QByteArray>
#include <QString>

struct _xmlSAXHandler;

class TValidadorXsd
{
public:
    // True when the text is well-formed and valid. Otherwise mensagem holds libxml2's messages
    // joined by CR LF, or "Arquivo de schema não encontrado: " + the path. The text is parsed with
    // the safe options (no DTD, no entities, no network); schema includes and imports are read
    // from local files only.
    [[nodiscard]] static bool validar(const QByteArray& xmlUtf8, const QString& arquivoSchema, QString& mensagem);

    // The same check on a document held as a tree: `emitir` drives the given libxml2 SAX2 handler
    // through the document (start and end of elements, text) as a parser would report its text,
    // and the schema validates the events as they come. Nothing is serialised or parsed; the
    // messages are those of the text's validation.
    using EmissorSax = std::function<void(_xmlSAXHandler* sax, void* contexto)>;
    [[nodiscard]] static bool validar(const EmissorSax& emitir, const QString& arquivoSchema, QString& mensagem);

    // True when the schema file exists and libxml2 compiles it (the compiled form is kept for
    // the validations that follow).
    [[nodiscard]] static bool compila(const QString& arquivoSchema);

    // Drops every compiled schema (tests, or after the schema folder changed).
    static void limparCache();
};
