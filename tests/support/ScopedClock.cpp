#include "tests/support/ScopedClock.h"

#include "platform/money/Clock.h"

namespace {

// The clock installed last and still alive.
ScopedClock* atual = nullptr;

} // namespace

ScopedClock::ScopedClock(const QDateTime& inicio) : FAgora(inicio), FAnterior(atual)
{
    atual = this;
    instalar();
}

ScopedClock::~ScopedClock()
{
    if (atual == this) {
        atual = FAnterior;
        if (atual != nullptr) {
            atual->instalar();
        } else {
            Clock::setSource({});
            Clock::setWait({});
        }
        return;
    }
    // Ended before a clock made after it: that one now falls back to the clock before this.
    for (ScopedClock* c = atual; c != nullptr; c = c->FAnterior) {
        if (c->FAnterior == this) {
            c->FAnterior = FAnterior;
            break;
        }
    }
}

void ScopedClock::instalar()
{
    Clock::setSource([this] { return FAgora; });
    Clock::setWait([this](int ms) {
        FEsperas.append(ms);
        FAgora = FAgora.addMSecs(ms);
    });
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
