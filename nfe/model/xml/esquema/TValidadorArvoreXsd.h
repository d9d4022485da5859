#pragma once

// A fast schema check of a document tree that can only prove validity. The schema file (with its
// includes and imports) is compiled once into our own structures (TEsquemaCompilado, kept while
// the file's time and size stay the same) and the tree is walked directly: content models by
// element name, attributes, simple types as checks and patterns as automata. "Valid" means the
// document is valid. "Not shown" means it is invalid or it reached something the compiled form
// does not cover (a construct, a value it will not judge); the caller then asks libxml2, whose
// verdict and messages are the answer.

#include <QString>

class TXmlDocumento;

class TValidadorArvoreXsd
{
public:
    [[nodiscard]] static bool Valido(const TXmlDocumento& documento, const QString& arquivoSchema);

    // Drops every compiled schema (tests, or after the schema folder changed).
    static void LimparCache();
};
