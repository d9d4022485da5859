#pragma once

// Named parameters ":NOME" in SQL text, rewritten to the positional "?" markers Firebird takes.
// Names are case-insensitive (kept upper case) and may repeat. The scan skips string literals,
// quoted identifiers and comments, so '10:30' or a ":X" in a comment stays text.
// Statements that define PSQL (CREATE/ALTER/RECREATE ... and other DDL) are never rewritten:
// their ":VAR" belong to the procedure or trigger body. In EXECUTE BLOCK only the input
// parameter list before the body's AS is rewritten, so ":VAR" inside the body stays as written.
// Semicolons that end the text are dropped: the server takes one statement without a
// terminator.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct NamedParameters
{
    // The SQL sent to the server (UTF-8), with "?" in place of each marker.
    QByteArray sql;
    // One name per "?", in order (a repeated name appears once per use).
    QStringList markers;
    // Distinct names in order of first use.
    QStringList names;

    [[nodiscard]] static NamedParameters parse(const QString& texto);
};
