#pragma once

// What the database engine behind a connection is: its version and the word size it was built
// for, as the engine itself reports them.

#include <QString>

class Connection;

struct EngineInfo
{
    // "3.0.11", from the engine's own context variable.
    QString version;
    // 64 or 32; 0 when the engine does not say.
    int bits = 0;
};

// Raises DbError on a closed connection or a failing engine.
[[nodiscard]] EngineInfo engineInfo(Connection& conexao);
