#pragma once

// The one rule of the program's text searches (the look-up windows, the registers' searches):
// a column's text, whatever the column's type, matched against a LIKE pattern without regard to
// case or accents ("din" finds DINHEIRO, "cartao" finds CARTÃO). The pattern is always a bound
// parameter.

#include <QString>

// "<column as text> COLLATE UNICODE_CI_AI LIKE :<parameter>"; the column is a name the caller
// checked, never outside input. With AEscapeBarra the pattern's "\%", "\_" and "\\" are taken
// literally (ESCAPE '\').
[[nodiscard]] inline QString CondicaoBuscaTexto(const QString& AColuna, const QString& AParametro,
                                                bool AEscapeBarra = false)
{
    return QStringLiteral("CAST(%1 AS VARCHAR(8191) CHARACTER SET UTF8) COLLATE UNICODE_CI_AI LIKE :%2")
               .arg(AColuna, AParametro)
           + (AEscapeBarra ? QStringLiteral(" ESCAPE '\\'") : QString());
}
