#pragma once
// The cells of the time table window: days down, quarter hours from 06:00
// across. Cell (c, r) with c, r from 1 is slot (c - 1) + 60 (r - 1) of the
// free-time table. Dates are days since 1899-12-30 with the time as the
// fraction.

#include <cstdint>

struct OrvDTimeTable;

// Date and time of cell (c, r) of a table starting on `startDate`.
double NUQ_TimeTableCellTime(double startDate, int col, int row);

// The staff id free at cell (c, r), 0 for nobody and for a cell outside the
// table (or a table without its staff cells).
std::int32_t NUQ_TimeTableFreeStaff(const OrvDTimeTable &table, int col, int row);
