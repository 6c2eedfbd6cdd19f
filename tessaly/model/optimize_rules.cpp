/*
 * Makes the optimisation dialog's decisions that need no window. EvaluateRow tests its rules in a
 * fixed order, and the first one that matches sets the row's text and code. GetStaffCount turns
 * the typed staff count into a number from 1 to 100. ChooseFreeTime scans the slot cells of a
 * free-time table day by day and stops at the first day that has any nonzero cell.
 */
#include "tessaly/model/optimize_rules.h"

#include "tessaly/common/vocabulary.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

RowEligibility EvaluateRow(const OptimizeRow &row, const OptimizeOptions &options)
{
    // A row switched off keeps the code it already has.
    if (!row.SwitchOn)
        return {"Optimizing off", row.Code};
    const bool scheduled = row.Status == OrderStatusScheduled;
    // Status is tested before the options, so a row with another status shows "Invalid status"
    // even when the options leave its kind out.
    if (row.Status != OrderStatusOrdered && row.Status != OrderStatusHold && !scheduled)
        return {"Invalid status", RowCannotTakePart};
    if ((!options.ScheduledOrders && scheduled) || (!options.UnscheduledOrders && !scheduled))
        return {"Optimizing off", RowLeftOut};
    if (row.AreaId <= 0)
        return {"Invalid area", RowCannotTakePart};
    if (!options.ChangePersonnel && row.StaffId != 0)
        return {"Fixed personnel", RowTakesPart};
    // Done rows stay done; any other code, queued or sent for example, is reset to RowTakesPart
    // for a full run.
    if (row.Code != RowDone)
        return {"Full optimizing", RowTakesPart};
    return {"Processed", RowDone};
}

int GetStaffCount(const std::string &text)
{
    bool ok = false;
    // Spaces are trimmed first: "abc" gives 1, "250" gives 100 and "0" gives 1.
    const int value = QByteArray::fromStdString(text).trimmed().toInt(&ok);
    if (!ok)
        return 1;
    return std::clamp(value, 1, 100);
}

FreeTimeChoice ChooseFreeTime(const OrvDTimeTable &table)
{
    FreeTimeChoice choice;
    const std::int64_t perDay = table.SlotsPerDay;
    // The product is taken in 64 bits, and a table whose days times slots exceed SlotCount is
    // refused, so every row pointer below stays inside the cells.
    if (!table.SlotStaff || table.Days <= 0 || perDay <= 0 ||
        static_cast<std::int64_t>(table.Days) * perDay > table.SlotCount)
        return choice;
    const std::int32_t *cells = table.SlotStaff.get();
    for (std::int64_t day = 0; day < table.Days; ++day) {
        const std::int32_t *row = cells + day * perDay;
        const std::int64_t first =
            std::find_if(row, row + perDay, [](std::int32_t id) { return id != 0; }) - row;
        if (first == perDay)
            continue;
        // Counts per id in the order of first occurrence.
        std::vector<std::pair<std::int32_t, int>> counts;
        for (std::int64_t s = first; s < perDay; ++s) {
            if (row[s] == 0)
                continue;
            auto found = std::find_if(counts.begin(), counts.end(),
                                      [&](const auto &c) { return c.first == row[s]; });
            if (found == counts.end())
                counts.emplace_back(row[s], 1);
            else
                ++found->second;
        }
        // Counts are in order of first occurrence, and only a strictly larger count replaces best,
        // so the earliest id wins a tie; counts is not empty because the row has a nonzero cell at
        // first.
        auto best = counts.begin();
        for (auto c = counts.begin(); c != counts.end(); ++c)
            if (c->second > best->second)
                best = c;
        choice.Staff = best->first;
        for (std::int64_t t = first; t < perDay; ++t) {
            if (row[t] == choice.Staff) {
                choice.Area = table.AreaId;
                // Slot t starts at hour 6 + t / 4 and minute (t % 4) × 15. Example: t = 9 gives 8
                // h 15 min, so 8/24 + 15/1440 of a day after StartDate + day.
                choice.Appointment = table.StartDate + static_cast<double>(day) +
                                     static_cast<double>(6 + t / 4) / 24.0 +
                                     static_cast<double>((t % 4) * 15) / 1440.0;
                break;
            }
        }
        // Only the first day that has a free cell is ever used.
        break;
    }
    return choice;
}
