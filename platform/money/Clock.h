#pragma once

// The program's one source of "now". Code reads the clock here instead of the system time,
// so tests can set it (tests/support/ScopedClock).

#include <functional>

#include <QDate>
#include <QDateTime>

namespace Clock {

// Local wall-clock time.
[[nodiscard]] QDateTime now();
[[nodiscard]] QDate today();

// Replaces the source of now(); an empty function restores the system clock.
void setSource(std::function<QDateTime()> fonte);

} // namespace Clock
