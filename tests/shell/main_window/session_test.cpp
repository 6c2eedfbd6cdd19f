// A live session against the test server: completion and failure routing,
// the keep-alive, and malformed messages that must not take the client down.

#include "online_fixture.h"

#include "platform/client_socket.h"
#include "support/top_time_table_receiver.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"
#include "tessaly/link/free_time_table.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/message_list_window.h"

#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

namespace {

_NetMess Done(std::int32_t client, std::int32_t request, std::int32_t kind)
{
    _NetMess m;
    m.Header.Code = 14;
    m.Header.ClientId = client;
    m.Header.RequestNumber = request;
    m.Header.Param = kind;
    return m;
}

using TimeTableTaker = test_support::TopTimeTableReceiver;

// A table of 30 days all free for staff 7, in area 12 (43 232 bytes of body).
const QString LongReply = QStringLiteral("timetable all 12 2026-01-05 30 7");

// The long reply's table came whole, the notification naming `word` beside
// it, nothing is left pending, and the session goes on.
void ExpectLongReplyAndNotice(const TOrvCMainForm &window, const OrvDTimeTable &table,
                              const char *word)
{
    EXPECT_EQ(window.ClntSocket->ReceiveLength(), 0);
    EXPECT_FALSE(window.PendingMessage);
    ASSERT_EQ(table.SlotCount, 30 * 60);
    EXPECT_EQ(table.AreaId, 12);
    EXPECT_EQ(table.SlotStaff[0], 7);
    EXPECT_EQ(table.SlotStaff[30 * 60 - 1], 7);
    ASSERT_TRUE(NotificationsWindow);
    EXPECT_TRUE(NotificationsWindow->Lines().join(QLatin1Char('\n')).contains(QLatin1String(word)));
    EXPECT_TRUE(NUQ_IsOnline());
}

} // namespace

TEST_F(OnlineTest, RequestDoneCountsOnlyThisClientsNumberedRequests)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    const std::int32_t me = CurrentUserId;
    struct Case
    {
        const char *name;
        _NetMess message;
        int pendingBefore;
        int pendingAfter;
    };
    const Case cases[] = {
        {"another client's", Done(me + 1, 5, 16), 2, 2},
        {"request number 0", Done(me, 0, 16), 2, 2},
        {"a log-in's", Done(me, 5, 16), 2, 1},
        {"a delete's", Done(me, 5, 101), 1, 0},
        {"never below 0", Done(me, 5, 16), 0, 0},
        {"a re-synchronisation's", Done(me, 5, 18), 2, 2},
    };
    for (const Case &c : cases) {
        PendingQueriesCount = c.pendingBefore;
        window->ReadRequestDone(c.message, true);
        EXPECT_EQ(PendingQueriesCount, c.pendingAfter) << c.name;
    }
    PendingQueriesCount = 0;
    EXPECT_TRUE(NUQ_IsOnline());
}

TEST_F(OnlineTest, OrdersQueryIsMarkedLoadedOrForgottenOnFailure)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());

    const std::int32_t n = window->SendQuery(AllActiveOrdersQuery, 7);
    ASSERT_NE(n, 0);
    LoadedOrderQueries->Add(AllActiveOrdersQuery, n);
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    const int index = LoadedOrderQueries->IndexOf(AllActiveOrdersQuery);
    ASSERT_GE(index, 0);
    EXPECT_EQ(LoadedOrderQueries->Items[static_cast<std::size_t>(index)].Object, 0);
    LoadedOrderQueries->Clear();

    ASSERT_TRUE(peer.Command(QStringLiteral("set fail 7 No orders today")).startsWith("OK"));
    const std::int32_t failing = window->SendQuery(AllActiveOrdersQuery, 7);
    LoadedOrderQueries->Add(AllActiveOrdersQuery, failing);
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    // Forgotten, so the next load sends it again; the session goes on.
    EXPECT_EQ(LoadedOrderQueries->IndexOf(AllActiveOrdersQuery), -1);
    EXPECT_TRUE(NUQ_IsOnline());
    LoadedOrderQueries->Clear();
}

TEST_F(OnlineTest, FailedLoadingQueryEndsTheSession)
{
    StartPeer({"--fault", "fail=2 The store is locked"});
    Build();
    window->Connect();
    ASSERT_TRUE(WaitFor([&] { return CountReceived(1) == 1 && LoadingStage == 7; }))
        << "stage " << LoadingStage;
    // The chain did not go on, and nothing is retried.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(CountReceived(1), 1);
    EXPECT_FALSE(NUQ_IsOnline());
    EXPECT_FALSE(window->ClntSocket->Active());
    // The user still learns why.
    EXPECT_EQ(boxes.filter(QStringLiteral("Unexpected error on the server")).size(), 1);
    EXPECT_EQ(boxes.filter(QStringLiteral("The store is locked")).size(), 1);
}

TEST_F(OnlineTest, TripsRequestIsCode18WithParam100)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    EXPECT_NE(window->SendTripsRequest(), 0);
    ASSERT_TRUE(WaitFor([this] { return CountReceived(18) == 1; }));
    for (const QJsonObject &m : LogMessages()) {
        if (m.value(QLatin1String("code")).toInt() == 18 &&
            m.value(QLatin1String("dir")).toString() == QLatin1String("in")) {
            EXPECT_EQ(m.value(QLatin1String("param")).toInt(), 100);
        }
    }
}

TEST_F(OnlineTest, KeepAliveIsSentWhileLoggedInAndNeverCounted)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    // Armed at the connection; a tick before the log-in would switch it off
    // until the next connection, so it is quickened only now.
    ASSERT_TRUE(window->NopTimer->isActive());
    window->NopTimer->setInterval(40);
    ASSERT_TRUE(WaitFor([this] { return CountReceived(0) >= 3; }));
    EXPECT_EQ(PendingQueriesCount, 0);
    EXPECT_TRUE(NUQ_IsOnline());

    // Not logged in: a tick sends nothing and the timer stays off.
    window->CloseSession(0);
    const int sent = CountReceived(0);
    window->NopTimerTimer();
    EXPECT_FALSE(window->NopTimer->isActive());
    EXPECT_EQ(PendingQueriesCount, 0);
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(CountReceived(0), sent);
}

// Messages whose sizes cannot be right end the session with a clear error;
// the program keeps running and connects again.
class MalformedMessage : public OnlineTest, public ::testing::WithParamInterface<const char *>
{};

TEST_P(MalformedMessage, EndsTheSessionWithAnErrorAndTheClientRunsOn)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    ASSERT_TRUE(peer.Command(QStringLiteral("malformed all ") + QLatin1String(GetParam()))
                    .startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitFor([&] { return !boxes.filter(QStringLiteral("NETWORK ERROR|")).isEmpty(); }))
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(NUQ_IsOnline());
    EXPECT_FALSE(window->ClntSocket->Active());
    EXPECT_FALSE(window->PendingMessage);

    // The program goes on: a new session loads as before.
    ASSERT_TRUE(ConnectAndLoad());
}

INSTANTIATE_TEST_SUITE_P(Online, MalformedMessage,
                         ::testing::Values("negative_body", "block_overrun", "block_count",
                                           "huge_body"));

// Coordinates the server wrote as NaN or an infinity: the orders are kept
// without them, and the set goes on to the order after them.
TEST_F(OnlineTest, NonFiniteCoordinatesKeepTheOrdersWithoutAPosition)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    ASSERT_TRUE(peer.Command(QStringLiteral("malformed all recordset_nonfinite")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([] {
        return CacheValue("select count(*) from disp_order where JUBNETRECORDID in "
                          "(900011, 900012, 900013)") == QLatin1String("3");
    }));
    const auto value = [](const char *field, int id) {
        return CacheValue(
            QByteArray("select ifnull(") + field +
            ", 'none') from disp_order where JUBNETRECORDID=" + QByteArray::number(id));
    };
    EXPECT_EQ(value("longitude", 900011), QStringLiteral("none"));
    EXPECT_EQ(value("latitude", 900011), QStringLiteral("none"));
    EXPECT_EQ(value("longitude", 900012), QStringLiteral("none"));
    EXPECT_EQ(value("latitude", 900012), QStringLiteral("32.5"));
    EXPECT_EQ(value("longitude", 900013), QStringLiteral("-97.25"));
    EXPECT_TRUE(NUQ_IsOnline());
}

TEST_F(OnlineTest, CutHeaderLeavesTheSessionWaiting)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    ASSERT_TRUE(peer.Command(QStringLiteral("malformed all short_header")).startsWith("OK"));
    WaitFor([] { return false; }, 200);
    // 20 bytes of a header: the client waits for the rest, nothing more.
    EXPECT_TRUE(NUQ_IsOnline());
    ASSERT_TRUE(window->PendingMessage);
    EXPECT_EQ(window->PendingMessage->Received, 20);
}

// What the server sent while the client was busy waits in the socket; one
// read event frames and handles all of it, in order, and the messages ahead
// of a malformed one are handled before the session ends.
class WaitingMessages : public OnlineTest
{
protected:
    // Online, with what the `commands` make the server send left waiting in
    // the socket; then one read event.
    void ReadOnce(const QStringList &commands)
    {
        StartPeer();
        ASSERT_TRUE(ConnectAndLoad());
        LeaveWaiting(commands);
        window->ClntSocketRead();
    }

    // What the `commands` make the server send, left waiting in the socket.
    void LeaveWaiting(const QStringList &commands)
    {
        platform::ClientSocket &socket = *window->ClntSocket;
        auto read = std::move(socket.OnRead);
        socket.OnRead = [](platform::ClientSocket &) {}; // the bytes stay waiting
        for (const QString &command : commands)
            ASSERT_TRUE(peer.Command(command).startsWith(QLatin1String("OK")))
                << command.toStdString();
        // Settled when nothing more came for a while.
        int waiting = -1;
        ASSERT_TRUE(WaitFor([&] {
            const int now = socket.ReceiveLength();
            const bool settled = now > 0 && now == waiting;
            waiting = now;
            return settled;
        }));
        ASSERT_GE(waiting, commands.size() * MessHeaderSize);
        socket.OnRead = std::move(read);
    }

    // One read of "ahead" and `behind`, where `during` runs once inside the
    // handler of "ahead" (while it shows in the notifications window); false
    // when it never ran.
    bool ReadWithinAhead(const QString &behind, const std::function<void()> &during)
    {
        NUQ_ShowServerNotification(window.get(), QStringLiteral("opened"));
        auto *memo =
            NotificationsWindow
                ? NotificationsWindow->findChild<QPlainTextEdit *>(QStringLiteral("ErrMemo"))
                : nullptr;
        if (!memo)
            return false;
        bool ran = false;
        const QObject scope; // the handler goes with the read
        QObject::connect(memo, &QPlainTextEdit::textChanged, &scope, [&] {
            if (ran || !memo->toPlainText().contains(QLatin1String("ahead")))
                return;
            ran = true;
            during();
        });
        ReadOnce({QStringLiteral("notify all 1 ahead"), behind});
        return ran;
    }

    void TearDown() override
    {
        delete NotificationsWindow;
        OnlineTest::TearDown();
    }
};

TEST_F(WaitingMessages, OneReadEventHandlesAllOfThem)
{
    // More than a read event used to take (64), each a command of its own.
    QStringList commands{QStringLiteral("recordset all disp_order 7 5 6")};
    for (int i = 1; i <= 70; ++i)
        commands << QStringLiteral("done all 999 %1").arg(i);
    ReadOnce(commands);
    EXPECT_EQ(window->ClntSocket->ReceiveLength(), 0);
    EXPECT_FALSE(window->PendingMessage);
    EXPECT_EQ(CacheValue("select count(*) from disp_order where JUBNETRECORDID in (5, 6)"),
              QLatin1String("2"));
    EXPECT_TRUE(NUQ_IsOnline());
}

// A long message at the head of what waits has its body read straight into
// place; whatever follows it in the same read is framed as before.
TEST_F(WaitingMessages, ALongReplyAndWhatFollowsItComeWhole)
{
    TimeTableTaker taker;
    ReadOnce({LongReply, QStringLiteral("notify all 1 behind")});
    ExpectLongReplyAndNotice(*window, taker.table, "behind");
}

TEST_F(WaitingMessages, AShortMessageAheadOfALongReplyIsFramedWithIt)
{
    TimeTableTaker taker;
    ReadOnce({QStringLiteral("notify all 1 ahead"), LongReply});
    ExpectLongReplyAndNotice(*window, taker.table, "ahead");
}

TEST_F(WaitingMessages, AMalformedHeaderAheadOfALongReplyEndsTheSession)
{
    TimeTableTaker taker;
    ReadOnce({QStringLiteral("malformed all negative_body"), LongReply});
    EXPECT_EQ(taker.table.SlotCount, 0);
    EXPECT_EQ(boxes.filter(QStringLiteral("NETWORK ERROR|")).size(), 1)
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(window->ClntSocket->Active());
    EXPECT_FALSE(NUQ_IsOnline());
}

TEST_F(OnlineTest, ALongReplyInPiecesComesWhole)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    TimeTableTaker taker;
    // Pieces of 20 000 bytes: a read event may start with a part of the body
    // long enough to be read into place, the rest follows in later events.
    ASSERT_TRUE(peer.Command(QStringLiteral("set split 20000")).startsWith("OK"));
    ASSERT_TRUE(peer.Command(LongReply).startsWith("OK"));
    ASSERT_TRUE(WaitFor([&] { return taker.table.SlotCount != 0; }));
    EXPECT_EQ(taker.table.SlotCount, 30 * 60);
    EXPECT_EQ(taker.table.SlotStaff[30 * 60 - 1], 7);
    EXPECT_FALSE(window->PendingMessage);
    EXPECT_TRUE(NUQ_IsOnline());
}

TEST_F(WaitingMessages, ThoseAheadOfAMalformedOneAreHandledFirst)
{
    ReadOnce({QStringLiteral("notify all 1 ahead"), QStringLiteral("malformed all negative_body")});
    ASSERT_TRUE(NotificationsWindow);
    EXPECT_TRUE(
        NotificationsWindow->Lines().join(QLatin1Char('\n')).contains(QLatin1String("ahead")));
    EXPECT_EQ(boxes.filter(QStringLiteral("NETWORK ERROR|")).size(), 1)
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(window->ClntSocket->Active());
    EXPECT_FALSE(NUQ_IsOnline());
}

TEST_F(WaitingMessages, NothingIsFramedPastAMalformedOneWhileThoseAheadAreHandled)
{
    // The handler of the message ahead pumps the loop, and what the server
    // sends meanwhile raises a read event of its own.
    ASSERT_TRUE(ReadWithinAhead(QStringLiteral("malformed all negative_body"), [this] {
        LeaveWaiting({QStringLiteral("notify all 1 behind")});
        window->ClntSocketRead();
        // Taken all the same: the socket would raise the event again and again.
        EXPECT_EQ(window->ClntSocket->ReceiveLength(), 0);
    }));
    const QString lines = NotificationsWindow->Lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QLatin1String("ahead")));
    EXPECT_FALSE(lines.contains(QLatin1String("behind"))) << lines.toStdString();
    EXPECT_EQ(boxes.filter(QStringLiteral("NETWORK ERROR|")).size(), 1)
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(NUQ_IsOnline());
}

// A new connection opened while a handler runs (the setup dialog confirmed
// during the start-up loading reconnects at once) leaves what the old one
// sent behind: it is neither handled as if the new server had sent it nor,
// when it was malformed, the end of the new session, which loads as usual.
class ReconnectWhileHandling : public WaitingMessages
{
protected:
    // One read of "ahead" and `behind`; the handler of "ahead" reconnects
    // and, when asked, waits until the new connection is open.
    void Run(const QString &behind, bool waitForOpen)
    {
        ASSERT_TRUE(ReadWithinAhead(behind, [&] {
            LoadingStage = 1; // still loading: Connect starts over
            window->Connect();
            if (waitForOpen) {
                EXPECT_TRUE(WaitFor([&] { return window->ClntSocket->Connected(); }));
            }
        }));
        EXPECT_TRUE(WaitFor([] { return NUQ_IsOnline(); }));
        EXPECT_TRUE(boxes.filter(QStringLiteral("NETWORK ERROR|")).isEmpty())
            << boxes.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(ReconnectWhileHandling, WhatTheEndedConnectionSentIsDropped)
{
    Run(QStringLiteral("notify all 1 behind"), false);
    EXPECT_FALSE(
        NotificationsWindow->Lines().join(QLatin1Char('\n')).contains(QLatin1String("behind")));
}

TEST_F(ReconnectWhileHandling, AMalformedMessageOfTheEndedConnectionLeavesTheNewOneOpen)
{
    Run(QStringLiteral("malformed all negative_body"), true);
}
