// Served-area searches against the test server: the mark while the server
// looks, the answer that replaces it, a city the server cannot place, a
// failure of the server's geographic part, rights and a second request.

#include "online_fixture.h"

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/widgets/main_window_services.h"

namespace {

// Orders builds a book of record ids, Area reads an order's area_id from the local cache, and
// SetCache writes cache columns directly, without going through the server.
class AreaSearchOnlineTest : public OnlineTest
{
protected:
    std::unique_ptr<TABook> Orders(std::vector<int> ids) { return OrderIdsBook(ids); }
    int Area(int id)
    {
        return CacheValue("select area_id from disp_order where JUBNETRECORDID=" +
                          QByteArray::number(id))
            .toInt();
    }
    void SetCache(const QByteArray &assignments, int id)
    {
        // The id is bound as a parameter. The assignments are inserted as SQL text, exactly as the
        // test passes them.
        platform::LocalSession::Database(QString::fromStdString(CacheAliasName))
            ->ExecSql("update disp_order set " + assignments + " where JUBNETRECORDID = ?", {id});
    }
};

TEST_F(AreaSearchOnlineTest, TheAnswerReplacesTheMarkAndASecondAskSendsNothing)
{
    StartPeer();
    OnlineWithOrders();
    SetCache("area_id = 3, state = 'OK', city = 'Tulsa'", 5);
    auto book = Orders({5});
    // The request returns nonzero when it sends something. The second argument, 17, reappears as
    // the logged message's param.
    const int n = NUQ_RequestAreaSearch(book.get(), 17);
    ASSERT_NE(n, 0);
    // The mark is -100 minus the old area: 3 becomes -103, and likewise 4 gives -104, 2 gives -102
    // and -1 gives -99.
    EXPECT_EQ(Area(5), -103) << "marked while the server looks";
    // Asking again for the same orders while the first request is pending sends nothing. Only one
    // code-101 message reaches the server.
    EXPECT_EQ(window->RequestAreaSearch(book.get(), 17), 0) << "asked already";
    ASSERT_TRUE(WaitFor([&] { return window->PendingAreaSearches.empty(); }));
    EXPECT_GE(Area(5), 0);
    EXPECT_EQ(Area(5), ServerRecord(5).value("area_id").toInt());
    EXPECT_EQ(CountReceived(101), 1);
    // Every incoming message with code 101 in the server's log must carry 17 as its param.
    for (const QJsonObject &m : LogMessages()) {
        if (m.value("dir") == "in" && m.value("code").toInt() == 101) {
            EXPECT_EQ(m.value("param").toInt(), 17);
        }
    }
}

TEST_F(AreaSearchOnlineTest, ACityTheServerCannotPlaceTakesTheMarkBack)
{
    StartPeer();
    OnlineWithOrders();
    // No point on the server, a city nobody knows here.
    TABook &selection = DataModule->BridgeByTable("disp_order", true)->Selection;
    // The order's selection is used to post coordinates 0,0 for record 6 with code 101, so the
    // server has no point to place it.
    selection.Clear();
    auto *item = new TABookItem;
    item->SetValue(0, 6);
    selection.Add(item);
    item->AddUpdate("longitude", "0");
    item->AddUpdate("latitude", "0");
    // Updates are cleared after posting, and the test waits until the save is no longer pending.
    ASSERT_NE(selection.DoPost(101), 0);
    selection.ClearUpdates();
    ASSERT_TRUE(WaitFor([&] { return window->PendingSaves.empty(); }));
    // The cache gets a city the server cannot place, so the search ends with the mark taken back
    // to 4.
    SetCache("area_id = 4, state = 'ZZ', city = 'Atlantis'", 6);

    auto book = Orders({6});
    ASSERT_NE(window->RequestAreaSearch(book.get(), 17), 0);
    EXPECT_EQ(Area(6), -104);
    ASSERT_TRUE(WaitFor([&] { return window->PendingAreaSearches.empty(); }));
    EXPECT_EQ(Area(6), 4);
}

TEST_F(AreaSearchOnlineTest, AGeographicFailureTakesEveryMarkBack)
{
    StartPeer();
    OnlineWithOrders();
    SetCache("area_id = 2", 5);
    SetCache("area_id = -1", 6);
    // The reply is delayed by 3000 ms, so the marks stay in place until the notification below.
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 3000")).startsWith("OK"));
    auto book = Orders({5, 6});
    ASSERT_NE(window->RequestAreaSearch(book.get(), 17), 0);
    EXPECT_EQ(Area(5), -102);
    EXPECT_EQ(Area(6), -99);
    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 5 0")).startsWith("OK"));
    // The wait of 2500 ms is shorter than the delay, so the restored areas 2 and -1 must come from
    // the notification, not from a late reply.
    ASSERT_TRUE(WaitFor([&] { return Area(5) == 2 && Area(6) == -1; }, 2500));
}

TEST_F(AreaSearchOnlineTest, WithoutTheRightToChangeTheAreaNothingIsMarked)
{
    StartPeer();
    // The login used here cannot change the area. The request returns 0, the area stays 2, one
    // ACCESS DENIED box appears and no code-101 message is sent.
    OnlineWithOrders("viewer", "viewonly");
    SetCache("area_id = 2", 5);
    boxes.clear();
    auto book = Orders({5});
    EXPECT_EQ(window->RequestAreaSearch(book.get(), 17), 0);
    EXPECT_EQ(Area(5), 2);
    EXPECT_EQ(boxes.filter(QStringLiteral("ACCESS DENIED|")).size(), 1);
    EXPECT_EQ(CountReceived(101), 0);
}

} // namespace
