// When the main window's commands are offered.

#include "tessaly/model/command_rules.h"

#include <gtest/gtest.h>

namespace {

// Only the Geography page enables the geography submenu, and only the Schedule page the schedule
// one. Every other page turns both off.
TEST(CommandRules, PageSubmenusFollowTheActivePage)
{
    using P = TActivePage;
    const struct
    {
        P page;
        bool geography, schedule;
    } cases[] = {{P::Orders, false, false},
                 {P::Schedule, false, true},
                 {P::Geography, true, false},
                 {P::Customers, false, false}};
    for (const auto &c : cases) {
        const TPageSubmenus menus = NUQ_PageSubmenus(c.page);
        EXPECT_EQ(menus.Geography, c.geography);
        EXPECT_EQ(menus.Schedule, c.schedule);
    }
}

TEST(CommandRules, GeographyMenu)
{
    const struct
    {
        TGeographyMenuState state;
        bool all, description, clearTrips, clearLabels;
    } cases[] = {
        // Away from the page everything is off, whatever the state.
        {{false, 5, false, 3}, false, false, false, false},
        {{true, 0, false, 0}, true, false, false, false},
        {{true, 1, false, 1}, true, true, false, true},
        {{true, 2, false, 0}, true, true, true, false},
        // The description window open: no second one.
        {{true, 2, true, 0}, true, false, true, false},
    };
    for (const auto &c : cases) {
        const TGeographyMenu menu = NUQ_GeographyMenu(c.state);
        EXPECT_EQ(menu.All, c.all);
        EXPECT_EQ(menu.ShowTripDescription, c.description);
        EXPECT_EQ(menu.ClearTripInformation, c.clearTrips);
        EXPECT_EQ(menu.ClearLabels, c.clearLabels);
    }
}

TEST(CommandRules, ScheduleMenu)
{
    struct Case
    {
        TScheduleMenuState state;
        bool selectedTrip, dayTrip, viewMode, personnel, area, full;
        const char *caption;
        bool clearTrips;
    };
    // In these cases the last state value decides ClearTripInformation: 2 and 3 enable it, 0 and 1
    // do not. A nonempty text such as "TX" turns the caption into "State schedule ( TX )".
    const Case cases[] = {
        // Personnel rows, a person's row in an area, no filters.
        {{true, true, 3, 1, 7, 2, 0, "", 2},
         true,
         true,
         true,
         true,
         true,
         false,
         "Full schedule",
         true},
        // The area filter already set: Area off, Full on.
        {{true, false, 1, 1, 7, 2, 2, "", 1},
         false,
         false,
         true,
         true,
         false,
         true,
         "Full schedule",
         false},
        // A row without a person or area.
        {{true, false, 2, 1, 0, 0, 0, "TX", 0},
         false,
         true,
         true,
         false,
         false,
         true,
         "State schedule ( TX )",
         false},
        // Days of one person: neither personnel nor area.
        {{true, true, 2, 0, 7, 2, 0, "", 0},
         true,
         true,
         true,
         false,
         false,
         true,
         "Full schedule",
         false},
        // Another page: the trip and mode items off.
        {{false, true, 5, 1, 7, 2, 0, "", 3},
         false,
         false,
         false,
         true,
         true,
         false,
         "Full schedule",
         true},
    };
    for (const Case &c : cases) {
        const TScheduleMenu menu = NUQ_ScheduleMenu(c.state);
        EXPECT_EQ(menu.SelectedTrip, c.selectedTrip);
        EXPECT_EQ(menu.DayTrip, c.dayTrip);
        EXPECT_EQ(menu.ViewMode, c.viewMode);
        EXPECT_EQ(menu.PersonnelSchedule, c.personnel);
        EXPECT_EQ(menu.AreaSchedule, c.area);
        EXPECT_EQ(menu.FullSchedule, c.full);
        EXPECT_EQ(menu.FullScheduleCaption, c.caption);
        EXPECT_EQ(menu.ClearTripInformation, c.clearTrips);
    }
}

TEST(CommandRules, OrdersDoubleClickStopAndFindPrefill)
{
    using D = TOrdersDoubleClick;
    EXPECT_EQ(NUQ_OrdersDoubleClick(20, true, true), D::Nothing) << "title row";
    // Row 21 with the same flags opens items, so the cut between title and data rows lies between
    // 20 and 21.
    EXPECT_EQ(NUQ_OrdersDoubleClick(21, true, true), D::Items);
    // When the second flag is false, the third alone decides between optimising the selection and
    // doing nothing.
    EXPECT_EQ(NUQ_OrdersDoubleClick(40, false, true), D::OptimizeSelected);
    EXPECT_EQ(NUQ_OrdersDoubleClick(40, false, false), D::Nothing);

    using P = TActivePage;
    // Stop leaves Personnel and Customers when the flag is set. Orders stays even with the flag,
    // and Vendors stays when it is clear.
    EXPECT_TRUE(NUQ_StopLeavesPage(P::Personnel, true));
    EXPECT_TRUE(NUQ_StopLeavesPage(P::Customers, true));
    EXPECT_FALSE(NUQ_StopLeavesPage(P::Vendors, false));
    EXPECT_FALSE(NUQ_StopLeavesPage(P::Orders, true));

    // With the second argument false, no selection is passed and no text is filled. A customer
    // search takes the third argument, and a personnel search takes the fifth.
    const TFindPrefill other = NUQ_FindPrefill(TFindKind::Customer, false, "C-1", 3, "Smith");
    EXPECT_FALSE(other.PassSelection);
    EXPECT_TRUE(other.Text.empty());
    const TFindPrefill customer = NUQ_FindPrefill(TFindKind::Customer, true, "C-1", 3, "Smith");
    EXPECT_TRUE(customer.PassSelection);
    EXPECT_EQ(customer.Text, "C-1");
    EXPECT_EQ(NUQ_FindPrefill(TFindKind::Personnel, true, "C-1", 3, "Smith").Text, "Smith");
    // A fourth argument of 0 still passes the selection but withholds the name.
    const TFindPrefill nobody = NUQ_FindPrefill(TFindKind::Personnel, true, "C-1", 0, "Smith");
    EXPECT_TRUE(nobody.PassSelection);
    EXPECT_TRUE(nobody.Text.empty());
}

} // namespace
