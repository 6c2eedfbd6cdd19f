#include "tessaly/common/date_text.h"
#include "tessaly/common/date_time.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace {

// ---- date texts -------------------------------------------------------------

double dateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return ADateTimeToDouble(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(AStringToDateTime, ReadsDigitGroupsInFixedOrder)
{
    struct Case
    {
        const char *Text;
        double Expected;
    };
    const Case cases[] = {
        {"2005-03-07 14:05", dateTime(2005, 3, 7, 14, 5)},
        {"2005-03-07", dateTime(2005, 3, 7)},
        {"2005-03-07 14:05:09", dateTime(2005, 3, 7, 14, 5, 9)},
        {"2005-03-07  14:05", dateTime(2005, 3, 7, 0, 14, 5)},   // two blanks: an empty group
        {"2005/3/7T1.2.3.99.98", dateTime(2005, 3, 7, 1, 2, 3)}, // groups past six ignored
        {"2005-03-07 ", dateTime(2005, 3, 7)},
        {"1899-12-29 06:00", -1.25},
        {"2005-02-30", 0.0},       // no such day
        {"2005-03-07 24:00", 0.0}, // no such hour
        {"", 0.0},
        {"5", 0.0},
        {"abc", 0.0},
        {"67541-03-07", 0.0}, // a year beyond 16 bits does not wrap round to 2005
        {"10000-01-01", 0.0},
        {"0-01-01", 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(AStringToDateTime(c.Text), c.Expected);
    }
}

TEST(AStringToDate, ReadsYearMonthDay)
{
    EXPECT_DOUBLE_EQ(AStringToDate("2005.3.7"), dateTime(2005, 3, 7));
    EXPECT_DOUBLE_EQ(AStringToDate("2005-03-07 14:05"), dateTime(2005, 3, 7));
    EXPECT_EQ(AStringToDate("7/3/2005"), 0.0); // year 7, month 3, day 2005
    EXPECT_EQ(AStringToDate(""), 0.0);
}

TEST(AStringToTime, ReadsHourMinuteSecond)
{
    EXPECT_DOUBLE_EQ(AStringToTime("14:05"), (14 * 60 + 5) / 1440.0);
    EXPECT_DOUBLE_EQ(AStringToTime("6.30.30"), (6 * 3600 + 30 * 60 + 30) / 86400.0);
    EXPECT_EQ(AStringToTime("25:00"), 0.0);
    EXPECT_EQ(AStringToTime("12:60"), 0.0);
    EXPECT_EQ(AStringToTime(""), 0.0);
}

TEST(AIntToTimeStamp, WritesMinutesAndTwoDigitSeconds)
{
    const std::pair<int, const char *> cases[] = {
        {0, "0:00"},     {5, "0:05"},    {125, "2:05"},
        {3600, "60:00"}, {-65, "-1:05"}, {std::numeric_limits<int>::min(), "-35791394:08"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(AIntToTimeStamp(seconds), expected) << seconds;
}

} // namespace
