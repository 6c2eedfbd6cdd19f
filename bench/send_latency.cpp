// Time from NUQ_SendNetMessage on the main thread to the message's last byte
// arriving at a loopback peer: the send thread is idle before every request,
// so this measures how fast a push wakes it. Reports the median and the 99th
// percentile of the individual requests.

#include "platform/client_socket.h"
#include "platform/unique_handle.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/send_thread.h"
#include "tessaly/link/session_globals.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A connected client socket, its send thread and the peer's end of the
// connection, shared by every run of the benchmark.
struct Link
{
    // Binds a loopback listener with port zero so the kernel picks a free port. It then connects
    // the client socket to that port, accepts the peer's end and starts the send thread. Nothing
    // here stops on failure; Ready() reports whether the connection exists.
    Link()
    {
        Listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Listener.get(), reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::listen(Listener.get(), 1);
        // getsockname reads back the port the kernel chose, which SetPort passes to the client.
        socklen_t size = sizeof(address);
        ::getsockname(Listener.get(), reinterpret_cast<sockaddr *>(&address), &size);

        bool connected = false;
        Socket.OnConnect = [&connected](platform::ClientSocket &) { connected = true; };
        Socket.SetAddress("127.0.0.1");
        Socket.SetPort(ntohs(address.sin_port));
        Socket.Open();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The connection completes through Qt events, so the event loop is pumped in slices of at
        // most 5 ms until OnConnect fires or five seconds pass.
        while (!connected && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Peer.reset(::accept4(Listener.get(), nullptr, nullptr, SOCK_CLOEXEC));

        Thread = std::make_unique<OrvClientSendTh>(nullptr, 1224, &Socket);
        Thread->Resume();
        // The thread is published in the session global SendThread; the destructor clears that
        // global before destroying the thread.
        SendThread = Thread.get();
        CurrentUserId = 1;
    }
    ~Link()
    {
        SendThread = nullptr;
        Thread.reset();
    }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    // True only when the client reports a connection and accept4 returned a descriptor.
    bool Ready() const { return Socket.Connected() && Peer; }

    // Blocks until `count` bytes arrived at the peer.
    bool Receive(std::size_t count)
    {
        // The buffer only grows; its content is overwritten on each call, because only the byte
        // count is checked.
        Buffer.resize(std::max(Buffer.size(), count));
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::recv(Peer.get(), Buffer.data() + got, count - got, 0);
            // A closed peer (0) or an error (-1) ends the wait with false instead of looping
            // forever.
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    platform::UniqueFd Listener;
    platform::UniqueFd Peer;
    platform::ClientSocket Socket;
    std::unique_ptr<OrvClientSendTh> Thread;
    std::vector<char> Buffer;
};

Link *sharedLink = nullptr;

// Takes the samples by value, so the caller's order is untouched. The index is truncated: with
// 2000 samples, 0.99 gives 1979.01 → 1979, and 0.5 gives 999.5 → 999, the lower middle value. It
// must not get an empty vector, since size() - 1 would wrap.
double percentile(std::vector<double> sorted, double fraction)
{
    std::sort(sorted.begin(), sorted.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

void BM_SendToArrival(benchmark::State &state)
{
    Link &link = *sharedLink;
    if (!link.Ready()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    // The payload is built once and reused by every iteration.
    NetBufferList blocks;
    blocks.AddData(std::string(static_cast<std::size_t>(state.range(0)), 'q').data(),
                   static_cast<std::int32_t>(state.range(0)));
    // Receive waits for exactly this many bytes: a 4096-byte payload makes 4132.
    const std::size_t messageSize = 32 + 4 + static_cast<std::size_t>(state.range(0));

    std::vector<double> micros;
    for (auto _ : state) {
        // Let the thread fall idle first, as between a user's requests.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto start = std::chrono::steady_clock::now();
        if (NUQ_SendNetMessage(1, 7, &blocks) == 0 || !link.Receive(messageSize)) {
            state.SkipWithError("message lost");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // With UseManualTime the reported time is this span only, leaving out the 200 µs sleep.
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    // Reached after a normal end and after a lost message, but not after the early return for a
    // missing connection.
    PendingQueriesCount = 0;
    // Empty when the first iteration already failed.
    if (micros.empty())
        return;
    const double median = percentile(micros, 0.5);
    const double p99 = percentile(micros, 0.99);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    std::printf("send_latency payload=%lld bytes: n=%zu median=%.1f us p99=%.1f us\n",
                static_cast<long long>(state.range(0)), micros.size(), median, p99);
}

// A fixed 2000 iterations per payload size, so every percentile is taken over the same number of
// samples.
BENCHMARK(BM_SendToArrival)
    ->Arg(4)
    ->Arg(4096)
    ->Arg(65536)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object must exist before Link, whose constructor pumps Qt events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Link link;
    sharedLink = &link;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared before `link` goes out of scope at return, so the pointer never outlives the object.
    sharedLink = nullptr;
    return 0;
}
