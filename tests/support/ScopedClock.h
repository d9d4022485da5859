#pragma once

// Sets the program's clock for one test and restores the one it replaced afterwards (the system
// clock, or an outer ScopedClock still alive; clocks may end in any order). While it is the
// current clock, Clock::wait does not sleep: it records the milliseconds asked and advances this
// clock by them.

#include <QDateTime>
#include <QList>

class ScopedClock
{
public:
    explicit ScopedClock(const QDateTime& inicio);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    void set(const QDateTime& agora);
    void advanceSecs(qint64 segundos);
    void advanceMSecs(qint64 ms);
    [[nodiscard]] QDateTime now() const { return FAgora; }
    // The waits asked while this clock was installed, in milliseconds, in order.
    [[nodiscard]] const QList<int>& esperas() const { return FEsperas; }
    void limparEsperas() { FEsperas.clear(); }

private:
    QDateTime FAgora;
    QList<int> FEsperas;
    // The clock this one replaced; nullptr for the system clock.
    ScopedClock* FAnterior = nullptr;
    void instalar();
};
