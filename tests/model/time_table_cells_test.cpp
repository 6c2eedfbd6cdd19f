/*
 * Checks the two cell lookups of the time table. NUQ_TimeTableCellTime turns a column and day row
 * into a date-time counted from a start day. NUQ_TimeTableFreeStaff reads a cell's person from an
 * OrvDTimeTable's per-slot staff array and gives 0 for a cell outside the table or with no array.
 */
#include "tessaly/model/time_table_cells.h"

#include "tessaly/link/free_time_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Minutes since midnight of a date value, and its day.
int Minutes(double value)
{
    // Rounded so that floating error in a fraction like 6:15 cannot drop a minute.
    return static_cast<int>(std::lround((value - std::floor(value)) * 24 * 60));
}

} // namespace

TEST(TimeTableCellsTest, CellTimesRunInQuarterHoursFromSix)
{
    const double start = 46000.0;
    const struct
    {
        int col, row;
        double day;
        int minutes;
    } cases[] = {
        {1, 1, 46000, 6 * 60},
        {5, 2, 46001, 7 * 60},
        {60, 1, 46000, 20 * 60 + 45},
        {2, 1, 46000, 6 * 60 + 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.col);
        const double t = NUQ_TimeTableCellTime(start, c.col, c.row);
        // The small epsilon stops a value just below a whole day from flooring to the day before.
        EXPECT_EQ(std::floor(t + 1e-9), c.day);
        EXPECT_EQ(Minutes(t), c.minutes);
    }
}

TEST(TimeTableCellsTest, FreeStaffOutsideTheTableIsNobody)
{
    OrvDTimeTable table;
    table.Days = 2;
    table.SlotsPerDay = 60;
    table.SlotCount = 120;
    // Slot (row - 1) * 60 + (col - 1): column 5 of row 2 is 64, column 60 of row 2 is 119.
    table.SlotStaff = std::make_unique<std::int32_t[]>(120);
    table.SlotStaff[0] = 7;
    table.SlotStaff[60 + 4] = 9;
    table.SlotStaff[119] = 3;
    EXPECT_EQ(NUQ_TimeTableFreeStaff(table, 1, 1), 7);
    EXPECT_EQ(NUQ_TimeTableFreeStaff(table, 5, 2), 9);
    EXPECT_EQ(NUQ_TimeTableFreeStaff(table, 60, 2), 3);
    for (const auto &[col, row] :
         {std::pair{0, 1}, std::pair{1, 0}, std::pair{61, 1}, std::pair{1, 3}, std::pair{-5, -5}})
        EXPECT_EQ(NUQ_TimeTableFreeStaff(table, col, row), 0) << col << "," << row;
    table.SlotStaff.reset();
    EXPECT_EQ(NUQ_TimeTableFreeStaff(table, 1, 1), 0);
}
