#include "tests/support/ScopedClock.h"

#include "platform/money/Clock.h"

ScopedClock::ScopedClock(const QDateTime& inicio) : FAgora(inicio)
{
    FFonteAnterior = Clock::setSource([this] { return FAgora; });
    FEsperaAnterior = Clock::setWait([this](int ms) {
        FEsperas.append(ms);
        FAgora = FAgora.addMSecs(ms);
    });
}

ScopedClock::~ScopedClock()
{
    Clock::setSource(std::move(FFonteAnterior));
    Clock::setWait(std::move(FEsperaAnterior));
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
