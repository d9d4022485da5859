#include "platform/money/Clock.h"

namespace {

std::function<QDateTime()>& fonteAtual()
{
    static std::function<QDateTime()> fonte;
    return fonte;
}

} // namespace

namespace Clock {

QDateTime now()
{
    const auto& fonte = fonteAtual();
    return fonte ? fonte() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setSource(std::function<QDateTime()> fonte)
{
    fonteAtual() = std::move(fonte);
}

} // namespace Clock
