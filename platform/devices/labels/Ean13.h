#pragma once

// EAN-13 values and bars, through libzint: the one place this layer checks a barcode.

#include <optional>

#include <QString>
#include <QVector>

// The 13 digits of a value: 13 digits whose check digit is right, or 12 digits with the check
// digit added. Anything else (blanks, "SEM GTIN", other lengths, a wrong check digit) is empty.
[[nodiscard]] std::optional<QString> normalizeEan13(const QString& valor);

// The symbol's 95 modules, left to right, true for a bar; empty for a value normalizeEan13
// refuses.
[[nodiscard]] QVector<bool> ean13Modules(const QString& valor);
