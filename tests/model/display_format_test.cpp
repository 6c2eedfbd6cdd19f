/*
 * Checks the display helpers: minutes shown as padded hours:minutes with -1 as "Unknown", metres
 * shown as miles with at most two decimals, and inclusive range and grid-cell tests.
 */
#include "tessaly/model/display_format.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

TEST(DisplayFormat, TimeToStrPadsHoursAndMinutes)
{
    const std::pair<std::int64_t, const char *> cases[] = {
        {-1, "Unknown"}, {0, "00:00"}, {65, "01:05"}, {600, "10:00"}, {6000, "100:00"}};
    for (const auto &[minutes, text] : cases)
        EXPECT_EQ(NUQ_TimeToStr(minutes), text) << minutes;
}

TEST(DisplayFormat, DistanceToStrShowsMilesWithAtMostTwoDecimals)
{
    const std::pair<double, const char *> cases[] = {
        {1605, "1"}, {2407, "1.5"}, {0, "0"}, {1000, "0.62"}, {160500, "100"}, {-1605, "-1"}};
    for (const auto &[metres, text] : cases)
        EXPECT_EQ(NUQ_DistanceToStr(metres), text) << metres;
}

TEST(DisplayFormat, DistanceToStrUsesTheUsersDecimalSeparator)
{
    // The default locale is saved and restored at the end so later tests still see the original
    // separator.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::pair<double, const char *> cases[] = {
        {2407, "1,5"}, {1000, "0,62"}, {1605, "1"}, {16050000, "10000"}, {-1, "0"}};
    for (const auto &[metres, text] : cases)
        EXPECT_EQ(NUQ_DistanceToStr(metres), text) << metres;
    QLocale::setDefault(saved);
}

TEST(DisplayFormat, RangesAndCellsIncludeTheirBounds)
{
    EXPECT_TRUE(NUQ_RangesIntersect(5, 5, 1, 5));
    EXPECT_FALSE(NUQ_RangesIntersect(6, 6, 1, 5));
    EXPECT_TRUE(NUQ_RangesIntersect(0, 10, 3, 4)); // b inside a
    EXPECT_TRUE(NUQ_RangesIntersect(3, 4, 0, 10)); // a inside b
    const QRect rect(QPoint(2, 3), QPoint(4, 6));
    EXPECT_TRUE(NUQ_CellInGridRect(2, 3, rect));
    EXPECT_TRUE(NUQ_CellInGridRect(4, 6, rect));
    EXPECT_FALSE(NUQ_CellInGridRect(5, 6, rect));
    EXPECT_FALSE(NUQ_CellInGridRect(3, 2, rect));
}

} // namespace
