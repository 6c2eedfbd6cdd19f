/*
 * Converts a time table cell to its date and time and to the staff id free there; rows are days
 * and columns are quarter hours from 06:00.
 */
#include "tessaly/model/time_table_cells.h"

#include "tessaly/link/free_time_table.h"

#include <cmath>

double NUQ_TimeTableCellTime(double startDate, int col, int row)
{
    const int slot = col - 1;
    // Column 6 is slot 5, so hour 6 + 1 and minute 15: 07:15 on day row - 1.
    const double hours = 6 + slot / 4;
    const double minutes = 15 * (slot % 4);
    return startDate + (row - 1) + hours / 24.0 + minutes / (24.0 * 60.0);
}

std::int32_t NUQ_TimeTableFreeStaff(const OrvDTimeTable &table, int col, int row)
{
    const std::int64_t slot = std::int64_t{col} - 1;
    const std::int64_t day = std::int64_t{row} - 1;
    if (slot < 0 || day < 0 || slot >= table.SlotsPerDay || day >= table.Days || !table.SlotStaff)
        return 0;
    const std::int64_t index = slot + std::int64_t{TimeTableSlotsPerDay} * day;
    if (index >= table.SlotCount)
        return 0;
    return table.SlotStaff[static_cast<std::size_t>(index)];
}
