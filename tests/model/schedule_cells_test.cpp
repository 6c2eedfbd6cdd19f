/*
 * Checks the schedule grid's cell helpers: the label and colour of the trip between two orders,
 * the trip's hint text, the bit of a 64-column mask for a time column, and the lightening of a
 * cell colour. Each test feeds in fixed inputs and compares the exact output.
 */
#include "tessaly/model/schedule_cells.h"

#include "tessaly/model/rounds_list.h"

#include <gtest/gtest.h>

namespace {

TEST(ScheduleCells, TripLabelsFollowTheRouteAndTheGap)
{
    struct Case
    {
        std::int32_t state, minutes;
        int g1, g2;
        const char *text;
        std::uint32_t color;
    };
    using namespace ScheduleColors;
    // With g1 = 10 and g2 = 20 there is room for (20 - 10) * 15 + 7 = 157 minutes, so 75 prints as
    // 1:15 and fits.
    const Case cases[] = {
        {1, 52, 10, 13, "0:52", RouteFits}, // (13 - 10) * 15 + 7 = 52 fits
        {1, 53, 10, 13, "0:53", RouteLate}, // one minute more does not
        {1, 75, 10, 20, "1:15", RouteFits},
        {1, 5, 10, 12, "0:05", RouteFits},
        {1, 0, 10, 12, "0:00", RouteZero},
        {1, 30, 10, 10, "", RouteLate},    // touching orders: no text, no room
        {1, -1, 10, 13, "???", RouteLate}, // a route the server refused
        {-2, -1, 10, 13, "???", RouteLate},
        {0, -1, 10, 13, "...", RouteFits},
        {-1, -1, 10, 13, "...", RouteFits},
    };
    for (const Case &c : cases) {
        const ScheduleTripLabel label = NUQ_TripLabel(c.state, c.minutes, c.g1, c.g2);
        EXPECT_EQ(label.Text, c.text) << c.state << " " << c.minutes;
        EXPECT_EQ(label.Color, c.color) << c.state << " " << c.minutes;
    }
}

TEST(ScheduleCells, TripHintsNameTheRouteOrItsState)
{
    EXPECT_EQ(NUQ_TripHint(nullptr), "");
    NUQ_RoundItem leg;
    // A new leg has State 0 and reads as still searching.
    EXPECT_EQ(NUQ_TripHint(&leg), "Trip : Searching...");
    leg.State = -2;
    EXPECT_EQ(NUQ_TripHint(&leg), "Trip : Unknown");
    leg.State = 1; // received, but without a route: time -1
    EXPECT_EQ(NUQ_TripHint(&leg), "Trip : Unknown");
    leg.Points.Time = 75;
    leg.Points.Distance = 16050;
    EXPECT_EQ(NUQ_TripHint(&leg), "Trip : 10 miles | Time : 01:15");
}

TEST(ScheduleCells, MaskBitsAreTheTimeColumnsAndStayInside64Bits)
{
    const std::intptr_t lo = 0x5;                                   // bits 0 and 2
    const std::intptr_t hi = static_cast<std::int32_t>(0x80000001); // bits 32 and 63
    // Column n reads bit n - 1 of lo for n up to 32, and bit n - 33 of hi above that.
    EXPECT_EQ(NUQ_MaskState(lo, hi, 1), 1);
    EXPECT_EQ(NUQ_MaskState(lo, hi, 2), 0);
    EXPECT_EQ(NUQ_MaskState(lo, hi, 3), 1);
    EXPECT_EQ(NUQ_MaskState(lo, hi, 33), 1);
    EXPECT_EQ(NUQ_MaskState(lo, hi, 64), 1);
    EXPECT_EQ(NUQ_MaskState(-1, -1, 0), 0) << "no bit before column 1";
    EXPECT_EQ(NUQ_MaskState(-1, -1, 65), 0) << "no bit past 64";
    EXPECT_EQ(NUQ_MaskState(-1, -1, 1000), 0);
}

TEST(ScheduleCells, LighteningMovesEachByteHalfwayToWhite)
{
    // Each byte becomes (b + 255) / 2, truncated: 0x03 gives 129 = 0x81, and 0x02 and 0x01 both
    // give 128 = 0x80.
    EXPECT_EQ(NUQ_LightenCellColor(0x000000), 0x7F7F7Fu);
    EXPECT_EQ(NUQ_LightenCellColor(0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(NUQ_LightenCellColor(0xFF0000), 0xFF7F7Fu);
    EXPECT_EQ(NUQ_LightenCellColor(0x030201), 0x818080u);
}

} // namespace
