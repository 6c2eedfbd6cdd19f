// Time from connecting to online (log-in and the dictionaries), and from
// sending the orders query to its last order in the cache, against the test
// server with N demo orders; with the client's own CPU time for each and the
// process's peak memory.
//
//   bench_connect_load [--benchmark_filter=...]
//
// Each case starts its own test server (its start is not timed) and builds a
// fresh main window in a temporary program directory for every iteration.

#include "platform/local_query.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_bridges.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/shell/password_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace {

class NoPasswordStore : public PasswordStore
{
public:
    bool Write(const QString &, const QString &) override { return true; }
    std::optional<QString> Read(const QString &) override { return std::nullopt; }
    bool Remove(const QString &) override { return true; }
};

// The test server with N orders, for the life of one benchmark case.
struct Server
{
    explicit Server(long orders)
    {
        process.start(QStringLiteral("python3"),
                      {QStringLiteral(TESSALY_PEER_SCRIPT), QStringLiteral("--seed"),
                       QStringLiteral("1"), QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--orders"), QString::number(orders)});
        QElapsedTimer timer;
        timer.start();
        while (!process.canReadLine() && timer.elapsed() < 300000 &&
               process.state() != QProcess::NotRunning)
            process.waitForReadyRead(100);
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        if (line.startsWith(QLatin1String("PORT ")))
            port = line.mid(5).toInt();
    }
    ~Server()
    {
        process.write("quit\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
    int port = 0;
};

// Sleeps in the event loop until an event comes, so that the wait costs no
// CPU time; the timer only wakes the loop to check the deadline.
bool WaitFor(const std::function<bool()> &done, int waitMs)
{
    QTimer wake;
    wake.start(100);
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > waitMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// CPU time of this process, every thread of it: the client alone, as the
// test server is another process.
double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int CachedOrders()
{
    platform::LocalQuery query;
    query.SetDatabaseName(QString::fromStdString(CacheAliasName));
    query.Open(QByteArray("select count(*) from disp_order"));
    return query.Value(0).toInt();
}

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ConnectAndLoadOrders(benchmark::State &state)
{
    const long orders = static_cast<long>(state.range(0));
    Server server(orders);
    if (server.port <= 0) {
        state.SkipWithError("the test server did not start");
        return;
    }
    double connectSum = 0;
    double ordersSum = 0;
    double connectCpuSum = 0;
    double ordersCpuSum = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        auto &knobs = TOrvCMainForm::Knobs();
        knobs = TOrvCMainFormKnobs{};
        knobs.ProgramDir = dir.path();
        knobs.ShowSplash = false;
        knobs.StartPauseMs = 0;
        auto window = std::make_unique<TOrvCMainForm>();
        window->SetSessionState(0, false);
        // The cache tables' bridges, which the window's grids will bring.
        if (DataModule->DatabaseName.isEmpty())
            DataModule->DatabaseName = QString::fromStdString(CacheAliasName);
        for (const char *table :
             {"disp_order", "disp_staff", "disp_area", "disp_serv", "disp_time"}) {
            if (DataModule->BridgeByTable(table, true))
                continue;
            auto *bridge = new ASDMBridge(DataModule);
            bridge->SetTableName(table);
            DataModule->Bridges.Add(bridge);
        }
        window->ServerHost = "127.0.0.1";
        window->ServerPort = server.port;
        window->LoginName = "dispatcher";
        window->LoginPassword = "dispatch";
        window->AutoLoading = false;

        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ProcessCpuSeconds();
        window->Connect();
        if (!WaitFor([] { return NUQ_IsOnline(); }, 60000)) {
            state.SkipWithError("not online");
            break;
        }
        const auto online = std::chrono::steady_clock::now();
        const double onlineCpu = ProcessCpuSeconds();

        const std::int32_t n = window->SendQuery(AllActiveOrdersQuery, 7);
        LoadedOrderQueries->Add(AllActiveOrdersQuery, n);
        const auto loaded = [] {
            const int i = LoadedOrderQueries->IndexOf(AllActiveOrdersQuery);
            return i < 0 || LoadedOrderQueries->Items[static_cast<std::size_t>(i)].Object == 0;
        };
        if (n == 0 || !WaitFor(loaded, 600000)) {
            state.SkipWithError("orders not loaded");
            break;
        }
        const auto done = std::chrono::steady_clock::now();
        const double doneCpu = ProcessCpuSeconds();
        const int cached = CachedOrders();
        LoadedOrderQueries->Clear();

        const std::chrono::duration<double> connectTook = online - start;
        const std::chrono::duration<double> ordersTook = done - online;
        state.SetIterationTime((done - start) / std::chrono::duration<double>(1.0));
        connectSum += connectTook.count();
        ordersSum += ordersTook.count();
        connectCpuSum += onlineCpu - startCpu;
        ordersCpuSum += doneCpu - onlineCpu;
        ++runs;
        std::printf("connect_load orders=%ld: connect->online %.3f s (client CPU %.3f s), orders "
                    "query->last order %.3f s (client CPU %.3f s), %d orders cached, peak %.1f "
                    "MiB\n",
                    orders, connectTook.count(), onlineCpu - startCpu, ordersTook.count(),
                    doneCpu - onlineCpu, cached, PeakMiB());
        std::fflush(stdout);
        window.reset();
        knobs = TOrvCMainFormKnobs{};
    }
    if (runs > 0) {
        state.counters["connect_s"] = connectSum / runs;
        state.counters["orders_s"] = ordersSum / runs;
        state.counters["connect_cpu_s"] = connectCpuSum / runs;
        state.counters["orders_cpu_s"] = ordersCpuSum / runs;
        state.counters["peak_MiB"] = PeakMiB();
    }
}

BENCHMARK(BM_ConnectAndLoadOrders)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PasswordStore::SetInstance(std::make_unique<NoPasswordStore>());
    platform::ScopedMessageBoxHook hook(
        [](const QString &, const QString &, unsigned) { return platform::IDOK; });
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PasswordStore::SetInstance(nullptr);
    return 0;
}
