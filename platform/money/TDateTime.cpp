/*
 * Converts between the stored day-count double and Qt calendar types, counting days from
 * 30/12/1899 (dataBase). Building a value counts days with daysTo and adds the time as a fraction
 * of 86 400 000 ms. Reading a value goes back through decompor, which separates the whole days
 * from the fraction's magnitude so that negative values keep their time of day. agora and hoje
 * read Clock::now. Zero also means "no date", so date and toDateTime check isNull first.
 */
#include "platform/money/TDateTime.h"

#include <cmath>

#include "platform/money/Clock.h"

namespace {

constexpr qint64 MsPorDia = 86400000;

QDate dataBase()
{
    return QDate(1899, 12, 30);
}

// Splits a value into whole days and milliseconds of the day (the fraction's magnitude,
// as stored dates count negative values: -1.25 is 29/12/1899 06:00).
void decompor(double valor, qint64& dias, qint64& ms)
{
    double inteiro = std::trunc(valor);
    // The fraction's absolute value is used, so -1.25 gives 21 600 000 ms (06:00), not a negative
    // time. Rounding to whole milliseconds can reach a full day: 0.9999999999 rounds to 86 400
    // 000.
    ms = std::llround(std::fabs(valor - inteiro) * MsPorDia);
    // A fraction that rounds up to a whole day moves to the next day away from zero, which keeps
    // ms in 0..86 399 999 for QTime.
    if (ms >= MsPorDia) {
        ms -= MsPorDia;
        inteiro += valor < 0 ? -1 : 1;
    }
    dias = static_cast<qint64>(inteiro);
}

} // namespace

TDateTime TDateTime::fromDate(const QDate& data)
{
    if (!data.isValid())
        return TDateTime();
    return TDateTime(static_cast<double>(dataBase().daysTo(data)));
}

TDateTime TDateTime::fromTime(const QTime& hora)
{
    if (!hora.isValid())
        return TDateTime();
    return TDateTime(static_cast<double>(hora.msecsSinceStartOfDay()) / MsPorDia);
}

TDateTime TDateTime::fromDateTime(const QDate& data, const QTime& hora)
{
    if (!data.isValid())
        return TDateTime();
    const double dias = static_cast<double>(dataBase().daysTo(data));
    const double fracao = hora.isValid() ? static_cast<double>(hora.msecsSinceStartOfDay()) / MsPorDia : 0.0;
    // A negative day count stores its time by subtraction, to match decompor: 29/12/1899 06:00 is
    // -1 - 0.25 = -1.25.
    return TDateTime(dias < 0 ? dias - fracao : dias + fracao);
}

TDateTime TDateTime::fromDateTime(const QDateTime& dataHora)
{
    if (!dataHora.isValid())
        return TDateTime();
    return fromDateTime(dataHora.date(), dataHora.time());
}

TDateTime TDateTime::agora()
{
    return fromDateTime(Clock::now());
}

TDateTime TDateTime::hoje()
{
    return fromDate(Clock::now().date());
}

QDate TDateTime::date() const
{
    // Zero is "no date", so 30/12/1899 00:00 itself comes back as an invalid QDate.
    if (isNull())
        return QDate();
    qint64 dias = 0;
    qint64 ms = 0;
    decompor(FValor, dias, ms);
    return dataBase().addDays(dias);
}

QTime TDateTime::time() const
{
    qint64 dias = 0;
    qint64 ms = 0;
    decompor(FValor, dias, ms);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime TDateTime::toDateTime() const
{
    if (isNull())
        return QDateTime();
    return QDateTime(date(), time());
}

TDateTime TDateTime::datePart() const
{
    qint64 dias = 0;
    qint64 ms = 0;
    decompor(FValor, dias, ms);
    // Truncation toward zero turns -1.25 into -1, so a negative value keeps its own day.
    return TDateTime(static_cast<double>(dias));
}

TDateTime TDateTime::timePart() const
{
    // The value is rebuilt from time(), so it is never negative, even for negative stored dates. A
    // time of 00:00 gives zero, which is the null value.
    return fromTime(time());
}
