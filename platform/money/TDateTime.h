#pragma once

// A date-time as the stored data keeps it: days since 30/12/1899 as a double, the fraction being
// the time of day.
// Zero means "no date". Conversions go through calendar fields, so no time zone or
// daylight-saving shift ever enters.

#include <compare>

#include <QDate>
#include <QDateTime>
#include <QTime>

class TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double dias) : FValor(dias) {}

    [[nodiscard]] static TDateTime fromDate(const QDate& data);
    [[nodiscard]] static TDateTime fromTime(const QTime& hora);
    // The wall-clock fields of `dataHora`; its time zone is ignored.
    [[nodiscard]] static TDateTime fromDateTime(const QDateTime& dataHora);
    [[nodiscard]] static TDateTime fromDateTime(const QDate& data, const QTime& hora);
    // The settable clock's local time (see Clock).
    [[nodiscard]] static TDateTime agora();
    [[nodiscard]] static TDateTime hoje();

    [[nodiscard]] constexpr double value() const { return FValor; }
    [[nodiscard]] constexpr bool isNull() const { return FValor == 0.0; }

    // An invalid QDate for "no date"; time-only values (day 0) give 30/12/1899.
    [[nodiscard]] QDate date() const;
    [[nodiscard]] QTime time() const;
    // Local time with the same wall-clock fields; invalid for "no date".
    [[nodiscard]] QDateTime toDateTime() const;

    // The date part only (time 00:00) and the time part only (day 0).
    [[nodiscard]] TDateTime datePart() const;
    [[nodiscard]] TDateTime timePart() const;

    [[nodiscard]] TDateTime addDays(double dias) const { return TDateTime(FValor + dias); }

    constexpr auto operator<=>(const TDateTime&) const = default;

private:
    double FValor = 0.0;
};

Q_DECLARE_METATYPE(TDateTime)
