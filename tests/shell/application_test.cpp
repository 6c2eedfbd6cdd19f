// The application object: what escapes an event handler or a slot is
// reported and the event loop goes on.

#include "tessaly/common/global_error.h"
#include "tessaly/shell/application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Throws from its event handler for every posted user event.
class ThrowingReceiver : public QObject
{
public:
    // QEvent::User throws a std::exception carrying a message. User + 1 throws a plain int, which
    // has no message, so its report must use the generic text.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        if (event->type() == QEvent::User + 1)
            throw 42;
        return QObject::event(event);
    }
};

// The report carries the message and names no operation ("Class::Method").
bool Says(const std::string &report, const char *message)
{
    // The "::" check rejects a report that puts an operation name in front of the message.
    return report.find(message) != std::string::npos && report.find("::") == std::string::npos;
}

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each report is appended in the order it arrives, so the tests can index the vector.
        AOnGlobalError = [this](const std::string &report) { reports.push_back(report); };
    }
    // The hook is global, so it is reset here. Otherwise a later report would push into a
    // destroyed fixture's vector.
    void TearDown() override { AOnGlobalError = nullptr; }

    std::vector<std::string> reports;
};

TEST_F(ApplicationTest, ProgramRunsUnderItsOwnApplicationObject)
{
    // A successful cast shows that the running instance is the program's own application class,
    // the object that handles the escaping exceptions below.
    EXPECT_NE(qobject_cast<TOrvCApplication *>(QCoreApplication::instance()), nullptr);
}

TEST_F(ApplicationTest, ExceptionFromAnEventHandlerIsReportedAndTheLoopGoesOn)
{
    ThrowingReceiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&receiver, new QEvent(static_cast<QEvent::Type>(QEvent::User + 1)));
    bool later = false;
    QTimer::singleShot(0, [&later] { later = true; });
    // Two passes let events queued during the first pass, such as the zero-length timer, be
    // delivered after both failing events.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    ASSERT_EQ(reports.size(), 2u);
    // The message alone, no operation name with it.
    EXPECT_TRUE(Says(reports[0], "handler failed")) << reports[0];
    EXPECT_TRUE(Says(reports[1], "Unknown error")) << reports[1];
    EXPECT_TRUE(later) << "events after the failing ones are still delivered";
}

TEST_F(ApplicationTest, ExceptionFromAQueuedSlotIsReported)
{
    QObject sender;
    QObject::connect(
        &sender, &QObject::objectNameChanged, &sender,
        [](const QString &) { throw std::runtime_error("slot failed"); }, Qt::QueuedConnection);
    // Renaming emits objectNameChanged. The connection is queued, so the throwing slot runs inside
    // processEvents rather than in this call.
    sender.setObjectName(QStringLiteral("x"));
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(Says(reports[0], "slot failed")) << reports[0];
}

TEST_F(ApplicationTest, FailingReportIsSwallowed)
{
    // The reporting hook itself throws here. The test only passes if processEvents returns,
    // because an escaping exception would fail it.
    AOnGlobalError = [](const std::string &) { throw std::runtime_error("log full"); };
    ThrowingReceiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    SUCCEED() << "nothing left the event loop";
}

} // namespace
