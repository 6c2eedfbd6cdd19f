// The work dialogs' own computing: an items package of 1,000 items read,
// normalised and written back (goal: under 5 ms), the route order of 200
// orders of one served area, and the optimisation of 200 orders of one area
// against the test server with 50 people in it (goal: the main thread's CPU
// time from the launcher to the completion message under 50 ms).
//
// The optimisation runs three times; its figures are printed as min /
// median / max beside the floor of the same run: the main thread's CPU time
// to take as many bytes as the optimisation received over a loopback
// connection, written by another thread. The machine's load is printed too.

#include "support/bench_main.h"
#include "support/peer_server.h"
#include "support/wait_for.h"
#include "support/window_harness.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/string_list.h"
#include "tessaly/link/message_format.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/work/optimize_form.h"
#include "tessaly/work/optimize_orders_model.h"

#include "tessaly/model/items_normalize.h"
#include "tessaly/model/items_package.h"
#include "tessaly/model/route_order.h"

#include "platform/client_socket.h"
#include "platform/local_query.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

namespace {

QByteArray ThousandItems()
{
    TNUQ_Items package;
    for (int i = 0; i < 1000; ++i) {
        auto *item = new TNUQ_Item;
        item->AddField("item_no", "NQI-" + std::to_string(i % 12 + 1));
        item->AddField("item_name", "Washer");
        item->AddField("item_dsc", "Washer (standard)");
        item->AddField("item_cost", "120.50");
        item->AddField("item_price", "162.68");
        item->AddField("item_disc", "5");
        item->AddField("items_qord", std::to_string(i % 4 + 1));
        item->AddField("items_qship", "1");
        item->AddField("items_ext", "0.00");
        item->AddField("item_id", std::to_string(i % 12 + 1));
        package.Add(item);
    }
    QByteArray bytes;
    WriteItemsPackage(&package, &bytes);
    return bytes;
}

void BM_ItemsPackageRoundTrip(benchmark::State &state)
{
    const QByteArray blob = ThousandItems();
    for (auto _ : state) {
        TNUQ_Items package;
        if (!package.LoadFromStream(&blob)) {
            state.SkipWithError("the package did not read");
            return;
        }
        for (int i = 0; i < package.Count(); ++i)
            NormalizeItem(package[i], "."); // as the items editor stores them
        QByteArray written;
        WriteItemsPackage(&package, &written);
        benchmark::DoNotOptimize(written.data());
    }
    state.counters["blob_bytes"] = static_cast<double>(blob.size());
}
BENCHMARK(BM_ItemsPackageRoundTrip)->Unit(benchmark::kMillisecond);

void BM_RouteOrder(benchmark::State &state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lon(-97.4, -96.2), lat(32.3, 33.2);
    std::vector<RoutePoint> points;
    for (int i = 0; i < state.range(0); ++i)
        points.push_back({lon(random), lat(random)});
    for (auto _ : state)
        benchmark::DoNotOptimize(RouteOrder(points).data());
}
BENCHMARK(BM_RouteOrder)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

using bench_support::ThreadCpuSeconds;

// What the calling thread went through besides its own work: how often it
// slept and was woken (voluntary context switches), how often another task
// took its processor while it could have run (involuntary ones), and the
// page faults it took that needed no reading from disk. Counts, not times:
// the kernel splits a thread's processor time into user and kernel time by
// sampling at the scheduler's tick, so for a run of some 70 ms that split
// read anything from 0 to 45 ms in the kernel for the same work.
struct ThreadCounts
{
    long wakeups = 0, preemptions = 0, faults = 0;
    double userMs = 0, systemMs = 0;
};

ThreadCounts ThreadCountsNow()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto ms = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000;
    };
    return {usage.ru_nvcsw, usage.ru_nivcsw, usage.ru_minflt, ms(usage.ru_utime),
            ms(usage.ru_stime)};
}

// The bytes the connection has received so far (0 when unknown).
std::int64_t BytesReceived(int socket)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (socket < 0 || getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return 0;
    return static_cast<std::int64_t>(info.tcpi_bytes_received);
}

// The floor: the main thread's CPU seconds to take `total` bytes from a
// loopback connection (waiting in poll as the event loop does), while
// another thread writes them in blocks of `block` bytes. Negative when the
// connection could not be made.
double LoopbackFloorSeconds(std::int64_t total, int block)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    const int reader = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(reader, reinterpret_cast<sockaddr *>(&address), size) != 0) {
        ::close(reader);
        ::close(listener);
        return -1;
    }
    const int writer = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    std::thread sending([writer, total, block] {
        std::vector<char> bytes(static_cast<std::size_t>(block), 'x');
        std::int64_t sent = 0;
        while (sent < total) {
            const auto n =
                ::send(writer, bytes.data(),
                       static_cast<std::size_t>(std::min<std::int64_t>(block, total - sent)),
                       MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        ::close(writer);
    });
    std::vector<char> buffer(std::size_t{1} << 20);
    const double start = ThreadCpuSeconds();
    std::int64_t received = 0;
    while (received < total) {
        pollfd wait{reader, POLLIN, 0};
        if (::poll(&wait, 1, 5000) <= 0)
            break;
        const auto n = ::recv(reader, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n == 0)
            break;
        if (n > 0)
            received += n;
    }
    const double took = ThreadCpuSeconds() - start;
    sending.join();
    ::close(reader);
    return received == total ? took : -1;
}

// Runs the event loop until `done` holds or `waitMs` passed. Unlike the
// tests' wait it wakes only every 100 ms on its own: the completion shows
// through a message box, an event, and a faster wake-up would add the
// harness's own processor time to the client's.
bool WaitQuietly(const std::function<bool()> &done, int waitMs)
{
    QTimer wake;
    wake.start(100);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct MeasuredRun
{
    QPointer<TKT_OptimizeForm> dialog;
    double startCpu = 0, routeCpu = 0, doneCpu = 0;
    ThreadCounts counts;
    std::int64_t bytes = 0;
    std::chrono::duration<double> wall{};
    std::string error;
};

// The measured part alone, from the launcher to the completion message; kept
// out of line so that a profiler can collect this function only (for example
// valgrind --tool=callgrind --toggle-collect='*RunOptimization*').
[[gnu::noinline]] MeasuredRun RunOptimization(TOrvCMainForm &window, TABook &book,
                                              test_support::WindowHarness &harness)
{
    MeasuredRun run;
    bench_support::ProfiledSection profiled;
    const int socket = window.ClntSocket ? window.ClntSocket->SocketHandle() : -1;
    const std::int64_t bytesBefore = BytesReceived(socket);
    const ThreadCounts countsBefore = ThreadCountsNow();
    const auto start = std::chrono::steady_clock::now();
    run.startCpu = ThreadCpuSeconds();
    run.dialog = window.ShowOptimization(&book, 5);
    run.routeCpu = ThreadCpuSeconds();
    if (!run.dialog) {
        run.error = "the dialog did not open";
        return run;
    }
    run.dialog->edStaffCount->setText(QStringLiteral("50"));
    run.dialog->Start();
    if (!WaitQuietly([&] { return !harness.boxes.filter("Optimization|").isEmpty(); }, 600000)) {
        run.error = "the run did not complete";
        return run;
    }
    run.doneCpu = ThreadCpuSeconds();
    run.wall = std::chrono::steady_clock::now() - start;
    const ThreadCounts countsAfter = ThreadCountsNow();
    run.counts = {countsAfter.wakeups - countsBefore.wakeups,
                  countsAfter.preemptions - countsBefore.preemptions,
                  countsAfter.faults - countsBefore.faults,
                  countsAfter.userMs - countsBefore.userMs,
                  countsAfter.systemMs - countsBefore.systemMs};
    run.bytes = BytesReceived(socket) - bytesBefore;
    return run;
}

// 200 orders of area 1 with 50 people serving it, over 31 days.
void BM_OptimizeTwoHundredOrders(benchmark::State &state)
{
    const int wanted = static_cast<int>(state.range(0));
    test_support::PeerServer server;
    if (!server.Start({},
                      {QStringLiteral("--orders"), QStringLiteral("3000"),
                       QStringLiteral("--area-staff"), QStringLiteral("50")},
                      300000)) {
        state.SkipWithError("the test server did not start");
        return;
    }
    test_support::WindowHarness harness;
    TOrvCMainForm &window = harness.BuildFor(server.port);
    window.Connect();
    if (!test_support::WaitFor([] { return NUQ_IsOnline(); }, 60000)) {
        state.SkipWithError("not online");
        return;
    }
    const std::string sql = "select * from disp_order where area_id=1 and status in "
                            "('Ordered','Hold','Scheduled')";
    const std::int32_t n = NUQ_SendQuery(sql, 7);
    LoadedOrderQueries->Add(sql, n);
    const auto loaded = [&] {
        const int i = LoadedOrderQueries->IndexOf(sql);
        return i < 0 || LoadedOrderQueries->Items[static_cast<std::size_t>(i)].Object == 0;
    };
    if (n == 0 || !test_support::WaitFor(loaded, 60000)) {
        state.SkipWithError("orders not loaded");
        return;
    }
    bench_support::Spread cpuMs, floorMs;
    for (auto _ : state) {
        TABook book;
        book.SetTableName("disp_order");
        NUQ_InitBookHandlers(&book);
        std::unique_ptr<platform::LocalQuery> query = NUQ_NewLocalQuery();
        NUQ_OpenQuery(query.get(), "select * from disp_order where area_id=1 limit ?", {wanted});
        while (!query->Eof()) {
            auto *item = new TABookItem;
            NUQ_FillBookItem(query.get(), item, "disp_order");
            book.Add(item);
            query->Next();
        }
        NUQ_FreeDataSet(std::move(query));
        harness.boxes.clear();

        const MeasuredRun run = RunOptimization(window, book, harness);
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        QPointer<TKT_OptimizeForm> dialog = run.dialog;
        const double cpu = run.doneCpu - run.startCpu;
        const double launcher = run.routeCpu - run.startCpu;
        const int processed = dialog->Model->CountCode(RowDone);
        // The floor of this round: the same bytes over loopback, in blocks
        // of the size of a free-time reply.
        const double floor = LoopbackFloorSeconds(run.bytes, 64 * 1024);
        cpuMs.Add(cpu * 1000);
        floorMs.Add(floor * 1000);
        state.SetIterationTime(run.wall.count());
        std::printf("optimize orders=%d processed=%d: main thread CPU %.1f ms (launcher and route "
                    "order %.1f ms; user %.1f ms, system %.1f ms), %ld wake-ups, %ld preemptions, "
                    "%ld page faults, %.1f MB received, "
                    "wall %.2f s; floor %.1f ms\n",
                    book.Count(), processed, cpu * 1000, launcher * 1000, run.counts.userMs,
                    run.counts.systemMs, run.counts.wakeups, run.counts.preemptions,
                    run.counts.faults, static_cast<double>(run.bytes) / 1e6, run.wall.count(),
                    floor * 1000);
        std::fflush(stdout);
        dialog->close();
    }
    state.counters["main_thread_cpu_ms"] = cpuMs.Median();
    state.counters["floor_cpu_ms"] = floorMs.Median();
    std::printf("optimize, main thread CPU: %s; floor over loopback: %s; goal 50 ms; %s\n",
                cpuMs.Text().c_str(), floorMs.Text().c_str(), bench_support::MachineLoad().c_str());
    std::fflush(stdout);
}
BENCHMARK(BM_OptimizeTwoHundredOrders)
    ->Arg(200)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
