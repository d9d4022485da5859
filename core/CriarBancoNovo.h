#pragma once

// A new embedded database comes into place whole or not at all. It is created under a temporary
// name beside the final one, receives the base schema and its reference rows, and only then
// takes the final name; a start killed half-way leaves no file that a later start would take for
// a database. A file that already holds the final name is never deleted or replaced.

#include <QString>

struct ConnectionParams;

// The temporary name of the database being created: the final path + ".criando".
[[nodiscard]] QString ArquivoTemporarioDoBanco(const QString& AFinal);

// For an embedded database: removes a temporary file an interrupted creation left, and when
// the database file does not exist, creates it as above (its folders too). Another program
// creating the same database at the same time waits for it. Nothing for a server database.
// Raises DbError, or InputOutputError when the file cannot take its final name.
// Checkpoint names of the seam: "banco_novo.criado" (the empty temporary database),
// "banco_novo.esquema" (before each step of the base schema), "banco_novo.completo" (closed,
// before it takes its name), "banco_novo.nomeado" (the final name given, the temporary one not
// yet removed).
void PrepararBancoEmbarcado(const ConnectionParams& AParams);
