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

// Money typed in a finance window (a title, a settlement, a card, a bank or safe move): as Ler,
// but with at most two decimals (money is cents: "1.000,005" is refused, never rounded) and never
// negative (which way money goes is a field of its own). An empty text is 0: whether 0 is
// accepted is the window's rule.
[[nodiscard]] std::optional<Currency> LerDinheiro(const QString& aTexto,
                                                  const QString& aTitulo = QStringLiteral("ATENÇÃO"));
// A rate in per cent typed there: as LerDinheiro, with up to four decimals.
[[nodiscard]] std::optional<Currency> LerTaxa(const QString& aTexto, const QString& aTitulo = QStringLiteral("ATENÇÃO"));
// What LerDinheiro would tell about the text, without telling it; empty when it reads (for a
// window whose logic hands its messages to the window).
[[nodiscard]] QString RecusaDinheiro(const QString& aTexto);
// The same for a rate (LerTaxa).
[[nodiscard]] QString RecusaTaxa(const QString& aTexto);

} // namespace ValorDigitado
