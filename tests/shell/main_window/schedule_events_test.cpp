/*
 * Tests the main window's schedule board online against a peer server, from loading the active
 * orders through route requests for legs, popup menus, drag-and-drop saves, renames and scrolling.
 * ScheduleOnlineTest's helpers all read the board through map, which only OnSchedulePage sets, so
 * Online (or OnSchedulePage) must run before any of them. Each board row is a book whose item 0 is
 * the row's head (person, date, area, type) and whose items from 1 on are that row's orders. The
 * tests count the messages the server logged by code and read the server's records back to see
 * what the client saved. The end-move form's static ShowHook stands in for the user's answer, and
 * each test that sets it clears it again.
 */
#include "online_fixture.h"
#include "support/artefacts.h"
#include "support/x_server.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/string_list.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/schedule_cells.h"
#include "tessaly/model/schedule_rows.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/views/end_move_form.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/message_list_window.h"
#include "tessaly/widgets/record_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTabWidget>
#include <QWindow>

#include <functional>

namespace {

using namespace ScheduleSlots;

// Online with the orders loaded and the Schedule page shown.
class ScheduleOnlineTest : public OnlineTest
{
protected:
    // Starts the peer with the extra arguments, opens the dispatcher's Schedule page, then waits
    // up to 5 s for a drawable board of more than three rows and up to 10 s for a row holding an
    // order.
    void Online(const QStringList &extra = {})
    {
        StartPeer(extra);
        OnSchedulePage("dispatcher", "dispatch");
        // On timeout the streamed values dump the board's activity, layout, dirty flags, filters
        // and date, to show which condition never came true.
        ASSERT_TRUE(WaitFor([this] { return !map->IsDrawLocked() && map->RowCount() > 3; }, 5000))
            << map->IsActive() << map->IsShown() << map->RowCount() << " layout "
            << int(map->Layout) << " dirty " << map->GetDirtyFlags() << " locked "
            << map->IsUpdating() << " staff " << map->GetStaffFilter() << " area "
            << map->GetAreaFilter() << " date " << map->FGetMainDate();
        ASSERT_TRUE(WaitFor([this] { return OrderRows() > 0; }, 10000)) << "no order of today";
    }
    // A window of that log-in, shown, online with the active orders loaded,
    // on the Schedule page.
    void OnSchedulePage(const std::string &login, const std::string &password)
    {
        // The flag is set on the object Build returns, before the window is shown or connected.
        Build(login, password).AutoLoading = true;
        // Shown first: the first showing puts up the closed-session picture.
        window->resize(1280, 800);
        // The size is fixed so that later cell rectangles and viewport checks use the same
        // geometry in every run.
        window->show();
        QApplication::processEvents();
        ASSERT_TRUE(ConnectAndLoad());
        // The all-active-orders query counts as loaded once it is listed and its entry's Object is
        // 0; the i >= 0 test runs first so that an index of -1 is never cast to a size.
        const auto loaded = [] {
            const int i = LoadedOrderQueries->IndexOf(AllActiveOrdersQuery);
            return i >= 0 && LoadedOrderQueries->Items[static_cast<std::size_t>(i)].Object == 0;
        };
        ASSERT_TRUE(WaitFor(loaded, 20000));
        // The page is switched only after loading, and map is read from the window afterwards. Any
        // later call that needs map depends on this order.
        window->OrdMapPages->setCurrentWidget(window->MapPage);
        map = window->ScheduleMap.data();
    }

    // Rows holding orders.
    int OrderRows() const
    {
        // Counts rows, not orders: a row book of 3 items (head plus two orders) adds 1. Row 0 is
        // skipped and a head-only row adds nothing.
        int rows = 0;
        for (int r = 1; r < map->RowCount(); ++r)
            rows += map->GetRowBook(r)->Count() > 1 ? 1 : 0;
        return rows;
    }
    // The first order item of the map.
    const TABookItem *FirstOrder(int skip = 0) const
    {
        // Walks orders row by row from the first scrolled row, counting skip down. With skip 0 it
        // returns the first order; with skip 2 it returns the third, even if that lies in a later
        // row. It returns nullptr when the board holds fewer than skip + 1 orders.
        for (int r = map->FixedRows(); r < map->RowCount(); ++r)
            for (int i = 1; i < map->GetRowBook(r)->Count(); ++i)
                if (skip-- == 0)
                    return map->GetRowBook(r)->Item(i);
        return nullptr;
    }
    int Received(int code) const { return CountReceived(code); }
    // The messages of a code the server received, in order.
    std::vector<QJsonObject> ReceivedMessages(int code) const
    {
        // Keeps only log entries whose dir is "in" and whose code matches. Log order is kept, so
        // front() is the earliest such message and back() the latest.
        std::vector<QJsonObject> out;
        for (const QJsonObject &m : LogMessages())
            if (m.value(QLatin1String("dir")).toString() == QLatin1String("in") &&
                m.value(QLatin1String("code")).toInt() == code)
                out.push_back(m);
        return out;
    }
    // Two orders of one row of the board, selected; the row, or 0 when no
    // row of today holds two.
    int SelectTwoOrders()
    {
        // Picks the first row with at least two orders; Count() > 2 because the head takes one
        // item.
        for (int r = map->FixedRows(); r < map->RowCount(); ++r) {
            if (map->GetRowBook(r)->Count() <= 2)
                continue;
            // The selection book holds fresh items that carry only the two orders' OrderId values,
            // taken from items 1 and 2 of the row.
            TABook picked;
            for (int i = 1; i <= 2; ++i) {
                auto *item = new TABookItem;
                item->SetValue(OrderId, map->GetRowBook(r)->Item(i)->GetValue(OrderId));
                picked.Add(item);
            }
            map->SetSelection(&picked);
            // Scrolls so the row sits two rows below the top, but never above the first scrolled
            // row.
            map->SetTopRow(std::max(map->FixedRows(), r - 2));
            QApplication::processEvents();
            // From here on the map reads no held mouse button.
            map->HeldButtons = [] { return Qt::MouseButtons(Qt::NoButton); };
            return r;
        }
        return 0;
    }
    void RightClick(int col, int row)
    {
        // Scrolls back to the top first so that CellRect of the leading rows falls inside the
        // viewport.
        map->SetTopRow(map->FixedRows());
        const QPoint at = map->CellRect(col, row).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, map->viewport()->mapToGlobal(at),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        // Only the press is sent, synchronously, to the viewport; no release follows.
        QApplication::sendEvent(map->viewport(), &press);
    }

    // The board row of a person; 0 when he has none.
    int RowOf(std::intptr_t staff) const
    {
        // Matches the head item's Staff value and returns the first such row; it returns 0 when no
        // head matches.
        for (int r = map->FixedRows(); r < map->RowCount(); ++r)
            if (map->GetRowBook(r)->Item(0)->GetValue(Staff) == staff)
                return r;
        return 0;
    }
    // Every order of the board lies in the row of its own person.
    void ExpectOrdersUnderTheirPeople(const char *after) const
    {
        // after labels each failure, so one helper can check the board after several different
        // steps.
        for (int r = map->FixedRows(); r < map->RowCount(); ++r) {
            const TABook &row = *map->GetRowBook(r);
            for (int i = 1; i < row.Count(); ++i)
                EXPECT_EQ(row.Item(i)->GetValue(Staff), row.Item(0)->GetValue(Staff))
                    << after << ": order " << row.Item(i)->GetValue(OrderId) << " in row " << r;
        }
    }

    // Borrowed from the window and set by OnSchedulePage. It no longer points at a live map once
    // window is reset, until OnSchedulePage runs again.
    TKT_ScheduleMap *map = nullptr;
};

// Checks that a leg sent in a route request comes back as a routed leg, then selects one order and
// saves a picture of the page.
TEST_F(ScheduleOnlineTest, BoardFillsFromTheCacheAndItsLegsGetRoutes)
{
    Online();
    EXPECT_EQ(map->Layout, 1);
    EXPECT_TRUE(map->IsActive());
    // Legs with both points are asked for (code 102) and come back as routes.
    ASSERT_TRUE(WaitFor([this] { return Received(102) > 0; }, 10000));
    // Each block of a trips request is a leg's four coordinates.
    const QJsonArray legBlock =
        ReceivedMessages(102).front().value(QLatin1String("blocks")).toArray().at(0).toArray();
    // The earliest route request's first block must hold exactly the leg's from and to
    // coordinates, two numbers each.
    ASSERT_EQ(legBlock.size(), 4);
    const double from[2] = {legBlock.at(0).toDouble(), legBlock.at(1).toDouble()};
    const double to[2] = {legBlock.at(2).toDouble(), legBlock.at(3).toDouble()};
    // The same two points must find the leg in the map's Trips.
    EXPECT_NE(map->Trips.FindRoundItemByPoint(from, to), nullptr);
    // The test counts as routed once any leg has State 1 and a positive time.
    const auto routed = [this] {
        for (int i = 0; i < map->Trips.GetCount(); ++i)
            if (map->Trips.GetItem(i)->State == 1 && map->Trips.GetItem(i)->GetTime() > 0)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(routed, 10000));

    // A selected order on the board: the orders list and the editor follow.
    const TABookItem *order = FirstOrder();
    ASSERT_NE(order, nullptr);
    // The order's Row and FirstCol values locate its cell. Scrolling two rows above it keeps that
    // cell visible before SetCurrent selects it.
    const int row = static_cast<int>(order->GetValue(ScheduleSlots::Row));
    map->SetTopRow(std::max(map->FixedRows(), row - 2));
    ASSERT_TRUE(map->SetCurrent(static_cast<int>(order->GetValue(FirstCol)), row));
    ASSERT_EQ(map->GetSelection().Count(), 1);
    ASSERT_TRUE(WaitFor([this] { return !map->IsDrawLocked(); }, 2000));
    QApplication::processEvents();
    // SaveArtefact must return a non-empty value for the picture of the page.
    EXPECT_FALSE(
        test_support::SaveArtefact(window.get(), QStringLiteral("schedule_page"), true).isEmpty());
}

TEST_F(ScheduleOnlineTest, RefusedRoutesReadUnknown)
{
    // With this fault set on the peer, the test's own message says an 8-byte route is refused.
    Online({QStringLiteral("--fault"), QStringLiteral("route=short")});
    const auto refused = [this] {
        for (int i = 0; i < map->Trips.GetCount(); ++i)
            if (map->Trips.GetItem(i)->State == 1)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(refused, 10000));
    for (int i = 0; i < map->Trips.GetCount(); ++i) {
        const NUQ_RoundItem *leg = map->Trips.GetItem(i);
        if (leg->State == 1) {
            EXPECT_EQ(leg->GetTime(), -1) << "an 8-byte route is refused";
            EXPECT_EQ(NUQ_TripLabel(leg->State, leg->GetTime(), 10, 13).Text, "???");
        }
    }
}

TEST_F(ScheduleOnlineTest, MenusKeysAndHeldBackRoutes)
{
    Online();
    // The hook collects each menu that opens, and each one must carry the map as its
    // popupComponent property.
    std::vector<QMenu *> opened;
    window->OnSchedulePopup = [&](QMenu *menu, const QPoint &) {
        opened.push_back(menu);
        EXPECT_EQ(menu->property("popupComponent").value<QObject *>(), map);
    };
    // Column 0 of the first scrolled row gives the mode menu, column 5 gives the selection menu,
    // and row 0 (the ruler) gives none. So exactly two menus are collected, in that order.
    RightClick(0, map->FixedRows());
    RightClick(5, map->FixedRows());
    RightClick(5, 0); // the ruler: nothing
    EXPECT_EQ(opened, (std::vector<QMenu *>{window->pmScheduleMode, window->pmSelection}));

    // Held back while suspended; resuming sends the held legs at once.
    ASSERT_TRUE(WaitFor([this] { return Received(102) > 0; }, 10000));
    // The number of route requests the server has seen so far; resuming must add exactly one to
    // it.
    const int sent = Received(102);
    window->SuspendTripsRefresh();
    // A leg with both points set is added by hand while refreshing is suspended.
    auto *leg = new NUQ_RoundItem;
    leg->FromLongitude = -97.5;
    leg->FromLatitude = 32.5;
    leg->ToLongitude = -97.6;
    leg->ToLatitude = 32.6;
    map->Trips.AddRound(leg);
    // Asking for trips while suspended must leave the new leg at State 0.
    window->ScheduleMapTripsNeeded();
    EXPECT_EQ(leg->State, 0) << "nothing asked while suspended";
    // Resuming moves the held leg to -1 at once, and a single new request then reaches the server.
    NUQ_ResumeTripsRefresh();
    EXPECT_EQ(leg->State, -1);
    ASSERT_TRUE(WaitFor([&] { return Received(102) == sent + 1; }, 5000));
    // SendRoundsRequest returns 0 once no leg is left to ask for, and also for null trips.
    EXPECT_EQ(window->SendRoundsRequest(&map->Trips, 14), 0) << "every leg asked already";
    EXPECT_EQ(NUQ_SendRoundsRequest(nullptr, 14), 0);

    // Releasing Shift queues one refresh of the orders.
    DataModule->RefreshQueue.clear();
    // The queue is cleared so that only the key's effect is counted. Two Shift releases must still
    // leave a single disp_order entry, so the queue holds no duplicates.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    window->ScheduleMapKeyUp(release);
    window->ScheduleMapKeyUp(release);
    EXPECT_EQ(DataModule->RefreshQueue, (std::vector<std::string>{"disp_order"}));
}

TEST_F(ScheduleOnlineTest, AConfirmedDropSendsOneRecordSetAndCancelNothing)
{
    // Drops the same two selected orders twice: the first time the form answers 2 and nothing may
    // be sent, the second time it answers 1 and exactly one save must follow.
    Online();
    // Two orders of one row, dropped on a later cell of that row.
    const int row = SelectTwoOrders();
    // Skips, rather than fails, when today's data gives no row two orders.
    if (row == 0)
        GTEST_SKIP() << "no row of today holds two orders";
    ASSERT_EQ(map->GetSelection().Count(), 2);
    // Value 0 of each selected item, compared later with the ids the server received.
    const std::intptr_t ids[2] = {map->GetSelection().Item(0)->GetValue(0),
                                  map->GetSelection().Item(1)->GetValue(0)};
    // The second-last column, which the comment gives as 20:30, in the same row.
    const int col = map->ColCount() - 2; // 20:30
    const QPoint target = map->CellRect(col, row).center();

    // A hook answer of 2 must leave the count of code-2 messages unchanged.
    TSMEndMoveForm::ShowHook = [](TSMEndMoveForm &) { return 2; };
    const int saves = Received(2);
    map->DragDrop(target);
    QApplication::processEvents();
    EXPECT_EQ(Received(2), saves) << "Cancel sends nothing";

    // On the confirmed drop the form's date label must read "2".
    TSMEndMoveForm::ShowHook = [](TSMEndMoveForm &form) {
        EXPECT_EQ(form.lbDate->text(), "2");
        return 1;
    };
    map->DragDrop(target);
    QApplication::processEvents();
    TSMEndMoveForm::ShowHook = nullptr;
    // Both orders travel in one code-2 message. Its first block names disp_order and holds two
    // records, whose ids must include both selected orders in any order.
    ASSERT_TRUE(WaitFor([&] { return Received(2) == saves + 1; }, 5000)) << "one record set";
    const QJsonObject save = ReceivedMessages(2).back();
    EXPECT_EQ(save.value(QLatin1String("param")).toInt(), 101);
    const QJsonObject set = save.value(QLatin1String("blocks")).toArray().at(0).toObject();
    EXPECT_EQ(set.value(QLatin1String("table")).toString(), QLatin1String("disp_order"));
    EXPECT_EQ(set.value(QLatin1String("records")).toInt(), 2);
    QJsonArray sent = set.value(QLatin1String("ids")).toArray();
    EXPECT_EQ(sent.size(), 2);
    for (std::intptr_t id : ids)
        EXPECT_TRUE(sent.contains(QJsonValue(static_cast<qint64>(id)))) << id;
    // The expected appointment is the row head's Date plus ColToTime(col), as text. For example,
    // the second-last column on the row's day gives that day at 20:30, if the comment on col
    // holds. Both server records must show it within 5 s.
    const std::string when =
        ADoubleToDateTimeText(map->GetRowBook(row)->Item(0)->GetNumber(Date) + map->ColToTime(col));
    for (std::intptr_t id : ids)
        ASSERT_TRUE(WaitFor(
            [&] {
                return ServerRecord(static_cast<int>(id)).value("appointment").toString() ==
                       QString::fromStdString(when);
            },
            5000))
            << id;
}

TEST_F(ScheduleOnlineTest, APlannerMayNotChangeTheStatus)
{
    Online();
    // The planner's window in place of the dispatcher's.
    window.reset();
    // The dispatcher's window is destroyed first, and the planner's replaces it. map is read again
    // here, and the board is awaited again before selecting.
    OnSchedulePage("planner", "orders");
    ASSERT_TRUE(WaitFor([this] { return !map->IsDrawLocked() && OrderRows() > 0; }, 10000));
    const int row = SelectTwoOrders();
    if (row == 0)
        GTEST_SKIP() << "no row of today holds two orders";
    // asked proves that the form was shown at all; the hook's expectations would not run
    // otherwise.
    bool asked = false;
    // For the planner the form's message must end in ACCESS DENIED for the status line, with
    // status label "0" and the status box disabled. Answering 2 then sends nothing.
    TSMEndMoveForm::ShowHook = [&](TSMEndMoveForm &form) {
        asked = true;
        EXPECT_TRUE(form.stMess->text().endsWith("New order status \t ACCESS DENIED"))
            << form.stMess->text().toStdString();
        EXPECT_EQ(form.lbStatus->text(), "0");
        EXPECT_FALSE(form.cbStatus->isEnabled());
        return 2;
    };
    map->DragDrop(map->CellRect(map->ColCount() - 2, row).center());
    QApplication::processEvents();
    TSMEndMoveForm::ShowHook = nullptr;
    EXPECT_TRUE(asked);
}

TEST_F(ScheduleOnlineTest, ADayTripOfOneOrderRunsFromHomeAndBackOnTheBoardsDay)
{
    Online();
    // The board on tomorrow, so that its day and today's differ.
    const QDate day = QDate::currentDate().addDays(1);
    // Moving the board to tomorrow makes the board's day differ from today, so a day trip dated
    // today would fail the date check below.
    map->FSetMainDate(ADateToDouble(day));
    // dayRow is the first row with an order whose head Date is tomorrow, or 0 when there is none.
    const auto dayRow = [&] {
        for (int r = map->FixedRows(); r < map->RowCount(); ++r) {
            const TABook *book = map->GetRowBook(r);
            if (book->Count() > 1 && book->Item(0)->GetNumber(Date) == ADateToDouble(day))
                return r;
        }
        return 0;
    };
    ASSERT_TRUE(WaitFor([&] { return !map->IsDrawLocked() && dayRow() > 0; }, 10000));
    // Trips are shown through the window's command, and only when they are not shown already,
    // since the command would otherwise turn them off.
    if (!map->GetShowTrips())
        window->Command("mmTrips")->trigger();
    // The test waits until no query is pending, so the trip data for the new day is in place
    // before the legs are built.
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    ASSERT_EQ(map->Layout, 1) << "people on the board's day";

    // One order left in the row, its legs built again.
    const int row = dayRow();
    TABook *book = map->GetRowBook(row);
    // Deletes from the end until the head and one order remain; BuildTrips then rebuilds the legs
    // for that single order.
    while (book->Count() > 2)
        book->Delete(book->Count() - 1);
    map->BuildTrips();
    map->SetCurrent(1, row);
    const std::intptr_t staff = book->Item(0)->GetValue(Staff);
    const int at = StaffNames->IndexOfObject(staff);
    ASSERT_GE(at, 0);
    const std::string name = StaffNames->Strings(at);

    // On failure the message boxes collected so far are streamed, to explain why no trip was
    // filled.
    ASSERT_TRUE(window->FillTripInformation(false)) << boxes.join('\n').toStdString();
    const TABook &trip = *window->TripsBook;
    // Four lines are expected: a header, the person's home point, the order, and home again.
    ASSERT_EQ(trip.Count(), 4);
    EXPECT_EQ(trip.Item(0)->GetText(3), "Day trip information");
    EXPECT_EQ(trip.Item(0)->GetText(4),
              "Personnel : " + name +
                  " \r\nDate : " + day.toString(QStringLiteral("MM.dd.yyyy")).toStdString());
    const std::string home = "Registered 'Home area' point for : " + name;
    EXPECT_EQ(trip.Item(1)->GetText(3), home);
    // rfind at position 0 equal to 0 is a starts-with test on the order line.
    EXPECT_EQ(trip.Item(2)->GetText(3).rfind("Order ID\t: ", 0), 0u) << trip.Item(2)->GetText(3);
    EXPECT_EQ(trip.Item(3)->GetText(3), home);

    ASSERT_TRUE(window->ShowTripDescription());
    int legs = 0;
    // Counts description lines that start a leg; one order gives two legs, out from home and back.
    for (const QString &line : TripInfoWindow->Lines())
        legs += line.startsWith(QStringLiteral("Trip to next order :")) ? 1 : 0;
    EXPECT_EQ(legs, 2) << "from home to the order and back";
}

// A drag with the real pointer through the toolkit's own drag loop: xdotool
// moves and clicks the X server's pointer from its own process while the
// program runs the loop.
using XServerScheduleDragTest = ScheduleOnlineTest;

TEST_F(XServerScheduleDragTest, ARealDragMovesAnOrderToAnotherPersonAndTime)
{
    // Needs an X server and xdotool. The real pointer must drag one order to another person of its
    // area at the late column, and the server must then hold the new staff and time.
    TESSALY_REQUIRE_X_SERVER("xdotool");
    Online();
    // An order of today and, a few rows on, another person of its served
    // area (orders never move to another area) on today.
    const double today = ADateToDouble(QDate::currentDate());
    // A row counts as today's when its head has a person and today's date.
    const auto rowOfToday = [&](int r) {
        const TABookItem *head = map->GetRowBook(r)->Item(0);
        return head->GetValue(Staff) != 0 && head->GetNumber(Date) == today;
    };
    // The press must hit this order alone: its first cell lies under no
    // other order of the row.
    const auto alone = [&](const TABook &book, int i) {
        // The order's first column must lie outside every other order's FirstCol..LastCol span in
        // the row. For example, FirstCol 6 against another order spanning 4..8 fails the test.
        const std::intptr_t col = book.Item(i)->GetValue(FirstCol);
        for (int j = 1; j < book.Count(); ++j)
            if (j != i && book.Item(j)->GetValue(FirstCol) <= col &&
                col <= book.Item(j)->GetValue(LastCol))
                return false;
        return true;
    };
    // The order's row and, below it within a screen, another person of the
    // order's area.
    const auto personBelow = [&](int r, const TABookItem &item) {
        // Searches at most the 11 rows below r, and never past the last row, for a today's row of
        // a different person in the order's Area. For r = 5 it looks at rows 6 to 16.
        const std::intptr_t owner = map->GetRowBook(r)->Item(0)->GetValue(Staff);
        for (int t = r + 1; t < std::min(map->RowCount(), r + 12); ++t) {
            const TABookItem *head = map->GetRowBook(t)->Item(0);
            if (rowOfToday(t) && head->GetValue(Staff) != owner &&
                head->GetValue(Area) == item.GetValue(Area))
                return t;
        }
        return 0;
    };
    int from = 0;
    int to = 0;
    const TABookItem *order = nullptr;
    // Takes the first order that is alone at its first cell and has such a person below it.
    for (int r = map->FixedRows(); r < map->RowCount() && !order; ++r)
        for (int i = 1; rowOfToday(r) && i < map->GetRowBook(r)->Count() && !order; ++i)
            if (alone(*map->GetRowBook(r), i) && personBelow(r, *map->GetRowBook(r)->Item(i)) > 0) {
                from = r;
                order = map->GetRowBook(r)->Item(i);
                to = personBelow(r, *order);
            }
    ASSERT_NE(order, nullptr) << "no order of today with another person of its area below";
    // The id is value 0 of the order item, which is what the server record is looked up by.
    const std::intptr_t id = order->GetValue(0);
    const std::intptr_t person = map->GetRowBook(to)->Item(0)->GetValue(Staff);
    const int fromCol = static_cast<int>(order->GetValue(FirstCol));
    const int toCol = map->ColCount() - 2;

    // The window placed by the window manager, active, both rows in view.
    window->activateWindow();
    // The test waits until the window is active and exposed, and until its frame geometry differs
    // from its geometry, meaning the window manager has framed it. Only then are the global
    // coordinates final.
    window->raise();
    ASSERT_TRUE(WaitFor(
        [this] {
            return window->isActiveWindow() && window->windowHandle()->isExposed() &&
                   window->frameGeometry() != window->geometry();
        },
        5000));
    // The source row sits one row below the top so that the target, at most 11 rows further down,
    // can stay in view; the assertion after this checks that both cells really are visible.
    map->SetTopRow(std::max(map->FixedRows(), from - 1));
    QApplication::processEvents();
    const QRect rows = map->viewport()->rect();
    const QPoint start = map->CellRect(fromCol, from).center();
    const QPoint end = map->CellRect(toCol, to).center();
    ASSERT_TRUE(rows.contains(start) && rows.contains(end)) << "rows " << from << ", " << to;
    // xdotool moves the screen pointer, so both points are turned into global coordinates.
    const QPoint a = map->viewport()->mapToGlobal(start);
    const QPoint b = map->viewport()->mapToGlobal(end);

    // Press on the order, move down through the rows in steps, release on
    // the other person at the late column.
    QStringList steps{QStringLiteral("mousemove"), QStringLiteral("--sync"),
                      QString::number(a.x()),      QString::number(a.y()),
                      QStringLiteral("sleep"),     QStringLiteral("0.3"),
                      QStringLiteral("mousedown"), QStringLiteral("1"),
                      QStringLiteral("sleep"),     QStringLiteral("0.3")};
    // The drag path is split into 12 equal steps, with step i at a + (b - a) * i / 12. Step 12
    // lands exactly on b, and the pauses between steps let the drag loop follow the pointer.
    constexpr int Moves = 12;
    for (int i = 1; i <= Moves; ++i) {
        const QPoint at = a + (b - a) * i / Moves;
        steps << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
              << QStringLiteral("sleep") << QStringLiteral("0.08");
    }
    steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
          << QStringLiteral("1");
    // The confirming hook is set before xdotool starts because the drop, and so the form, happens
    // while the drag loop is running.
    TSMEndMoveForm::ShowHook = [](TSMEndMoveForm &) { return 1; };
    QProcess pointer;
    pointer.start(QStringLiteral("xdotool"), steps);
    const bool started = pointer.waitForStarted(2000);
    const std::string when = ADoubleToDateTimeText(today + map->ColToTime(toCol));
    // moved counts only after xdotool has exited and the server record shows both the new staff
    // and the new appointment, within 7 s.
    const bool moved =
        started &&
        WaitFor(
            [&] {
                if (pointer.state() != QProcess::NotRunning)
                    return false;
                const QJsonObject record = ServerRecord(static_cast<int>(id));
                return record.value("staff_id").toVariant().toLongLong() == person &&
                       record.value("appointment").toString() == QString::fromStdString(when);
            },
            7000);
    // The hook is cleared before any assertion, so that an early return from a failed ASSERT
    // cannot leave it set for later tests.
    TSMEndMoveForm::ShowHook = nullptr;
    ASSERT_TRUE(started) << "xdotool did not start";
    // The exit code and xdotool's error output are checked after it finishes, to tell pointer
    // failures apart from board failures.
    pointer.waitForFinished(1000);
    EXPECT_EQ(pointer.exitCode(), 0) << pointer.readAllStandardError().toStdString();
    const QJsonObject record = ServerRecord(static_cast<int>(id));
    EXPECT_TRUE(moved) << "order " << id << " to person " << person << " at " << when << "; has "
                       << record.value("staff_id").toVariant().toString().toStdString() << " at "
                       << record.value("appointment").toString().toStdString();
}

// A person renamed past a colleague moves to another row; his orders move
// with him, whether this client saved the name or another client did.
TEST_F(ScheduleOnlineTest, APersonRenamedKeepsHisOrdersInHisRow)
{
    // Renames a person past a colleague, once through a local save and once through another
    // client's change, and each time checks that his orders followed him to the new row.
    Online();
    // A Sales person with orders of today and a Sales colleague in his area
    // (the demo gives every area two Sales people and one Delivery).
    std::intptr_t person = 0;
    // The first Sales row that has orders is taken. Because the inner loop does not stop,
    // colleague ends as the last other Sales row of the same area.
    std::intptr_t colleague = 0;
    for (int r = map->FixedRows(); r < map->RowCount() && person == 0; ++r) {
        const TABookItem &head = *map->GetRowBook(r)->Item(0);
        if (map->GetRowBook(r)->Count() < 2 || head.GetText(Type) != "Sales")
            continue;
        for (int other = map->FixedRows(); other < map->RowCount(); ++other) {
            const TABookItem &next = *map->GetRowBook(other)->Item(0);
            if (other != r && next.GetValue(Staff) != 0 && next.GetText(Type) == "Sales" &&
                next.GetValue(Area) == head.GetValue(Area)) {
                person = head.GetValue(Staff);
                colleague = next.GetValue(Staff);
            }
        }
    }
    if (person == 0)
        GTEST_SKIP() << "no Sales person of today has a Sales colleague";
    // The order count is fixed here, and each rename must keep it.
    const int orders = map->GetRowBook(RowOf(person))->Count() - 1;
    // A name on the other side of the colleague's.
    const auto passing = [&](const char *suffix) {
        // Reads both current names from the cache. If the person's name sorts before the
        // colleague's, the new name starts "Zz ", otherwise "Aa ", so it sorts on the other side
        // and his row must move.
        const QString name = CacheValue(
            QStringLiteral("select name from disp_staff where staff_id=%1").arg(person).toUtf8());
        const QString other =
            CacheValue(QStringLiteral("select name from disp_staff where staff_id=%1")
                           .arg(colleague)
                           .toUtf8());
        return (name < other ? QStringLiteral("Zz ") : QStringLiteral("Aa ")) +
               QLatin1String(suffix);
    };
    // Waits 3 s for his row to change to a nonzero row. The head caption must then show the new
    // name with the same number of orders, and no order may be left under another person.
    const auto renamed = [&](const QString &name, int before, const char *how) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(WaitFor([&] { return RowOf(person) != before && RowOf(person) != 0; }, 3000))
            << "the new name moves him";
        EXPECT_EQ(map->GetRowBook(RowOf(person))->Item(0)->GetText(Caption), name.toStdString());
        EXPECT_EQ(map->GetRowBook(RowOf(person))->Count() - 1, orders);
        ExpectOrdersUnderTheirPeople(how);
    };

    // Saved here: written to the cache at once and its table refreshed.
    const QString saved = passing("saved");
    int before = RowOf(person);
    // The staff bridge's selection holds just his item, with the name as a pending update; DoPost
    // must return nonzero, and the pending updates are cleared afterwards.
    TABook &staff = DataModule->BridgeByTable("disp_staff", true)->Selection;
    staff.Clear();
    auto *item = new TABookItem;
    item->SetValue(0, person);
    staff.Add(item);
    item->AddUpdate("name", saved.toStdString());
    ASSERT_NE(staff.DoPost(101), 0);
    staff.ClearUpdates();
    renamed(saved, before, "saved here");

    // Another client's change: run on the cache, then the refresh its timer
    // would run.
    const QString told = passing("told");
    before = RowOf(person);
    // The name is pasted into the statement as it is, which works because the names built by
    // passing contain no quotes.
    const QString statement =
        QStringLiteral("update disp_staff set name='%1' where JUBNETRECORDID='%2'")
            .arg(told)
            .arg(person);
    const QJsonArray params{QStringLiteral("0"), QStringLiteral("disp_staff"),
                            QStringLiteral("UPDATE"), statement};
    // The peer's reply to the notify command must start with "OK".
    ASSERT_TRUE(
        peer.Command(QStringLiteral("notify all 3 ") +
                     QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)))
            .startsWith(QLatin1String("OK")));
    // The test waits until the cache itself shows the new name, then runs the refresh queue by
    // hand in place of its timer.
    ASSERT_TRUE(WaitFor([&] {
        return CacheValue(QStringLiteral("select name from disp_staff where staff_id=%1")
                              .arg(person)
                              .toUtf8()) == told;
    }));
    DataModule->ProcessRefreshQueue();
    renamed(told, before, "told by another client");
}

// The board scrolls to the order selected in the orders list when the
// property editor changed it, and to a history state's order when the state
// is shown again.
TEST_F(ScheduleOnlineTest, TheBoardScrollsToTheEditedAndTheRestoredOrder)
{
    // Checks, for an edited order and then for a restored history state, that the board scrolls
    // the order into view.
    Online();
    // The order of the lowest row: out of sight below the first rows.
    const TABookItem *last = nullptr;
    // The loop keeps overwriting last, so it ends on the first order of the lowest row that holds
    // orders.
    for (int r = map->FixedRows(); r < map->RowCount(); ++r)
        if (map->GetRowBook(r)->Count() > 1)
            last = map->GetRowBook(r)->Item(1);
    ASSERT_NE(last, nullptr);
    const std::intptr_t id = last->GetValue(OrderId);
    const int row = static_cast<int>(last->GetValue(Row));
    // Skips when that row already lies within the first screen, since no scrolling could then be
    // seen.
    if (row < map->FixedRows() + map->VisibleRowCount())
        GTEST_SKIP() << "the board shows every order of today at once";
    // The orders bridge's selection gets one item holding the order's value 0 and its id, for the
    // edited case to follow.
    TABook &selection = DataModule->BridgeByTable("disp_order", true)->Selection;
    selection.Clear();
    auto *picked = new TABookItem;
    picked->SetValue(0, last->GetValue(0));
    picked->SetValue(1, id);
    selection.Add(picked);

    // Each case starts from the top row, so only the case's own action can bring the order's row
    // into view.
    const struct
    {
        const char *how;
        std::function<void()> run;
    } cases[] = {
        {"edited", [this] { window->PropertyEditor->OnChange(window->PropertyEditor, nullptr); }},
        {"restored",
         [&] {
             selection.Clear();
             window->History->CurrentItem()->OrderId = static_cast<std::int32_t>(id);
             window->RestoreViewState();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Reset before each run; the restored case also clears the selection, so its scroll can
        // only come from the history item's OrderId.
        map->SetTopRow(map->FixedRows());
        c.run();
        // The order is looked up again by id, since its row is read after the case has run.
        const TABookItem *order = map->FindOrder(id);
        ASSERT_NE(order, nullptr);
        const int shown = static_cast<int>(order->GetValue(Row));
        // The order's row must lie between TopRow and TopRow + VisibleRowCount.
        EXPECT_GE(shown, map->TopRow());
        EXPECT_LE(shown, map->TopRow() + map->VisibleRowCount());
    }
}

// A double click on the header of a person's row describes that row's day
// trip, whichever row the schedule menu last opened on.
TEST_F(ScheduleOnlineTest, DoubleClickOnARowHeaderDescribesItsDayTrip)
{
    Online();
    if (!map->GetShowTrips())
        window->Command("mmTrips")->trigger();
    // busy is the first person row with orders and idle the first person row without; rows whose
    // head has no person are skipped.
    int busy = 0;
    int idle = 0;
    for (int r = map->FixedRows(); r < map->RowCount(); ++r) {
        const TABook &row = *map->GetRowBook(r);
        if (row.Item(0)->GetValue(Staff) == 0)
            continue;
        if (row.Count() > 1 && busy == 0)
            busy = r;
        else if (row.Count() == 1 && idle == 0)
            idle = r;
    }
    if (busy == 0 || idle == 0)
        GTEST_SKIP() << "no person of today both with and without orders";
    // The menu last opened on a person without orders.
    map->SetCurrent(1, idle);
    // Opening the schedule menu on the idle row makes it the row the menu last opened on, which
    // the double click on the busy row must not use.
    window->mmSchedulePopup();

    map->SetTopRow(std::max(map->FixedRows(), busy - 2));
    QApplication::processEvents();
    map->SetCurrent(1, busy);
    const QRect header = map->CellRect(0, busy);
    // The real cursor is placed 4 pixels inside the busy row's header, at its vertical centre,
    // before the double-click handler runs.
    QCursor::setPos(map->viewport()->mapToGlobal(QPoint(header.left() + 4, header.center().y())));
    window->ScheduleMapDblClick();
    // On failure the collected message boxes are streamed.
    ASSERT_NE(TripInfoWindow, nullptr) << boxes.join('\n').toStdString();
    EXPECT_TRUE(TripInfoWindow->isVisible());
    const int at = StaffNames->IndexOfObject(map->GetRowBook(busy)->Item(0)->GetValue(Staff));
    ASSERT_GE(at, 0);
    // The trip header must start with the busy row's person, found through StaffNames by that
    // row's Staff value.
    EXPECT_EQ(
        window->TripsBook->Item(0)->GetText(4).rfind("Personnel : " + StaffNames->Strings(at), 0),
        0u);
}

} // namespace
