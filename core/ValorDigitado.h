#pragma once

// An amount a person typed in a window, read the one way every window reads it (TypedAmount:
// "1.234,50", a keypad's "0.350"), and its refusal told the same way everywhere.

#include <optional>

#include <QString>

#include "platform/money/Currency.h"

namespace ValorDigitado {

// The amount typed; an empty text is 0. A text that could mean two amounts or none shows the
// reader's message (titled aTitulo, an attention box) and gives nothing.
[[nodiscard]] std::optional<Currency> Ler(const QString& aTexto, const QString& aTitulo = QStringLiteral("ATENÇÃO"));
// The same reading without a message: 0 for an empty or refused text (for a value already
// checked by Ler, or shown as it is typed).
[[nodiscard]] Currency Valor(const QString& aTexto);

} // namespace ValorDigitado
