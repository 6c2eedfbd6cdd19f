/*
 * Drives a ClientSocket against a loopback peer through its callback hooks, pumping the Qt event
 * loop with PumpUntil so that connect, read, disconnect and error events can arrive. EventLog
 * installs all four handlers on one socket and turns each event into a string, so a test compares
 * the whole event sequence with an expected list. The tests pin down that failures either make
 * Open return false with no event or raise exactly one event, that Close reports its disconnect at
 * once while Deactivate stays silent, and how SendBuf, ReceiveBuf and ReadyLength report byte
 * counts.
 */
#include "platform/client_socket.h"

#include "support/loopback_peer.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using platform::ClientSocket;

namespace {

// Records the events of one socket in the order they came.
struct EventLog
{
    // Every handler captures this, so the socket's callbacks write into this object; it must stay
    // at its address while the socket can still fire them.
    explicit EventLog(ClientSocket &socket)
    {
        socket.OnConnect = [this](ClientSocket &) { Events.push_back("connect"); };
        socket.OnDisconnect = [this](ClientSocket &) { Events.push_back("disconnect"); };
        socket.OnError = [this](ClientSocket &, ClientSocket::ErrorEvent event, int code) {
            // Any error kind other than Connect or Send is logged as "other error", which the
            // SendBuf test accepts as one of the ways a broken connection may be reported.
            Events.push_back(event == ClientSocket::ErrorEvent::Connect ? "connect error"
                             : event == ClientSocket::ErrorEvent::Send  ? "send error"
                                                                        : "other error");
            LastErrorCode = code;
        };
        socket.OnRead = [this](ClientSocket &s) {
            char buffer[256];
            // Taken before ReceiveBuf drains the data, so the logged number is what was waiting
            // when the event fired, e.g. "read 5" after the peer sends "hello".
            const int waiting = s.ReceiveLength();
            const int got = s.ReceiveBuf(buffer, sizeof(buffer));
            // A result of zero or below appends nothing, but the read event is still logged.
            if (got > 0)
                Received.append(buffer, static_cast<std::size_t>(got));
            Events.push_back("read " + std::to_string(waiting));
        };
    }

    std::vector<std::string> Events;
    std::string Received;
    int LastErrorCode = 0;
};

} // namespace

TEST(ClientSocket, ConnectsReadsOnTheEventLoopAndReportsThePeersClose)
{
    link_test::LoopbackListener listener;
    ClientSocket socket;
    EventLog log(socket);
    socket.SetHost("localhost"); // resolved by name
    socket.SetPort(listener.Port());
    // Open returning true only means the attempt started; the connect event comes later from the
    // loop, hence the PumpUntil.
    ASSERT_TRUE(socket.Open());
    EXPECT_TRUE(socket.Active());
    ASSERT_TRUE(link_test::PumpUntil([&] { return !log.Events.empty(); }));
    EXPECT_EQ(log.Events, std::vector<std::string>{"connect"});
    EXPECT_TRUE(socket.Connected());

    // Accepting after the connect event works because the handshake completes against the listen
    // backlog before accept is called.
    link_test::Fd peer = listener.Accept();
    ASSERT_GE(peer.get(), 0);
    ASSERT_EQ(::send(peer.get(), "hello", 5, 0), 5);
    ASSERT_TRUE(link_test::PumpUntil([&] { return log.Received == "hello"; }));
    EXPECT_EQ(log.Events.back(), "read 5");

    // Closing the peer's end gives the socket end of stream, which must end in one disconnect and
    // an inactive socket.
    peer.reset();
    ASSERT_TRUE(link_test::PumpUntil([&] { return log.Events.back() == "disconnect"; }));
    EXPECT_FALSE(socket.Active());
    // A predicate that is never true just pumps for a fixed time so that any stray late event
    // would show up; the log must stay at connect, read 5, disconnect.
    link_test::PumpUntil([] { return false; }, 30);
    EXPECT_EQ(log.Events.size(), 3u); // one disconnect, nothing after it
    EXPECT_EQ(socket.SendBuf("x", 1), -1);
}

TEST(ClientSocket, RefusedConnectionIsAConnectErrorAndLeavesTheSocketInactive)
{
    // The port comes from a listener destroyed at the end of this block, so nothing listens on it
    // when the socket connects.
    int port = 0;
    {
        link_test::LoopbackListener gone;
        port = gone.Port();
    }
    ClientSocket socket;
    EventLog log(socket);
    socket.SetAddress("127.0.0.1");
    socket.SetPort(port);
    ASSERT_TRUE(socket.Open());
    ASSERT_TRUE(link_test::PumpUntil([&] { return !log.Events.empty(); }));
    EXPECT_EQ(log.Events, std::vector<std::string>{"connect error"});
    // The code handed to OnError is the errno value of the failed connect.
    EXPECT_EQ(log.LastErrorCode, ECONNREFUSED);
    EXPECT_FALSE(socket.Active());
}

TEST(ClientSocket, OpenFailsWithoutEventsWhenTheAddressCannotBeResolved)
{
    struct Case
    {
        const char *host;
        const char *address;
        int port;
    };
    // Each case fails before any connection is tried: no host and no address, an address that is
    // not numeric, and a port above 65535.
    const Case cases[] = {
        {"", "", 8025},
        {"localhost", "not.a.numeric.address", 8025},
        {"localhost", "", 70000},
    };
    for (const Case &c : cases) {
        ClientSocket socket;
        EventLog log(socket);
        socket.SetHost(c.host);
        socket.SetAddress(c.address);
        socket.SetPort(c.port);
        EXPECT_FALSE(socket.Open()) << c.host << " / " << c.address << " / " << c.port;
        EXPECT_FALSE(socket.Active());
        // Pumping afterwards confirms that no deferred event follows the failed Open.
        link_test::PumpUntil([] { return false; }, 20);
        EXPECT_TRUE(log.Events.empty());
    }
}

TEST(ClientSocket, CloseReportsTheDisconnectAtOnceWhileDeactivateReportsNothing)
{
    for (const bool deactivate : {false, true}) {
        link_test::ConnectedSocket link;
        ASSERT_TRUE(link.Ok());
        EventLog log(link.Socket);
        // Data and the peer's close are already waiting when the socket closes:
        // none of it may surface afterwards.
        ::send(link.Peer.get(), "late", 4, 0);
        link.Peer.reset();
        if (deactivate)
            link.Socket.Deactivate();
        else
            link.Socket.Close();
        const std::vector<std::string> expected =
            deactivate ? std::vector<std::string>{} : std::vector<std::string>{"disconnect"};
        // Checked before any pumping, so Close must fire its disconnect synchronously, and neither
        // call may later deliver the queued "late" bytes or the peer's close.
        EXPECT_EQ(log.Events, expected);
        EXPECT_FALSE(link.Socket.Active());
        link_test::PumpUntil([] { return false; }, 30);
        EXPECT_EQ(log.Events, expected) << (deactivate ? "Deactivate" : "Close");
        EXPECT_EQ(link.Socket.SendBuf("x", 1), -1);
        // Even a zero-length read returns -1 once closed, so the result depends on the socket's
        // state, not on the buffer.
        EXPECT_EQ(link.Socket.ReceiveBuf(nullptr, 0), -1);
    }
}

TEST(ClientSocket, SendBufReportsAFullBufferAsZeroAndABrokenConnectionOnce)
{
    link_test::ConnectedSocket link(4096);
    ASSERT_TRUE(link.Ok());
    EventLog log(link.Socket);
    const int small = 4096;
    ::setsockopt(link.Socket.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));

    // 64 KiB chunks are sent until SendBuf returns 0 instead of a byte count; 0 means the kernel
    // buffers are full, not that the connection failed.
    std::vector<char> chunk(65536, 'z');
    int result = 1;
    for (int i = 0; i < 1000 && result > 0; ++i)
        result = link.Socket.SendBuf(chunk.data(), static_cast<int>(chunk.size()));
    EXPECT_EQ(result, 0); // the peer does not read: the buffers filled up

    // The peer goes away with unread data: the connection is reset.
    link.Peer.reset();
    result = 0;
    // The reset may take several small sends to surface, so sending repeats until -1 comes back.
    for (int i = 0; i < 1000 && result >= 0; ++i)
        result = link.Socket.SendBuf(chunk.data(), 16);
    EXPECT_EQ(result, -1);
    // Once broken, every later send keeps returning -1.
    EXPECT_EQ(link.Socket.SendBuf(chunk.data(), 16), -1);

    ASSERT_TRUE(link_test::PumpUntil([&] { return !link.Socket.Active(); }));
    link_test::PumpUntil([] { return false; }, 30);
    // One end of the connection is reported: by the reader or by the writer.
    ASSERT_EQ(log.Events.size(), 1u);
    EXPECT_TRUE(log.Events[0] == "send error" || log.Events[0] == "other error" ||
                log.Events[0] == "disconnect")
        << log.Events[0];
}

TEST(ClientSocket, AReadIntoTwoPlacesFillsTheFirstThenTheSecond)
{
    link_test::LoopbackListener listener;
    ClientSocket socket;
    socket.SetAddress("127.0.0.1");
    socket.SetPort(listener.Port());
    ASSERT_TRUE(socket.Open());
    ASSERT_TRUE(link_test::PumpUntil([&] { return socket.Connected(); }));
    link_test::Fd peer = listener.Accept();
    ASSERT_GE(peer.get(), 0);

    // While its handler runs the read event says how much was waiting; not
    // after it.
    std::string head(4, '.');
    std::string rest(10, '.');
    int ready = -1;
    int got = -1;
    // The two-buffer ReceiveBuf fills the 4-byte place first, then up to 10 bytes of the second.
    socket.OnRead = [&](ClientSocket &s) {
        ready = s.ReadyLength();
        got = s.ReceiveBuf(head.data(), 4, rest.data(), 10);
    };
    ASSERT_EQ(::send(peer.get(), "headbody", 8, 0), 8);
    ASSERT_TRUE(link_test::PumpUntil([&] { return got >= 0; }));
    // Tracing "headbody": ready and got are 8, head takes "head", rest takes "body" and keeps its
    // last six dots untouched.
    EXPECT_EQ(ready, 8);
    EXPECT_EQ(got, 8);
    EXPECT_EQ(head, "head");
    EXPECT_EQ(rest, "body......");
    EXPECT_EQ(socket.ReadyLength(), 0);
    socket.OnRead = nullptr;
    // With the socket still open and nothing waiting, the read returns 0 rather than the -1 a
    // closed socket gives.
    EXPECT_EQ(socket.ReceiveBuf(head.data(), 4, rest.data(), 10), 0); // nothing waiting
}

TEST(ClientSocket, BytesThatCameWhileAReadWasHandledAreReadBeforeTheLoopRunsOn)
{
    // The first handler queues work for the loop and lets the peer send
    // more; that comes in a second read event before the loop runs the work.
    // A handler that ends the connection gets no further read event, nor one
    // that stops listening (the bytes left are then read and dropped).
    enum class Then { StayOpen, Close, StopListening };
    struct Case
    {
        Then then;
        const char *name;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {Then::StayOpen, "left open", {"read one", "read two", "loop"}},
        {Then::Close, "closed in the handler", {"read one", "loop"}},
        {Then::StopListening, "listener removed in the handler", {"read one", "loop"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        link_test::ConnectedSocket open;
        ASSERT_TRUE(open.Ok());
        ClientSocket &socket = open.Socket;
        std::vector<std::string> events;
        socket.OnRead = [&](ClientSocket &s) {
            char buffer[16] = {};
            const int got = s.ReceiveBuf(buffer, sizeof(buffer) - 1);
            // One byte of the buffer is held back, so at most 15 bytes are read and the buffer
            // stays terminated.
            events.push_back("read " + std::string(buffer, got > 0 ? got : 0));
            // Only the first event queues the loop work and sends "two"; later events just log.
            if (events.size() != 1)
                return;
            // A zero-delay timer runs on the loop's next pass, so "loop" marks when control went
            // back to the loop.
            QTimer::singleShot(0, [&] { events.push_back("loop"); });
            ASSERT_EQ(::send(open.Peer.get(), "two", 3, 0), 3);
            // Waited for without the loop, which would run the queued work.
            for (int wait = 0; wait < 2000 && s.ReceiveLength() < 3; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(s.ReceiveLength(), 3);
            if (c.then == Then::Close)
                s.Close();
            else if (c.then == Then::StopListening)
                s.OnRead = nullptr; // last: this closure ends here
        };
        ASSERT_EQ(::send(open.Peer.get(), "one", 3, 0), 3);
        // Waits for the expected number of events and for no bytes left waiting, so the dropped
        // "two" in the last two cases is already consumed.
        ASSERT_TRUE(link_test::PumpUntil(
            [&] { return events.size() >= c.events.size() && socket.ReceiveLength() == 0; }));
        EXPECT_EQ(events, c.events);
        // Cleared before events and open go out of scope, since the handler captures both by
        // reference.
        socket.OnRead = nullptr;
    }
}
