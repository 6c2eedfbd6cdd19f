/*
 * Tests the send thread, which writes queued buffers to a socket on its own thread and reports
 * each failed message to an owner object by posting a window message. The Owner records the WParam
 * of every such message and may run an answer inside the event handler, so notices arrive only
 * when events are processed. The tests cover a large write against a small send buffer and a slow
 * reader, a closed socket reporting each queued message, the owner clearing the queue from its
 * answer, and destruction during a stalled write or while a notice is pending. They also check the
 * exact bytes NUQ_SendNetMessage puts on the wire. Push and Resume are called in either order, and
 * messages pushed before Resume are still sent or reported.
 */
#include "tessaly/link/send_thread.h"

#include "platform/window_messages.h"
#include "support/loopback_peer.h"
#include "tessaly/link/session_globals.h"

#include <QObject>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The message number given to the send thread. Owner records only window messages carrying it.
constexpr int NotifyMessage = 1224;

// Stands in for the main window: records the send thread's failure notices
// and runs an optional answer to each.
class Owner : public QObject
{
public:
    // Non-window events go to the base handler. Window messages with any other number are
    // swallowed and not recorded.
    bool event(QEvent *event) override
    {
        if (event->type() != platform::WindowMessageEvent::EventType())
            return QObject::event(event);
        const auto *message = static_cast<platform::WindowMessageEvent *>(event);
        if (message->Message == NotifyMessage) {
            Notices.push_back(message->WParam);
            if (Answer)
                Answer();
        }
        return true;
    }

    std::vector<std::intptr_t> Notices;
    std::function<void()> Answer;
};

// Byte i is (7 * i + seed) mod 256. For seed 1, that gives 1, 8, 15, and so on, so any reordered
// or lost chunk changes the bytes.
std::unique_ptr<_NetBufItem> patternItem(std::int32_t length, std::uint8_t seed)
{
    auto bytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7 + seed) & 0xFF);
    return std::make_unique<_NetBufItem>(std::move(bytes), length);
}

// The same pattern as a vector, for comparing with what the peer received.
std::vector<std::uint8_t> patternBytes(std::int32_t length, std::uint8_t seed)
{
    auto item = patternItem(length, seed);
    return std::vector<std::uint8_t>(item->Data, item->Data + length);
}

// Short pauses and waits, so that the failure paths run in test time.
SendThreadTiming quickTiming()
{
    SendThreadTiming timing;
    timing.BusyPause = std::chrono::milliseconds(2);
    timing.DestroyWaitMs = 200;
    return timing;
}

} // namespace

TEST(OrvClientSendTh, LargeMessageArrivesWholeAndInOrderBehindASmallBufferAndASlowReader)
{
    link_test::ConnectedSocket link(4096);
    ASSERT_TRUE(link.Ok());
    // A 4096-byte send buffer forces the 100000-byte message into many partial writes.
    const int small = 4096;
    ::setsockopt(link.Socket.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));

    Owner owner;
    OrvClientSendTh thread(&owner, NotifyMessage, &link.Socket);
    thread.Resume();
    thread.Push(patternItem(100000, 1));
    thread.Push(patternItem(300, 2));

    // The reader takes small bites with pauses, so the writer meets a full
    // buffer again and again.
    std::vector<std::uint8_t> received;
    std::thread reader([&] {
        std::uint8_t chunk[1500];
        // 100300 is both messages together: 100000 + 300.
        while (received.size() < 100300) {
            pollfd ready{link.Peer.get(), POLLIN, 0};
            // A 5 s poll timeout ends the reader instead of hanging, and the size assertion then
            // fails.
            if (::poll(&ready, 1, 5000) <= 0)
                break;
            const ssize_t got = ::recv(link.Peer.get(), chunk, sizeof(chunk), 0);
            if (got <= 0)
                break;
            received.insert(received.end(), chunk, chunk + got);
            // The pause lets the send buffer fill again between reads.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    reader.join();

    std::vector<std::uint8_t> expected = patternBytes(100000, 1);
    const auto second = patternBytes(300, 2);
    expected.insert(expected.end(), second.begin(), second.end());
    ASSERT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    // Delivers any posted notices, so an empty Notices list really means none were sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.Notices.empty());
    EXPECT_EQ(thread.QueueCount(), 0);
}

TEST(OrvClientSendTh, WithTheSocketClosedEveryMessageIsReportedOnceAndFreed)
{
    platform::ClientSocket closed;
    Owner owner;
    OrvClientSendTh thread(&owner, NotifyMessage, &closed);
    // The messages are pushed before Resume, so all three are queued when the thread starts
    // against the closed socket.
    for (int i = 0; i < 3; ++i)
        thread.Push(patternItem(64, static_cast<std::uint8_t>(i)));
    thread.Resume();

    ASSERT_TRUE(link_test::PumpUntil([&] { return owner.Notices.size() >= 3; }));
    // Pumps for 50 ms with a predicate that never holds, so any extra notice would show up in
    // Notices.
    link_test::PumpUntil([] { return false; }, 50); // nothing more may come
    EXPECT_EQ(owner.Notices, (std::vector<std::intptr_t>{-1, -1, -1}));
    EXPECT_EQ(thread.QueueCount(), 0);
}

TEST(OrvClientSendTh, OwnerMayClearTheQueueFromInsideItsAnswer)
{
    platform::ClientSocket closed;
    Owner owner;
    OrvClientSendTh thread(&owner, NotifyMessage, &closed);
    // The answer runs on the first notice and empties the queue. The other two messages are then
    // dropped without notices, so exactly one is expected.
    owner.Answer = [&thread] { thread.ClearQueue(); };
    for (int i = 0; i < 3; ++i)
        thread.Push(patternItem(64, static_cast<std::uint8_t>(i)));
    thread.Resume();

    ASSERT_TRUE(link_test::PumpUntil([&] { return !owner.Notices.empty(); }));
    link_test::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(owner.Notices.size(), 1u);
    EXPECT_EQ(thread.QueueCount(), 0);
}

TEST(OrvClientSendTh, DestructionWhileAWriteIsStalledEndsWithinTheWaits)
{
    // Either the destructor meets a running thread, or the owner has already
    // terminated it and waited in vain, as the main window does at exit.
    for (const bool ownerWaitedFirst : {false, true}) {
        link_test::ConnectedSocket link(4096);
        ASSERT_TRUE(link.Ok());
        const int small = 4096;
        ::setsockopt(link.Socket.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));

        Owner owner;
        auto thread =
            std::make_unique<OrvClientSendTh>(&owner, NotifyMessage, &link.Socket, quickTiming());
        thread->Resume();
        // With a 4096-byte send buffer and a peer that never reads, the 8 MiB write blocks, and
        // the 64-byte message waits behind it.
        thread->Push(patternItem(8 * 1024 * 1024, 3)); // the peer never reads: the write stalls
        thread->Push(patternItem(64, 4));
        // Gives the thread time to enter the stalled write before termination or destruction.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ownerWaitedFirst) {
            // The test expects Terminate to return false and a 100 ms wait to time out while the
            // write is stalled.
            EXPECT_FALSE(thread->Terminate());
            EXPECT_EQ(thread->WaitFor(100), a_threads::WAIT_TIMEOUT);
        }

        const auto start = std::chrono::steady_clock::now();
        // Runs the destructor, and the time it takes is measured.
        thread.reset();
        const auto took = std::chrono::steady_clock::now() - start;

        // A few short waits and the write loop's last pause, instead of minutes.
        EXPECT_LT(took, std::chrono::seconds(10)) << ownerWaitedFirst;
        // The stalled write was ended by closing the socket.
        EXPECT_FALSE(link.Socket.Active()) << ownerWaitedFirst;
        QCoreApplication::processEvents();
        EXPECT_TRUE(owner.Notices.empty()); // a terminating thread's notice is abandoned
    }
}

TEST(OrvClientSendTh, DestructionWhileTheThreadWaitsForItsOwnerDoesNotDeadlock)
{
    platform::ClientSocket closed;
    Owner owner;
    auto thread = std::make_unique<OrvClientSendTh>(&owner, NotifyMessage, &closed, quickTiming());
    // Pushed before Resume, so the first write fails against the closed socket and a notice is
    // posted at once.
    thread->Push(patternItem(64, 5));
    thread->Resume();

    // The notice is queued for the owner, whose thread is not pumping: the
    // send thread now waits for an answer that only the event loop can give.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!platform::FindNextMessage(&owner, NotifyMessage, -1, 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(platform::FindNextMessage(&owner, NotifyMessage, -1, 0));

    thread.reset(); // must not wait for the owner
    // After destruction, the notice that was still queued for the owner is gone, so processing
    // events delivers nothing.
    EXPECT_FALSE(platform::FindNextMessage(&owner, NotifyMessage, -1, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.Notices.empty());
}

TEST(OrvClientSendTh, SendNetMessageDeliversTheDocumentedBytesToThePeer)
{
    link_test::ConnectedSocket link;
    ASSERT_TRUE(link.Ok());
    Owner owner;
    OrvClientSendTh thread(&owner, NotifyMessage, &link.Socket);
    thread.Resume();

    // These globals feed NUQ_SendNetMessage. They are reset afterwards so other tests start from
    // the defaults.
    ProtocolSignature = "1QR40";
    CurrentUserId = 5;
    RequestIdGenerator.Reset(0);
    SendThread = &thread;
    NetBufferList blocks;
    blocks.AddText("abc");
    // With the generator reset to 0, the two calls return 1 and 2, matching the request number
    // read back in the second header.
    const std::int32_t first = NUQ_SendNetMessage(1, 7, &blocks);
    const std::int32_t second = NUQ_SendNetMessage(0, 100, nullptr);
    SendThread = nullptr;
    CurrentUserId = 0;
    PendingQueriesCount = 0;
    RequestIdGenerator.Reset(0);

    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The first message is a 32-byte header plus an 8-byte body (a 4-byte length and "abc" with
    // its terminating zero). The second is a 32-byte header alone.
    const auto bytes = link_test::ReadExactly(link.Peer.get(), 40 + 32);
    ASSERT_EQ(bytes.size(), 72u);
    // After the first eight bytes come little-endian int32 fields, among them body length 8, the
    // user id 5 and param 7. The single block follows: length 4 and "abc" with its zero.
    const std::uint8_t abc[] = {'1', 'Q', 'R', '4', '0', 0, 0, 0, 8,   0,   0,   0, 1, 0,
                                0,   0,   1,   0,   0,   0, 5, 0, 0,   0,   1,   0, 0, 0,
                                7,   0,   0,   0,   4,   0, 0, 0, 'a', 'b', 'c', 0};
    EXPECT_EQ(std::memcmp(bytes.data(), abc, sizeof(abc)), 0);
    const _MessHeader keepAlive = _MessHeader::ReadFrom(bytes.data() + 40);
    EXPECT_EQ(keepAlive.RequestNumber, 2);
    EXPECT_EQ(keepAlive.BodyLength, 0);
    EXPECT_EQ(keepAlive.Param, 100);
}
