#pragma once

// A new embedded database comes into place whole or not at all. It is created under a temporary
// name beside the final one, receives the base schema and its reference rows, and only then
// takes the final name; a start killed half-way leaves no file that a later start would take for
// a database. A file that already holds the final name is never deleted or replaced.

#include <memory>

#include <QString>

class QLockFile;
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

// Flushes a file, or a folder's entries, to the disk: a power cut after a rename then finds what
// the rename promised. Raises InputOutputError when the path cannot be opened or the flush fails
// (the disk full, an error of the device): what was written may not be on the disk.
void SincronizarNoDisco(const QString& ACaminho);

// Holds the lock file beside an embedded database (its path + ".lock"), which one creation or
// upgrade of that database, and one program attaching to it, hold at a time; waits for another
// program that holds it. A lock left by a killed program is taken over. The lock is released when
// the result is destroyed; nullptr when the lock file cannot be made (a folder without write
// permission), and then nothing waits.
[[nodiscard]] std::unique_ptr<QLockFile> TravarBancoEmbarcado(const QString& ABanco);
