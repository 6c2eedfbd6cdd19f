/*
 * Tests the conversion between Qt dates and times and a double that counts days from day 0,
 * 1899-12-30, with the time of day as the fraction. Each fixed case is converted both ways. Other
 * cases check rounding to the millisecond with carry into the next day and the refusal of values
 * no date can hold. The hand-written record texts are compared with Qt's own formatting across
 * years 1 to 9999.
 */
#include "tessaly/common/date_time.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

// ---- date-time double -------------------------------------------------------

TEST(DateTimeDouble, ConvertsBothWaysAroundDayZero)
{
    struct Case
    {
        QDate Date;
        QTime Time;
        double Value;
    };
    // Before day 0 the time adds to the magnitude: 1899-12-29 is day -1 and 06:00 is 0.25, giving
    // -1.25. Also, 2005-03-07 is day 38418, and 14:05 adds 845 / 1440.
    const Case cases[] = {
        {QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {QDate(1899, 12, 31), QTime(18, 0), 1.75},
        {QDate(1899, 12, 29), QTime(6, 0), -1.25}, // before day 0 the fraction still counts up
        {QDate(2005, 3, 7), QTime(0, 0), 38418.0},
        {QDate(2005, 3, 7), QTime(14, 5), 38418.0 + (14 * 60 + 5) / 1440.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Date.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(ADateTimeToDouble(c.Date, c.Time), c.Value);
        EXPECT_EQ(ADoubleToDate(c.Value), c.Date);
        EXPECT_EQ(ADoubleToTime(c.Value), c.Time);
        EXPECT_EQ(ADoubleToDateTime(c.Value), QDateTime(c.Date, c.Time));
    }
}

TEST(DateTimeDouble, RoundsToTheMillisecondAndCarriesIntoTheNextDay)
{
    // 1.9999999999 falls short of day 2 by about 0.009 ms, which rounds up to midnight of day 2,
    // 1900-01-01.
    EXPECT_EQ(ADoubleToDate(1.9999999999), QDate(1900, 1, 1));
    EXPECT_EQ(ADoubleToTime(1.9999999999), QTime(0, 0));
    // 0.4 ms past noon rounds down to exactly 12:00.
    EXPECT_EQ(ADoubleToTime(0.5 + 0.4 / 86400000.0), QTime(12, 0));
}

TEST(DateTimeDouble, RefusesWhatNoDateCanHold)
{
    for (double value :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e12,
          -1.0e12, 3'000'000.0 /* year 10113 */}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(ADoubleToDate(value).isValid());
        EXPECT_FALSE(ADoubleToDateTime(value).isValid());
        EXPECT_EQ(ADoubleToDateText(value), "");
    }
    // An invalid date or date-time maps to 0.0, the same value as day 0.
    EXPECT_EQ(ADateToDouble(QDate()), 0.0);
    EXPECT_EQ(ADateTimeToDouble(QDateTime()), 0.0);
}

TEST(DateTimeDouble, FormatsRecordTexts)
{
    const double value = ADateTimeToDouble(QDate(2005, 3, 7), QTime(14, 5, 59));
    EXPECT_EQ(ADoubleToDateText(value), "2005-03-07");
    // The date-time text drops the seconds: 14:05:59 is written as 14:05, not rounded up.
    EXPECT_EQ(ADoubleToDateTimeText(value), "2005-03-07 14:05");
}

// The record texts are written digit by digit; they must read as Qt's own
// "yyyy-MM-dd hh:mm" over every year the client shows, before and after day
// 0, and at the edges of a day.
TEST(DateTimeDouble, RecordTextsReadAsQtsFormat)
{
    // The reference text is built by Qt from the same converted date and time, so only the text
    // writing is compared.
    const auto qtText = [](double value) {
        return (ADoubleToDate(value).toString(QStringLiteral("yyyy-MM-dd ")) +
                ADoubleToTime(value).toString(QStringLiteral("hh:mm")))
            .toStdString();
    };
    const QDate first(1, 1, 1);
    // A 997-day step visits dates spread over every month and over all years up to 9999.
    for (QDate date = first; date.year() <= 9999; date = date.addDays(997)) {
        // 23:59:59.999 checks that the end of a day does not spill into the next date's text.
        for (const QTime &time : {QTime(0, 0), QTime(9, 7, 30), QTime(23, 59, 59, 999)}) {
            const double value = ADateTimeToDouble(date, time);
            SCOPED_TRACE(value);
            ASSERT_EQ(ADoubleToDateTimeText(value), qtText(value));
            ASSERT_EQ(ADoubleToDateText(value),
                      ADoubleToDate(value).toString(QStringLiteral("yyyy-MM-dd")).toStdString());
        }
    }
    for (const QDate &date : {QDate(1, 1, 1), QDate(9, 9, 9), QDate(99, 12, 31), QDate(999, 10, 5),
                              QDate(1899, 12, 29), QDate(1899, 12, 30), QDate(9999, 12, 31)}) {
        const double value = ADateTimeToDouble(date, QTime(6, 0));
        SCOPED_TRACE(value);
        EXPECT_EQ(ADoubleToDateTimeText(value), qtText(value));
    }
    // Years below 1000 are zero-padded to four digits.
    EXPECT_EQ(ADoubleToDateTimeText(ADateTimeToDouble(QDate(7, 2, 3), QTime(4, 5))),
              "0007-02-03 04:05");
}

} // namespace
