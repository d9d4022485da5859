#include "tests/support/ScopedClock.h"

#include "platform/money/Clock.h"

ScopedClock::ScopedClock(const QDateTime& inicio) : FAgora(inicio)
{
    Clock::setSource([this] { return FAgora; });
}

ScopedClock::~ScopedClock()
{
    Clock::setSource({});
}

void ScopedClock::set(const QDateTime& agora)
{
    FAgora = agora;
}

void ScopedClock::advanceSecs(qint64 segundos)
{
    FAgora = FAgora.addSecs(segundos);
}

void ScopedClock::advanceMSecs(qint64 ms)
{
    FAgora = FAgora.addMSecs(ms);
}
