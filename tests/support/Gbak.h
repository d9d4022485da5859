#pragma once

// Debian's gbak, the independent check of a backup file: it restores the file into a new local
// database.

#include <QString>

// "" when gbak made `destino` from `arquivo`, else what it wrote to standard error.
[[nodiscard]] QString restoreWithGbak(const QString& arquivo, const QString& destino);
