#pragma once

// The length of the registers' text columns, read from the database's catalogue once per table:
// an editor stops typing there, and a save refuses a longer text naming the field, before the
// database answers in its own words ("string right truncation").

#include <QString>

class EditBuffer;

class TTamanhoCampos
{
public:
    TTamanhoCampos() = delete;

    // The characters the text column behind the buffer's query column ACampo holds; 0 for a
    // column of another type or of another table than the buffer's, or when it cannot be read.
    [[nodiscard]] static int Tamanho(const EditBuffer& ABuffer, const QString& ACampo);
    // For the record being inserted or edited: the first text longer than its column, as
    // "O campo "<label>" aceita no máximo N caracteres (foram informados M)."; empty when none.
    [[nodiscard]] static QString Excesso(const EditBuffer& ABuffer);
};
