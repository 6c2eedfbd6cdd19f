/*
 * Provides the shared support for the widget benchmarks. RunWidgetBenchmarks creates the offscreen
 * QApplication, runs the registered benchmarks, then runs the hooks collected by AtShutdown,
 * newest first, while that application still exists. CachedOrdersWindow builds and shows the main
 * window, finds the disp_order bridge and fills the cache through WriteCachedOrders before
 * refreshing the table. Spread, MachineLoad, ThreadCpuSeconds and ProfiledSection are independent
 * helpers for summarising, labelling and profiling the measured parts.
 */
#include "support/bench_main.h"

#include "platform/local_database.h"
#include "platform/local_schema.h"
#include "platform/local_session.h"
#include "platform/local_statement.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/shell/main_window.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <vector>

namespace bench_support {

namespace {

// A function-local static, so the list exists on the first AtShutdown call whenever that happens.
std::vector<std::function<void()>> &ShutdownHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// Indexed by random() % 4, so it must keep exactly four entries.
const char *const Statuses[] = {"Ordered", "Hold", "Scheduled", "Completed"};

} // namespace

void AtShutdown(std::function<void()> hook)
{
    ShutdownHooks().push_back(std::move(hook));
}

int RunWidgetBenchmarks(int argc, char **argv)
{
    // Set before the QApplication is constructed, because the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Newest first, so a fixture registered later is destroyed before earlier ones, and all before
    // benchmark::Shutdown and before `app` is destroyed on return.
    for (auto it = ShutdownHooks().rbegin(); it != ShutdownHooks().rend(); ++it)
        (*it)();
    ShutdownHooks().clear();
    benchmark::Shutdown();
    return 0;
}

CachedOrdersWindow::CachedOrdersWindow(int count)
{
    if (!harness.dir.isValid()) {
        error = "no temporary directory";
        return;
    }
    // Keeps the start pause out of the window's construction.
    harness.options.StartPauseMs = 0;
    window = &harness.Build();
    window->resize(1280, 800);
    window->show();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    // DataModule can be null here; either way a missing bridge leaves the fixture in its error
    // state.
    bridge = DataModule ? DataModule->BridgeByTable("disp_order", true) : nullptr;
    if (!bridge) {
        error = "no orders bridge";
        return;
    }
    DataModule->SetActive(true);
    error = WriteCachedOrders(count);
    // The table is refreshed only after all rows were committed; otherwise `error` holds the
    // database message.
    if (error.empty())
        DataModule->RefreshTable("disp_order");
}

std::string WriteCachedOrders(int count)
{
    try {
        auto db = platform::LocalSession::Database(QString::fromStdString(CacheAliasName));
        if (!db)
            return "no cache database";
        platform::LocalTransaction transaction(*db);
        platform::LocalStatement insert(
            db->Handle(),
            "insert into disp_order (JUBNETRECORDID, order_id, str_id, str_no, staff_id, "
            "area_id, status, xtype, contactcomp, contactname, phone1, address, city, state, "
            "zip, appointment, timetowork, latitude, longitude, grid_flag, over_d_ex, ord_notes) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // A fixed seed gives the same rows on every run, so the figures of different runs describe
        // the same data. Inside this loop `random` is this engine, not the C library function.
        std::mt19937 random(2026);
        for (int id = 1; id <= count; ++id) {
            char appointment[32];
            // Month 1–12, day 1–28 (valid in every month), hour 6–17, minute 0, 15, 30 or 45.
            std::snprintf(appointment, sizeof appointment, "2026-%02d-%02d %02d:%02d",
                          1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28),
                          6 + static_cast<int>(random() % 12), 15 * static_cast<int>(random() % 4));
            // Twenty-two values, in the insert's column order. For id 1234: "ORD-101234", staff 5,
            // area 5, zip "78434", latitude 30.1234, longitude -97.7234.
            insert.Bind({id,
                         id,
                         QByteArray("ORD-") + QByteArray::number(100000 + id),
                         QByteArray("C") + QByteArray::number(10000 + id % 90000),
                         1 + id % 30,
                         1 + id % 10,
                         QByteArray(Statuses[random() % 4]),
                         QByteArray(random() % 2 ? "Sales" : "Delivery"),
                         QByteArray("Garcia Services LLC"),
                         QByteArray("Maria Lopez"),
                         QByteArray("(512) 555-") + QByteArray::number(1000 + id % 9000),
                         QByteArray::number(100 + id % 900) + QByteArray(" Main St"),
                         QByteArray("Austin"),
                         QByteArray("TX"),
                         QByteArray("78") + QByteArray::number(100 + id % 900),
                         QByteArray(appointment),
                         30 + id % 200,
                         30.1 + (id % 1000) / 10000.0,
                         -97.7 - (id % 1000) / 10000.0,
                         id % 7 == 0 ? 1 : 0,
                         0,
                         QByteArray("Gate code 1234\nCall first")});
            insert.Step();
            // Clears the executed state so the same prepared statement can be bound again for the
            // next row.
            insert.Reset();
        }
        transaction.Commit();
        return {};
    } catch (const platform::LocalDbError &e) {
        // Any LocalDbError, whether from opening, preparing, binding or committing, becomes the
        // returned message.
        return e.what();
    }
}

namespace {

void WritePerfControl(const char *command)
{
    // Unset or empty means no profiler is attached, and the call does nothing.
    const char *fifo = std::getenv("TESSALY_PERF_CTL");
    if (!fifo || !*fifo)
        return;
    // Opening a fifo for writing waits until perf has it open for reading; if the open fails, the
    // command is dropped silently.
    if (std::FILE *control = std::fopen(fifo, "w")) {
        std::fputs(command, control);
        std::fclose(control);
    }
}

} // namespace

// An empty Spread reports 0 for Min, Max and Median.
double Spread::Min() const
{
    return Values.empty() ? 0 : *std::min_element(Values.begin(), Values.end());
}

double Spread::Max() const
{
    return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end());
}

// Sorts a copy so Values keeps insertion order. An even count averages the two middle values: {3,
// 1, 4, 2} gives (2 + 3) / 2 = 2.5.
double Spread::Median() const
{
    if (Values.empty())
        return 0;
    std::vector<double> sorted = Values;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

std::string Spread::Text(const char *unit) const
{
    if (Values.empty())
        return "no runs";
    char text[128];
    std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f %s (%zu runs)", Min(), Median(), Max(),
                  unit, Values.size());
    return text;
}

std::string MachineLoad()
{
    // Reads the first three fields of /proc/loadavg; "load unknown" where that file is missing or
    // unreadable.
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    if (!(file >> one >> five >> fifteen))
        return "load unknown";
    char text[96];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", one, five, fifteen);
    return text;
}

double ThreadCpuSeconds()
{
    timespec now{};
    // Counts only this thread's processor time: tv_sec 2 and tv_nsec 500000000 give 2.5 seconds.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

ProfiledSection::ProfiledSection()
{
    WritePerfControl("enable\n");
}

ProfiledSection::~ProfiledSection()
{
    WritePerfControl("disable\n");
}

} // namespace bench_support
