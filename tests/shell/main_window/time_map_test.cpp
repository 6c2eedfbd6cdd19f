// Time map against the test server: reserving a free quarter hour sends one
// record set with the four planning fields, a window closed while it waits
// cancels its request, and another request's end leaves it waiting.

#include "online_fixture.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/views/schedule_grid.h"
#include "tessaly/views/time_table_form.h"
#include "tessaly/widgets/main_window_services.h"

#include <QPointer>
#include <QPushButton>

namespace {

// Runs the time map window against the test peer, for order 5 placed in an area that the server
// serves.
class TimeMapTest : public OnlineTest
{
protected:
    // Online with order 5 in a served area the server knows; its book.
    std::unique_ptr<TABook> Open()
    {
        // Peer first, then the client online with orders loaded, so that the cache holds disp_area
        // and disp_order.
        StartPeer();
        OnlineWithOrders();
        // The lowest positive area id in the cache becomes the area of order 5, set only in the
        // local cache.
        const QString area = CacheValue("select min(area_id) from disp_area where area_id > 0");
        platform::LocalSession::Database(QString::fromStdString(CacheAliasName))
            ->ExecSql("update disp_order set area_id = ? where JUBNETRECORDID = 5", {area.toInt()});
        // A book of one disp_order item whose value 0 is the id 5, refreshed before it is handed
        // to the time map.
        auto book = std::make_unique<TABook>();
        book->SetTableName("disp_order");
        NUQ_InitBookHandlers(book.get());
        auto *item = new TABookItem;
        item->SetValue(0, 5);
        book->Add(item);
        NUQ_RefreshBookItems(book.get());
        return book;
    }

    // True once the log shows a message the server received with code 8 and `kind` as its
    // parameter; the closing test looks for 108.
    bool CancelSent(int kind) const
    {
        for (const QJsonObject &m : LogMessages())
            if (m.value("dir") == "in" && m.value("code").toInt() == 8 &&
                m.value("param").toInt() == kind)
                return true;
        return false;
    }
};

} // namespace

TEST_F(TimeMapTest, ReservingSendsTheFourPlanningFieldsOnce)
{
    auto book = Open();
    QPointer<TKTTimeTableForm> form = window->OpenTimeMap(window.get(), book.get());
    ASSERT_TRUE(form);
    ASSERT_TRUE(WaitFor([&] { return !form->Waiting(); }));
    int col = 0;
    int row = 0;
    // Finds the first slot with anyone free; the `col == 0` condition stops the scan there. With
    // 60 slots a day, slot 75 gives col 16 and row 2.
    for (int slot = 0; slot < form->TimeTable.SlotCount && col == 0; ++slot)
        if (form->TimeTable.SlotStaff[static_cast<std::size_t>(slot)] != 0) {
            col = slot % 60 + 1;
            row = slot / 60 + 1;
        }
    ASSERT_GT(col, 0) << "the demo area has somebody free";
    form->Grid->SetCurrent(col, row);
    ASSERT_TRUE(form->btSave->isEnabled());
    // Answers Yes to the question the save asks.
    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    // The baseline count of record sets (code 2) received so far, so exactly one more can be
    // checked.
    const int saves = CountReceived(2);
    form->btSave->click();
    ASSERT_TRUE(WaitFor([&] { return CountReceived(2) == saves + 1; }));
    // The form may already be destroyed after saving, so either null or hidden passes.
    EXPECT_TRUE(form.isNull() || !form->isVisible());
    ASSERT_TRUE(WaitFor([&] { return ServerRecord(5).value("status").toString() == "Scheduled"; }));
    const QJsonObject stored = ServerRecord(5);
    EXPECT_NE(stored.value("staff_id").toInt(), 0);
    EXPECT_FALSE(stored.value("appointment").toString().isEmpty());
    // A wait that never succeeds, simply to give a second record set 200 ms to arrive.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(CountReceived(2), saves + 1) << "one record set";
}

TEST_F(TimeMapTest, ClosingWhileWaitingCancelsAndAForeignDoneLeavesItWaiting)
{
    auto book = Open();
    // A 3 s delay keeps the free-time request unanswered, so the form is still waiting.
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 3000")).startsWith("OK"));
    QPointer<TKTTimeTableForm> form = window->OpenTimeMap(window.get(), book.get());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Waiting());
    ASSERT_NE(form->RequestKey, 0);
    // A done notice for this user with a key 1000 past the form's, so it belongs to another
    // request.
    ASSERT_TRUE(
        peer.Command(
                QStringLiteral("done %1 10 %2").arg(CurrentUserId).arg(form->RequestKey + 1000))
            .startsWith("OK"));
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(form->Waiting()) << "another request's end is not this window's";

    form->close();
    // Closing the waiting form must send the cancel for request kind 108; the delay is then
    // cleared for later tests.
    ASSERT_TRUE(WaitFor([&] { return CancelSent(108); }, 3000));
    peer.Command(QStringLiteral("clear delay_ms"));
}
