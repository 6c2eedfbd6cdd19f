// Connecting, log-in and the loading chain against the test server.

#include "online_fixture.h"

#include "platform/client_socket.h"
#include "platform/local_query.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/common/date_time.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/views/schedule_map.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QTableView>
#include <QTcpServer>

namespace {

// Rows of a cache table, read straight from the cache's SQLite file.
int CacheRows(const char *table, const char *where = nullptr)
{
    QByteArray sql = QByteArray("select count(*) from ") + table;
    if (where)
        sql += QByteArray(" where ") + where;
    return CacheValue(sql).toInt();
}

} // namespace

TEST_F(OnlineTest, LogsInAndLoadsTheDictionariesInOrder)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(LoadingStage, 0);
    EXPECT_NE(CurrentUserId, 0);
    EXPECT_EQ(window->ClntSocket->Tag(), 0);

    const QStringList queries = QueriesReceived();
    ASSERT_EQ(queries.size(), 4) << queries.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(queries.at(0).toStdString(),
              "select staff_id,str_id,str_no,area_id,xtype,name,timemasklo,timemaskhi,homelat,"
              "homelon,homelat2,homelon2 from disp_staff where name<>'' and name is not null and "
              "( xtype='Delivery' or xtype='Sales') order by xtype,name");
    EXPECT_EQ(queries.at(1).toStdString(), AreasLoadQuery);
    EXPECT_EQ(queries.at(2).toStdString(), ServiceLoadQuery);
    EXPECT_EQ(queries.at(3).toStdString(), TimeLoadQuery);
    // The log-in: three text blocks, code 16 with param 1.
    EXPECT_EQ(CountReceived(16), 1);
    // Every loading query was finished: nothing is left pending.
    EXPECT_EQ(PendingQueriesCount, 0);
    // The record sets went into the cache.
    EXPECT_GT(CacheRows("disp_staff"), 0);
    EXPECT_GT(CacheRows("disp_area"), 0);
}

// The ways a log-in does not lead to a session: the session is closed and
// the user is told, the program keeps running.
struct RefusedCase
{
    const char *name;
    QStringList faults;
    std::string password;
};

class RefusedLogin : public OnlineTest, public ::testing::WithParamInterface<RefusedCase>
{};

TEST_P(RefusedLogin, ClosesTheSessionWithTheFailureMessage)
{
    StartPeer(GetParam().faults);
    Build("dispatcher", GetParam().password);
    window->Connect();
    const QString failed = QStringLiteral(
        "Session message|Connection failed.\nPlease edit connection settings\nor try to connect "
        "later.|48");
    ASSERT_TRUE(WaitFor([&] { return boxes.contains(failed); }))
        << boxes.join(QLatin1Char('\n')).toStdString() << " stage " << LoadingStage << " user "
        << CurrentUserId << " received "
        << (window->PendingMessage ? window->PendingMessage->Received : -1);
    EXPECT_FALSE(NUQ_IsOnline());
    EXPECT_EQ(CurrentUserId, 0);
    EXPECT_EQ(LoadingStage, 7);
    EXPECT_TRUE(QueriesReceived().isEmpty());
    EXPECT_EQ(AccessRights->GetAccess(0, "disp_order"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Online, RefusedLogin,
    ::testing::Values(
        RefusedCase{"WrongPassword", {}, "not-the-password"},
        RefusedCase{"RefusedByServer", {"--fault", "refuse_logins=on"}, "dispatch"},
        RefusedCase{"ReplyWithoutBlock", {"--fault", "malformed_login=login_no_block"}, "dispatch"},
        RefusedCase{"NegativeRootName", {"--fault", "malformed_login=access_negative"}, "dispatch"},
        RefusedCase{
            "MillionsOfChildren", {"--fault", "malformed_login=access_children"}, "dispatch"}),
    [](const ::testing::TestParamInfo<RefusedCase> &refused) { return refused.param.name; });

TEST_F(OnlineTest, RightsThatGrantNothingSkipEveryStage)
{
    StartPeer({"--fault", "malformed_login=access_empty"});
    ASSERT_TRUE(ConnectAndLoad());
    EXPECT_TRUE(QueriesReceived().isEmpty());
    EXPECT_EQ(PendingQueriesCount, 0);
}

TEST_F(OnlineTest, LogInReplyWithClientIdZeroIsRefused)
{
    StartPeer();
    Build();
    _NetMess reply;
    reply.Header.Code = 13;
    reply.Header.ClientId = 0;
    reply.Header.BlockCount = 1;
    reply.Body = {4, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(window->ReadLoginReply(reply));
    reply.Header.ClientId = 7;
    EXPECT_TRUE(window->ReadLoginReply(reply));
}

TEST_F(OnlineTest, NothingListeningIsTriedFourTimesThenReported)
{
    // A port that was free a moment ago.
    int port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    Build();
    window->ServerPort = port;
    int connectErrors = 0;
    auto onError = window->ClntSocket->OnError;
    window->ClntSocket->OnError = [&](platform::ClientSocket &socket,
                                      platform::ClientSocket::ErrorEvent event, int code) {
        if (event == platform::ClientSocket::ErrorEvent::Connect)
            ++connectErrors;
        onError(socket, event, code);
    };
    window->Connect();
    const QString failed = QStringLiteral(
        "Session message|Connection failed.\nPlease edit connection settings\nor try to connect "
        "later.|48");
    ASSERT_TRUE(WaitFor([&] { return boxes.contains(failed); }))
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(connectErrors, 4);
    EXPECT_EQ(boxes.filter(QStringLiteral("Connection failed")).size(), 1);
    // No socket error box for a failed connection attempt.
    EXPECT_TRUE(boxes.filter(QStringLiteral("Error|")).isEmpty());
}

TEST_F(OnlineTest, HostNeverConfiguredAsksForSettingsWithoutAnAttempt)
{
    StartPeer();
    Build();
    window->ServerHost = "is_empty";
    window->Connect();
    EXPECT_EQ(window->ServerHost, "is_not_entered");
    EXPECT_FALSE(window->ClntSocket->Active());
    EXPECT_TRUE(boxes.filter(QStringLiteral("Connecting.")).isEmpty());
    window->Connect();
    EXPECT_TRUE(boxes.contains(QStringLiteral(
        "Connecting.|Server address is not entered.\nPlease edit connection settings.|48")));
    EXPECT_FALSE(window->ClntSocket->Active());
}

// Whole messages from any split of the stream. The split writes cover the
// log-in and the first replies (2 kB byte by byte, 8 kB in pieces of 7); the
// rest comes in whole writes, which keeps the tests short.
class StreamSplit : public OnlineTest, public ::testing::WithParamInterface<const char *>
{};

TEST_P(StreamSplit, LoadsTheSameWay)
{
    StartPeer({"--fault", QString::fromLatin1(GetParam())});
    ASSERT_TRUE(ConnectAndLoad(60000)) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QueriesReceived().size(), 4);
    EXPECT_EQ(PendingQueriesCount, 0);
    EXPECT_TRUE(boxes.filter(QStringLiteral("NETWORK ERROR")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Online, StreamSplit,
                         ::testing::Values("split=7:8192", "split=1:2048", "join=on"),
                         [](const ::testing::TestParamInfo<const char *> &split) {
                             return std::string(split.index == 0   ? "SmallWrites"
                                                : split.index == 1 ? "ByteByByte"
                                                                   : "JoinedWrites");
                         });

TEST_F(OnlineTest, ServerClosingALiveSessionIsReported)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    peer.Stop();
    ASSERT_TRUE(WaitFor([&] {
        return boxes.contains(QStringLiteral("ERROR|Connection is interrupted by server|48"));
    })) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(NUQ_IsOnline());
    EXPECT_EQ(LoadingStage, 7);
    // A session that had opened is not retried.
    EXPECT_LE(window->ClntSocket->Tag(), 0);
    EXPECT_FALSE(window->ClntSocket->Active());
}

TEST_F(OnlineTest, ServerClosingMidMessageWhileLoadingIsReported)
{
    StartPeer({"--fault", "close_after=3000"});
    Build();
    window->Connect();
    ASSERT_TRUE(WaitFor([&] {
        return boxes.contains(QStringLiteral("ERROR|Connection is interrupted by server|48"));
    })) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(NUQ_IsOnline());
    EXPECT_FALSE(window->PendingMessage);
}

TEST_F(OnlineTest, FirstShowingConnectsByItselfWhenAutomatic)
{
    StartPeer();
    Build();
    window->AutoConnect = true;
    window->show();
    ASSERT_TRUE(WaitFor([] { return NUQ_IsOnline(); }))
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(window->FirstShowPending);
    // A second showing does not connect again.
    window->hide();
    window->show();
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(CountReceived(16), 1);
}

TEST_F(OnlineTest, PasswordFromTheEnvironmentWhenNoneIsKept)
{
    StartPeer();
    Build("dispatcher", "");
    qputenv("TESSALY_PASSWORD", "dispatch");
    const bool online = ConnectAndLoad();
    qunsetenv("TESSALY_PASSWORD");
    ASSERT_TRUE(online) << boxes.join(QLatin1Char('\n')).toStdString();
    // Never written to the settings file.
    window.reset();
    QFile setup(dir.filePath(QStringLiteral("nuq_setup6.dat")));
    ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
    EXPECT_FALSE(setup.readAll().contains("dispatch\r"));
}

TEST_F(OnlineTest, SessionStartLoadsTheActiveOrdersOnceIntoTheGrid)
{
    StartPeer();
    Build().AutoLoading = true;
    ASSERT_TRUE(ConnectAndLoad()) << boxes.join(QLatin1Char('\n')).toStdString();
    const auto loaded = [] {
        const int i = LoadedOrderQueries->IndexOf(AllActiveOrdersQuery);
        return i >= 0 && LoadedOrderQueries->Items[static_cast<std::size_t>(i)].Object == 0;
    };
    ASSERT_TRUE(WaitFor(loaded, 20000));
    const QStringList queries = QueriesReceived();
    ASSERT_EQ(queries.size(), 5) << queries.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(queries.at(4).toStdString(), AllActiveOrdersQuery);
    EXPECT_FALSE(window->Command("mmGet")->isEnabled());

    // The grid shows the cached orders that are not deleted.
    ASSERT_TRUE(WaitFor([this] { return window->OrdersGrid->model()->rowCount() > 0; }, 10000));
    EXPECT_EQ(window->OrdersGrid->model()->rowCount(),
              CacheRows("disp_order", "order_id<>0 and (block_user='0' or block_user is null) "
                                      "and status<>'Deleted'"));
    EXPECT_EQ(window->OrdersGrid->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Status"));
    // A picture of the online window with its orders, kept beside the tests.
    window->resize(1280, 800);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QStringLiteral("online_orders.png")));

    // Asking again sends nothing: the orders are cached.
    window->LoadOrders(window->Command("mmGet"));
    EXPECT_EQ(QueriesReceived().size(), 5);
}

// Connecting anew while the loading is still running (the setup dialog
// accepted meanwhile) starts from an empty cache: what the broken-off
// session had loaded is not kept beside what the new one loads.
TEST_F(OnlineTest, ConnectingAgainDuringLoadingStartsFromAnEmptyCache)
{
    StartPeer({QStringLiteral("--fault"), QStringLiteral("delay_ms=300")});
    Build();
    window->Connect();
    ASSERT_TRUE(WaitFor(
        [] { return LoadingStage != 0 && LoadingStage < 5 && CacheRows("disp_staff") > 0; }));
    // A record the server does not hold.
    ASSERT_TRUE(NUQ_ExecLocalSql(
        "insert into disp_staff (JUBNETRECORDID,staff_id,name) values (99901,99901,'Left over')"));

    window->Connect();
    ASSERT_TRUE(WaitFor([] { return NUQ_IsOnline(); }, 8000));
    EXPECT_EQ(CountReceived(16), 2);
    EXPECT_EQ(CacheRows("disp_staff", "JUBNETRECORDID=99901"), 0);
    EXPECT_GT(CacheRows("disp_staff"), 0);
}

// A loading completion that comes once the session has started (a stray or
// repeated one) starts nothing again: the page the dispatcher works on stays.
TEST_F(OnlineTest, ALoadingCompletionAfterTheStartChangesNothing)
{
    StartPeer();
    Build();
    window->show();
    ASSERT_TRUE(ConnectAndLoad());
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    window->OrdMapPages->setCurrentWidget(window->StaffPage);
    ASSERT_EQ(window->OrdMapPages->currentWidget(), window->StaffPage);
    window->StaffGrid->setMinimumWidth(30);

    const auto done = [&](int kind, int request) {
        return peer.Command(
            QStringLiteral("done %1 %2 %3").arg(CurrentUserId).arg(kind).arg(request));
    };
    ASSERT_TRUE(done(2, 900001).startsWith(QLatin1String("OK")));
    // Handled in turn after the stray one.
    ASSERT_TRUE(done(6, 900002).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitFor([&] { return window->StaffGrid->minimumWidth() == 0; }));
    EXPECT_EQ(window->OrdMapPages->currentWidget(), window->StaffPage);
    EXPECT_TRUE(NUQ_IsOnline());
}

// A reconnect after the board was moved to another day shows today again.
TEST_F(OnlineTest, ConnectingSetsTheBoardToToday)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    const double today = ADateToDouble(QDate::currentDate());
    window->ScheduleMap->FSetMainDate(today + 3);
    window->CloseSession(0);
    ASSERT_TRUE(WaitFor([] { return !NUQ_IsOnline(); }));
    ASSERT_TRUE(ConnectAndLoad());
    EXPECT_EQ(window->ScheduleMap->FGetMainDate(), today);
}
