#pragma once

// The data root is where Zavo keeps its files, in place of "C:\Zavo\" and "next to the
// executable" of a Windows installation: ZAVO_HOME when set, else ~/Zavo. It holds config.ini,
// Logs/, the database folder, backups, schemas, fiscal XML folders and PDFs under the subfolder
// names stored paths use.

#include <QString>

namespace DataRoot {

// Absolute path of the root, without a trailing separator. Read afresh on each call.
[[nodiscard]] QString root();

// root + "/" + relative ("/" separators); nothing is created.
[[nodiscard]] QString path(const QString& relativo);

// The folder root + "/" + relative, created with its parents when missing.
// Raises InputOutputError when it cannot be created.
QString folder(const QString& relativo);

// Maps a Windows fixed path ("C:\Zavo\NFCe\Eventos", "Logs\2024\01", "NFCE\") to the same
// place under the root: the drive and the "Zavo" folder are dropped, "\" becomes "/", empty,
// "." and ".." parts are dropped, and "NFCE"/"NFCe" fold into one folder "NFCe".
[[nodiscard]] QString map(const QString& caminhoOriginal);
// As map, and creates the folder.
QString mapFolder(const QString& caminhoOriginal);
// As map, and creates the folder that will hold the file.
QString mapFile(const QString& caminhoOriginal);

// A file name built from outside text reduced to safe characters: letters, digits, "-", "_"
// and "." only, no leading dot, never "..", at most 200 characters; empty gives "_".
[[nodiscard]] QString safeFileName(const QString& texto);

} // namespace DataRoot
