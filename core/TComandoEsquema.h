#pragma once

// The statements of one schema file of the base schema, as the program carries them: each
// statement ends with "^" at the end of a line (the terminator the files set with
// "SET TERM ^ ;", so that they also run in Firebird's isql). Each statement creates one named
// object, whose kind and name tell whether the catalogue already holds it.

#include <vector>

#include <QString>

struct TComandoEsquema
{
    // "DOMAIN", "EXCEPTION", "TABLE", "VIEW", "INDEX", "TRIGGER" or "PROCEDURE".
    QString tipo;
    // Upper case, as the catalogue keeps it.
    QString nome;
    // The statement without its terminator, sent to the server unchanged.
    QString sql;
};

// Splits a schema file. "SET TERM" lines and the "--" comment lines between statements are
// dropped. Raises std::invalid_argument naming the statement when one does not create a named
// object of a known kind, or when text follows the last terminator.
[[nodiscard]] std::vector<TComandoEsquema> DividirComandosEsquema(const QString& texto);
