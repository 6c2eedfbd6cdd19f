// The work dialogs' own computing: an items package of 1,000 items read,
// normalised and written back (goal: under 5 ms), the route order of 200
// orders of one served area, and the optimisation of 200 orders of one area
// against the test server with 50 people in it (goal: the main thread's CPU
// time from the launcher to the completion message under 50 ms).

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

#include "platform/local_query.h"

#include <QLineEdit>
#include <QPointer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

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

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct MeasuredRun
{
    QPointer<TKT_OptimizeForm> dialog;
    double startCpu = 0, routeCpu = 0, doneCpu = 0;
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
    if (!test_support::WaitFor([&] { return !harness.boxes.filter("Optimization|").isEmpty(); },
                               600000)) {
        run.error = "the run did not complete";
        return run;
    }
    run.doneCpu = ThreadCpuSeconds();
    run.wall = std::chrono::steady_clock::now() - start;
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
        const double startCpu = run.startCpu, routeCpu = run.routeCpu, doneCpu = run.doneCpu;
        const std::chrono::duration<double> wall = run.wall;
        const double cpu = doneCpu - startCpu;
        const int processed = dialog->Model->CountCode(RowDone);
        state.SetIterationTime(wall.count());
        state.counters["main_thread_cpu_ms"] = cpu * 1000;
        state.counters["launcher_and_route_cpu_ms"] = (routeCpu - startCpu) * 1000;
        state.counters["wall_s"] = wall.count();
        state.counters["server_share"] = 1.0 - cpu / wall.count();
        std::printf("optimize orders=%d processed=%d: main thread CPU %.1f ms (launcher and route "
                    "order %.1f ms), wall %.2f s, server and waits %.1f %%\n",
                    book.Count(), processed, cpu * 1000, (routeCpu - startCpu) * 1000, wall.count(),
                    100.0 * (1.0 - cpu / wall.count()));
        std::fflush(stdout);
        dialog->close();
    }
}
BENCHMARK(BM_OptimizeTwoHundredOrders)
    ->Arg(200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
