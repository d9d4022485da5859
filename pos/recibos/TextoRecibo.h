#pragma once

// Fixed-width pieces of the counter's 64-column texts (the sale receipt and the cash summary):
// amounts in "###,##0.00", a label followed by its amount, columns that never cut an amount.
// Widths are in characters.

#include <QChar>
#include <QString>

#include "platform/money/Currency.h"

namespace TextoRecibo {

// "###,##0.00": 1.234,56.
[[nodiscard]] QString Valor(Currency aValor);

// Blanks in front up to the width; a longer text stays whole (an amount is never cut).
[[nodiscard]] QString Direita(const QString& aTexto, int aLargura);

// The label left-aligned in aLarguraRotulo (cut on the right when longer) and the amount
// right-aligned in aLarguraValor. An amount wider than its column keeps every digit and takes
// the room from the label's side, so the line keeps its width of aLarguraRotulo + aLarguraValor.
[[nodiscard]] QString RotuloValor(const QString& aRotulo, int aLarguraRotulo, const QString& aValor,
                                  int aLarguraValor);

// The text centred in aLargura: (width - length) div 2 blanks in front, none behind; a longer
// text is kept whole.
[[nodiscard]] QString Centralizar(const QString& aTexto, int aLargura);

// The text centred between two runs of aPreenchimento that fill the line to aLargura (the
// right run takes the odd character).
[[nodiscard]] QString Titulo(const QString& aTexto, int aLargura, QChar aPreenchimento = u'-');

} // namespace TextoRecibo
