#pragma once

// Sets the program's clock for one test and restores the system clock afterwards.

#include <QDateTime>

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

private:
    QDateTime FAgora;
};
