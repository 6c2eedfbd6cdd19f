// Saving edited records against the test server: a change posted through a
// selection book reaches the server, marks the record as edited here and
// reaches a second client; refused and unsendable saves leave the old value.

#include "online_fixture.h"
#include "support/data_bridge_fixture.h"
#include "support/file_size_limit.h"

#include "platform/client_socket.h"
#include "platform/local_database.h"
#include "platform/local_query.h"
#include "platform/local_table.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/main_window_services.h"

#include <QFileInfo>
#include <QJsonDocument>

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

class SavingTest : public OnlineTest
{
protected:
    ASDMBridge &Orders() { return *DataModule->BridgeByTable("disp_order", true); }

    // Posts updates through the orders grid's selection book, one item per
    // (record id, field), in that order.
    int PostUpdates(std::initializer_list<std::pair<std::intptr_t, const char *>> updates,
                    const std::string &value, int code = 101)
    {
        TABook &book = Orders().Selection;
        book.Clear();
        for (const auto &[id, field] : updates) {
            auto *item = new TABookItem;
            item->SetValue(0, id);
            book.Add(item);
            item->AddUpdate(field, value);
        }
        const int n = book.DoPost(code);
        book.ClearUpdates();
        return n;
    }

    // The orders grid's selection book, holding these orders alone.
    TABook &SelectOrders(const std::vector<std::intptr_t> &ids)
    {
        TABook &book = Orders().Selection;
        book.Clear();
        for (const std::intptr_t id : ids) {
            auto *item = new TABookItem;
            item->SetValue(0, id);
            book.Add(item);
        }
        return book;
    }

    // A save long enough to pause before its second record: 60 values of
    // order 5's contact, then one of order 6's. `firstPause` runs in its
    // first pause, where pending events would. Returns the request number;
    // `pauses` counts the pauses.
    int PostLongSave(const std::function<void(TABook &)> &firstPause, int &pauses)
    {
        TABook &book = SelectOrders({5, 6});
        for (int i = 0; i < 60; ++i)
            book.Item(0)->AddUpdate("contactname", "Long " + std::to_string(i));
        book.Item(1)->AddUpdate("contactname", "Long");
        const std::function<void()> pump = DataModule->PumpMessages;
        const int gap = DataModule->PauseGapMs;
        DataModule->PauseGapMs = 0;
        pauses = 0;
        DataModule->PumpMessages = [&] {
            if (pauses++ == 0)
                firstPause(book);
        };
        const int n = book.DoPost(101);
        DataModule->PumpMessages = pump;
        DataModule->PauseGapMs = gap;
        return n;
    }

    // Posts one update of order 5.
    int PostOrder5(const char *field, const std::string &value, int code = 101)
    {
        return PostUpdates({{5, field}}, value, code);
    }

    // The ids of the orders marked as edited in the cache, ascending.
    QString MarkedOrders()
    {
        return CacheValue("select group_concat(JUBNETRECORDID) from (select JUBNETRECORDID from "
                          "disp_order where grid_flag=1 order by 1)");
    }

    // Order 5 deleted on the server and out of the cache, orders 5 and 6
    // saved together: afterwards order 6 holds its old value again and no
    // row of order 5 is left.
    void ExpectNoRowLeftOfADeletedOrder(bool sent)
    {
        const QString contact6 =
            CacheValue("select contactname from disp_order where JUBNETRECORDID=6");
        ASSERT_TRUE(peer.Command(QStringLiteral("delete disp_order 5")).startsWith("OK"));
        ASSERT_TRUE(WaitFor([] {
            return CacheValue("select count(*) from disp_order where JUBNETRECORDID=5") ==
                   QLatin1String("0");
        }));
        TABook &book = SelectOrders({5, 6});
        for (int i = 0; i < book.Count(); ++i) {
            book.Item(i)->AddUpdate("status", OrderStatusScheduled);
            book.Item(i)->AddUpdate("contactname", "Reserved meanwhile");
        }
        const int n = book.DoPost(101);
        book.ClearUpdates();
        EXPECT_EQ(n != 0, sent);
        ASSERT_TRUE(WaitFor([&] {
            return window->PendingSaves.empty() && SyncRequests->Count() == 0 &&
                   CacheValue("select contactname from disp_order where JUBNETRECORDID=6") ==
                       contact6;
        })) << CacheValue("select contactname from disp_order where JUBNETRECORDID=6")
                   .toStdString();
        EXPECT_EQ(CacheValue("select count(*) from disp_order where JUBNETRECORDID=5"), "0");
        EXPECT_EQ(CacheValue("select count(*) from disp_order where grid_flag=1"), "0");
    }

    int SavesReceived() { return CountReceived(2); }

    // Order 5's contact name as the cache holds it.
    QString CachedContact5()
    {
        return CacheValue("select contactname from disp_order where JUBNETRECORDID=5");
    }

    // Whether every save and re-query settles with the cache holding
    // `contact` as order 5's contact name.
    bool SettlesWithContact5(const QString &contact)
    {
        return WaitFor(
            [&] {
                return window->PendingSaves.empty() && SyncRequests->Count() == 0 &&
                       CachedContact5() == contact;
            },
            5000);
    }

    // Posts `book` as an ordinary save with the cache's pauses made at once;
    // in the first pause `inPause` runs, and from then on the cache file may
    // not grow, so the save cannot be kept. The post's result; `paused`
    // tells whether the save made a pause at all.
    int PostFillingTheDiskInItsFirstPause(TABook &book, const std::function<void()> &inPause,
                                          bool &paused)
    {
        const QString cacheFile =
            QString::fromUtf8(sqlite3_db_filename(NUQ_CacheDatabase()->Handle(), "main"));
        const std::function<void()> pump = DataModule->PumpMessages;
        const int gap = DataModule->PauseGapMs;
        DataModule->PauseGapMs = 0;
        test_support::FileSizeLimit limit;
        DataModule->PumpMessages = [&] {
            if (limit.Applied())
                return;
            inPause();
            limit.Apply(static_cast<rlim_t>(QFileInfo(cacheFile).size()));
        };
        const int n = book.DoPost(101);
        book.ClearUpdates();
        DataModule->PumpMessages = pump;
        DataModule->PauseGapMs = gap;
        paused = limit.Applied();
        limit.Restore();
        return n;
    }
};

TEST_F(SavingTest, ChangeReachesTheServerIsMarkedAndReachesOtherClients)
{
    StartPeer();
    PeerWatcher watcher(peer.port);
    ASSERT_TRUE(watcher.Said("CLIENT ")) << watcher.Errors().toStdString();
    OnlineWithOrders();
    const std::string newStatus = oldStatus == QLatin1String("Hold") ? "Ordered" : "Hold";

    const int n = PostOrder5("status", newStatus);
    ASSERT_NE(n, 0);
    // Written locally at once, marked as edited here.
    EXPECT_EQ(CacheValue("select status from disp_order where JUBNETRECORDID=5").toStdString(),
              newStatus);
    EXPECT_EQ(CacheValue("select JUBNETRECORDID from disp_order where grid_flag=1"), "5");

    // The server stored it and told the other client.
    ASSERT_TRUE(WaitFor([&] {
        return ServerRecord(5).value(QStringLiteral("status")).toString().toStdString() ==
               newStatus;
    }));
    ASSERT_TRUE(watcher.Said("JUBSET"));
    EXPECT_TRUE(watcher.Seen().contains("\"disp_order\", \"JUBSET\", \"0\", \"5\""))
        << watcher.Seen().toStdString();
    bool seen = false;
    for (const QJsonObject &m : LogMessages()) {
        if (m.value("dir") != "in" || m.value("code").toInt() != 2)
            continue;
        seen = true;
        EXPECT_EQ(m.value("param").toInt(), 101);
        EXPECT_EQ(m.value("request").toInt(), n);
        const QJsonObject set = m.value("blocks").toArray().at(0).toObject();
        EXPECT_EQ(set.value("table").toString(), "disp_order");
        EXPECT_EQ(set.value("entries").toInt(), 1);
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(WaitFor([&] { return window->PendingSaves.empty(); }));
    EXPECT_EQ(CacheValue("select grid_flag from disp_order where JUBNETRECORDID=5"), "1");
    EXPECT_TRUE(boxes.filter(QStringLiteral("ERROR|")).isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(SavingTest, ASaveTheServerRefusesIsReadAgainFromTheServer)
{
    StartPeer({QStringLiteral("--fault"), QStringLiteral("fail=101 Record is locked")});
    OnlineWithOrders();
    ASSERT_NE(PostOrder5("status", "Hold-" + oldStatus.toStdString().substr(0, 3)), 0);
    EXPECT_NE(CacheValue("select status from disp_order where JUBNETRECORDID=5"), oldStatus);
    ASSERT_TRUE(WaitFor([&] {
        return CacheValue("select status from disp_order where JUBNETRECORDID=5") == oldStatus &&
               SyncRequests->Count() == 0;
    })) << CacheValue("select status from disp_order where JUBNETRECORDID=5").toStdString();
    EXPECT_EQ(CacheValue("select count(*) from disp_order where grid_flag=1"), "0");
    EXPECT_TRUE(window->PendingSaves.empty());
    EXPECT_TRUE(
        QueriesReceived().contains(QString::fromStdString(NUQ_RequeryText("disp_order", {5}))));
}

// Another dispatcher deletes an order that a window still holds (a time
// map reserving it, a status change of a selection): the cache no longer
// has it, the save writes it anew there, and the server refuses the save
// whole. The orders the server has get their values back; the deleted one
// must not stay behind as a row of only the saved fields, which reports of
// its person and day would list. Nor may it when the save cannot be sent.
TEST_F(SavingTest, ARefusedSaveOfAnOrderDeletedElsewhereLeavesNoRowOfIt)
{
    StartPeer();
    OnlineWithOrders();
    ExpectNoRowLeftOfADeletedOrder(true);
}

TEST_F(SavingTest, AnUnsentSaveOfAnOrderDeletedElsewhereLeavesNoRowOfIt)
{
    StartPeer();
    options.SendNetMessage = [](std::int32_t, std::int32_t, const NetBufferList *) { return 0; };
    OnlineWithOrders();
    ExpectNoRowLeftOfADeletedOrder(false);
}

TEST_F(SavingTest, ARefusedSaveOfOverAThousandOrdersIsReadAgainFromTheServer)
{
    // The server takes no query of 1,000 conditions or more: the orders are
    // read again in several.
    StartPeer({QStringLiteral("--orders"), QStringLiteral("1200"), QStringLiteral("--fault"),
               QStringLiteral("fail=101 Record is locked")});
    ASSERT_TRUE(ConnectAndLoad());
    QString ids;
    for (int id = 1; id <= 1100; ++id)
        ids += QLatin1Char(' ') + QString::number(id);
    ASSERT_TRUE(peer.Command(QStringLiteral("recordset all disp_order 7") + ids).startsWith("OK"));
    ASSERT_TRUE(WaitFor(
        [] { return CacheValue("select count(*) from disp_order") == QLatin1String("1100"); }));

    std::vector<std::intptr_t> all(1100);
    std::iota(all.begin(), all.end(), 1);
    TABook &book = SelectOrders(all);
    for (int i = 0; i < book.Count(); ++i)
        book.Item(i)->AddUpdate("contactname", "Refused");
    ASSERT_NE(book.DoPost(101), 0);
    book.ClearUpdates();
    EXPECT_TRUE(WaitFor([&] {
        return window->PendingSaves.empty() && SyncRequests->Count() == 0 &&
               CacheValue("select count(*) from disp_order where contactname='Refused'") ==
                   QLatin1String("0");
    })) << CacheValue("select count(*) from disp_order where contactname='Refused'").toStdString();
}

TEST_F(SavingTest, AStoredSaveThatAnOlderReplyWroteOverIsReadAgain)
{
    // Another client's change makes the client ask for order 5 again; the
    // dispatcher saves order 5 before the answer is in. The server answers
    // the re-query first, with the value from before the save, and then
    // stores the save: the cache must end with the saved value.
    StartPeer();
    OnlineWithOrders();
    const QString requery = QString::fromStdString(NUQ_RequeryText("disp_order", {5}));
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 800")).startsWith("OK"));
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 5")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([&] { return QueriesReceived().contains(requery); }));
    ASSERT_NE(PostOrder5("contactname", "Saved while asked"), 0);

    ASSERT_TRUE(WaitFor([&] {
        return window->PendingSaves.empty() && SyncRequests->Count() == 0 &&
               ServerRecord(5).value(QStringLiteral("contactname")).toString() ==
                   QLatin1String("Saved while asked");
    }));
    EXPECT_EQ(CachedContact5(), "Saved while asked");
    EXPECT_EQ(QueriesReceived().count(requery), 2);
    EXPECT_EQ(CacheValue("select grid_flag from disp_order where JUBNETRECORDID=5"), "1");
}

TEST_F(SavingTest, ASaveTheStopCommandDropsIsReadAgainFromTheServer)
{
    // Stop makes the server drop the client's unanswered work, a save among
    // it: the value written into the cache beforehand must not stay as if
    // it had been stored.
    StartPeer();
    OnlineWithOrders();
    const QString before = CachedContact5();
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 1000")).startsWith("OK"));
    ASSERT_NE(PostOrder5("contactname", "Stopped"), 0);
    ASSERT_EQ(CachedContact5(), "Stopped");

    window->mmStopClick();
    ASSERT_TRUE(WaitFor([&] { return CachedContact5() == before && SyncRequests->Count() == 0; }))
        << CachedContact5().toStdString();
    EXPECT_EQ(ServerRecord(5).value(QStringLiteral("contactname")).toString(), before)
        << "the server dropped the save";
    EXPECT_TRUE(window->PendingSaves.empty());
    EXPECT_EQ(CacheValue("select count(*) from disp_order where grid_flag=1"), "0");
}

TEST_F(SavingTest, ASaveMadeWhileItsTableIsReadAgainIsReadOnceMoreAfterIt)
{
    // Another client's change has this client read the order again; while
    // that query is out, the dispatcher saves the same order. The server
    // answers the query first, with the order as it was before the save:
    // written over the saved value, it would stay in the cache although the
    // server holds the saved one.
    StartPeer();
    OnlineWithOrders();
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 300")).startsWith("OK"));
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 5")).startsWith("OK"));
    ASSERT_TRUE(WaitFor(
        [] { return SyncRequests->Count() == 1 && SyncRequests->Item(0)->RequestNumber != 0; }));
    ASSERT_NE(PostOrder5("contactname", "Saved meanwhile"), 0);

    ASSERT_TRUE(WaitFor([&] {
        return ServerRecord(5).value(QStringLiteral("contactname")).toString() ==
               QLatin1String("Saved meanwhile");
    }));
    ASSERT_TRUE(SettlesWithContact5(QStringLiteral("Saved meanwhile")))
        << CachedContact5().toStdString();
    EXPECT_EQ(CacheValue("select grid_flag from disp_order where JUBNETRECORDID=5"), "1")
        << "still edited here";
}

TEST_F(SavingTest, AnotherClientsUpdateAppliedDuringASaveIsReadAgainAfterIt)
{
    // While the dispatcher's save of order 5 is out, another client's
    // statement on the same order arrives and is run on the cache, over the
    // value just written. The server stored the save last: the cache must
    // end with the saved value, not with the statement's.
    StartPeer();
    OnlineWithOrders();
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 600")).startsWith("OK"));
    ASSERT_NE(PostOrder5("contactname", "Saved last"), 0);
    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 3 [\"0\",\"disp_order\",\"UPDATE\","
                                            "\"update disp_order set contactname='Theirs' "
                                            "where JUBNETRECORDID='5'\"]"))
                    .startsWith("OK"));
    ASSERT_TRUE(WaitFor([&] { return CachedContact5() == QLatin1String("Theirs"); }));
    ASSERT_FALSE(window->PendingSaves.empty());

    ASSERT_TRUE(SettlesWithContact5(QStringLiteral("Saved last")))
        << CachedContact5().toStdString();
    EXPECT_EQ(ServerRecord(5).value(QStringLiteral("contactname")).toString(), "Saved last");
}

TEST_F(SavingTest, AnotherClientsUpdateWaitingBehindAReadRunsBeforeTheSavesReadBack)
{
    // Another client's statement on order 5, made on the server before the
    // dispatcher's save, arrives while that save is out, but waits behind a
    // re-query in flight and runs only once the save has ended: the cache
    // must end with the saved value the server holds.
    StartPeer();
    OnlineWithOrders();
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 400")).startsWith("OK"));
    ASSERT_NE(PostOrder5("contactname", "Saved last"), 0);
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 6")).startsWith("OK"));
    ASSERT_TRUE(WaitFor(
        [] { return SyncRequests->Count() == 1 && SyncRequests->Item(0)->RequestNumber != 0; }));
    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 3 [\"0\",\"disp_order\",\"UPDATE\","
                                            "\"update disp_order set contactname='Theirs' "
                                            "where JUBNETRECORDID='5'\"]"))
                    .startsWith("OK"));
    ASSERT_TRUE(WaitFor([] { return SyncRequests->Count() == 2; }));
    ASSERT_FALSE(window->PendingSaves.empty()) << "the statement came while the save was out";
    ASSERT_EQ(CachedContact5(), "Saved last") << "the statement waits behind the re-query";

    ASSERT_TRUE(SettlesWithContact5(QStringLiteral("Saved last")))
        << CachedContact5().toStdString();
    EXPECT_EQ(ServerRecord(5).value(QStringLiteral("contactname")).toString(), "Saved last");
}

TEST_F(SavingTest, ASaveThatCannotBeSentLeavesTheOldValue)
{
    StartPeer();
    options.SendNetMessage = [](std::int32_t, std::int32_t, const NetBufferList *) { return 0; };
    OnlineWithOrders();
    EXPECT_EQ(PostOrder5("status", "Hold-x"), 0);
    EXPECT_EQ(CacheValue("select status from disp_order where JUBNETRECORDID=5"), oldStatus);
    EXPECT_EQ(CacheValue("select count(*) from disp_order where grid_flag=1"), "0");
    EXPECT_EQ(boxes.filter(QStringLiteral("APPLICATION ERROR|")).size(), 1)
        << boxes.join('\n').toStdString();
    EXPECT_EQ(SavesReceived(), 0);
}

// A cache that cannot keep the save (its disk full when the write reaches
// the file) fails the save before anything goes out: the user is told, the
// server never gets a change this client does not show, and the cache keeps
// the old value without an edit mark.
TEST_F(SavingTest, ASaveTheCacheCannotKeepIsToldAndNotSent)
{
    StartPeer();
    OnlineWithOrders();
    const QString oldNotes =
        CacheValue("select length(ord_notes) from disp_order where JUBNETRECORDID=5");
    const QFileInfo cacheFile(
        QString::fromUtf8(sqlite3_db_filename(NUQ_CacheDatabase()->Handle(), "main")));
    ASSERT_TRUE(cacheFile.exists());
    int n = -1;
    {
        // The file may not grow: a long note needs pages past its end.
        test_support::FileSizeLimit limit;
        ASSERT_TRUE(limit.Apply(static_cast<rlim_t>(cacheFile.size())));
        n = PostOrder5("ord_notes", std::string(256 * 1024, 'n'));
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(boxes.filter(QStringLiteral("APPLICATION ERROR|")).size(), 1)
        << boxes.join('\n').toStdString();
    EXPECT_EQ(CacheValue("select length(ord_notes) from disp_order where JUBNETRECORDID=5"),
              oldNotes);
    EXPECT_EQ(CacheValue("select count(*) from disp_order where grid_flag=1"), "0");
    EXPECT_TRUE(window->PendingSaves.empty());
    EXPECT_EQ(SavesReceived(), 0);

    // With room again the same save goes through.
    EXPECT_NE(PostOrder5("ord_notes", std::string(256 * 1024, 'n')), 0);
    EXPECT_EQ(CacheValue("select length(ord_notes) from disp_order where JUBNETRECORDID=5"),
              QString::number(256 * 1024));
}

// A save made while a long record set of the server is being written (the
// user saves in one of the set's pauses) is kept by the cache on its own: a
// set that then fails to reach the disk (full meanwhile) takes only its own
// records back, never the saved edit the server already has.
TEST_F(SavingTest, ASaveDuringALongRecordSetOutlastsTheSetsFailure)
{
    StartPeer();
    OnlineWithOrders();
    const QFileInfo cacheFile(
        QString::fromUtf8(sqlite3_db_filename(NUQ_CacheDatabase()->Handle(), "main")));
    ASSERT_TRUE(cacheFile.exists());
    const std::string notes(256 * 1024, 'n');
    const std::function<void()> pump = DataModule->PumpMessages;
    const int gap = DataModule->PauseGapMs;
    DataModule->PauseGapMs = 0;
    test_support::FileSizeLimit limit;
    int saved = -1;
    DataModule->PumpMessages = [&] {
        if (saved != -1)
            return;
        saved = PostOrder5("ord_notes", notes);
        // The disk is full from here on: the rest of the set cannot be kept.
        limit.Apply(static_cast<rlim_t>(QFileInfo(cacheFile.filePath()).size()));
    };
    QString ids;
    for (int id = 7; id <= 60; ++id)
        ids += QLatin1Char(' ') + QString::number(id);
    ASSERT_TRUE(peer.Command(QStringLiteral("recordset all disp_order 7") + ids).startsWith("OK"));
    const bool paused = WaitFor([&] { return saved != -1; });
    const bool settled = paused && WaitFor([&] { return window->PendingSaves.empty(); });
    DataModule->PumpMessages = pump;
    DataModule->PauseGapMs = gap;
    ASSERT_TRUE(limit.Applied());
    limit.Restore();
    ASSERT_TRUE(paused) << "the set made no pause";
    ASSERT_TRUE(settled);
    EXPECT_NE(saved, 0);
    EXPECT_EQ(SavesReceived(), 1);
    EXPECT_EQ(CacheValue("select length(ord_notes) from disp_order where JUBNETRECORDID=5"),
              QString::number(notes.size()));
    EXPECT_EQ(CacheValue("select grid_flag from disp_order where JUBNETRECORDID=5"), "1");
}

// Another client's order reaches this one while a long save is being written
// (the server's record set comes in one of the save's pauses), and the cache
// then cannot keep the save (its disk full meanwhile): the save is undone and
// not sent, but the server's order stays in the cache.
TEST_F(SavingTest, ARecordSetArrivingDuringASaveTheCacheCannotKeepStays)
{
    StartPeer();
    OnlineWithOrders();
    QString loaded;
    for (int id = 7; id <= 60; ++id)
        loaded += QLatin1Char(' ') + QString::number(id);
    ASSERT_TRUE(
        peer.Command(QStringLiteral("recordset all disp_order 7") + loaded).startsWith("OK"));
    ASSERT_TRUE(WaitFor(
        [] { return CacheValue("select count(*) from disp_order") == QLatin1String("56"); }));
    ASSERT_EQ(CacheValue("select count(*) from disp_order where JUBNETRECORDID=61"), "0");
    const QString contact5 = CachedContact5();

    // Orders 5 to 60, the last with a note too long for the disk.
    std::vector<std::intptr_t> ids(56);
    std::iota(ids.begin(), ids.end(), 5);
    TABook &book = SelectOrders(ids);
    for (int i = 0; i < book.Count(); ++i)
        book.Item(i)->AddUpdate("contactname", "Mine");
    book.Item(book.Count() - 1)->AddUpdate("ord_notes", std::string(256 * 1024, 'n'));
    bool arrived = false;
    bool paused = false;
    // The server's order 61 comes in and is read from the socket.
    const int n = PostFillingTheDiskInItsFirstPause(
        book,
        [&] {
            arrived =
                peer.Command(QStringLiteral("recordset all disp_order 7 61")).startsWith("OK") &&
                WaitFor([&] { return window->ClntSocket->ReceiveLength() == 0; });
        },
        paused);
    ASSERT_TRUE(paused) << "the save made no pause";
    ASSERT_TRUE(arrived);

    EXPECT_EQ(n, 0);
    EXPECT_EQ(boxes.filter(QStringLiteral("APPLICATION ERROR|")).size(), 1)
        << boxes.join('\n').toStdString();
    EXPECT_EQ(CachedContact5(), contact5);
    EXPECT_EQ(CacheValue("select count(*) from disp_order where grid_flag=1"), "0");
    EXPECT_TRUE(window->PendingSaves.empty());
    EXPECT_EQ(SavesReceived(), 0);
    EXPECT_TRUE(WaitFor(
        [] {
            return CacheValue("select count(*) from disp_order where JUBNETRECORDID=61") ==
                   QLatin1String("1");
        },
        3000))
        << "the server's order was lost with the save";
}

// The user saves again while a long save is being written (the second save
// runs in one of the first's pauses, and goes out at once), and the cache
// then cannot keep the first (its disk full meanwhile): the first is undone
// and not sent, but the second, which the server stored, stays in the cache.
TEST_F(SavingTest, ASaveMadeDuringASaveTheCacheCannotKeepStays)
{
    StartPeer();
    OnlineWithOrders();
    CacheSixOrders();
    const QString contact5 = CachedContact5();

    // Order 5's contact sixty times over, so that the save pauses before
    // order 6, then a note of order 6 too long for the disk.
    TABook &book = SelectOrders({5, 6});
    for (int i = 0; i < 60; ++i)
        book.Item(0)->AddUpdate("contactname", "Long " + std::to_string(i));
    book.Item(1)->AddUpdate("ord_notes", std::string(256 * 1024, 'n'));
    TABook other;
    other.SetTableName("disp_order");
    NUQ_InitBookHandlers(&other);
    auto *item = new TABookItem;
    item->SetValue(0, 7);
    other.Add(item);
    item->AddUpdate("contactname", "Saved meanwhile");
    int second = -1;
    bool paused = false;
    // The user's second save, of order 7.
    const int first = PostFillingTheDiskInItsFirstPause(
        book, [&] { second = other.DoPost(101); }, paused);
    ASSERT_TRUE(paused) << "the save made no pause";

    EXPECT_EQ(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_EQ(boxes.filter(QStringLiteral("APPLICATION ERROR|")).size(), 1)
        << boxes.join('\n').toStdString();
    EXPECT_EQ(CachedContact5(), contact5);
    ASSERT_TRUE(WaitFor([&] {
        return ServerRecord(7).value(QStringLiteral("contactname")).toString() ==
               QLatin1String("Saved meanwhile");
    }));
    EXPECT_TRUE(WaitFor(
        [&] {
            return window->PendingSaves.empty() && SyncRequests->Count() == 0 &&
                   CacheValue("select contactname from disp_order where JUBNETRECORDID=7") ==
                       QLatin1String("Saved meanwhile");
        },
        3000))
        << "the second save was lost with the first: "
        << CacheValue("select contactname from disp_order where JUBNETRECORDID=7").toStdString();
}

// Another client's long change comes in while a save is written and waits
// for it; the pauses of its handling let the server's answer to the save in.
// The caller gets the save's number before that answer is handled, as when
// the change was handled in the save's own pause: the new-record and the
// optimisation dialogs keep the number to know the answer by.
TEST_F(SavingTest, TheAnswerToASaveWaitsUntilItsCallerHasItsNumber)
{
    std::int32_t sent = 0;
    options.SendNetMessage = [&sent](std::int32_t code, std::int32_t param,
                                     const NetBufferList *blocks) {
        sent = NUQ_SendNetMessage(code, param, blocks);
        return sent;
    };
    StartPeer();
    OnlineWithOrders();
    QString orders;
    for (int id = 7; id <= 60; ++id)
        orders += QLatin1Char(' ') + QString::number(id);
    const QString recordSet = QStringLiteral("recordset all disp_order 7") + orders;
    ASSERT_TRUE(peer.Command(recordSet).startsWith("OK"));
    ASSERT_TRUE(WaitFor(
        [] { return CacheValue("select count(*) from disp_order") == QLatin1String("56"); }));

    // Whether the server answered request n and the answer was read from
    // the socket (the server writes what it logged before it takes the
    // next command).
    const auto answerRead = [&](std::int32_t n) {
        const auto answered = [&] {
            for (const QJsonObject &m : LogMessages())
                if (m.value("dir") == QLatin1String("out") && m.value("code").toInt() == 14 &&
                    m.value("request").toInt() == n)
                    return true;
            return false;
        };
        return WaitFor(answered) && peer.Command(QStringLiteral("clients")).startsWith("OK") &&
               WaitFor([&] { return window->ClntSocket->ReceiveLength() == 0; });
    };
    bool requested = false;
    bool setRead = false;
    bool answerRead5 = false;
    const std::function<void()> pump = DataModule->PumpMessages;
    const int gap = DataModule->PauseGapMs;
    DataModule->PauseGapMs = 0;
    DataModule->PumpMessages = [&] {
        if (!requested) {
            // The server's orders 7 to 60 come in and are read.
            requested = true;
            setRead = peer.Command(recordSet).startsWith("OK") &&
                      WaitFor([&] { return window->ClntSocket->ReceiveLength() == 0; });
        } else if (sent != 0 && !answerRead5) {
            // Pausing after the save was sent: its answer comes in.
            answerRead5 = answerRead(sent);
        }
    };
    std::vector<std::intptr_t> ids(56);
    std::iota(ids.begin(), ids.end(), 5);
    TABook &book = SelectOrders(ids);
    for (int i = 0; i < book.Count(); ++i)
        book.Item(i)->AddUpdate("contactname", "Mine");
    const int n = book.DoPost(101);
    const bool waiting = window->PendingSaves.count(n) == 1;
    book.ClearUpdates();
    DataModule->PumpMessages = pump;
    DataModule->PauseGapMs = gap;
    ASSERT_TRUE(setRead) << "the save made no pause";
    ASSERT_NE(n, 0);
    EXPECT_TRUE(waiting) << "the answer was handled before the caller had the save's number";
    EXPECT_TRUE(
        WaitFor([&] { return window->PendingSaves.empty() && SyncRequests->Count() == 0; }));
    EXPECT_EQ(SavesReceived(), 1);
    EXPECT_TRUE(boxes.filter(QStringLiteral("ERROR|")).isEmpty()) << boxes.join('\n').toStdString();
}

// A book may hold a record twice, or one not yet known to the server: the
// save waits for its answer on each record once, in the book's order, and a
// record it wrote nothing of (only a local update) is still marked as edited.
TEST_F(SavingTest, APendingSaveNamesEachRecordOnceAndMarksTheUnwritten)
{
    StartPeer();
    options.SendNetMessage = [](std::int32_t, std::int32_t, const NetBufferList *) { return 77; };
    OnlineWithOrders();
    ASSERT_EQ(PostUpdates(
                  {{6, "status"}, {5, "over_d_ex"}, {6, "status"}, {0, "status"}, {5, "over_d_ex"}},
                  "Hold-y"),
              77);
    ASSERT_EQ(window->PendingSaves.count(77), 1u);
    EXPECT_EQ(window->PendingSaves[77].RecordIds, (std::vector<std::int32_t>{6, 5}));
    EXPECT_EQ(MarkedOrders(), "5,6");
    EXPECT_EQ(CacheValue("select status from disp_order where JUBNETRECORDID=6"), "Hold-y");
}

// A book in id order (as a selection is) with a record twice and one not
// yet known to the server: each saved record is waited for once.
TEST_F(SavingTest, ABookInIdOrderNamesEachRecordOnce)
{
    StartPeer();
    options.SendNetMessage = [](std::int32_t, std::int32_t, const NetBufferList *) { return 78; };
    OnlineWithOrders();
    ASSERT_EQ(PostUpdates({{0, "status"}, {5, "status"}, {5, "status"}, {6, "status"}}, "Hold-z"),
              78);
    ASSERT_EQ(window->PendingSaves.count(78), 1u);
    EXPECT_EQ(window->PendingSaves[78].RecordIds, (std::vector<std::int32_t>{5, 6}));
    EXPECT_EQ(MarkedOrders(), "5,6");
}

// A long save lets pending events run between its records, and the user may
// pick other records meanwhile: the save still waits for the answer on the
// records it carried, not on those picked while it was written.
TEST_F(SavingTest, RecordsPickedWhileALongSaveIsWrittenAreNotTakenForTheSaved)
{
    StartPeer();
    options.SendNetMessage = [](std::int32_t, std::int32_t, const NetBufferList *) { return 79; };
    OnlineWithOrders();
    int pauses = 0;
    const int n = PostLongSave(
        [](TABook &book) {
            // The user clicks order 6 alone.
            book.Clear();
            auto *picked = new TABookItem;
            picked->SetValue(0, 6);
            book.Add(picked);
        },
        pauses);
    ASSERT_EQ(n, 79);
    EXPECT_GT(pauses, 0);
    ASSERT_EQ(window->PendingSaves.count(79), 1u);
    EXPECT_EQ(window->PendingSaves[79].RecordIds, (std::vector<std::int32_t>{5, 6}));
    EXPECT_EQ(CachedContact5(), "Long 59");
    EXPECT_EQ(MarkedOrders(), "5,6");
}

// The server's record sets are let in during the pauses of a long save, and
// may bring orders the cache did not hold. A save that cannot be sent takes
// out only the rows it added itself: those orders stay.
TEST_F(SavingTest, OrdersArrivingDuringALongSaveStayWhenTheSaveIsUndone)
{
    StartPeer();
    options.SendNetMessage = [](std::int32_t, std::int32_t, const NetBufferList *) { return 0; };
    OnlineWithOrders();
    ASSERT_EQ(CacheValue("select count(*) from disp_order where JUBNETRECORDID=9001"), "0");
    const QString contact5 = CachedContact5();
    int pauses = 0;
    const int n = PostLongSave(
        [this](TABook &) {
            // Another dispatcher's new order comes in.
            sdm_test::PacketBuilder packet("disp_order");
            packet.Text(9001, Orders().FieldIndex("str_id"), "NEW-9001");
            ASSERT_TRUE(DataModule->ApplyJubSet(packet.Bytes.data(),
                                                static_cast<std::int64_t>(packet.Bytes.size())));
        },
        pauses);
    Orders().Selection.ClearUpdates();
    EXPECT_EQ(n, 0);
    EXPECT_GT(pauses, 0);
    EXPECT_EQ(CacheValue("select str_id from disp_order where JUBNETRECORDID=9001"), "NEW-9001");
    EXPECT_EQ(CachedContact5(), contact5);
}

// The optimisation dialog's post code 10 leaves the refresh to its caller;
// the ordinary 101 refreshes the table's grids at once.
TEST_F(SavingTest, OnlyTheOrdinaryPostCodeRefreshesTheTable)
{
    StartPeer();
    OnlineWithOrders();
    int refreshes = 0;
    auto handler = Orders().OnDataRefresh;
    Orders().OnDataRefresh = [&](ASDMBridge &bridge) {
        ++refreshes;
        handler(bridge);
    };
    ASSERT_NE(PostOrder5("contactname", "Code Ten", 10), 0);
    EXPECT_EQ(refreshes, 0);
    ASSERT_NE(PostOrder5("contactname", "Code 101", 101), 0);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(WaitFor([&] {
        return ServerRecord(5).value(QStringLiteral("contactname")).toString() ==
               QLatin1String("Code 101");
    }));
}

// After a save of the grid's selection its items hold what filling them
// from the cache gives: the saved values and everything else.
TEST_F(SavingTest, TheSelectionHoldsWhatTheCacheFillsAfterASave)
{
    StartPeer();
    OnlineWithOrders();
    TABook &book = SelectOrders({5});
    NUQ_RefreshBookItems(&book);
    book.AddUpdateToAll("staff_id", "3");
    book.AddUpdateToAll("latitude", "41.5");
    ASSERT_NE(book.DoPost(101), 0);
    book.ClearUpdates();
    ASSERT_EQ(book.Count(), 1);
    auto query = NUQ_NewLocalQuery();
    ASSERT_TRUE(NUQ_OpenQuery(query.get(), "select * from disp_order where JUBNETRECORDID=5", {}));
    TABookItem filled;
    NUQ_FillBookItem(query.get(), &filled, "disp_order");
    EXPECT_EQ(filled.GetValue(4), 3);
    EXPECT_DOUBLE_EQ(filled.GetNumber(1), 41.5);
    const TABookItem *item = book.Item(0);
    // Value slot 2 is the grid's row number, no field.
    for (const int slot : {0, 1, 3, 4, 8})
        EXPECT_EQ(item->GetValue(slot), filled.GetValue(slot)) << "value " << slot;
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(item->GetNumber(slot), filled.GetNumber(slot)) << "number " << slot;
        EXPECT_EQ(item->GetText(slot), filled.GetText(slot)) << "text " << slot;
    }
}

// After a save the orders grid shows the saved values; a saved field that
// its filter names takes the rows again (order 6, "Deleted", is left out).
TEST_F(SavingTest, TheGridShowsSavedValuesAndLeavesOutARecordItsFilterNoLongerTakes)
{
    StartPeer();
    OnlineWithOrders();
    platform::LocalTable &grid = *Orders().GridTable;
    DataModule->RefreshTable("disp_order");
    ASSERT_EQ(grid.RecordCount(), 1);
    ASSERT_NE(PostOrder5("contactname", "Saved Name"), 0);
    ASSERT_EQ(grid.RecordCount(), 1);
    grid.First();
    EXPECT_EQ(grid.AsString("contactname"), "Saved Name");
    ASSERT_NE(PostOrder5("status", "Deleted"), 0);
    EXPECT_EQ(grid.RecordCount(), 0);
}

// The planner may change orders but not their status: the client refuses the
// status itself, asks nothing of the server and changes nothing; a field the
// planner may change goes through.
TEST_F(SavingTest, AFieldWithoutTheChangeRightIsRefusedBeforeAnythingIsWritten)
{
    StartPeer();
    OnlineWithOrders("planner", "orders");
    EXPECT_EQ(PostOrder5("status", "Hold-x"), 0);
    EXPECT_EQ(CacheValue("select status from disp_order where JUBNETRECORDID=5"), oldStatus);
    EXPECT_EQ(boxes.filter(QStringLiteral("ACCESS DENIED|")).size(), 1)
        << boxes.join('\n').toStdString();
    EXPECT_EQ(SavesReceived(), 0);

    ASSERT_NE(PostOrder5("contactname", "Ann Planner"), 0);
    EXPECT_TRUE(WaitFor([&] {
        return ServerRecord(5).value(QStringLiteral("contactname")).toString() ==
               QLatin1String("Ann Planner");
    }));
}

TEST_F(SavingTest, NothingStorableOrNoRecordSetYetSendsNothing)
{
    StartPeer();
    OnlineWithOrders();
    // A field the table lacks, a record the server does not know yet.
    EXPECT_EQ(PostOrder5("no_such_field", "x"), 0);
    TABook &book = Orders().Selection;
    book.Clear();
    book.Add(new TABookItem);
    book.Item(0)->AddUpdate("status", "Hold");
    EXPECT_EQ(book.DoPost(101), 0);
    EXPECT_TRUE(boxes.filter(QStringLiteral("ERROR|")).isEmpty()) << boxes.join('\n').toStdString();
    // A table whose record sets never came: the packet has no header.
    TABook trips;
    trips.SetTableName("disp_round");
    NUQ_InitBookHandlers(&trips);
    auto *item = new TABookItem;
    item->SetValue(0, 1);
    trips.Add(item);
    item->AddUpdate("longitude1", "1.5");
    EXPECT_EQ(trips.DoPost(101), 0);
    EXPECT_EQ(boxes.filter(QStringLiteral("APPLICATION ERROR|")).size(), 1);
    EXPECT_EQ(SavesReceived(), 0);
    // The schedule map's selection saves through the window too.
    EXPECT_TRUE(window->ScheduleMap->GetSelection().OnPost);
    EXPECT_EQ(window->DeleteSelected(book, 101), 0);
}

} // namespace
