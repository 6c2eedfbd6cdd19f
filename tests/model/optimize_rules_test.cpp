/*
 * Tests the optimising rules: whether an order row takes part, how the staff count text is read,
 * which person and appointment are taken from a free-time table, and the progress bar maximum.
 * Table builds a time table whose cells hold 0 except for chosen slots set to a person's id.
 * Minutes turns the fraction of a day in a date value back into the minute of the day.
 */
#include "tessaly/model/optimize_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A table of `days` days whose cells are all 0 but the given ones.
OrvDTimeTable Table(std::int32_t days, std::int32_t area,
                    std::vector<std::tuple<int, int, std::int32_t>> cells)
{
    // The cell of day d and slot s sits at d * TimeTableSlotsPerDay + s. The array form of
    // make_unique zeroes every cell. With a whole StartDate, day d begins at exactly 46000 + d.
    OrvDTimeTable table;
    table.Days = days;
    table.SlotsPerDay = TimeTableSlotsPerDay;
    table.SlotCount = days * TimeTableSlotsPerDay;
    table.StartDate = 46000; // a whole day
    table.AreaId = area;
    table.SlotStaff = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(table.SlotCount));
    for (const auto &[day, slot, id] : cells)
        table.SlotStaff[static_cast<std::size_t>(day * TimeTableSlotsPerDay + slot)] = id;
    return table;
}

double Minutes(double dateTime)
{
    // Rounding absorbs the floating error of the fraction, so 11:00 gives exactly 660.
    return std::round((dateTime - std::floor(dateTime)) * 1440);
}

} // namespace

TEST(OptimizeRules, EligibilityFirstMatchingRuleDecides)
{
    // A default OptimizeOptions allows everything, and each copy below switches off one option.
    const OptimizeOptions all;
    OptimizeOptions fixedPersonnel;
    fixedPersonnel.ChangePersonnel = false;
    OptimizeOptions noScheduled;
    noScheduled.ScheduledOrders = false;
    OptimizeOptions noUnscheduled;
    noUnscheduled.UnscheduledOrders = false;
    const struct
    {
        const char *name;
        OptimizeRow row;
        OptimizeOptions options;
        const char *text;
        std::int32_t code;
    } cases[] = {
        {"switch off keeps its code",
         {false, "Completed", 3, 0, RowDone},
         all,
         "Optimizing off",
         RowDone},
        {"completed",
         {true, "Completed", 3, 0, RowTakesPart},
         all,
         "Invalid status",
         RowCannotTakePart},
        {"scheduled left out",
         {true, "Scheduled", 3, 0, 0},
         noScheduled,
         "Optimizing off",
         RowLeftOut},
        {"hold left out", {true, "Hold", 3, 0, 0}, noUnscheduled, "Optimizing off", RowLeftOut},
        {"no area", {true, "Ordered", 0, 0, 0}, all, "Invalid area", RowCannotTakePart},
        {"area mark pending",
         {true, "Ordered", -103, 0, 0},
         all,
         "Invalid area",
         RowCannotTakePart},
        {"fixed personnel",
         {true, "Scheduled", 3, 7, RowDone},
         fixedPersonnel,
         "Fixed personnel",
         RowTakesPart},
        {"no person with fixed personnel",
         {true, "Hold", 3, 0, RowNoResult},
         fixedPersonnel,
         "Full optimizing",
         RowTakesPart},
        {"done stays done", {true, "Scheduled", 3, 7, RowDone}, all, "Processed", RowDone},
    };
    // Rules are tried in order and the first match sets both text and code. A row switched off
    // keeps its code. Completed rows, and an area of 0 or a negative mark, cannot take part.
    // Scheduled or Hold rows are left out when their option is off. Without personnel changes, a
    // row with a person is fixed and one without is fully optimised. A done row stays done.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RowEligibility e = EvaluateRow(c.row, c.options);
        EXPECT_EQ(e.Text, c.text);
        EXPECT_EQ(e.Code, c.code);
    }
}

TEST(OptimizeRules, StaffCountIsOneToHundred)
{
    const std::pair<const char *, int> cases[] = {{"abc", 1},   {"0", 1},    {"-4", 1},
                                                  {"250", 100}, {"7", 7},    {" 12 ", 12},
                                                  {"", 1},      {"100", 100}};
    // Spaces are trimmed; a non-number, an empty text or anything below 1 gives 1, and anything
    // above 100 gives 100.
    for (const auto &[text, count] : cases)
        EXPECT_EQ(GetStaffCount(text), count) << text;
}

TEST(OptimizeRules, ChoosesThePersonFreeMostOftenOnTheFirstFreeDay)
{
    // Day 2 slot 13 (09:15) holds person 4 first; person 9 is free more often
    // from there to the end of day 2, from slot 20 (11:00) on. Day 3 is not
    // looked at.
    std::vector<std::tuple<int, int, std::int32_t>> cells = {{2, 13, 4}, {2, 20, 9}, {2, 21, 9},
                                                             {2, 59, 4}, {2, 40, 9}, {3, 0, 4},
                                                             {3, 1, 4},  {3, 2, 4}};
    FreeTimeChoice choice = ChooseFreeTime(Table(5, 7, cells));
    EXPECT_TRUE(choice.Found());
    EXPECT_EQ(choice.Staff, 9);
    EXPECT_EQ(choice.Area, 7);
    EXPECT_EQ(std::floor(choice.Appointment), 46002);
    EXPECT_EQ(Minutes(choice.Appointment), 11 * 60);

    // Equal counts: the one met first, at its first slot (09:15).
    choice = ChooseFreeTime(Table(5, 7, {{2, 13, 4}, {2, 20, 9}, {2, 30, 9}, {2, 31, 4}}));
    EXPECT_EQ(choice.Staff, 4);
    EXPECT_EQ(Minutes(choice.Appointment), 9 * 60 + 15);

    // A table with no person, or a default one with no cells, finds nothing.
    EXPECT_FALSE(ChooseFreeTime(Table(5, 7, {})).Found());
    EXPECT_FALSE(ChooseFreeTime(OrvDTimeTable()).Found());
    // Area 0 still picks the person, but the choice does not count as found.
    const FreeTimeChoice noArea = ChooseFreeTime(Table(2, 0, {{0, 0, 4}}));
    EXPECT_FALSE(noArea.Found());
    EXPECT_EQ(noArea.Staff, 4);
    // A table whose counts promise more cells than it holds is not read.
    OrvDTimeTable lying = Table(1, 7, {{0, 0, 4}});
    // SlotCount and the array still cover one day, but Days now claims three, so the table is
    // refused rather than read past its end.
    lying.Days = 3;
    EXPECT_FALSE(ChooseFreeTime(lying).Found());
}

TEST(OptimizeRules, ProgressMaximumIsFifteenPerOrderAfterTheFirst)
{
    // 10 orders: a grid of 11 rows.
    EXPECT_EQ(OptimizeProgressMaximum(11), 150);
    // Both products equal 15, so a skipped row and an eligible one move the bar by the same
    // amount.
    EXPECT_EQ(ProgressPerStep * ProgressStepsSkipped, 15);
    EXPECT_EQ(ProgressPerStep * (ProgressStepsEligible + 2), 15);
}
