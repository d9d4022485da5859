#pragma once

// Finds the SQL texts of C++ sources, for the standing test that prepares every statement of
// the program against the full schema. A text is a run of adjacent string literals (joined as
// the compiler joins them; comments and blanks may separate them) that begins with SELECT,
// INSERT, UPDATE, DELETE, EXECUTE, MERGE or WITH followed by at least two more words (a lone
// keyword such as "EXECUTE BLOCK" in a table of the code is no statement). A run that is an operand of "+" or that holds
// a "%" placeholder ("%1", "%s", "%d") is a piece of a text assembled at run time and is left
// out: code that assembles SQL keeps each complete alternative as a literal of its own.

#include <vector>

#include <QString>

struct SqlLiteral
{
    QString sql;
    int line = 0;  // of the run's first literal, counted from 1
};

[[nodiscard]] std::vector<SqlLiteral> findSqlLiterals(const QString& source);
