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
#include "support/bench_main.h"
#include "support/peer_server.h"
#include "support/wait_for.h"
#include "support/window_harness.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/session_globals.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

using test_support::WaitFor;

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
    test_support::PeerServer server;
    if (!server.Start({}, {QStringLiteral("--orders"), QString::number(orders)}, 300000)) {
        state.SkipWithError("the test server did not start");
        return;
    }
    double connectSum = 0;
    double ordersSum = 0;
    double connectCpuSum = 0;
    double ordersCpuSum = 0;
    int runs = 0;
    for (auto _ : state) {
        test_support::WindowHarness harness;
        TOrvCMainForm &window = harness.BuildFor(server.port);

        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ProcessCpuSeconds();
        window.Connect();
        if (!WaitFor([] { return NUQ_IsOnline(); }, 60000)) {
            state.SkipWithError("not online");
            break;
        }
        const auto online = std::chrono::steady_clock::now();
        const double onlineCpu = ProcessCpuSeconds();

        const std::int32_t n = window.SendQuery(AllActiveOrdersQuery, 7);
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
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
