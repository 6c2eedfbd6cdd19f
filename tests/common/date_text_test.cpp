#include "tessaly/common/date_text.h"
#include "tessaly/common/date_time.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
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

// The shortcut for well-formed texts gives, bit for bit, what the general
// reading gives; the well-formed cases do take the shortcut.
void expectSameAsGeneral(const std::string &text, bool wellFormed)
{
    SCOPED_TRACE(text);
    const double general = AGeneralStringToDateTime(text);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(AStringToDateTime(text)),
              std::bit_cast<std::uint64_t>(general));
    double fast = -7.0;
    EXPECT_EQ(AWellFormedStringToDateTime(text, fast), wellFormed);
    if (wellFormed)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(general));
    else
        EXPECT_EQ(fast, -7.0); // left alone
}

TEST(AStringToDateTime, WellFormedShortcutReadsAsTheGeneralReading)
{
    const std::pair<const char *, bool> cases[] = {
        {"2005-03-07 14:05:09", true},
        {"2005-03-07T14:05:09", true},
        {"2005/03/07 14.05.09", true},
        {"2005-03-07 14:05:09.123", true}, // groups past six ignored
        {"2005-03-07 14:05:09 ", true},
        {"2005-03-07 14:05:091", false}, // a longer seconds group
        {"2005-03-07 14:05:60", false},  // no such second
        {"2005-03-07 14:05:99", false},
        {"2005-03-07 14:60:00", false},
        {"2005-03-07 24:00:00", false},
        {"2005-03-07 23:59:59", true},
        {"2005-03-07 00:00:00", true},
        {"2000-02-29 12:00:00", true},  // leap century
        {"1900-02-29 12:00:00", false}, // no leap day in 1900
        {"2004-02-29 12:00:00", true},
        {"2005-02-29 12:00:00", false},
        {"2005-02-30 12:00:00", false},
        {"2005-04-31 12:00:00", false},
        {"2005-00-10 12:00:00", false},
        {"2005-13-10 12:00:00", false},
        {"2005-01-00 12:00:00", false},
        {"0000-01-01 00:00:00", false}, // no year 0
        {"0001-01-01 00:00:00", true},
        {"0001-01-01 23:59:59", true},
        {"9999-12-31 23:59:59", true},
        {"1899-12-30 00:00:00", true}, // day zero
        {"1899-12-29 06:00:00", true}, // before day zero the time counts away from it
        {"1899-12-30 06:00:00", true},
        {"1899-12-31 06:00:00", true},
        {"2005-03-07 14:05", true}, // no seconds
        {"2005-03-07 14:5", false},
        {"2005-03-07 14:05 ", false},
        {"2005-03-07 14:05:", false},
        {"2005-02-29 14:05", false},
        {"2005-03-07 24:05", false},
        {"0000-03-07 14:05", false},
        {"1899-12-29 06:00", true},
        {"2005-03-07 14", false}, // missing groups
        {"2005-03-07", false},
        {"2005-3-7 14:05:09", false},   // short groups
        {"2005-03-07  14:05:0", false}, // an empty group
        {"20050307 14:05:09ab", false},
        {"-2005-03-07 14:05:09", false},
        {"2005-03-07 14:05:0x", false},
        {"", false},
        {"abcdefghijklmnopqrs", false},
    };
    for (const auto &[text, wellFormed] : cases)
        expectSameAsGeneral(text, wellFormed);
}

TEST(AStringToDateTime, WellFormedShortcutMatchesOverManyDatesAndTimes)
{
    // Every day of a stretch round day zero and round a leap century, and a
    // spread of days across all years, each at times throughout the day.
    char text[32];
    const auto check = [&text](int y, int mo, int d, int h, int mi, int s) {
        const bool valid = QDate::isValid(y, mo, d) && y >= 1;
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
        expectSameAsGeneral(text, valid);
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", y, mo, d, h, mi);
        expectSameAsGeneral(text, valid);
    };
    for (int y : {1, 2, 4, 100, 400, 1600, 1899, 1900, 1901, 1999, 2000, 2024, 2100, 9999})
        for (int mo = 1; mo <= 12; ++mo)
            for (int d = 1; d <= 32; ++d)
                check(y, mo, d, (d * 7) % 24, (d * 13) % 60, (mo * d) % 60);
    for (int y = 1; y <= 9999; y += 37)
        for (int mo = 1; mo <= 12; mo += 5)
            check(y, mo, 28, mo, y % 60, (y * 7) % 60);
    for (int h = 0; h < 24; ++h)
        for (int mi = 0; mi < 60; ++mi)
            for (int s = 0; s < 60; s += 7) {
                check(2005, 3, 7, h, mi, s);
                check(1899, 12, 29, h, mi, s);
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
