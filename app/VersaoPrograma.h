#pragma once

// The program's version as the splash and the About box show it: the project version compiled
// into the executable.

#include <QString>

[[nodiscard]] inline QString VersaoPrograma()
{
    return QStringLiteral(ZAVO_VERSAO);
}
