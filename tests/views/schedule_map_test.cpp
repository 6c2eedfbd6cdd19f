/*
 * Drives the schedule map widget over a small local SQLite cache and checks what it shows and
 * does. The fixture writes areas, people, service masks and today's orders, replaces the online
 * guard, working date and access rights, then builds and shows one map per test. Tests send
 * synthetic mouse, key and focus events to the map or its viewport and compare selection ids,
 * pixel colours, drag and drop results and posted updates. Move confirmations go through
 * TSMEndMoveForm::ShowHook and message boxes through a scoped hook. Refill tests count SELECT
 * statements with an SQLite trace and compare boards serialised line by line. TearDown destroys
 * the map before it restores the globals.
 */
#include "tessaly/views/schedule_map.h"

#include "platform/widgets/message_box.h"
#include "support/artefacts.h"
#include "support/local_cache_fixture.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/date_time.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/model/schedule_rows.h"
#include "tessaly/views/end_move_form.h"
#include "tessaly/widgets/guarded_message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ScheduleSlots;

// Builds an appointment text on today's date, e.g. Today("08:00") gives the current date as
// yyyy-MM-dd, a space, then 08:00. The map's main date and WorkingDate are also set to today, so
// these orders fall on the board whatever day the suite runs.
QString Today(const char *time)
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

// A map over a small cache: areas North (people Ann, Sales, and Bob,
// Delivery) and South (Cid, Sales), orders of today.
struct ScheduleMapTest : LocalCacheFixture
{
    // The cache rows, rights, online guard and working date are all set before the map is created,
    // so the map's first fill already sees them.
    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        // North and South are given disjoint latitude bands (33..34 and 31..32), and each order's
        // point lies inside its own area's band.
        Exec("insert into disp_area (area_id,name,state,frlon,tolon,frlat,tolat) values "
             "(1,'North','TX',-98,-96,33,34),(2,'South','TX',-98,-96,31,32)");
        // Cid's home point is (0, 0), and FillsAreasPeopleAndOrders expects his home leg to stay
        // in state -2.
        Exec("insert into disp_staff (staff_id,name,xtype,homelon,homelat,homelon2,homelat2) "
             "values (10,'Ann','Sales',-97.1,33.1,-97.1,33.1),(11,'Bob','Delivery',-97.2,33.2,"
             "-97.2,33.2),(12,'Cid','Sales',0,0,0,0)");
        // Ann is away before 07:00 (bits 0..3).
        Exec("insert into disp_serv (area_id,staff_id,timemasklo,timemaskhi) values "
             "(1,10,15,0),(1,11,0,0),(2,12,0,0)");
        // Resulting rows: 0 ruler, 1 North, 2 Ann (orders 1, 2, 3), 3 Bob (order 4), 4 South, 5
        // Cid (order 5). Order 2 runs 10:00 to 10:30 and order 3 starts at 10:15, so the 10:15
        // cell holds two orders.
        Order(1, 10, 1, "08:00", 60, -97.3, 33.3);
        Order(2, 10, 1, "10:00", 30, -97.4, 33.4);
        Order(3, 10, 1, "10:15", 60, -97.5, 33.5); // overlaps order 2
        Order(4, 11, 1, "12:00", 90, -97.6, 33.6, "Completed");
        Order(5, 12, 2, "09:00", 60, -97.7, 31.5);
        // Rights are cleared first so nothing from an earlier test remains. Level 15 on the main
        // access and on disp_order lets drops post updates. One test later lowers only the
        // staff_id field to 1.
        AccessRights->Clear();
        AccessRights->SetAccess(0, "USER_MAIN_ACCESS", nullptr, 15);
        AccessRights->SetAccess(0, "disp_order", nullptr, 15);
        // The real guard is saved and replaced by a lambda that reads the fixture's Online flag. A
        // test can then drop the connection from inside the move window. TearDown puts the saved
        // guard back.
        SavedOnline = NUQ_GuardIsOnline;
        NUQ_GuardIsOnline = [this] { return Online; };
        // WorkingDate is global. It is saved here and restored in TearDown so later tests see the
        // value they started with.
        SavedWorkingDate = WorkingDate;
        WorkingDate = ADateToDouble(QDate::currentDate());

        // The widget is shown at 1000 x 400 so its cells have real viewport rectangles for clicks
        // and grabs.
        map = std::make_unique<TKT_ScheduleMap>();
        map->resize(1000, 400);
        map->show();
        // Draw locks left over from construction are released before the main date is set and the
        // first fill happens.
        Settle();
        map->FSetMainDate(ADateToDouble(QDate::currentDate()));
        // Held buttons are always reported as none. The real mouse state of the machine running
        // the tests therefore cannot leak into the synthetic events.
        map->HeldButtons = [] { return Qt::MouseButtons(Qt::NoButton); };
        map->SetActive(true);
        map->SetShown(true);
    }
    // The map goes first, so it no longer runs against the hooks, rights or database while they
    // are being restored. The fixture's own teardown runs last.
    void TearDown() override
    {
        map.reset();
        WorkingDate = SavedWorkingDate;
        TSMEndMoveForm::ShowHook = nullptr;
        AccessRights->Clear();
        NUQ_GuardIsOnline = SavedOnline;
        LocalCacheFixture::TearDown();
    }
    // The order id is written both as the record id and as order_id. str_no becomes NQO-<id> and
    // xtype is always Sales. A move to Bob's row therefore posts xtype=Delivery.
    void Order(int id, int staff, int area, const char *time, int minutes, double lon, double lat,
               const char *status = "Scheduled")
    {
        Exec("insert into disp_order (JUBNETRECORDID,order_id,str_no,staff_id,area_id,appointment,"
             "timetowork,status,xtype,longitude,latitude) values (?,?,?,?,?,?,?,?,?,?,?)",
             {id, id, QStringLiteral("NQO-%1").arg(id), staff, area, Today(time), minutes, status,
              "Sales", lon, lat});
    }
    // At most three unlocks, so a lock that never clears cannot hang the test.
    void Settle()
    {
        for (int i = 0; i < 3 && map->IsDrawLocked(); ++i)
            map->DrawUnlock();
    }
    // The centre of a cell in viewport coordinates.
    QPoint At(int col, int row) const { return map->CellRect(col, row).center(); }
    // Press and release are delivered synchronously to the viewport at the cell's centre. The
    // release reports no button held, so the pair is a complete click.
    void Click(int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at = At(col, row);
        QMouseEvent press(QEvent::MouseButtonPress, at, map->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(map->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, map->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(map->viewport(), &release);
    }
    // Ids come back in the selection's own order, and tests compare that order, e.g. {2, 1} after
    // a Ctrl-click.
    std::vector<std::intptr_t> Selected() const
    {
        std::vector<std::intptr_t> ids;
        for (int i = 0; i < map->GetSelection().Count(); ++i)
            ids.push_back(map->GetSelection().Item(i)->GetValue(OrderId));
        return ids;
    }
    // A pixel of the cell's fill: below the order frame's top edge, above
    // the trip labels' band.
    QColor Pixel(int col, int row) const
    {
        // The viewport is grabbed again on every call, so each read reflects the latest paint.
        const QImage image = map->viewport()->grab().toImage();
        const QRect cell = map->CellRect(col, row);
        return image.pixelColor(cell.center().x(), cell.top() + 1);
    }
    // A column of a time of day.
    int Col(int hour, int minute) const { return map->TimeToCol((hour * 60 + minute) / 1440.0); }

    using LocalCacheFixture::Database;
    using LocalCacheFixture::Exec;

    // The fixture owns the widget. It is reset first in TearDown.
    std::unique_ptr<TKT_ScheduleMap> map;
    double SavedWorkingDate = 0;
    // Read by the replaced online guard on each check. A ShowHook can set it to false to act as a
    // connection closing mid-move.
    bool Online = true;
    // Holds the real online guard between SetUp and TearDown.
    std::function<bool()> SavedOnline;
};

TEST_F(ScheduleMapTest, FillsAreasPeopleAndOrders)
{
    // Layout 1 has area and person rows. The StaffFilter refill case and the drag test expect 0
    // once a person is filtered.
    EXPECT_EQ(map->Layout, 1);
    EXPECT_EQ(map->RowCount(), 6) << "ruler, North, Ann, Bob, South, Cid";
    EXPECT_EQ(map->FixedRows(), 1);
    EXPECT_EQ(map->GetRowBook(1)->Item(0)->GetText(Caption), "North (TX)");
    EXPECT_EQ(map->GetRowBook(2)->Item(0)->GetText(Caption), "Ann");
    // Item 0 of a row book is the row's own item, and the rest are its orders. Ann's row holds 1 +
    // 3 items and Cid's 1 + 1.
    EXPECT_EQ(map->GetRowBook(2)->Count(), 4);
    EXPECT_EQ(map->GetRowBook(5)->Count(), 2);
    // The first argument is a column and the second a row. Per the messages, 1 means away, 0 means
    // available and -1 marks a group row with nobody in it.
    EXPECT_EQ(map->GetTimeMaskState(1, 2), 1) << "Ann is away at 06:00";
    EXPECT_EQ(map->GetTimeMaskState(5, 2), 0);
    EXPECT_EQ(map->GetTimeMaskState(5, 1), -1) << "group rows have nobody";

    // Fill colours as expected: a plain order, a cell with two orders (red), a completed order, an
    // unavailable hour (black) and a free cell.
    EXPECT_EQ(Pixel(Col(8, 0), 2), QColor(186, 186, 110));
    EXPECT_EQ(Pixel(Col(10, 15), 2), QColor(255, 0, 0)) << "two orders in one cell";
    EXPECT_EQ(Pixel(Col(12, 0), 3), QColor(195, 255, 174)) << "completed";
    EXPECT_EQ(Pixel(Col(6, 0), 2), QColor(0, 0, 0)) << "not available";
    EXPECT_EQ(Pixel(Col(15, 0), 2), QColor(223, 239, 160));

    EXPECT_GT(map->Trips.GetCount(), 0) << "legs between Ann's orders";
    // The row item's Trip value is the id of the person's home leg. For Cid it must exist but
    // never have been asked for.
    const NUQ_RoundItem *home = map->Trips.FindRoundId(
        static_cast<std::int32_t>(map->GetRowBook(5)->Item(0)->GetValue(Trip)));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->State, -2) << "Cid has no home point: never asked";
}

// The window's refresh of the personnel, service and time tables rebuilds
// only the rows; a person renamed or gaining or losing an area moves, and his
// orders must move with him, never stay under whoever got his old row.
TEST_F(ScheduleMapTest, RebuiltRowsPlaceEveryOrderUnderItsOwnPerson)
{
    // The changes are applied one after another on the same map. Each is followed by a refresh of
    // rows and trips only, not of orders, so the existing orders must be re-placed under the
    // rebuilt rows.
    const char *changes[] = {
        // Cid serves North too: Ann, Cid, Bob there, and Bob one row down.
        "insert into disp_serv (area_id,staff_id,timemasklo,timemaskhi) values (1,12,0,0)",
        // Renamed ahead of Ann.
        "update disp_staff set name='Abe' where staff_id=12",
        // North again without him: Ann and Bob back up.
        "delete from disp_serv where area_id=1 and staff_id=12",
    };
    for (const char *change : changes) {
        Exec(change);
        map->Refresh(TKT_ScheduleMap::RefreshTrips | TKT_ScheduleMap::RefreshRows);
        int placed = 0;
        for (int r = map->FixedRows(); r < map->RowCount(); ++r) {
            const TABook &row = *map->GetRowBook(r);
            // The loop starts at 1 because item 0 is the row's person. Every order must carry the
            // same Staff value as its row's person item.
            for (int i = 1; i < row.Count(); ++i, ++placed)
                EXPECT_EQ(row.Item(i)->GetValue(Staff), row.Item(0)->GetValue(Staff))
                    << change << ": order " << row.Item(i)->GetValue(OrderId) << " in row " << r;
        }
        // All five orders must be placed after every change, none lost or duplicated.
        EXPECT_EQ(placed, 5) << change;
    }
}

TEST_F(ScheduleMapTest, ClicksSelectOrders)
{
    int changes = 0;
    map->OnSelectionChange = [&] { ++changes; };
    // The 10:15 cell holds orders 2 and 3, and a plain click selects only order 2.
    Click(Col(10, 15), 2);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{2})) << "the first of the row only";
    EXPECT_EQ(changes, 1);
    // Ctrl-clicks append in click order.
    Click(Col(8, 0), 2, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{2, 1}));
    Click(Col(12, 0), 3, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{2, 1, 4}));
    // 08:15 is still inside order 1 (08:00 to 09:00), so this Ctrl-click hits it and removes it,
    // leaving {2, 4}.
    Click(Col(8, 15), 2, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{2, 4})) << "ctrl-click drops a selected one";
    Click(Col(15, 0), 2);
    EXPECT_TRUE(Selected().empty()) << "a free cell selects nothing";

    TABook outside;
    // Order 5 is on the board and 99 is not. The map swaps in its own item for 5, whose Row is 5
    // (Cid), and keeps an item with FirstCol 0 for 99.
    for (std::intptr_t id : {5, 99}) {
        auto *item = new TABookItem;
        item->SetValue(OrderId, id);
        outside.Add(item);
    }
    changes = 0;
    map->SetSelection(&outside);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{5, 99}));
    EXPECT_EQ(map->GetSelection().Item(0)->GetValue(Row), 5) << "the map's own item";
    EXPECT_EQ(map->GetSelection().Item(1)->GetValue(FirstCol), 0) << "not on the map";
    EXPECT_EQ(changes, 0) << "SetSelection does not announce";

    // Kept, dropped and added orders; an order twice in the book is one item.
    TABook next;
    // Against the previous {5, 99}: 99 is kept, 5 is dropped and 1 is added. The duplicate 1
    // collapses into one item, and the result follows this book's order.
    for (std::intptr_t id : {99, 1, 1}) {
        auto *item = new TABookItem;
        item->SetValue(OrderId, id);
        next.Add(item);
    }
    map->SetSelection(&next);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{99, 1}));
    EXPECT_EQ(map->GetSelection().Item(1)->GetValue(Row), 2) << "the map's own item";
}

// A click on the order under the board's current cell selects it like a
// click anywhere else: after the orders list chose other orders, and with
// Ctrl to drop it again.
TEST_F(ScheduleMapTest, AClickOnTheCurrentCellSelectsItsOrderAgain)
{
    Click(Col(8, 0), 2);
    ASSERT_EQ(Selected(), (std::vector<std::intptr_t>{1}));
    // The orders list takes the focus and selects another order.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(map.get(), &out);
    TABook listed;
    auto *item = new TABookItem;
    item->SetValue(OrderId, 5);
    listed.Add(item);
    map->SetSelection(&listed);
    ASSERT_EQ(Selected(), (std::vector<std::intptr_t>{5}));
    // The click lands on the unchanged current cell and must still replace the outside selection
    // with order 1.
    Click(Col(8, 0), 2);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{1})) << "the order clicked on";

    Click(Col(12, 0), 3, Qt::ControlModifier);
    ASSERT_EQ(Selected(), (std::vector<std::intptr_t>{1, 4}));
    Click(Col(12, 0), 3, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{1})) << "ctrl-click drops it again";

    // A range from the current cell keeps its orders when that cell is
    // pressed to drag them.
    Click(Col(8, 0), 2);
    // Shift-click from 08:00 in Ann's row to 12:00 in Bob's row takes orders 1, 2 and 3 of Ann and
    // 4 of Bob: four in all.
    Click(Col(12, 0), 3, Qt::ShiftModifier);
    ASSERT_EQ(Selected().size(), 4u);
    // Only a press is sent, no release, as at the start of a drag. The four selected orders must
    // all be kept.
    const QPoint at = At(Col(8, 0), 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, map->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map->viewport(), &press);
    EXPECT_EQ(Selected().size(), 4u);
}

// Selected orders are framed in blue, the others in black, however many
// orders from outside the board the selection also holds.
TEST_F(ScheduleMapTest, SelectedOrdersAreFramedInBlue)
{
    // Trip labels are hidden so the pixels read are the order frames, not labels drawn over them.
    map->SetShowTrips(false);
    const auto frame = [&](int col, int row) {
        const QImage image = map->viewport()->grab().toImage();
        const QRect cell = map->CellRect(col, row);
        // The top edge itself holds the frame line, whereas Pixel reads one pixel lower, in the
        // fill.
        return image.pixelColor(cell.center().x(), cell.top());
    };
    const auto select = [&](std::vector<std::intptr_t> ids) {
        TABook book;
        for (std::intptr_t id : ids) {
            auto *item = new TABookItem;
            item->SetValue(OrderId, id);
            book.Add(item);
        }
        map->SetSelection(&book);
    };
    const QColor blue(0, 0, 255);
    const QColor black(0, 0, 0);
    // 4000 ids from 5000 down to 1001, none of them on the board, with order 1 last. Order 1 must
    // still be framed blue behind them.
    std::vector<std::intptr_t> many;
    for (std::intptr_t id = 5000; id > 1000; --id)
        many.push_back(id);
    many.push_back(1);
    select(many);
    EXPECT_EQ(frame(Col(8, 0), 2), blue) << "order 1";
    EXPECT_EQ(frame(Col(12, 0), 3), black) << "order 4";
    select({4});
    EXPECT_EQ(frame(Col(8, 0), 2), black) << "order 1";
    EXPECT_EQ(frame(Col(12, 0), 3), blue) << "order 4";
}

// A plain press selects order 1 and arms a possible drag.
TEST_F(ScheduleMapTest, ADragStartsOnceThePointerLeavesTheOrdersQuarterCell)
{
    int drags = 0;
    map->OnStartDrag = [&] { ++drags; };
    const QPoint at = At(Col(8, 0), 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, map->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map->viewport(), &press);
    ASSERT_EQ(Selected(), (std::vector<std::intptr_t>{1}));
    // Moves report no changed button but the left button held, as during a drag.
    const auto move = [&](QPoint to) {
        QMouseEvent event(QEvent::MouseMove, to, map->viewport()->mapToGlobal(to), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(map->viewport(), &event);
    };
    // A quarter of the column's width, at least 1. For example, a 40-pixel column gives 10: a
    // 10-pixel move stays put and an 11-pixel move starts one drag.
    const int quarter = std::max(1, map->ColWidth(Col(8, 0)) / 4);
    move(at + QPoint(quarter, 0));
    EXPECT_EQ(drags, 0) << "still within a quarter of the cell";
    move(at + QPoint(quarter + 1, 0));
    EXPECT_EQ(drags, 1);
}

TEST_F(ScheduleMapTest, ARangeSelectedWithShiftCanBeDraggedWhole)
{
    int drags = 0;
    map->OnStartDrag = [&] { ++drags; };
    Click(Col(8, 0), 2);
    // Shift key events go to the map widget itself around the Shift-click, as a real keyboard
    // would send them.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(map.get(), &shiftDown);
    Click(Col(12, 0), 3, Qt::ShiftModifier);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(map.get(), &shiftUp);
    ASSERT_EQ(Selected().size(), 4u);
    EXPECT_EQ(map->GridSelection(), QRect(QPoint(Col(8, 0), 2), QPoint(Col(12, 0), 3)))
        << "releasing Shift keeps the range";

    // A press on one of the selected orders, then a move: the whole range goes.
    const QPoint at = At(Col(10, 0), 2);
    const auto send = [&](QEvent::Type type, QPoint to, Qt::MouseButtons held = Qt::LeftButton) {
        QMouseEvent event(type, to, map->viewport()->mapToGlobal(to), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(map->viewport(), &event);
    };
    // A buttonless move first lets the board track the pointer. The press then lands on order 2,
    // inside the range.
    send(QEvent::MouseMove, at, Qt::NoButton);
    send(QEvent::MouseButtonPress, at);
    // A 2-pixel move must neither start a drag nor shrink the range. The 6-pixel move must start
    // exactly one drag with all four orders kept.
    send(QEvent::MouseMove, at + QPoint(2, 0));
    EXPECT_EQ(Selected().size(), 4u);
    send(QEvent::MouseMove, at + QPoint(6, 0));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(Selected().size(), 4u);
}

// While Shift is held the keys widen the range from the clicked order, also
// when the pointer moved over the board after Shift went down (the board
// follows the pointer without a button held).
TEST_F(ScheduleMapTest, ShiftAndAKeyWidenTheRangeAfterThePointerMoved)
{
    // Each pass first clicks a free cell, so the range left by the previous pass is cleared.
    for (const bool nudged : {false, true}) {
        SCOPED_TRACE(nudged ? "pointer moved while Shift is held" : "pointer still");
        Click(Col(15, 0), 2);
        Click(Col(8, 0), 2); // order 1
        ASSERT_EQ(Selected(), (std::vector<std::intptr_t>{1}));
        QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(map.get(), &shiftDown);
        if (nudged) {
            const QPoint to = At(Col(8, 0), 2) + QPoint(2, 1);
            // Pointer motion with no button but with Shift held, 2 and 1 pixels off the clicked
            // cell's centre.
            QMouseEvent move(QEvent::MouseMove, to, map->viewport()->mapToGlobal(to), Qt::NoButton,
                             Qt::NoButton, Qt::ShiftModifier);
            QApplication::sendEvent(map->viewport(), &move);
        }
        // Shift+End must stretch the range from the clicked cell to the last column of the same
        // row.
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
        QApplication::sendEvent(map.get(), &end);
        QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QApplication::sendEvent(map.get(), &shiftUp);
        // The range spans order 1's column to the last column, all in Ann's row.
        EXPECT_EQ(map->GridSelection(),
                  QRect(QPoint(Col(8, 0), 2), QPoint(map->ColCount() - 1, 2)));
        // Orders 2 and 3 lie after 08:00 in Ann's row, so the range picks up all three.
        EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{1, 2, 3}))
            << "every order from the clicked one to the end of the day";
    }
}

// Orders 1 (Ann) and 4 (Bob) are both in North.
TEST_F(ScheduleMapTest, DragOverMarksTheTargetByServedArea)
{
    Click(Col(8, 0), 2);
    Click(Col(12, 0), 3, Qt::ControlModifier); // orders 1 and 4, both North
    using Phase = TNUQCustomScheduleMap::DragPhase;
    // Bob's row is in North, so the target gets the green marker and is accepted.
    EXPECT_TRUE(map->DragOver(At(Col(15, 0), 3), Phase::Move, nullptr));
    EXPECT_EQ(map->MouseMarker(), (TAGridCoord{Col(15, 0), 3}));
    EXPECT_EQ(map->MarkerColor(), QColor(0, 255, 0));
    // Cid's row is in South, which none of the selected orders belong to, so the marker is red.
    EXPECT_TRUE(map->DragOver(At(Col(15, 0), 5), Phase::Move, nullptr));
    EXPECT_EQ(map->MarkerColor(), QColor(255, 0, 0)) << "all of another area";
    // Adding order 5 mixes areas. Over Cid's row only some of the orders change area, so the
    // marker is magenta.
    Click(Col(9, 0), 5, Qt::ControlModifier); // and Cid's order, South
    EXPECT_TRUE(map->DragOver(At(Col(16, 0), 5), Phase::Move, nullptr));
    EXPECT_EQ(map->MarkerColor(), QColor(255, 0, 255)) << "some of another area";
    // Row 4 is the South group row. It refuses the drop and resets the marker to (0, 0).
    EXPECT_FALSE(map->DragOver(At(Col(16, 0), 4), Phase::Move, nullptr)) << "a group row";
    EXPECT_EQ(map->MouseMarker(), (TAGridCoord{0, 0}));

    // The days layout of Ann from yesterday: yesterday refuses, today takes.
    map->SetStaffFilter(10);
    map->FSetMainDate(ADateToDouble(QDate::currentDate().addDays(-1)));
    ASSERT_EQ(map->Layout, 0);
    // The selection must survive the layout and date change for the drag checks that follow to
    // mean anything.
    ASSERT_GT(map->GetSelection().Count(), 0);
    EXPECT_FALSE(map->DragOver(At(Col(15, 0), 2), Phase::Move, nullptr));
    EXPECT_TRUE(map->DragOver(At(Col(15, 0), 3), Phase::Move, nullptr));
    EXPECT_EQ(map->MarkerColor(), QColor(0, 255, 0)) << "the days layout counts no area";
}

TEST_F(ScheduleMapTest, OrdersLeftBehindByAMoveLeaveTheAnnouncedSelection)
{
    // The selection is one order of each area.
    Click(Col(8, 0), 2);                      // order 1 of North
    Click(Col(9, 0), 5, Qt::ControlModifier); // order 5 of South
    ASSERT_EQ(Selected(), (std::vector<std::intptr_t>{1, 5}));
    std::vector<int> announced;
    map->OnSelectionChange = [&] { announced.push_back(map->GetSelection().Count()); };
    // OnPost returns 1 for every post.
    map->GetSelection().OnPost = [](TABook &, int) { return 1; };
    // The form's area count reads 1 and the move is confirmed.
    TSMEndMoveForm::ShowHook = [](TSMEndMoveForm &form) {
        EXPECT_EQ(form.lbArea->text(), "1");
        return 1;
    };
    // Drop on Bob's row in North. The move itself runs from the event loop, so processEvents is
    // needed before the checks.
    map->DragDrop(At(Col(14, 0), 3)); // Bob's row of North
    QApplication::processEvents();
    // Order 5 from South drops out of the selection, and the change is announced exactly once,
    // with a count of 1.
    EXPECT_EQ(Selected(), (std::vector<std::intptr_t>{1}));
    EXPECT_EQ(announced, (std::vector<int>{1})) << "the orders list follows the selection";
}

TEST_F(ScheduleMapTest, ADropMovesAfterTheConfirmationOnlyWhenItTravelled)
{
    Click(Col(8, 0), 2); // order 1, Ann's, 08:00
    std::vector<std::string> posted;
    // Each post must carry code 101. The field=value pairs of the first item's updates are
    // collected, so the test sees exactly what was sent.
    map->GetSelection().OnPost = [&](TABook &book, int code) {
        EXPECT_EQ(code, 101);
        for (int i = 0; i < book.Item(0)->GetUpdates().Count(); ++i) {
            const TAUpdateItem &u = *book.Item(0)->GetUpdates().Item(i);
            posted.push_back(u.FieldName + "=" + std::string(u.Data.get()));
        }
        return 1;
    };
    int shown = 0;
    // Moving to Bob's row changes the person for one order and the area for none, so the area line
    // is disabled and greyed. Unticking date and time leaves only the person's fields to post.
    TSMEndMoveForm::ShowHook = [&](TSMEndMoveForm &form) {
        ++shown;
        EXPECT_EQ(form.lbStaff->text(), "1");
        EXPECT_EQ(form.lbArea->text(), "0");
        EXPECT_FALSE(form.cbArea->isEnabled());
        const QColor greyed =
            QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
        EXPECT_EQ(form.cbArea->palette().color(QPalette::Disabled, QPalette::WindowText), greyed)
            << "a line that does not apply is greyed";
        EXPECT_EQ(form.lbArea->palette().color(QPalette::Disabled, QPalette::WindowText), greyed);
        EXPECT_TRUE(form.btOk->isEnabled());
        EXPECT_TRUE(form.stMess->text().startsWith("Selected orders  \t 1\r\n"));
        form.cbDate->setChecked(false);
        form.cbTime->setChecked(false);
        return 1;
    };
    // A drop 3 pixels from the press point is under the 5-pixel threshold, so no window opens.
    const QPoint near = At(Col(8, 0), 2) + QPoint(3, 0);
    map->DragDrop(near);
    QApplication::processEvents();
    EXPECT_EQ(shown, 0) << "under 5 pixels nothing moves";

    // The window opens only once the event loop runs. Until then the target cell stays marked.
    map->DragDrop(At(Col(8, 0), 3));
    EXPECT_EQ(map->MouseMarker(), (TAGridCoord{Col(8, 0), 3})) << "the target stays marked";
    EXPECT_EQ(shown, 0) << "the window waits for the drag to return";
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(map->MouseMarker(), (TAGridCoord{0, 0}));
    // staff_id=11 is Bob and xtype=Delivery is his type, both taken from the target row.
    EXPECT_EQ(posted, (std::vector<std::string>{"staff_id=11", "xtype=Delivery"}))
        << "only what stayed ticked";
    EXPECT_FALSE(map->IsUpdating());

    posted.clear();
    // Returning 2 cancels the move. The ticks unset in the previous window must still be unset
    // when it reopens.
    TSMEndMoveForm::ShowHook = [&](TSMEndMoveForm &form) {
        EXPECT_FALSE(form.cbDate->isChecked()) << "the ticks stay";
        return 2;
    };
    map->DragDrop(At(Col(9, 0), 3));
    QApplication::processEvents();
    EXPECT_TRUE(posted.empty()) << "Cancel sends nothing";
    // The guard reports offline after the window closes, so the confirmed move must not post.
    TSMEndMoveForm::ShowHook = [&](TSMEndMoveForm &) {
        Online = false; // the connection closed while the window was open
        return 1;
    };
    map->DragDrop(At(Col(9, 0), 3));
    QApplication::processEvents();
    EXPECT_TRUE(posted.empty()) << "offline: the move ends";
    Online = true;

    // A drop on the South group row, with nobody in it, must raise an Invalid parameter error box
    // and post nothing.
    platform::ScopedMessageBoxHook boxes(
        [&](const QString &text, const QString &caption, unsigned) {
            EXPECT_EQ(text, "Invalid parameter");
            EXPECT_EQ(caption, "Error");
            return 1;
        });
    map->DragDrop(At(Col(9, 0), 4)); // the South group row: nobody
    QApplication::processEvents();
    EXPECT_TRUE(posted.empty());

    // Without the right to change the person the line says so and the count
    // stays 0.
    AccessRights->SetAccess(0, "disp_order", "staff_id", 1);
    TSMEndMoveForm::ShowHook = [&](TSMEndMoveForm &form) {
        EXPECT_TRUE(form.stMess->text().contains("New personnel    \t ACCESS DENIED"));
        EXPECT_EQ(form.lbStaff->text(), "0");
        EXPECT_FALSE(form.cbStaff->isEnabled());
        return 2;
    };
    map->DragDrop(At(Col(9, 0), 2));
    QApplication::processEvents();
}

// Another client deletes the dragged order, before the drop or while the
// move window is open: nothing is sent for it, and the dispatcher is told.
TEST_F(ScheduleMapTest, AnOrderDeletedWhileDraggedIsNotMoved)
{
    const QString told =
        QStringLiteral("Warning|The selected orders were deleted meanwhile by another user.");
    const struct
    {
        bool whileAsked;
        std::intptr_t order; // Ann's
        int hour;
    } cases[] = {{false, 1, 8}, {true, 2, 10}};
    for (const auto &c : cases) {
        const bool whileAsked = c.whileAsked;
        SCOPED_TRACE(whileAsked ? "while the move window is open" : "before the drop");
        const QByteArray gone = "delete from disp_order where order_id=" +
                                QByteArray::number(static_cast<qint64>(c.order));
        // Each pass selects the case's order alone by a plain click at its hour in Ann's row.
        Click(Col(c.hour, 0), 2);
        ASSERT_EQ(Selected(), std::vector<std::intptr_t>{c.order});
        int posts = 0;
        // The counter must stay at 0 because nothing may be posted for a deleted order.
        map->GetSelection().OnPost = [&](TABook &, int) { return ++posts; };
        int shown = 0;
        TSMEndMoveForm::ShowHook = [&](TSMEndMoveForm &) {
            ++shown;
            if (whileAsked)
                Exec(gone);
            return 1;
        };
        QStringList boxes;
        // Every box's caption and text are collected so the test can check that exactly one
        // warning was shown.
        platform::ScopedMessageBoxHook hook(
            [&](const QString &text, const QString &caption, unsigned) {
                boxes << caption + QLatin1Char('|') + text;
                return 1;
            });
        if (!whileAsked)
            Exec(gone);
        // The target is row 3, Bob's row, in the same column.
        map->DragDrop(At(Col(c.hour, 0), 3));
        QApplication::processEvents();
        EXPECT_EQ(shown, whileAsked ? 1 : 0);
        EXPECT_EQ(posts, 0) << "nothing is saved for a deleted order";
        EXPECT_EQ(boxes.join(QLatin1Char('\n')), told);
        EXPECT_TRUE(Selected().empty());
        // The map outlives this iteration while posts does not, so the callback that captures it
        // by reference is removed here.
        map->GetSelection().OnPost = nullptr;
    }
}

// Records the regions the viewport repaints.
// Everything a refill leaves behind, one line a row item, trip leg or
// selected order: equal lines, equal boards.
std::vector<std::string> Board(const TKT_ScheduleMap &map)
{
    // The values, the optional numbers (- when absent) and the texts of one item, joined into a
    // line. Two boards are equal only if every field matches.
    const auto line = [](const char *kind, int row, const TABookItem &item) {
        std::string text = std::string(kind) + ' ' + std::to_string(row) + ':';
        for (std::intptr_t v : item.Values)
            text += ' ' + std::to_string(v);
        text += " |";
        for (const std::optional<double> &n : item.Numbers)
            text += n ? ' ' + std::to_string(*n) : std::string(" -");
        for (const std::string &t : item.Texts)
            text += " '" + t + '\'';
        return text;
    };
    // The first line holds the grid's row, fixed-row and column counts, so a shape change shows
    // even with identical items.
    std::vector<std::string> board{"rows " + std::to_string(map.RowCount()) + " fixed " +
                                   std::to_string(map.FixedRows()) + " cols " +
                                   std::to_string(map.ColCount())};
    // Every row book, its row item and its orders, in book order.
    for (int r = 0; r < map.RowBookCount(); ++r)
        for (int i = 0; i < map.GetRowBook(r)->Count(); ++i)
            board.push_back(line("row", r, *map.GetRowBook(r)->Item(i)));
    // Each leg's id, end longitudes and state.
    for (int i = 0; i < map.Trips.GetCount(); ++i) {
        const NUQ_RoundItem &leg = *map.Trips.GetItem(i);
        board.push_back("leg " + std::to_string(leg.RoundId) + ' ' +
                        std::to_string(leg.FromLongitude) + ' ' + std::to_string(leg.ToLongitude) +
                        ' ' + std::to_string(leg.State));
    }
    // The selection items are included too, so a refill that rebuilds selection items also changes
    // the board.
    for (int i = 0; i < map.GetSelection().Count(); ++i)
        board.push_back(line("selected", i, *map.GetSelection().Item(i)));
    return board;
}

// Counts the reading statements the cache runs while it lives.
struct StatementCount
{
    // Tracing is set on the cache's SQLite connection with SQLITE_TRACE_STMT. The callback gets
    // each statement's text and counts the ones that begin with select, ignoring case and leading
    // blanks.
    explicit StatementCount(platform::LocalDatabase &database) : Handle(database.Handle())
    {
        sqlite3_trace_v2(
            Handle, SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *, void *sql) {
                if (QByteArray(static_cast<const char *>(sql))
                        .trimmed()
                        .toLower()
                        .startsWith("select"))
                    ++*static_cast<int *>(context);
                // Returns 0, as sqlite3_trace_v2 callbacks are expected to.
                return 0;
            },
            &Count);
    }
    // A mask of 0 turns tracing off. Without it the callback would keep writing into this object's
    // Count after the object is gone.
    ~StatementCount() { sqlite3_trace_v2(Handle, 0, nullptr, nullptr); }
    sqlite3 *Handle;
    int Count = 0;
};

// A refill whose inputs did not change keeps the board as it is, reading
// nothing, and still asks for the trip times the board lacks.
TEST_F(ScheduleMapTest, ARefillOfUnchangedInputsKeepsTheBoardWithoutReading)
{
    int asked = 0;
    map->OnTripsNeeded = [&asked] { ++asked; };
    // Ends in a steady state: order 1 selected and a full refill done, so the refills below have
    // nothing new to read.
    Click(Col(8, 0), 2);
    map->Refresh(TKT_ScheduleMap::RefreshAll);
    ASSERT_EQ(Selected(), std::vector<std::intptr_t>{1});
    const std::vector<std::string> before = Board(*map);
    asked = 0;
    for (int flags : {TKT_ScheduleMap::RefreshAll, TKT_ScheduleMap::RefreshOrders,
                      TKT_ScheduleMap::RefreshRows, TKT_ScheduleMap::RefreshTrips}) {
        // A fresh counter for each refresh kind, so a read is pinned to the kind that caused it.
        StatementCount statements(*Database);
        map->Refresh(flags);
        EXPECT_EQ(statements.Count, 0) << flags;
        EXPECT_EQ(Board(*map), before) << flags;
    }
    // The trip request is made once for each of the four refreshes, even though none of them
    // reads, because the legs still lack times.
    EXPECT_EQ(asked, 4) << "Ann's and Bob's legs have no times yet";
}

// Every input that changes what a refill gives makes the next refill read
// the cache again, and the board shows the change.
struct RefillCase
{
    // Becomes the test's name suffix through the naming lambda of the instantiation.
    const char *name;
    // Changes one input: a cache write, a setter call, or a setter call followed by a refresh.
    std::function<void(ScheduleMapTest &)> change;
    // The refresh flags used after the change.
    int flags;
    // The board shows the change; none where it looks the same.
    std::function<bool(ScheduleMapTest &)> shows;
    // The refill reads the cache (a refill of the trips alone reads nothing).
    bool reads = true;
};

// Each instance gets the full ScheduleMapTest setup and one RefillCase.
struct ScheduleMapRefillTest : ScheduleMapTest, ::testing::WithParamInterface<RefillCase>
{};

// Item 0 of a row book is the row's own item, whose Caption is the row's heading.
std::string RowCaption(const ScheduleMapTest &test, int row)
{
    return test.map->GetRowBook(row)->Item(0)->GetText(Caption);
}

// Today's date as text, in the form ADoubleToDateText gives for disp_time.wdate.
QString TodayDate()
{
    return QString::fromStdString(ADoubleToDateText(ADateToDouble(QDate::currentDate())));
}

TEST_P(ScheduleMapRefillTest, EveryChangedInputRefills)
{
    const RefillCase &c = GetParam();
    // The full refill runs first, so the board is steady and any later difference comes only from
    // the change.
    map->Refresh(TKT_ScheduleMap::RefreshAll);
    const std::vector<std::string> before = Board(*map);
    // The counter is live during the change too. A read done by a refresh inside the change, as in
    // PersonRenamedOrdersRefilledFirst, therefore counts.
    StatementCount statements(*Database);
    c.change(*this);
    map->Refresh(c.flags);
    if (c.reads) {
        EXPECT_GT(statements.Count, 0);
    }
    if (c.shows) {
        EXPECT_TRUE(c.shows(*this));
        EXPECT_NE(Board(*map), before);
    }
}

using T = ScheduleMapTest;
// Short names for the flag combinations used in the table below.
constexpr int Orders = TKT_ScheduleMap::RefreshOrders;
constexpr int Rows = TKT_ScheduleMap::RefreshRows;
constexpr int Trips = TKT_ScheduleMap::RefreshTrips;
constexpr int All = TKT_ScheduleMap::RefreshAll;

INSTANTIATE_TEST_SUITE_P(
    Inputs, ScheduleMapRefillTest,
    ::testing::Values(
        RefillCase{"OrderMoved",
                   [](T &m) {
                       // Moves order 1 from 08:00 to 13:00. An orders refill must place it at the
                       // 13:00 column.
                       m.Exec("update disp_order set appointment=? where order_id=1",
                              {Today("13:00")});
                   },
                   Orders,
                   [](T &m) { return m.map->FindOrder(1)->GetValue(FirstCol) == m.Col(13, 0); }},
        RefillCase{"EveryOrderDeletedAtOnce", [](T &m) { m.Exec("delete from disp_order"); },
                   Orders, [](T &m) { return m.map->FindOrder(1) == nullptr; }},
        RefillCase{"PersonRenamed",
                   [](T &m) { m.Exec("update disp_staff set name='Ada' where staff_id=10"); },
                   Rows, [](T &m) { return RowCaption(m, 2) == "Ada"; }},
        RefillCase{"PersonRenamedOrdersRefilledFirst",
                   [](T &m) {
                       // An orders refill runs first. The rows refill that follows must still see
                       // the rename.
                       m.Exec("update disp_staff set name='Ada' where staff_id=10");
                       m.map->Refresh(Orders);
                   },
                   Rows, [](T &m) { return RowCaption(m, 2) == "Ada"; }},
        RefillCase{"AreaRenamed",
                   [](T &m) { m.Exec("update disp_area set name='Middle' where area_id=1"); },
                   Rows, [](T &m) { return RowCaption(m, 1) == "Middle (TX)"; }},
        RefillCase{"ServiceHours",
                   [](T &m) { m.Exec("update disp_serv set timemasklo=0 where staff_id=10"); },
                   Rows, [](T &m) { return m.map->GetTimeMaskState(1, 2) == 0; }},
        RefillCase{"DayHours",
                   [](T &m) {
                       // A day row for Bob on today's date with mask bit 0 set. After a rows
                       // refill his cell in column 1 must read away.
                       m.Exec("insert into disp_time (time_id,area_id,staff_id,wdate,timemasklo,"
                              "timemaskhi) values (1,1,11,?,1,0)",
                              {TodayDate()});
                   },
                   Rows, [](T &m) { return m.map->GetTimeMaskState(1, 3) == 1; }},
        RefillCase{"TripTimeWritten",
                   [](T &m) {
                       // A stored trip time with nothing visible to check, so only the read is
                       // required.
                       m.Exec("insert into disp_round (round_id,longitude1,latitude1,longitude2,"
                              "latitude2) values (1,-97.3,33.3,-97.4,33.4)");
                   },
                   All, nullptr},
        RefillCase{"TripLegsEmptied", [](T &m) { m.map->Trips.Clear(); }, Trips,
                   [](T &m) { return m.map->Trips.GetCount() > 0; }, false},
        RefillCase{"TripsHidden", [](T &m) { m.map->SetShowTrips(false); }, All,
                   [](T &m) { return m.map->Trips.GetCount() == 0; }},
        RefillCase{"TypeFilter", [](T &m) { m.map->SetTypeFilter("Delivery"); }, All,
                   [](T &m) { return RowCaption(m, 2) == "Bob"; }},
        RefillCase{"StaffFilter", [](T &m) { m.map->SetStaffFilter(10); }, All,
                   [](T &m) { return m.map->Layout == 0; }},
        RefillCase{"MainDate",
                   [](T &m) {
                       // With tomorrow as the main date, order 1 of today must leave the board.
                       m.map->FSetMainDate(ADateToDouble(QDate::currentDate().addDays(1)));
                   },
                   All, [](T &m) { return m.map->FindOrder(1) == nullptr; }},
        RefillCase{"TimeStep", [](T &m) { m.map->FSetTimeStep(30); }, All,
                   [](T &m) { return m.map->FindOrder(1)->GetValue(FirstCol) == 5; }},
        RefillCase{"SelectionSetFromOutside",
                   [](T &m) {
                       // An outside selection changes the board without any cache change. The
                       // orders refill must still read.
                       TABook outside;
                       auto *order = new TABookItem;
                       order->SetValue(OrderId, 4);
                       outside.Add(order);
                       m.map->SetSelection(&outside);
                   },
                   Orders, nullptr}),
    [](const ::testing::TestParamInfo<RefillCase> &param) { return std::string(param.param.name); });

// Adds up every region the viewport paints while installed. Returning false lets each paint event
// through.
struct PaintRecorder : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            Painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion Painted;
};

// At 100 pixels high only the ruler, part of North and some person rows fit. Cid's row 5 has an
// empty cell rectangle.
TEST_F(ScheduleMapTest, ARefillRepaintsChangedCellsInViewAndChangesOutOfViewShowWhenScrolledTo)
{
    // Three rows and a part under the ruler: Cid's row (5) lies below the view.
    map->resize(1000, 100);
    Settle();
    QApplication::processEvents();
    ASSERT_FALSE(map->CellRect(Col(8, 0), 2).isEmpty());
    ASSERT_TRUE(map->CellRect(Col(9, 0), 5).isEmpty());
    // Without trip labels, whose gaps repaint most of a row anyway.
    map->SetShowTrips(false);
    QApplication::processEvents();
    PaintRecorder recorder;
    map->viewport()->installEventFilter(&recorder);

    // Order 1 moves from 08:00 to 09:00 in view. Order 5 moves from 09:00 to 11:00 out of view.
    Exec("update disp_order set appointment=? where order_id=1", {Today("09:00")});
    Exec("update disp_order set appointment=? where order_id=5", {Today("11:00")});
    map->Refresh(TNUQCustomScheduleMap::RefreshOrders);
    QApplication::processEvents();
    // Col(0, minute) takes the minute count as the time, e.g. 8 * 60 + 15 = 495 minutes is 08:15.
    // The cells at 08:15 and 09:15 must both have been repainted.
    for (const int minute : {8 * 60 + 15, 9 * 60 + 15})
        EXPECT_TRUE(recorder.Painted.contains(map->CellRect(Col(0, minute), 2).center()))
            << "Ann's order left 08:00 and came to 09:00, at minute " << minute;
    map->viewport()->removeEventFilter(&recorder);
    EXPECT_EQ(Pixel(Col(8, 0), 2), QColor(223, 239, 160));
    EXPECT_EQ(Pixel(Col(9, 0), 2), QColor(186, 186, 110));

    // Scrolling Cid's row into view must show order 5 already at its new time.
    map->SetTopRow(5);
    ASSERT_FALSE(map->CellRect(Col(11, 0), 5).isEmpty());
    EXPECT_EQ(Pixel(Col(9, 0), 5), QColor(223, 239, 160)) << "Cid's order left 09:00";
    EXPECT_EQ(Pixel(Col(11, 0), 5), QColor(186, 186, 110)) << "and shows at 11:00";
}

TEST_F(ScheduleMapTest, PaintsTripLabelsAndKeepsAScreenshot)
{
    // Every asked leg got its route: 20 minutes, 5 miles; the first refused.
    bool first = true;
    // Home legs never asked for (state -2) are left alone. The rest are marked done with a route
    // of 20 minutes, except the first, whose time is -1.
    for (int i = 0; i < map->Trips.GetCount(); ++i) {
        NUQ_RoundItem *leg = map->Trips.GetItem(i);
        if (leg->State == -2)
            continue;
        leg->State = 1;
        leg->Points.Time = first ? -1 : 20;
        leg->Points.Distance = 8025;
        first = false;
    }
    Click(Col(8, 0), 2);
    Click(Col(12, 0), 3, Qt::ControlModifier);
    // Forces a full repaint, so the saved picture shows the updated legs and the selection.
    map->InvalidateGrid();
    const QString path = test_support::SaveArtefact(map.get(), QStringLiteral("schedule_map"));
    EXPECT_FALSE(path.isEmpty());

    // Ann: 10:15..11:15 then home; the gap after order 3 shows its leg.
    map->SetCurrent(Col(13, 0), 2);
    const QString hint = map->GetTripHint(At(Col(13, 0), 2));
    EXPECT_TRUE(hint == "Trip : 5 miles | Time : 00:20" || hint == "Trip : Unknown")
        << hint.toStdString();
    // Only the current cell gives a hint, so a neighbouring cell gets an empty string.
    EXPECT_EQ(map->GetTripHint(At(Col(14, 0), 2)), "") << "only over the current cell";
}

TEST_F(ScheduleMapTest, CursorMarkFillsTheCurrentCell)
{
    map->SetShowTrips(false);
    const QColor blue(0, 0, 255);
    const QColor silver(192, 192, 192);
    struct Case
    {
        int col;
        bool focus;
        QColor mark;
        // When false, the mark is inset 2 pixels on every side.
        bool bar; // the full cell height, else 2 pixels in from every side
    };
    // Ann's row: free at 09:30, order 1 at 08:15.
    const Case cases[] = {
        {Col(9, 30), false, silver, false},
        {Col(9, 30), true, blue, true},
        {Col(8, 15), true, silver, false}, // over an order the mark stays silver
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "col " << c.col << " focus " << c.focus);
        // The test is skipped when the window system does not hand focus to the widget, since the
        // focused colour cannot be checked then.
        if (c.focus) {
            map->activateWindow();
            map->setFocus();
            QApplication::processEvents();
            if (!map->hasFocus())
                GTEST_SKIP() << "the platform gives no focus";
        } else {
            map->clearFocus();
        }
        map->SetCurrent(c.col, 2);
        // A repaint before the grab, so the mark of the new current cell and focus state shows.
        map->InvalidateGrid();
        const QImage image = map->viewport()->grab().toImage();
        const QRect cell = map->CellRect(c.col, 2);
        const QPoint centre = cell.center();
        EXPECT_EQ(image.pixelColor(centre), c.mark) << "filled, not outlined";
        // Two pixels in from the left the mark is present, and one pixel in it is not. This pins
        // the 2-pixel inset.
        EXPECT_EQ(image.pixelColor(cell.left() + 2, centre.y()), c.mark);
        EXPECT_NE(image.pixelColor(cell.left() + 1, centre.y()), c.mark);
        // One pixel below the top, the mark appears only for the full-height bar.
        EXPECT_EQ(image.pixelColor(centre.x(), cell.top() + 1) == c.mark, c.bar);
    }
}

} // namespace
