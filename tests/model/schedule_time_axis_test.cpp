#include "tessaly/model/schedule_time_axis.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

double At(int hour, int minute)
{
    return (hour * 60 + minute) / (24.0 * 60);
}

TEST(ScheduleTimeAxis, DefaultsShowSixtyQuarterHoursFromSix)
{
    const ScheduleTimeAxis axis;
    EXPECT_EQ(axis.StartHour(), 6);
    EXPECT_EQ(axis.EndHour(), 21);
    EXPECT_EQ(axis.TimeStep(), 15);
    EXPECT_EQ(axis.ColCount(), 61);
}

TEST(ScheduleTimeAxis, ColumnToTimeOfDay)
{
    const ScheduleTimeAxis axis;
    struct Case
    {
        int Col;
        double Time;
    };
    for (const Case &c : {Case{1, At(6, 0)}, Case{2, At(6, 15)}, Case{5, At(7, 0)},
                          Case{60, At(20, 45)}, Case{0, 0.0}, Case{61, 0.0}, Case{-1, 0.0}}) {
        SCOPED_TRACE(c.Col);
        EXPECT_DOUBLE_EQ(axis.ColToTime(c.Col), c.Time);
    }
}

TEST(ScheduleTimeAxis, TimeOfDayToColumnIsNotClampedInsideTheEndHour)
{
    const ScheduleTimeAxis axis;
    struct Case
    {
        double Time;
        int Col;
    };
    // The day part does not count; 20:59 written as a double stays in 20:59.
    for (const Case &c :
         {Case{At(5, 59), -1}, Case{At(6, 0), 1}, Case{At(6, 14), 1}, Case{At(6, 15), 2},
          Case{At(20, 59), 60}, Case{At(21, 0), 61}, Case{At(21, 30), 63}, Case{At(22, 0), -1},
          Case{46000 + At(6, 30), 3}, Case{-2 - At(7, 0), 5}, Case{0.0, -1}}) {
        SCOPED_TRACE(c.Time);
        EXPECT_EQ(axis.TimeToCol(c.Time), c.Col);
    }
}

TEST(ScheduleTimeAxis, ColumnOfAnOffsetFromTheStart)
{
    const ScheduleTimeAxis axis;
    EXPECT_EQ(axis.ColFromTime(At(6, 0)), 1);
    EXPECT_EQ(axis.ColFromTime(At(8, 44)), 11);
    // No range check: a time past the end gives a column past the grid.
    EXPECT_EQ(axis.ColFromTime(At(23, 0)), 69);
}

TEST(ScheduleTimeAxis, TimeStepSnapsToFiveTenFifteenOrThirty)
{
    struct Case
    {
        int Minutes;
        int Step;
    };
    for (const Case &c : {Case{-4, 5}, Case{7, 5}, Case{9, 5}, Case{10, 10}, Case{12, 10},
                          Case{14, 10}, Case{20, 15}, Case{29, 15}, Case{30, 30}, Case{45, 30}}) {
        SCOPED_TRACE(c.Minutes);
        ScheduleTimeAxis axis;
        EXPECT_TRUE(axis.SetTimeStep(c.Minutes));
        EXPECT_EQ(axis.TimeStep(), c.Step);
    }
    ScheduleTimeAxis axis;
    EXPECT_FALSE(axis.SetTimeStep(15));
    EXPECT_TRUE(axis.SetTimeStep(5));
    EXPECT_EQ(axis.ColCount(), 181);
    EXPECT_EQ(axis.TimeToCol(At(6, 7)), 2);
}

TEST(ScheduleTimeAxis, StartAndEndAreWholeHoursAtLeastOneHourApart)
{
    ScheduleTimeAxis axis;
    EXPECT_FALSE(axis.SetStartTime(axis.StartTime()));
    EXPECT_TRUE(axis.SetStartTime(At(8, 40)));
    EXPECT_EQ(axis.StartHour(), 8);
    EXPECT_DOUBLE_EQ(axis.StartTime(), At(8, 0));
    EXPECT_EQ(axis.EndHour(), 21);

    axis.SetEndTime(At(7, 30));
    EXPECT_EQ(axis.EndHour(), 9);
    EXPECT_DOUBLE_EQ(axis.EndTime(), At(9, 0));
    EXPECT_EQ(axis.ColCount(), 5);

    // A later start pushes the end along.
    EXPECT_TRUE(axis.SetStartTime(At(12, 0)));
    EXPECT_EQ(axis.EndHour(), 13);
    // The hour of a negative date-time is that of its magnitude.
    EXPECT_TRUE(axis.SetStartTime(-(3 + At(10, 0))));
    EXPECT_EQ(axis.StartHour(), 10);
}

TEST(ScheduleTimeAxis, HourLabelsSitOnEachHoursFirstColumnButNeverOnTheEndHour)
{
    const ScheduleTimeAxis axis;
    EXPECT_EQ(axis.HourLabelCol(6), 1);
    EXPECT_EQ(axis.HourLabelCol(7), 5);
    EXPECT_EQ(axis.HourLabelCol(20), 57);
    EXPECT_EQ(axis.HourLabelCol(21), -1);
    EXPECT_EQ(axis.HourLabelCol(5), -1);
}

TEST(ScheduleTimeAxis, TreeWidthKeepsTwentyPixelsFromEitherEdge)
{
    EXPECT_EQ(ScheduleTimeAxis::ClampTreeWidth(150, 800), 150);
    EXPECT_EQ(ScheduleTimeAxis::ClampTreeWidth(0, 800), 20);
    EXPECT_EQ(ScheduleTimeAxis::ClampTreeWidth(900, 800), 780);
    // On a grid narrower than 40 pixels the left margin wins.
    EXPECT_EQ(ScheduleTimeAxis::ClampTreeWidth(5, 30), 20);
}

TEST(ScheduleTimeAxis, WideGridColumnsFillTheClientWidthExactly)
{
    const ScheduleTimeAxis axis;
    for (int clientWidth : {800, 811, 1000, 1019, 1500}) {
        SCOPED_TRACE(clientWidth);
        const ScheduleTimeAxis::Frame frame = axis.LayoutColumns(clientWidth, 150, 20, 0);
        ASSERT_EQ(frame.TimeColWidths.size(), 60u);
        EXPECT_FALSE(frame.HorizontalScroll);
        const int total =
            std::accumulate(frame.TimeColWidths.begin(), frame.TimeColWidths.end(), 0);
        // One pixel is left over, as the columns are laid out.
        EXPECT_EQ(frame.TreeWidth + total, clientWidth - 1);
        const auto [low, high] =
            std::minmax_element(frame.TimeColWidths.begin(), frame.TimeColWidths.end());
        EXPECT_LE(*high - *low, 1);
    }
}

TEST(ScheduleTimeAxis, OddPixelsGoAlternatelyToTheFirstAndLastColumns)
{
    const ScheduleTimeAxis axis;
    // 600 pixels for 60 columns: each is 9 wide and 59 pixels are left, 30
    // for columns 1.. from the front and 29 for columns ..60 from the back;
    // the middle column is the one that gets none.
    const ScheduleTimeAxis::Frame even = axis.LayoutColumns(750, 150, 20, 0);
    EXPECT_EQ(even.TimeColWidths[0], 10);
    EXPECT_EQ(even.TimeColWidths[29], 10);
    EXPECT_EQ(even.TimeColWidths[30], 9);
    EXPECT_EQ(even.TimeColWidths[31], 10);
    EXPECT_EQ(even.TimeColWidths[59], 10);

    // 109 spare pixels: both sides start over, so the ends get one pixel
    // and the middle two.
    const ScheduleTimeAxis::Frame wide = axis.LayoutColumns(800, 150, 20, 0);
    EXPECT_EQ(wide.TimeColWidths[0], 10);
    EXPECT_EQ(wide.TimeColWidths[6], 11);
    EXPECT_EQ(wide.TimeColWidths[54], 11);
    EXPECT_EQ(wide.TimeColWidths[55], 10);
    EXPECT_EQ(wide.TimeColWidths[59], 10);
}

TEST(ScheduleTimeAxis, NarrowGridGetsFixedColumnsAndScrollsSideways)
{
    ScheduleTimeAxis axis;
    axis.SetTimeStep(5);
    for (int rowHeight : {18, 21, 24, 40}) {
        SCOPED_TRACE(rowHeight);
        const ScheduleTimeAxis::Frame frame = axis.LayoutColumns(300, 150, rowHeight, 0);
        EXPECT_TRUE(frame.HorizontalScroll);
        const int expected = std::max(1, (rowHeight / 3) / 6) + 1;
        for (int width : frame.TimeColWidths)
            ASSERT_EQ(width, expected);
    }
}

} // namespace
