// Closing a session against the test server: asking, waiting for pending
// requests in the progress window, and closes that arrive meanwhile.

#include "online_fixture.h"

#include "tessaly/widgets/progress_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QWindow>

namespace {

class CloseSessionTest : public OnlineTest
{
protected:
    bool Online()
    {
        Build();
        window->show();
        return ConnectAndLoad();
    }
    // Answers the closing question with `reply` and records that it was asked.
    void AnswerQuestion(int reply, const std::function<void()> &whileOpen = {})
    {
        answer = [=, this](const QString &, const QString &caption, unsigned) {
            if (caption == QLatin1String("Connection")) {
                if (whileOpen)
                    whileOpen();
                return reply;
            }
            return platform::IDOK;
        };
    }
    // Request-done messages the server sent for requests of a kind.
    int DoneSent(int kind) const
    {
        int n = 0;
        for (const QJsonObject &m : LogMessages())
            if (m.value(QLatin1String("dir")).toString() == QLatin1String("out") &&
                m.value(QLatin1String("code")).toInt() == 14 &&
                m.value(QLatin1String("param")).toInt() == kind)
                ++n;
        return n;
    }
    QStringList BoxesWith(const char *caption) const
    {
        return boxes.filter(QString::fromLatin1(caption) + QLatin1Char('|'));
    }
    void SendOrdersQueries(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_NE(window->SendQuery(OrdersBaseQuery + " and JUBNETRECORDID='1'", 7), 0);
    }
    // Online with one orders query the server never answers, then the
    // session closed with `kind` and the closing question answered Yes.
    void CloseWithAQueryUnanswered(int kind)
    {
        StartPeer({QStringLiteral("--fault"), QStringLiteral("withhold=7")});
        ASSERT_TRUE(Online());
        SendOrdersQueries(1);
        AnswerQuestion(platform::IDYES);
        window->CloseSession(kind);
    }
};

TEST_F(CloseSessionTest, EndSessionAnsweredNoChangesNothing)
{
    StartPeer();
    ASSERT_TRUE(Online());
    AnswerQuestion(platform::IDNO);
    window->CloseSession(1);
    ASSERT_EQ(BoxesWith("Connection").size(), 1);
    EXPECT_EQ(BoxesWith("Connection").at(0).toStdString(),
              "Connection|Do you want to close connection ?|36");
    EXPECT_TRUE(NUQ_IsOnline());
    EXPECT_FALSE(window->CloseSessionRunning);
}

TEST_F(CloseSessionTest, EndCommandWhileOnlineAsksAndClosesOnYes)
{
    StartPeer();
    for (const int reply : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(reply);
        ASSERT_TRUE(NUQ_IsOnline() || Online());
        QAction *end = window->Command("mmEnd");
        ASSERT_TRUE(end->isEnabled());
        boxes.clear();
        AnswerQuestion(reply);
        end->trigger();
        EXPECT_EQ(BoxesWith("Connection"),
                  QStringList{QStringLiteral("Connection|Do you want to close connection ?|36")});
        EXPECT_EQ(NUQ_IsOnline(), reply == platform::IDNO);
    }
    EXPECT_FALSE(window->Command("mmEnd")->isEnabled()) << "nothing left to end";
}

TEST_F(CloseSessionTest, YesWaitsForPendingRequestsThenCloses)
{
    StartPeer();
    ASSERT_TRUE(Online());
    ASSERT_TRUE(peer.Command(QStringLiteral("set delay_ms 300")).startsWith("OK"));
    SendOrdersQueries(2);
    ASSERT_EQ(PendingQueriesCount, 2);
    AnswerQuestion(platform::IDYES);
    window->CloseSession(1);

    ASSERT_FALSE(window->CloseWaitForm.isNull()) << "the progress window waits";
    EXPECT_TRUE(window->CloseWaitForm->isVisible());
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(window->CloseWaitForm->btCancel->isEnabled());

    ASSERT_TRUE(WaitFor([&] { return CurrentUserId == 0 && window->CloseWaitForm.isNull(); }));
    EXPECT_EQ(DoneSent(7), 2) << "both answers arrived before the close";
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->isVisible()) << "End session does not end the program";
    EXPECT_EQ(PendingQueriesCount, 0);
    EXPECT_TRUE(BoxesWith("ERROR").isEmpty());
}

TEST_F(CloseSessionTest, CancelInTheProgressWindowClosesAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(CloseWithAQueryUnanswered(1));
    ASSERT_FALSE(window->CloseWaitForm.isNull());
    window->CloseWaitForm->btCancel->click();
    ASSERT_TRUE(WaitFor([&] { return CurrentUserId == 0 && window->CloseWaitForm.isNull(); }));
    EXPECT_EQ(PendingQueriesCount, 0);
    EXPECT_TRUE(window->isEnabled());
}

// The close box of the main window, as the window system delivers it: to the
// window, not through the program's own close(). True when it was accepted.
bool CloseBox(QWidget &window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window.windowHandle(), &close);
    return close.isAccepted();
}

// The wait holds the main window disabled, yet a window manager still offers
// its close box: a click there neither ends the program nor comes back, once
// the session has closed, as a question about a connection that is gone.
TEST_F(CloseSessionTest, TheCloseBoxDuringTheWaitDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(CloseWithAQueryUnanswered(1));
    ASSERT_FALSE(window->CloseWaitForm.isNull());

    EXPECT_FALSE(CloseBox(*window));
    EXPECT_TRUE(window->CloseWaitForm->isVisible()) << "the wait goes on";
    window->CloseWaitForm->btCancel->click();
    ASSERT_TRUE(WaitFor([&] { return CurrentUserId == 0 && window->CloseWaitForm.isNull(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(BoxesWith("Connection").size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->isVisible()) << "End session does not end the program";
    EXPECT_FALSE(window->CloseDeferred);
}

TEST_F(CloseSessionTest, CloseAndExitSurvivesAConnectionDroppedDuringTheWait)
{
    ASSERT_NO_FATAL_FAILURE(CloseWithAQueryUnanswered(2));
    ASSERT_EQ(BoxesWith("Connection").size(), 1);
    EXPECT_EQ(BoxesWith("Connection").at(0).toStdString(),
              "Connection|Do you want to close connection\nand exit program ?|36");
    ASSERT_FALSE(window->CloseWaitForm.isNull());

    // The server goes away while the client waits for its answer.
    ASSERT_TRUE(peer.Command(QStringLiteral("set close_after 1")).startsWith("OK"));
    ASSERT_TRUE(peer.Command(QStringLiteral("notify all 7 bye")).startsWith("OK"));
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }))
        << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CurrentUserId, 0);
    EXPECT_TRUE(BoxesWith("ERROR").isEmpty()) << "the user asked to close: no interruption box";
}

TEST_F(CloseSessionTest, ADisconnectDuringTheQuestionIsHandledAfterIt)
{
    struct Case
    {
        const char *name;
        int reply;
        bool interruptionBox;
    };
    const Case cases[] = {
        {"answered no: the disconnect closes with its report", platform::IDNO, true},
        {"answered yes: closed as asked, nothing more", platform::IDYES, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartPeer();
        ASSERT_TRUE(Online());
        boxes.clear();
        // The disconnect event arrives while the box is open: a second close
        // inside the first.
        AnswerQuestion(c.reply, [this] { window->CloseSession(4); });
        window->CloseSession(1);
        EXPECT_EQ(CurrentUserId, 0);
        EXPECT_FALSE(window->CloseSessionRunning);
        EXPECT_FALSE(window->CloseDeferred);
        EXPECT_EQ(BoxesWith("ERROR").size(), c.interruptionBox ? 1 : 0)
            << boxes.join(QLatin1Char('\n')).toStdString();
        window.reset();
        peer.Stop();
    }
}

} // namespace
