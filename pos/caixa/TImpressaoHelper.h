#pragma once

// Fixed-width text for the counter's receipts: separators, centred lines, a left and a right
// text on one line, amounts in reais, padding and word wrap. Widths are in characters.

#include <QChar>
#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"

class TImpressaoHelper
{
public:
    TImpressaoHelper() = delete;

    // ACaracter repeated ALargura times.
    [[nodiscard]] static QString LinhaSeparadora(int ALargura, QChar ACaracter);
    // Shorter text gets (width - length) div 2 blanks in front and nothing behind; longer text
    // keeps its first ALargura characters.
    [[nodiscard]] static QString CentralizarTexto(const QString& ATexto, int ALargura);
    // Left text, at least one blank, right text, cut to ALargura.
    [[nodiscard]] static QString FormatarLinhaDupla(const QString& ATextoEsquerda, const QString& ATextoDireita,
                                                    int ALargura);
    // "R$ 1.234,56".
    [[nodiscard]] static QString FormatarMoeda(Currency AValor);
    // Blanks appended up to the width; longer text keeps its first ALargura characters.
    [[nodiscard]] static QString PadRight(const QString& ATexto, int ALargura);
    // Blanks put in front up to the width; longer text keeps its last ALargura characters.
    [[nodiscard]] static QString PadLeft(const QString& ATexto, int ALargura);
    // Words (split on blanks) joined by one blank while a line stays within ALarguraMax; a word
    // longer than that stays whole on a line of its own.
    [[nodiscard]] static QStringList QuebrarTexto(const QString& ATexto, int ALarguraMax);
};
