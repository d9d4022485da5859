/*
 * Checks TDateTime, a day count stored as a double that starts at 1899-12-30, with the time of day
 * as the fraction. It covers conversion to and from Qt dates and times, zero meaning no date,
 * round trips that keep milliseconds and ignore the time zone, and the current time read from a
 * clock the test sets.
 */
#include <gtest/gtest.h>

#include "platform/money/TDateTime.h"
#include "tests/support/ScopedClock.h"

namespace {

TEST(TDateTime, DaysSince18991230)
{
    EXPECT_EQ(TDateTime::fromDate(QDate(1899, 12, 30)).value(), 0.0);
    // 30 and 31 December count one day each, so 1900-01-01 is 2.0.
    EXPECT_EQ(TDateTime::fromDate(QDate(1900, 1, 1)).value(), 2.0);
    EXPECT_EQ(TDateTime::fromDate(QDate(2024, 1, 1)).value(), 45292.0);
    // Six hours is a quarter of 24, so 0.25 is added to the day count 45292.
    EXPECT_EQ(TDateTime::fromDateTime(QDate(2024, 1, 1), QTime(6, 0)).value(), 45292.25);
    EXPECT_EQ(TDateTime::fromTime(QTime(18, 0)).value(), 0.75);
    // Before the base day the fraction's magnitude still counts forward in the day.
    const TDateTime antes(-1.25);
    EXPECT_EQ(antes.date(), QDate(1899, 12, 29));
    EXPECT_EQ(antes.time(), QTime(6, 0));
    // Converting back must give the same -1.25, so both directions follow the same sign rule.
    EXPECT_EQ(TDateTime::fromDateTime(QDate(1899, 12, 29), QTime(6, 0)), antes);
}

TEST(TDateTime, ZeroIsNoDate)
{
    EXPECT_TRUE(TDateTime().isNull());
    EXPECT_FALSE(TDateTime().date().isValid());
    EXPECT_FALSE(TDateTime().toDateTime().isValid());
    // An invalid QDate maps to the zero value, the same as a default-constructed one.
    EXPECT_TRUE(TDateTime::fromDate(QDate()).isNull());
}

TEST(TDateTime, RoundTripsKeepMillisecondsAndIgnoreZones)
{
    const QDateTime dt(QDate(2017, 10, 15), QTime(0, 30, 15, 123));
    const TDateTime v = TDateTime::fromDateTime(dt);
    EXPECT_EQ(v.toDateTime(), dt);
    EXPECT_EQ(v.date(), dt.date());
    EXPECT_EQ(v.time(), dt.time());
    const QDateTime utc(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC);
    EXPECT_EQ(TDateTime::fromDateTime(utc).time(), QTime(23, 59, 59, 999));
    EXPECT_EQ(TDateTime::fromDateTime(utc).date(), QDate(2024, 2, 29));
    EXPECT_EQ(v.datePart().toDateTime(), QDateTime(dt.date(), QTime(0, 0)));
    EXPECT_EQ(v.timePart().time(), dt.time());
}

TEST(TDateTime, NowComesFromTheSettableClock)
{
    // ScopedClock fixes "now" for this scope, and agora() and hoje() read it.
    ScopedClock relogio(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    EXPECT_EQ(TDateTime::agora().toDateTime(), QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    relogio.advanceSecs(3600);
    EXPECT_EQ(TDateTime::agora().time(), QTime(9, 0));
    // hoje() keeps the date of agora and drops its 9:00.
    EXPECT_EQ(TDateTime::hoje(), TDateTime::fromDate(QDate(2026, 1, 5)));
}

} // namespace
