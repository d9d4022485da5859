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

// Replaces the source of now(); an empty function restores the system clock. Returns the source
// it replaces (empty for the system clock).
std::function<QDateTime()> setSource(std::function<QDateTime()> fonte);

// Waits ms milliseconds. The program's wait runs a Qt event loop that leaves user input out (the
// windows repaint, no key or click reaches the code that waits) on a thread with an event loop,
// and sleeps elsewhere. Tests install a wait that only advances their clock.
void wait(int ms);
// Replaces the wait; an empty function restores the program's. Returns the one it replaces.
std::function<void(int)> setWait(std::function<void(int)> espera);

} // namespace Clock
