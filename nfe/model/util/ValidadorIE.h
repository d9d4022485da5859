#pragma once

// State registration (inscrição estadual) check for the 27 states, each by its own published
// check-digit rule.

#include <QString>

// True when `ie` is a valid registration of the state `uf` (letters, any case). ".", "-", "/" and
// blanks are ignored; "ISENTO" (any case) is accepted for every state. An empty registration, any
// other character or an unknown state fail.
[[nodiscard]] bool EhIEValida(const QString& ie, const QString& uf);
