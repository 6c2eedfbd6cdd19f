// Time from connecting to online (log-in and the dictionaries), and from
// sending the orders query to its last order in the cache, against the test
// server with N demo orders; with the client's own CPU time for each and the
// process's peak memory.
//
//   bench_connect_load [--benchmark_filter=...]
//
// Each case starts its own test server (its start is not timed) and builds a
// fresh main window in a temporary program directory for every iteration.
// The loads of 300,000 and 1,000,000 orders take minutes: they run only
// with TESSALY_BENCH_LONG=1 in the environment.
//
//   BM_ConnectAndLoadOrders/N  connect, then the orders query to its last
//                       order cached; orders_cpu_us is the client's CPU
//                       time per cached order   goal: flat from 100,000 to
//                       1,000,000, at most 18 us at 1,000,000
//   BM_InsertFloor/N    the floor of the same run: N orders written into a
//                       fresh cache with the client's indexes, by one
//                       prepared INSERT, one transaction per 400 (a record
//                       set of the test server); insert_us per order

#include "platform/local_database.h"
#include "platform/local_query.h"
#include "platform/local_statement.h"
#include "support/bench_main.h"
#include "support/peer_server.h"
#include "support/wait_for.h"
#include "support/window_harness.h"
#include "tessaly/cache/cache_tables.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/session_globals.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>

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
    double cachedLast = 1;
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
        cachedLast = cached > 0 ? cached : 1;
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
        state.counters["orders_cpu_us"] = ordersCpuSum / runs / cachedLast * 1e6;
        state.counters["peak_MiB"] = PeakMiB();
    }
}

void BM_InsertFloor(benchmark::State &state)
{
    const int orders = static_cast<int>(state.range(0));
    constexpr int PerSet = 400;
    double cpuSum = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        auto db = std::make_shared<platform::LocalDatabase>(dir.path());
        CreateLocalTables(*db);
        // The indexes the client adds: the edit table's key, the grid's sort.
        db->AddIndex("disp_order", ASDMBridge::JubKeyIndex, ASDMBridge::RecordIdField,
                     {true, false, false});
        db->AddIndex("disp_order", "appointmentIndex", "appointment", {false, true, false});
        platform::LocalStatement insert(
            db->Handle(), "insert into disp_order (JUBNETRECORDID, order_id, str_id, str_no, "
                          "status, appointment, contactname, address, city, state, zip, "
                          "timetowork, latitude, longitude, over_d_ex) values (?1, ?1, ?2, ?3, "
                          "'Ordered', ?4, 'Maria Lopez', ?5, 'Austin', 'TX', '78701', 60, 30.2, "
                          "-97.7, 0)");
        std::mt19937 random(2026);
        const double startCpu = ProcessCpuSeconds();
        for (int first = 1; first <= orders; first += PerSet) {
            platform::LocalTransaction transaction(*db);
            for (int id = first; id < first + PerSet && id <= orders; ++id) {
                char appointment[32];
                std::snprintf(
                    appointment, sizeof appointment, "2026-%02d-%02d %02d:%02d",
                    1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28),
                    6 + static_cast<int>(random() % 12), 15 * static_cast<int>(random() % 4));
                insert.Bind({id, QByteArray("O") + QByteArray::number(id),
                             QByteArray("C") + QByteArray::number(id), QByteArray(appointment),
                             QByteArray::number(100 + id % 900) + " Main St"});
                insert.Step();
            }
            insert.Reset();
            transaction.Commit();
        }
        cpuSum += ProcessCpuSeconds() - startCpu;
    }
    state.counters["insert_us"] = cpuSum / static_cast<double>(state.iterations()) / orders * 1e6;
}

// The long loads only when asked for.
bool LongLoads()
{
    const char *flag = std::getenv("TESSALY_BENCH_LONG");
    return flag && *flag && std::strcmp(flag, "0") != 0;
}

void LoadSizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000);
    if (LongLoads())
        b->Arg(300000)->Arg(1000000);
}

BENCHMARK(BM_ConnectAndLoadOrders)
    ->Apply(LoadSizes)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_InsertFloor)->Apply(LoadSizes)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
