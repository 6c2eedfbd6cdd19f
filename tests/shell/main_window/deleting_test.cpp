// Deleting records from the main window: live orders are marked "Deleted",
// anything else is deleted by commands of at most 500 conditions, each
// record leaving the cache only once its command is on its way; rights and
// the question of the property editor's book. The end-to-end cases run
// against the test server.

#include "main_window_fixture.h"
#include "online_fixture.h"

#include "platform/local_authorizer.h"
#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_table.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/widgets/record_editor.h"

namespace {

class DeleteTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        options.SendNetMessage = [this](std::int32_t code, std::int32_t param,
                                        const NetBufferList *blocks) -> std::int32_t {
            if (!sendWorks)
                return 0;
            const _NetBufItem *block = blocks->Item(0);
            sent.push_back({code, param,
                            std::string(reinterpret_cast<const char *>(block->Data),
                                        static_cast<std::size_t>(block->Length - 1))});
            return static_cast<std::int32_t>(100 + sent.size());
        };
        Build();
        boxes.clear();
        AccessRights->Clear();
        AccessRights->SetAccess(0, "USER_MAIN_ACCESS", nullptr, 15);
        for (const char *table : {"disp_order", "disp_staff"})
            AccessRights->SetAccess(0, table, nullptr, 15);
        db = platform::LocalSession::Database(QString::fromStdString(CacheAliasName));
    }
    void TearDown() override { AccessRights->Clear(); }

    struct Sent
    {
        std::int32_t code;
        std::int32_t param;
        std::string text;
    };

    void Insert(const char *table, int id, const char *status = "Ordered")
    {
        if (QByteArray(table) == "disp_order")
            db->ExecSql(
                "insert into disp_order (JUBNETRECORDID, order_id, status) values (?, ?, ?)",
                {id, id, QByteArray(status)});
        else
            db->ExecSql(QByteArray("insert into ") + table + " (JUBNETRECORDID) values (?)", {id});
    }
    QString Ids(const char *table)
    {
        platform::LocalStatement read = db->Prepare(
            QByteArray("select group_concat(JUBNETRECORDID) from (select JUBNETRECORDID from ") +
                table + " order by 1)",
            true);
        read.Step();
        return read.Column(0).toString();
    }
    // The selection book of the table's grid with these records; status
    // texts as the grid's cursor handler fills them.
    TABook &Selected(const char *table, std::vector<std::pair<int, const char *>> records)
    {
        TABook &book = DataModule->BridgeByTable(table, true)->Selection;
        book.Clear();
        for (const auto &[id, status] : records) {
            auto *item = new TABookItem;
            item->SetValue(0, id);
            item->SetText(1, status);
            book.Add(item);
        }
        return book;
    }

    std::shared_ptr<platform::LocalDatabase> db;
    std::vector<Sent> sent;
    bool sendWorks = true;
};

TEST_F(DeleteTest, ALiveOrderAmongTheSelectedMarksThemAllDeleted)
{
    Insert("disp_order", 1);
    Insert("disp_order", 2, "Deleted");
    TABook &book = Selected("disp_order", {{1, "Ordered"}, {2, "Deleted"}});
    std::vector<std::string> posted;
    book.OnPost = [&](TABook &b, int code) {
        EXPECT_EQ(code, 101);
        for (int i = 0; i < b.Count(); ++i)
            for (int u = 0; u < b.Item(i)->GetUpdates().Count(); ++u)
                posted.push_back(b.Item(i)->GetUpdates().Item(u)->FieldName + "=" +
                                 b.Item(i)->GetUpdates().Item(u)->Data.get());
        return 55;
    };
    EXPECT_EQ(window->DeleteSelected(book, 101), 55);
    EXPECT_EQ(posted, (std::vector<std::string>{"status=Deleted", "status=Deleted"}));
    EXPECT_EQ(book.Count(), 0) << "the marked orders are no longer selected";
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Ids("disp_order"), QStringLiteral("1,2"));
    EXPECT_TRUE(boxes.isEmpty());
}

// Another client deleted one of the selected orders, which the grid still
// shows as selected until its next refresh: the others are marked, and the
// mark is not refused whole by the server for naming a record it no longer
// has. With none left, nothing is posted.
TEST_F(DeleteTest, OrdersDeletedMeanwhileByAnotherClientAreLeftOutOfTheMark)
{
    Insert("disp_order", 1);
    Insert("disp_order", 2);
    Insert("disp_order", 3);
    DataModule->SetActive(true); // a session: the cache answers for the records
    std::vector<std::vector<std::intptr_t>> posted;
    const auto select = [&](std::vector<std::pair<int, const char *>> records) -> TABook & {
        TABook &book = Selected("disp_order", std::move(records));
        book.OnPost = [&](TABook &b, int) {
            std::vector<std::intptr_t> ids;
            for (int i = 0; i < b.Count(); ++i)
                ids.push_back(b.Item(i)->GetValue(0));
            posted.push_back(ids);
            return 55;
        };
        return book;
    };
    TABook &book = select({{1, "Ordered"}, {2, "Ordered"}, {3, "Ordered"}});
    db->ExecSql("delete from disp_order where JUBNETRECORDID = 2");
    EXPECT_EQ(window->DeleteSelected(book, 101), 55);
    EXPECT_EQ(posted, (std::vector<std::vector<std::intptr_t>>{{1, 3}}));

    posted.clear();
    TABook &gone = select({{2, "Ordered"}});
    EXPECT_EQ(window->DeleteSelected(gone, 101), 0);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(sent.empty());
    DataModule->SetActive(false);
}

TEST_F(DeleteTest, DeletedOrdersAndOtherRecordsAreDeletedOnTheServerThenHere)
{
    for (const int id : {10, 11, 12})
        Insert("disp_order", id, "Deleted");
    Insert("disp_staff", 7);
    Insert("disp_staff", 8);
    TABook &orders = Selected("disp_order", {{11, "Deleted"}, {0, "Deleted"}, {12, "Deleted"}});
    EXPECT_EQ(window->DeleteSelected(orders, 101), 101);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 1);
    EXPECT_EQ(sent[0].param, 101);
    EXPECT_EQ(sent[0].text,
              "delete from disp_order where JUBNETRECORDID='11' or JUBNETRECORDID='12'");
    EXPECT_EQ(Ids("disp_order"), QStringLiteral("10"));

    // A person is deleted whatever its texts say, never marked.
    TABook &people = Selected("disp_staff", {{8, "Ordered"}});
    EXPECT_EQ(window->DeleteSelected(people, 101), 102);
    EXPECT_EQ(sent.back().text, "delete from disp_staff where JUBNETRECORDID='8'");
    EXPECT_EQ(Ids("disp_staff"), QStringLiteral("7"));
    EXPECT_TRUE(boxes.isEmpty()) << "a book that is not the editor's is not asked about";
    EXPECT_EQ(window->PendingDeletes.size(), 2u);
}

TEST_F(DeleteTest, TheEditorsBookIsAskedAboutFirst)
{
    Insert("disp_order", 1);
    Insert("disp_staff", 7);
    struct Case
    {
        const char *table;
        int id;
        const char *status;
        int answer;
        const char *question;
    };
    const Case cases[] = {
        {"disp_order", 1, "Ordered", platform::IDNO,
         "Deleting|Do you want to set 'Deleted' status\n for all selected orders ?|36"},
        {"disp_staff", 7, "", platform::IDNO,
         "Deleting|Do you want to delete selected\n'Personnel' from server ?|36"},
        {"disp_staff", 7, "", platform::IDYES,
         "Deleting|Do you want to delete selected\n'Personnel' from server ?|36"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        TABook &book = Selected(c.table, {{c.id, c.status}});
        window->PropertyEditor->SetBook(&book);
        answer = [&](const QString &, const QString &, unsigned) { return c.answer; };
        const int result = window->DeleteSelected(book, 101);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], QString::fromUtf8(c.question));
        EXPECT_EQ(result != 0, c.answer == platform::IDYES);
    }
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(Ids("disp_staff"), QString());
    window->PropertyEditor->SetBook(nullptr);
}

TEST_F(DeleteTest, RightsDecideBetweenMarkingDeletingAndNothing)
{
    Insert("disp_order", 1);
    // May not change the status: a live order is deleted, not marked.
    AccessRights->SetAccess(0, "disp_order", "status", 1);
    TABook &book = Selected("disp_order", {{1, "Ordered"}});
    EXPECT_NE(window->DeleteSelected(book, 101), 0);
    EXPECT_EQ(Ids("disp_order"), QString());
    // No delete right: refused with the box, nothing sent or deleted.
    Insert("disp_staff", 7);
    AccessRights->SetAccess(0, "disp_staff", nullptr, 7);
    TABook &people = Selected("disp_staff", {{7, ""}});
    EXPECT_EQ(window->DeleteSelected(people, 101), 0);
    EXPECT_EQ(boxes.filter(QStringLiteral("ACCESS DENIED|")).size(), 1);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(Ids("disp_staff"), QStringLiteral("7"));
}

TEST_F(DeleteTest, ManyRecordsGoInCommandsOf500AndNothingUnsentLeavesTheCache)
{
    {
        platform::LocalTransaction transaction(*db);
        for (int id = 1; id <= 1200; ++id)
            Insert("disp_order", id, "Deleted");
        transaction.Commit();
    }
    std::vector<std::pair<int, const char *>> records;
    for (int id = 1; id <= 1200; ++id)
        records.emplace_back(id, "Deleted");
    TABook &book = Selected("disp_order", records);

    // Nothing can be sent: nothing is deleted here.
    sendWorks = false;
    EXPECT_EQ(window->DeleteSelected(book, 101), 0);
    EXPECT_EQ(CacheValue("select count(*) from disp_order"), QStringLiteral("1200"));
    EXPECT_EQ(boxes.filter(QStringLiteral("APPLICATION ERROR|")).size(), 1);

    sendWorks = true;
    EXPECT_EQ(window->DeleteSelected(book, 101), 103);
    ASSERT_EQ(sent.size(), 3u);
    for (const Sent &command : sent) {
        std::string error;
        EXPECT_TRUE(platform::CheckAuthorizedStatement(
            *db, "disp_order", QByteArray::fromStdString(command.text), &error))
            << error;
    }
    EXPECT_EQ(window->PendingDeletes.at(103).RecordIds.size(), 200u);
    EXPECT_EQ(CacheValue("select count(*) from disp_order"), QStringLiteral("0"));
    TABook empty;
    EXPECT_EQ(window->DeleteSelected(empty, 101), 0);
}

class DeleteOnlineTest : public OnlineTest
{
protected:
    // Orders 5 and 6 selected in the orders grid as the cursor handler
    // fills them, with that status text.
    TABook &SelectOrders(const char *status)
    {
        // The property editor shows this book: the user is asked, says Yes.
        answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
        TABook &book = DataModule->BridgeByTable("disp_order", true)->Selection;
        book.Clear();
        for (const int id : {5, 6}) {
            auto *item = new TABookItem;
            item->SetValue(0, id);
            item->SetText(1, status);
            book.Add(item);
        }
        return book;
    }
};

TEST_F(DeleteOnlineTest, MarkingThenDeletingReachesTheServerAndOtherClients)
{
    StartPeer();
    PeerWatcher watcher(peer.port);
    ASSERT_TRUE(watcher.Said("CLIENT "));
    OnlineWithOrders();

    // Live orders: marked "Deleted" by a save.
    ASSERT_NE(window->DeleteSelected(SelectOrders("Ordered"), 101), 0);
    ASSERT_TRUE(WaitFor([&] {
        return ServerRecord(5).value("status").toString() == QLatin1String("Deleted") &&
               ServerRecord(6).value("status").toString() == QLatin1String("Deleted");
    }));
    EXPECT_EQ(CountReceived(2), 1);

    // All "Deleted": deleted on the server, here at once, and the other
    // client is told with the server's DELETE notice.
    ASSERT_NE(window->DeleteSelected(SelectOrders("Deleted"), 101), 0);
    EXPECT_EQ(CacheValue("select count(*) from disp_order where JUBNETRECORDID in (5, 6)"),
              QStringLiteral("0"));
    ASSERT_TRUE(WaitFor([&] { return window->PendingDeletes.empty(); }));
    EXPECT_TRUE(peer.Command(QStringLiteral("record disp_order 5")).startsWith("ERR"))
        << peer.Command(QStringLiteral("record disp_order 5")).toStdString();
    ASSERT_TRUE(watcher.Said("DELETE"));
    EXPECT_TRUE(watcher.Seen().contains("JUBNETRECORDID='5' or JUBNETRECORDID='6'"))
        << watcher.Seen().toStdString();
}

TEST_F(DeleteOnlineTest, MarkedOrdersLeaveTheSelectionToTheOrderTheGridShows)
{
    StartPeer();
    OnlineWithOrders();
    ASSERT_TRUE(
        peer.Command(QStringLiteral("recordset all disp_order 7 4 10 11")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([] {
        return CacheValue("select count(*) from disp_order where status<>'Deleted'").toInt() >= 3;
    }));
    ASDMBridge *bridge = DataModule->BridgeByTable("disp_order", true);
    platform::LocalTable *grid = bridge->GridTable.get();
    DataModule->ProcessRefreshQueue();
    ASSERT_TRUE(WaitFor([&] { return grid->Active() && grid->RecordCount() >= 3; }));
    ASSERT_TRUE(bridge->Filter.contains("status<>'Deleted'")) << bridge->Filter.toStdString();

    // The first two orders the grid shows are selected, the second current.
    grid->First();
    const qlonglong first = grid->Value("JUBNETRECORDID").toLongLong();
    grid->Next();
    const qlonglong second = grid->Value("JUBNETRECORDID").toLongLong();
    TABook &book = bridge->Selection;
    book.Clear();
    for (const qlonglong id : {first, second}) {
        auto *item = new TABookItem;
        item->SetValue(0, static_cast<std::intptr_t>(id));
        item->SetText(1, "Ordered");
        book.Add(item);
    }
    answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    ASSERT_NE(window->DeleteSelected(book, 101), 0);

    // Both are hidden now: what stays selected is the order the grid shows
    // as current, so a second Delete or a drag cannot reach the hidden two.
    ASSERT_EQ(book.Count(), 1);
    const qlonglong current = grid->Value("JUBNETRECORDID").toLongLong();
    EXPECT_EQ(book.Item(0)->GetValue(0), current);
    EXPECT_NE(current, first);
    EXPECT_NE(current, second);
}

TEST_F(DeleteOnlineTest, ADeleteTheServerRefusesBringsTheRowsBack)
{
    StartPeer({QStringLiteral("--fault"), QStringLiteral("fail=101 Record is locked")});
    OnlineWithOrders();
    ASSERT_NE(window->DeleteSelected(SelectOrders("Deleted"), 101), 0);
    EXPECT_EQ(CacheValue("select count(*) from disp_order where JUBNETRECORDID in (5, 6)"),
              QStringLiteral("0"));
    ASSERT_TRUE(WaitFor([] {
        return CacheValue("select count(*) from disp_order where JUBNETRECORDID in (5, 6)") ==
                   QLatin1String("2") &&
               SyncRequests->Count() == 0;
    }));
    EXPECT_TRUE(window->PendingDeletes.empty());
}

TEST_F(DeleteOnlineTest, ADoneDeleteRemovesRowsAnOlderReplyBroughtBack)
{
    // A re-query of orders 5 and 6 is on its way when they are deleted: its
    // answer, from before the delete, puts them back into the cache.
    StartPeer();
    OnlineWithOrders();
    const QString requery = QString::fromStdString(NUQ_RequeryText("disp_order", {5, 6}));
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 800")).startsWith("OK"));
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 5 6")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([&] { return QueriesReceived().contains(requery); }));
    ASSERT_NE(window->DeleteSelected(SelectOrders("Deleted"), 101), 0);

    ASSERT_TRUE(
        WaitFor([&] { return window->PendingDeletes.empty() && SyncRequests->Count() == 0; }));
    EXPECT_TRUE(peer.Command(QStringLiteral("record disp_order 5")).startsWith("ERR"));
    EXPECT_EQ(CacheValue("select count(*) from disp_order where JUBNETRECORDID in (5, 6)"),
              QStringLiteral("0"));
}

} // namespace
