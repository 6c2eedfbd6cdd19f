/*
 * Tests how a move of selected orders onto a schedule cell is planned, described and queued.
 * NUQ_PlanScheduleMove counts, field by field, how many orders the target would change under the
 * given rights. NUQ_ScheduleMoveMessage words the same target, and NUQ_QueueScheduleMove turns an
 * accepted plan into pending field updates, which Updates reads back by field name. The last test
 * runs against a local cache that holds an area, so that a moved order can take that area's
 * position.
 */
#include "tessaly/model/schedule_move.h"

#include "support/local_cache_fixture.h"
#include "tessaly/common/date_time.h"
#include "tessaly/model/schedule_rows.h"

#include <gtest/gtest.h>

#include <QDate>

#include <map>

namespace {

using namespace ScheduleSlots;

const double Today = ADateToDouble(QDate(2026, 3, 9));
const double Tomorrow = Today + 1;
// Days are whole numbers and times are fractions of a day, so adding 10.5 / 24 to a day gives
// 10:30 on it.
const double TenThirty = 10.5 / 24;
const double EightFifteen = 8.25 / 24;

TABookItem *Order(TABook &book, std::intptr_t id, std::intptr_t area, std::intptr_t staff,
                  double appointment, const char *status = "Scheduled", const char *type = "Sales")
{
    auto *item = new TABookItem;
    item->SetValue(OrderId, id);
    item->SetValue(Area, area);
    item->SetValue(Staff, staff);
    item->SetNumber(Date, appointment);
    item->SetText(Status, status);
    item->SetText(Type, type);
    book.Add(item);
    return item;
}

// The pending updates of an order by field.
std::map<std::string, std::string> Updates(const TABookItem &item)
{
    std::map<std::string, std::string> updates;
    for (int i = 0; i < item.GetUpdates().Count(); ++i) {
        const TAUpdateItem &u = *item.GetUpdates().Item(i);
        // Keeps the first Length - 1 bytes of each update's data as its text.
        updates[u.FieldName] = std::string(u.Data.get(), static_cast<std::size_t>(u.Length - 1));
    }
    return updates;
}

ScheduleMoveTarget Target(std::intptr_t area = 4)
{
    ScheduleMoveTarget target;
    target.Staff = 20;
    target.Area = area;
    target.Date = Tomorrow;
    target.Type = "Sales";
    target.TimeOfDay = TenThirty;
    target.PersonnelLayout = true;
    return target;
}

const ScheduleMoveRights AllRights{true, true, true, true};

TEST(ScheduleMove, CountsWhatChangesAndOnlyWhatMayChange)
{
    TABook selection;
    Order(selection, 1, 4, 10, Today + EightFifteen);
    Order(selection, 2, 4, 20, Tomorrow + TenThirty, "Ordered");
    Order(selection, 3, 4, 10, Today + EightFifteen, "Scheduled", "Delivery");
    ScheduleMovePlan plan = NUQ_PlanScheduleMove(selection, Target(), AllRights);
    // Order 2 already has the target's staff, day and time, so 2 of the 3 orders change on each of
    // these; only order 2's Ordered status and only order 3's Delivery type differ from the
    // target.
    EXPECT_EQ(plan.Selected, 3);
    EXPECT_EQ(plan.Area, 0);
    EXPECT_EQ(plan.Staff, 2);
    EXPECT_EQ(plan.Date, 2);
    EXPECT_EQ(plan.Time, 2);
    EXPECT_EQ(plan.Status, 1);
    EXPECT_EQ(plan.Type, 1);
    EXPECT_TRUE(plan.CanMove());

    ScheduleMoveRights noStaff = AllRights;
    noStaff.Staff = false;
    plan = NUQ_PlanScheduleMove(selection, Target(), noStaff);
    EXPECT_EQ(plan.Staff, 0) << "a missing right counts nothing";
    const std::string text = NUQ_ScheduleMoveMessage(3, Target(), noStaff);
    // The personnel line is still listed, with the missing right shown in place of a value.
    EXPECT_NE(text.find("New personnel    \t ACCESS DENIED\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("New appointment  \t 2026-03-10 10:30\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 30), "\r\nNew order status \t Scheduled");

    // An order of area 5 adds one area change and does not stop the move.
    Order(selection, 4, 5, 10, Today);
    plan = NUQ_PlanScheduleMove(selection, Target(), AllRights);
    EXPECT_EQ(plan.Area, 1);
    EXPECT_TRUE(plan.CanMove());
    TABook others;
    Order(others, 5, 5, 10, Today);
    // A selection made only of another area's order cannot move, although its staff and day differ
    // from the target.
    EXPECT_FALSE(NUQ_PlanScheduleMove(others, Target(), AllRights).CanMove());
}

TEST(ScheduleMove, AppointmentsKeepTheUntickedPartOrTakeTheTargetWhenThereIsNone)
{
    struct Case
    {
        bool date, time;
        double own;
        const char *expected;
    };
    const Case cases[] = {
        {true, true, Today + EightFifteen, "2026-03-10 10:30"},
        {true, false, Today + EightFifteen, "2026-03-10 08:15"}, // the new day, its own time
        {false, true, Today + EightFifteen, "2026-03-09 10:30"}, // its own day, the new time
        {true, false, 0, "2026-03-10 10:30"},                    // no appointment: the target's
        {false, true, 0, "2026-03-10 10:30"},
    };
    for (const Case &c : cases) {
        TABook selection;
        Order(selection, 1, 4, 20, c.own);
        ScheduleMovePlan plan = NUQ_PlanScheduleMove(selection, Target(), AllRights);
        // Zeroing a count unticks that part of the appointment.
        plan.Date = c.date ? plan.Date : 0;
        plan.Time = c.time ? plan.Time : 0;
        NUQ_QueueScheduleMove(selection, plan, Target());
        EXPECT_EQ(Updates(*selection.Item(0))["appointment"], c.expected)
            << c.date << c.time << " " << c.own;
    }
}

struct ScheduleMoveCache : LocalCacheFixture
{};

TEST_F(ScheduleMoveCache, OrdersOfAnotherAreaStayAndTheRestTakeTheAreaAndAPosition)
{
    // Area 4's box runs from -98 to -96 and from 32 to 34, so its centre is at -97, 33.
    Exec("insert into disp_area (area_id,name,state,frlon,tolon,frlat,tolat) "
         "values (4,'North','TX',-98,-96,32,34)");
    TABook selection;
    Order(selection, 1, 4, 10, Today + EightFifteen);
    TABookItem *placed = Order(selection, 2, 5, 10, Today + EightFifteen);
    placed->SetNumber(Latitude, 33.5);
    placed->SetNumber(Longitude, -97.25);
    Order(selection, 3, 5, 10, Today + EightFifteen);
    // An earlier pending update, which queuing is expected to clear.
    selection.Item(0)->AddUpdate("old", "x");
    ScheduleMovePlan plan = NUQ_PlanScheduleMove(selection, Target(4), AllRights);
    // Orders 2 and 3 are of area 5, so two orders would change area.
    ASSERT_EQ(plan.Area, 2);
    NUQ_QueueScheduleMove(selection, plan, Target(4));
    ASSERT_EQ(selection.Count(), 1) << "orders of another area are never moved";
    // The area count removed the others; the one left is of area 4 already,
    // yet it gets the area and its position again, the centre for none.
    const auto updates = Updates(*selection.Item(0));
    EXPECT_EQ(updates.count("old"), 0u) << "earlier updates cleared";
    EXPECT_EQ(updates.at("area_id"), "4");
    EXPECT_EQ(updates.at("longitude"), "-97");
    EXPECT_EQ(updates.at("latitude"), "33");
    EXPECT_EQ(updates.at("staff_id"), "20");
    EXPECT_EQ(updates.at("appointment"), "2026-03-10 10:30");
    // Order 1 is already Scheduled, so no status update is queued.
    EXPECT_EQ(updates.count("status"), 0u);
}

} // namespace
