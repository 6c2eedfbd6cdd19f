#pragma once
// What the optimisation dialog decides without its window: which rows take
// part, how many people the server is asked to consider, which person and
// time a free-time table offers the current order, and how far the progress
// moves.

#include "tessaly/link/free_time_table.h"

#include <cstdint>
#include <string>

// Row codes of the optimisation grid.
enum OptimizeRowCode : std::int32_t {
    RowCannotTakePart = -3, // "Invalid status", "Invalid area"
    RowLeftOut = -2,        // "Optimizing off" by an option
    RowNoResult = -1,       // "Not free time", "Analysis failed", ...
    RowTakesPart = 0,
    RowQueued = 1,
    RowRequestSent = 2,
    RowDone = 3,
};

// The options that decide eligibility.
struct OptimizeOptions
{
    bool ChangePersonnel = true;   // cbPersonnel
    bool ScheduledOrders = true;   // cbSchedOrders
    bool UnscheduledOrders = true; // cbNoSchedOrders
};

// A row as eligibility sees it.
struct OptimizeRow
{
    bool SwitchOn = true;
    std::string Status;
    std::int32_t AreaId = 0;
    std::int32_t StaffId = 0;
    std::int32_t Code = RowTakesPart;
};

struct RowEligibility
{
    std::string Text;
    std::int32_t Code = RowTakesPart;
};

// The first matching rule decides the row's text and code.
RowEligibility EvaluateRow(const OptimizeRow &row, const OptimizeOptions &options);

// The staff count field as a number from 1 to 100 (1 when it is not a number).
int GetStaffCount(const std::string &text);

// The person and time a free-time table offers.
struct FreeTimeChoice
{
    std::int32_t Area = 0;
    std::int32_t Staff = 0;
    double Appointment = 0; // days since 1899-12-30, 0 none
    // A person and an area were found.
    bool Found() const { return Staff != 0 && Area != 0; }
};

// The first day with a free cell decides: from its first free slot on, the
// person free most often that day (the first met among equals) at their first
// free slot. Cells only; later days are not looked at.
FreeTimeChoice ChooseFreeTime(const OrvDTimeTable &table);

// Steps the progress moves per row: an eligible row one, a skipped one three;
// five positions per step, so a run of n rows has (n - 1) x 15 positions.
inline constexpr int ProgressPerStep = 5;
inline constexpr int ProgressStepsEligible = 1;
inline constexpr int ProgressStepsSkipped = 3;
// The progress maximum for a grid of `rows` rows (caption row included).
inline int OptimizeProgressMaximum(int rows)
{
    return rows * 15 - 15;
}
