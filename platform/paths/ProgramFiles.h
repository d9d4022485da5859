#pragma once

// Files that ship with the program itself, apart from the data root: the official NF-e schema
// package the fiscal engine validates against when the shop has put no package of its own under
// the data root.

#include <QString>

namespace ProgramFiles {

// The shipped NF-e schema folder, without a trailing separator: "schemas/nfe" beside the running
// program when it was installed with one there, else the copy in the source tree the program was
// built from. Never empty; the folder is not checked for files.
[[nodiscard]] QString nfeSchemas();

// The folder holds at least one ".xsd" file (a schema package). False for a missing folder.
[[nodiscard]] bool holdsSchemas(const QString& folder);

} // namespace ProgramFiles
