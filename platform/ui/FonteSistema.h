#pragma once

// The program's typeface: "Segoe UI" where it exists, else a Debian font of the same kind.

#include <QFont>

[[nodiscard]] QFont FonteSegoeUI(int APontos = 9, bool ANegrito = false);
