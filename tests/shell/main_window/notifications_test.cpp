// Server notifications and the re-synchronisation of the cache: reading the
// notification text, the queue's duplicates, the authorizer that guards the
// server's statements, and the whole path against the test server.

#include "main_window_fixture.h"
#include "online_fixture.h"

#include "platform/local_authorizer.h"
#include "platform/local_database.h"
#include "platform/local_query.h"
#include "platform/local_schema.h"
#include "platform/local_session.h"
#include "platform/local_statement.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/link/server_notification.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/message_list_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace {

TEST(AdminNotify, ReadsLinesSenderKindAndParameters)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool ok;
        int sender;
        int kind;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {"CR LF lines",
         QByteArray("5\r\n3\r\n0\r\ndisp_order\0junk", 25),
         true,
         5,
         3,
         {"0", "disp_order"}},
        {"CR and LF, trailing break", QByteArray("7\n2\rboom\n"), true, 7, 2, {"boom"}},
        {"empty line kept in the middle", QByteArray("1\r\n9\r\n\r\nb"), true, 1, 9, {"", "b"}},
        {"no zero byte: ends at the block", QByteArray("0\r\n7\r\na"), true, 0, 7, {"a"}},
        {"one line", QByteArray("12"), false, 0, 0, {}},
        {"not numbers", QByteArray("x\r\ny\r\np"), true, 0, 0, {"p"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NUQ_AdminNotify_impl notify;
        EXPECT_EQ(notify.LoadFromBuffer(reinterpret_cast<const std::uint8_t *>(c.bytes.data()),
                                        c.bytes.size()) == S_OK,
                  c.ok);
        EXPECT_EQ(notify.GetSender(), c.sender);
        EXPECT_EQ(notify.GetKind(), c.kind);
        ASSERT_EQ(notify.GetParamCount(), static_cast<int>(c.params.size()));
        for (std::size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(notify.GetParam(static_cast<int>(i)), c.params[i]);
        EXPECT_EQ(notify.GetParam(-1), "");
        EXPECT_EQ(notify.GetParamInt(99), 0);
    }
}

TEST(SyncRequestsQueue, FindsTheFirstLaterEqualEntry)
{
    TKT_SyncRequests list;
    const auto add = [&](const char *op, const char *command) {
        auto *r = new TKT_SyncRequest;
        r->Operation = op;
        r->Command = command;
        list.Add(r);
    };
    add("JUBSET", "q1"); // 0
    add("UPDATE", "q1"); // 1: another operation
    add("JUBSET", "q2"); // 2
    add("JUBSET", "q1"); // 3
    add("JUBSET", "q1"); // 4
    EXPECT_EQ(FindLaterDuplicate(list, 0), 3);
    EXPECT_EQ(FindLaterDuplicate(list, 3), 4);
    EXPECT_EQ(FindLaterDuplicate(list, 4), -1);
    EXPECT_EQ(FindLaterDuplicate(list, 2), -1);
    EXPECT_EQ(FindLaterDuplicate(list, -1), -1);
    EXPECT_EQ(FindLaterDuplicate(list, 5), -1);
    delete list.Item(0);
    list.List()[0] = nullptr;
    EXPECT_EQ(FindLaterDuplicate(list, 0), -1);
}

TEST(SyncRequestsQueue, ManyIdsAreReadAgainInQueriesOfFiveHundred)
{
    std::vector<std::int32_t> ids(1001);
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<std::int32_t>(i + 1);
    const std::vector<std::string> texts = NUQ_RequeryTexts("disp_order", ids);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], NUQ_RequeryText("disp_order", {ids.begin(), ids.begin() + 500}));
    EXPECT_EQ(texts[1], NUQ_RequeryText("disp_order", {ids.begin() + 500, ids.begin() + 1000}));
    EXPECT_EQ(texts[2], NUQ_RequeryText("disp_order", {1001}));
    // Up to 500 ids it is the one query of old.
    EXPECT_EQ(NUQ_RequeryTexts("disp_order", {3, 0}),
              std::vector<std::string>{NUQ_RequeryText("disp_order", {3, 0})});
    EXPECT_TRUE(NUQ_RequeryTexts("disp_round", ids).empty());
    EXPECT_TRUE(NUQ_RequeryTexts("disp_order", {}).empty());
    // The client's own records are read again in pieces of their own text.
    const std::vector<std::string> own = NUQ_OwnRequeryTexts("disp_cust", ids);
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[2], NUQ_OwnRequeryText("disp_cust", {1001}));
}

class AuthorizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<platform::LocalDatabase>(dir.path());
        db->ExecSql("CREATE TABLE disp_order (JUBNETRECORDID INTEGER, status CHARACTER(16))");
        db->ExecSql("CREATE TABLE disp_staff (JUBNETRECORDID INTEGER, name CHARACTER(16))");
        db->ExecSql("INSERT INTO disp_order VALUES (5, 'Ordered'), (6, 'Ordered')");
        db->ExecSql("INSERT INTO disp_staff VALUES (1, 'Ann')");
    }
    QString Value(const char *sql)
    {
        platform::LocalStatement st = db->Prepare(sql, true);
        return st.Step() ? QString::fromUtf8(st.Column(0).toByteArray()) : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::LocalDatabase> db;
};

TEST_F(AuthorizerTest, RunsOnlyAChangeOfTheNotificationsOwnTable)
{
    struct Case
    {
        const char *sql;
        bool runs;
    };
    const Case cases[] = {
        {"update disp_order set status='Hold' where JUBNETRECORDID='5'", true},
        {"UPDATE Disp_Order SET status = upper('hold') WHERE JUBNETRECORDID = 5;", true},
        {"delete from disp_order where JUBNETRECORDID='6'", true},
        {"update disp_staff set name='X'", false},
        {"insert into disp_order values (9, 'Hold')", false},
        {"update disp_order set status='Hold'; drop table disp_staff", false},
        {"update disp_order set status=(select name from disp_staff)", false},
        {"drop table disp_order", false},
        {"select * from disp_order", false},
        {"update disp_order set status=?", false},
        {"attach database 'x.db' as x", false},
        {"pragma writable_schema=1", false},
        {"update disp_order set status=\"Hold\"", false},
        {"update sqlite_schema set sql=''", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        std::string error;
        EXPECT_EQ(platform::CheckAuthorizedStatement(*db, "disp_order", c.sql, &error), c.runs)
            << error;
        if (!c.runs) {
            EXPECT_FALSE(error.empty());
        }
    }

    // A refused statement changes nothing; an accepted one runs once.
    std::string error;
    EXPECT_FALSE(platform::ExecAuthorizedStatement(
        *db, "disp_order", "update disp_order set status='Hold'; delete from disp_staff", &error));
    EXPECT_EQ(Value("select status from disp_order where JUBNETRECORDID=5"), "Ordered");
    EXPECT_EQ(Value("select count(*) from disp_staff"), "1");
    int changes = 0;
    EXPECT_TRUE(platform::ExecAuthorizedStatement(
        *db, "disp_order", "update disp_order set status='Hold' where JUBNETRECORDID='5'", &error,
        &changes));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Value("select status from disp_order where JUBNETRECORDID=5"), "Hold");
    // The database's own rules still hold afterwards: queries stay read-only.
    EXPECT_THROW(db->Prepare("delete from disp_order", true), platform::LocalDbError);
}

TEST_F(MainWindowTest, ANewNotificationBringsAMinimisedListBackIntoView)
{
    // The list minimised by the user must not take later notices (a refused
    // save, say) out of sight.
    TOrvCMainForm &w = Build();
    w.show();
    NUQ_ShowServerNotification(&w, QStringLiteral("first"));
    const QPointer<TErrOrvCForm> list = NotificationsWindow;
    ASSERT_TRUE(list);
    // Its picture is the Connect command's big toolbar picture.
    EXPECT_EQ(list->imInfo->pixmap().toImage(), NUQ_GetBigImages().Pixmap(4).toImage());
    list->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(list->isMinimized());

    NUQ_ShowServerNotification(&w, QStringLiteral("second"));
    EXPECT_EQ(list.data(), NotificationsWindow) << "the same list takes the line";
    EXPECT_FALSE(list->isMinimized());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->Lines().size(), 2);
}

TEST_F(MainWindowTest, ANotificationLeavesAWaitingQuestionInSight)
{
    // A question box blocks the list until it is answered: the list that
    // stays on top must not hide it, and the box keeps waiting for its answer.
    TOrvCMainForm &w = Build();
    w.show();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("WARNING"), QStringLiteral("Go on?"),
                    QMessageBox::Yes | QMessageBox::No, &w);
    bool boxOnTop = false;
    bool widgetOnTop = false;
    bool stillWaiting = false;
    QTimer::singleShot(0, &box, [&] {
        NUQ_ShowServerNotification(&w, QStringLiteral("while asking"));
        QApplication::processEvents();
        boxOnTop =
            box.windowHandle() && box.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        widgetOnTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        stillWaiting = box.isVisible();
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(box.exec(), QMessageBox::Yes);
    ASSERT_TRUE(NotificationsWindow);
    EXPECT_TRUE(boxOnTop);
    EXPECT_TRUE(widgetOnTop);
    EXPECT_TRUE(stillWaiting);
}

// ---- against the test server ----------------------------------------------

QStringList NotificationLines()
{
    return NotificationsWindow ? NotificationsWindow->Lines() : QStringList();
}

class NotificationsTest : public OnlineTest
{
protected:
    bool ConnectWithCache()
    {
        Build();
        return ConnectAndLoad();
    }

    void TearDown() override
    {
        delete NotificationsWindow;
        OnlineTest::TearDown();
    }
};

TEST_F(NotificationsTest, ChangesOfOtherClientsAreQueriedAgainIntoTheCache)
{
    StartPeer();
    ASSERT_TRUE(ConnectWithCache());
    // Orders are not loaded at start here: a re-queried order is new in the
    // cache; "x" reads as id 0. The answers are slowed down so that the two
    // equal notifications wait behind the first query: one query goes for
    // both.
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 500")).startsWith("OK"));
    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 3 "
                                            "[\"0\",\"disp_order\",\"JUBSET\",\"0\",\"3\",\"x\"]"))
                    .startsWith(QLatin1String("OK")));
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 4")).startsWith("OK"));
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 4")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([] {
        return SyncRequests->Count() == 0 &&
               CacheValue("select count(*) from disp_order where JUBNETRECORDID in (3, 4)") ==
                   QLatin1String("2");
    })) << SyncRequests->Count()
        << " " << QueriesReceived().join(QLatin1Char('\n')).toStdString() << " "
        << CacheValue("select count(*) from disp_order").toStdString();

    const std::string base = OrdersBaseQuery;
    const QStringList queries = QueriesReceived();
    EXPECT_EQ(queries.count(QString::fromStdString(
                  base + " and ( JUBNETRECORDID='3' or JUBNETRECORDID='0' )")),
              1);
    EXPECT_EQ(queries.count(QString::fromStdString(base + " and ( JUBNETRECORDID='4' )")), 1)
        << queries.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PendingQueriesCount, 0) << "re-queries are never counted as pending";
}

TEST_F(NotificationsTest, AChangeOfOverAThousandOrdersReachesTheCache)
{
    // Another dispatcher changed 1,100 orders in one save: the server names
    // them all in one notification, and refuses a query of that many
    // conditions.
    StartPeer({QStringLiteral("--orders"), QStringLiteral("1200")});
    ASSERT_TRUE(ConnectWithCache());
    QString ids;
    for (int id = 1; id <= 1100; ++id)
        ids += QLatin1Char(' ') + QString::number(id);
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order") + ids).startsWith("OK"));
    EXPECT_TRUE(WaitFor([] {
        return SyncRequests->Count() == 0 &&
               CacheValue("select count(*) from disp_order where JUBNETRECORDID<=1100") ==
                   QLatin1String("1100");
    })) << CacheValue("select count(*) from disp_order").toStdString()
        << " " << NotificationLines().join('\n').toStdString();
    EXPECT_TRUE(NotificationLines().isEmpty()) << NotificationLines().join('\n').toStdString();
}

TEST_F(NotificationsTest, UpdateIsAppliedLocallyAndHostileStatementsAreRefused)
{
    StartPeer();
    ASSERT_TRUE(ConnectWithCache());
    const QString id = CacheValue("select min(JUBNETRECORDID) from disp_staff");
    const QString areas = CacheValue("select count(*) from disp_area");
    ASSERT_FALSE(id.isEmpty());
    const auto notify = [&](const QString &sql) {
        const QString params = QStringLiteral("[\"0\",\"disp_staff\",\"UPDATE\",\"%1\"]").arg(sql);
        return peer.Command(QStringLiteral("notify all 3 ") + params);
    };
    for (const QString &hostile :
         {QStringLiteral("delete from disp_area"),
          QStringLiteral("update disp_staff set name='Evil'; delete from disp_area"),
          QStringLiteral("update disp_staff set name=(select name from disp_area)")}) {
        ASSERT_TRUE(notify(hostile).startsWith(QLatin1String("OK")));
    }
    ASSERT_TRUE(notify(QStringLiteral("update disp_staff set name='Renamed' where "
                                      "JUBNETRECORDID='%1'")
                           .arg(id))
                    .startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitFor([&] {
        return CacheValue("select name from disp_staff where JUBNETRECORDID=" + id.toUtf8()) ==
               QLatin1String("Renamed");
    }));
    EXPECT_EQ(CacheValue("select count(*) from disp_area"), areas);
    EXPECT_EQ(CacheValue("select count(*) from disp_staff where name='Evil'"), "0");
    EXPECT_EQ(SyncRequests->Count(), 0);
}

// The statement that runs is the one that was checked: a path in a comment
// attaches no file, and quotes hidden in comments do not change its rows.
TEST_F(NotificationsTest, AServersStatementRunsAsCheckedAndReachesNoFile)
{
    StartPeer();
    ASSERT_TRUE(ConnectWithCache());
    const QString cacheDir =
        platform::LocalSession::AliasPath(QString::fromStdString(CacheAliasName));
    ASSERT_TRUE(QDir(cacheDir).mkpath(QStringLiteral("KT")));
    {
        platform::LocalDatabase file(cacheDir + QStringLiteral("/KT"));
        file.ExecSql("CREATE TABLE ref (name TEXT)");
    }
    ASSERT_TRUE(QFile::rename(cacheDir + QStringLiteral("/KT/local_cache.sqlite"),
                              cacheDir + QStringLiteral("/KT/ref.db")));
    const QString first = CacheValue("select min(JUBNETRECORDID) from disp_staff");
    const QString last = CacheValue("select max(JUBNETRECORDID) from disp_staff");
    ASSERT_NE(first, last);
    const auto notify = [&](const QString &sql) {
        QString params = QStringLiteral("[\"0\",\"disp_staff\",\"UPDATE\",\"%1\"]");
        params = params.arg(QString(sql).replace(QLatin1Char('"'), QStringLiteral("\\\"")));
        return peer.Command(QStringLiteral("notify all 3 ") + params);
    };
    ASSERT_TRUE(notify(QStringLiteral("update disp_staff set name='Hidden' /*\"*/ where "
                                      "JUBNETRECORDID='%1' /*\"*/")
                           .arg(first))
                    .startsWith(QLatin1String("OK")));
    ASSERT_TRUE(notify(QStringLiteral("update disp_staff set post='Ref' where "
                                      "JUBNETRECORDID='%1' /*\"KT/ref\"*/")
                           .arg(first))
                    .startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitFor([&] {
        return CacheValue("select post from disp_staff where JUBNETRECORDID=" + first.toUtf8()) ==
               QLatin1String("Ref");
    }));
    EXPECT_EQ(CacheValue("select name from disp_staff where JUBNETRECORDID=" + first.toUtf8()),
              "Hidden");
    EXPECT_EQ(CacheValue("select count(*) from disp_staff where name='Hidden'"), "1");
    auto db = platform::LocalSession::Database(QString::fromStdString(CacheAliasName));
    platform::LocalStatement attached(
        db->Handle(),
        "select count(*) from pragma_database_list where name not in ('main', 'temp')");
    ASSERT_TRUE(attached.Step());
    EXPECT_EQ(attached.ColumnInt(0), 0);
}

// Another client deletes a record and creates it again under the same id at
// once: the delete notice removes the row while the cache's edit table still
// stands on it, and the re-query that follows must bring the record back.
TEST_F(NotificationsTest, ARecordDeletedAndCreatedAgainComesBack)
{
    StartPeer();
    ASSERT_TRUE(ConnectWithCache());
    std::vector<std::string> errors;
    AOnGlobalError = [&](const std::string &report) { errors.push_back(report); };
    const QString id = CacheValue("select max(JUBNETRECORDID) from disp_staff");
    const QString name =
        CacheValue("select name from disp_staff where JUBNETRECORDID=" + id.toUtf8());
    ASSERT_FALSE(id.isEmpty());
    ASDMBridge *staff = DataModule->BridgeByTable("disp_staff", true);
    ASSERT_TRUE(staff && staff->LocateRecord(id.toLongLong()));

    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 3 [\"0\",\"disp_staff\",\"DELETE\","
                                            "\"delete from disp_staff where JUBNETRECORDID='%1'\"]")
                                 .arg(id))
                    .startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitFor([&] {
        return CacheValue("select count(*) from disp_staff where JUBNETRECORDID=" + id.toUtf8()) ==
               QLatin1String("0");
    }));
    QThread::msleep(50);
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_staff %1").arg(id)).startsWith("OK"));
    EXPECT_TRUE(WaitFor(
        [&] {
            return CacheValue("select name from disp_staff where JUBNETRECORDID=" + id.toUtf8()) ==
                   name;
        },
        5000))
        << (errors.empty() ? std::string() : errors.front());
    EXPECT_TRUE(WaitFor([] { return SyncRequests->Count() == 0; }));
    EXPECT_TRUE(errors.empty()) << errors.front();
    AOnGlobalError = nullptr;
}

// The Stop command stops all work of this client on the server, a re-query
// of another client's change among it: that change must still reach the
// cache, and the changes after it must not wait behind it.
TEST_F(NotificationsTest, AChangeBeingQueriedAgainSurvivesTheStopCommand)
{
    StartPeer();
    ASSERT_TRUE(ConnectWithCache());
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 1000")).startsWith("OK"));
    // An orders query the dispatcher stops; the re-query waits behind it.
    window->SendQuery(OrdersBaseQuery + " and JUBNETRECORDID='1'", 7);
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 4")).startsWith("OK"));
    ASSERT_TRUE(WaitFor(
        [] { return SyncRequests->Count() == 1 && SyncRequests->Item(0)->RequestNumber != 0; }));
    window->mmStopClick();
    ASSERT_TRUE(peer.Command(QStringLiteral("clear delay_ms")).startsWith("OK"));
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 5")).startsWith("OK"));

    EXPECT_TRUE(WaitFor(
        [] {
            return SyncRequests->Count() == 0 &&
                   CacheValue("select count(*) from disp_order where JUBNETRECORDID in (4, 5)") ==
                       QLatin1String("2");
        },
        5000))
        << SyncRequests->Count() << " "
        << CacheValue("select group_concat(JUBNETRECORDID) from disp_order").toStdString();
    EXPECT_EQ(PendingQueriesCount, 0);
}

TEST_F(NotificationsTest, ChangeDuringLoadingIsQueuedAndQueriedOnceOnline)
{
    StartPeer({QStringLiteral("--fault"), QStringLiteral("delay_ms=300")});
    Build();
    window->Connect();
    ASSERT_TRUE(WaitFor([] { return CurrentUserId != 0 && LoadingStage != 0; }));
    ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 7")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([] { return NUQ_IsOnline(); }));
    ASSERT_TRUE(WaitFor([] {
        return CacheValue("select count(*) from disp_order where JUBNETRECORDID=7") ==
               QLatin1String("1");
    }));
}

// A failure notice for each routed kind: the pending count comes down and the
// user learns of it, in a box while loading, in the notifications list after.
TEST_F(NotificationsTest, FailureDuringLoadingShowsTheServersTextAndClosesTheSession)
{
    StartPeer({QStringLiteral("--fault"), QStringLiteral("fail=2 Table is locked")});
    Build();
    window->Connect();
    ASSERT_TRUE(WaitFor([&] { return !boxes.filter(QStringLiteral("Error|")).isEmpty(); }));
    EXPECT_EQ(boxes.filter(QStringLiteral("Error|")).at(0).toStdString(),
              "Error|Unexpected error on the server\r\n\r\nTable is locked|16");
    EXPECT_TRUE(WaitFor([] { return CurrentUserId == 0 && !NUQ_IsOnline(); }));
}

TEST_F(NotificationsTest, FailuresOfOnlineRequestsAreListed)
{
    StartPeer();
    ASSERT_TRUE(ConnectWithCache());
    struct Case
    {
        std::int32_t kind;
        const char *text;
    };
    const Case cases[] = {{7, "Orders failed"}, {6, "Staff failed"}, {18, "Resync failed"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(peer.Command(QStringLiteral("set fail %1 %2").arg(c.kind).arg(c.text))
                        .startsWith("OK"));
        if (c.kind == 18) {
            ASSERT_TRUE(peer.Command(QStringLiteral("jubset all disp_order 9")).startsWith("OK"));
        } else {
            window->SendQuery(OrdersBaseQuery + " and JUBNETRECORDID='1'", c.kind);
        }
        ASSERT_TRUE(WaitFor([&] {
            const QStringList lines = NotificationLines();
            return !lines.isEmpty() && lines.last().endsWith(QLatin1String(c.text));
        })) << NotificationLines().join('\n').toStdString();
        EXPECT_TRUE(WaitFor([] { return PendingQueriesCount == 0 && SyncRequests->Count() == 0; }));
        ASSERT_TRUE(peer.Command(QStringLiteral("clear fail")).startsWith("OK"));
    }
    EXPECT_TRUE(NUQ_IsOnline());
    EXPECT_TRUE(boxes.filter(QStringLiteral("Error|")).isEmpty()) << boxes.join('\n').toStdString();
}

// A re-query of another client's change is no request of the user's: the
// status bar shows nothing pending once it is out, as the count says.
TEST_F(NotificationsTest, ARequeryOutIsNotShownAsPending)
{
    StartPeer();
    Build();
    ASSERT_TRUE(ConnectAndLoad());
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    window->UpdateStatusBar();
    auto *request = new TKT_SyncRequest;
    request->Table = "disp_order";
    request->Operation = "JUBSET";
    request->Command = OrdersBaseQuery + " and JUBNETRECORDID='5'";
    SyncRequests->Add(request);
    window->ProcessSyncRequests(0);
    ASSERT_NE(request->RequestNumber, 0) << "the re-query went out";
    EXPECT_EQ(PendingQueriesCount, 0);
    EXPECT_EQ(window->StatusText(3), QString());
    EXPECT_EQ(window->StatusText(4), QStringLiteral("READY"));
}

} // namespace
