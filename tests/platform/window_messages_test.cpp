/*
 * Tests WindowMessageEvent messages posted, found, removed and sent to QObjects. Window records
 * every message it receives, and it does its work only when FindNextMessage finds no identical
 * message still waiting, so a burst is worked once. Cross-thread sends are checked with the main
 * thread pumping, not pumping, or destroying the receiver. drain pumps the event loop so that
 * queued messages reach their receivers before the checks.
 */
#include "platform/window_messages.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using platform::WindowMessageEvent;

namespace {

// Two distinct message numbers for the tests.
constexpr int Arrange = 1124;
constexpr int Layout = 1424;

// A window that does its work for a message only when no identical one is
// still waiting, the way the main window coalesces its notifications.
class Window : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != WindowMessageEvent::EventType())
            return QObject::event(event);
        const auto *message = static_cast<WindowMessageEvent *>(event);
        Seen.emplace_back(message->Message, message->WParam);
        // An identical message has the same number, wParam and lParam; only the last of a burst
        // finds none after it.
        if (!platform::FindNextMessage(this, message->Message, message->WParam, message->LParam))
            Worked.push_back(message->LParam);
        return true;
    }

    // Seen keeps number and wParam of each delivery; Worked keeps the lParam of each delivery that
    // did the work.
    std::vector<std::pair<int, std::intptr_t>> Seen;
    std::vector<std::intptr_t> Worked;
};

void drain()
{
    // Several passes deliver messages that handlers queue while earlier ones are handled.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(WindowMessages, ABurstOfIdenticalMessagesDoesTheWorkOnceWithTheLast)
{
    Window window;
    for (int i = 0; i < 5; ++i)
        platform::PostWindowMessage(&window, Arrange, 4, 7);
    EXPECT_TRUE(platform::FindNextMessage(&window, Arrange, 4, 7));
    // A match needs the same lParam and the same number.
    EXPECT_FALSE(platform::FindNextMessage(&window, Arrange, 4, 8)); // other lParam
    EXPECT_FALSE(platform::FindNextMessage(&window, Layout, 4, 7));  // other number
    drain();
    EXPECT_EQ(window.Seen.size(), 5u);
    EXPECT_EQ(window.Worked, std::vector<std::intptr_t>{7});
    // Delivery takes messages off the queue.
    EXPECT_FALSE(platform::FindNextMessage(&window, Arrange, 4, 7));
}

TEST(WindowMessages, OnlyTheFirstWaitingMessageOfANumberCounts)
{
    Window window;
    Window other;
    platform::PostWindowMessage(&window, Arrange, 2, 0);
    platform::PostWindowMessage(&window, Arrange, 4, 0);
    platform::PostWindowMessage(&other, Arrange, 4, 0);
    // Only the first waiting message of a number is compared, so the wParam 2 message hides the
    // wParam 4 one. The other receiver's queue is looked at on its own.
    EXPECT_FALSE(platform::FindNextMessage(&window, Arrange, 4, 0));
    EXPECT_TRUE(platform::FindNextMessage(&window, Arrange, 2, 0));
    EXPECT_TRUE(platform::FindNextMessage(&other, Arrange, 4, 0));
    drain();
}

TEST(WindowMessages, RemovedMessagesAreNeverDelivered)
{
    Window window;
    platform::PostWindowMessage(&window, Layout, 0, 0);
    platform::PostWindowMessage(&window, Layout, 9, 0);
    platform::PostWindowMessage(&window, Layout, 0, 1);
    // The removal matches number and wParam whatever the lParam, so it takes (0,0) and (0,1) and
    // returns 2.
    EXPECT_EQ(platform::RemoveWindowMessages(&window, Layout, 0), 2);
    drain();
    EXPECT_EQ(window.Seen, (std::vector<std::pair<int, std::intptr_t>>{{Layout, 9}}));
}

TEST(WindowMessages, MessagesOfADestroyedWindowAreDroppedAndForgotten)
{
    auto window = std::make_unique<Window>();
    const QObject *address = window.get();
    platform::PostWindowMessage(window.get(), Arrange, 4, 0);
    window.reset();
    // The old address is now only a key, and nothing is pending under it any more.
    EXPECT_FALSE(platform::FindNextMessage(address, Arrange, 4, 0));
    drain();
}

TEST(WindowMessages, SendFromAnotherThreadReturnsOnceTheWindowHandledIt)
{
    Window window;
    // -1 means the send has not yet returned.
    std::atomic<int> result = -1;
    std::thread sender(
        [&] { result = platform::SendWindowMessage(&window, 1224, -1, 0, nullptr) ? 1 : 0; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The main thread pumps so that the message can be handled; the deadline bounds the loop.
    while (result == -1 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    sender.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(window.Seen, (std::vector<std::pair<int, std::intptr_t>>{{1224, -1}}));
}

TEST(WindowMessages, SendOnTheWindowsOwnThreadIsDeliveredAtOnce)
{
    Window window;
    // On the receiver's own thread the message is handled before the call returns.
    EXPECT_TRUE(platform::SendWindowMessage(&window, 1224, 1, 1, nullptr));
    EXPECT_EQ(window.Seen.size(), 1u);
}

TEST(WindowMessages, AbandonedSendReturnsFalseAndIsNeverDelivered)
{
    Window window;
    std::atomic<bool> stop = false;
    std::atomic<int> result = -1;
    std::thread sender([&] {
        result =
            platform::SendWindowMessage(&window, 1224, -1, 0, [&] { return stop.load(); }) ? 1 : 0;
    });
    // This thread does not pump: the sender waits until it is told to give up.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // No pumping here, so after 30 ms the sender is still waiting.
    EXPECT_EQ(result, -1);
    stop = true;
    sender.join();
    EXPECT_EQ(result, 0);
    drain();
    // An abandoned send is withdrawn from the queue and never handled.
    EXPECT_TRUE(window.Seen.empty());
}

TEST(WindowMessages, SendToAWindowDestroyedBeforeHandlingReturnsFalse)
{
    auto window = std::make_unique<Window>();
    Window *receiver = window.get();
    std::atomic<int> result = -1;
    std::thread sender([&result, receiver] {
        result = platform::SendWindowMessage(receiver, 1224, -1, 0, nullptr) ? 1 : 0;
    });
    // It waits until the send is queued, then destroys the receiver before any pumping.
    while (!platform::FindNextMessage(receiver, 1224, -1, 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    window.reset();
    sender.join();
    EXPECT_EQ(result, 0);
}

TEST(WindowMessages, ProcessMessagesHandlesWhatIsPendingWithoutWaiting)
{
    Window window;
    platform::PostWindowMessage(&window, Arrange, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    // The first call handles the pending message; the second has nothing to handle and must not
    // block.
    platform::AProcessMessages();
    platform::AProcessMessages(); // nothing left: returns at once
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(window.Seen.size(), 1u);
}
