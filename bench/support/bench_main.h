#pragma once
// What the benchmarks of the main window share: their program entry on the
// offscreen platform, a fixture built once on first use, and the cached
// orders they run over.

#include "support/window_harness.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ASDMBridge;
class TOrvCMainForm;

namespace bench_support {

// Runs the registered benchmarks inside a QApplication on the offscreen
// platform; the shutdown hooks run before the application object goes.
int RunWidgetBenchmarks(int argc, char **argv);

// Registers a hook that runs once the benchmarks are done, while the
// application object still lives (windows must go before it).
void AtShutdown(std::function<void()> hook);

// The one fixture of type T (a class with a `std::string error` member),
// built on first use and destroyed at shutdown. Null, with the benchmark
// marked skipped, when building it failed.
template <class T>
T *SharedFixture(benchmark::State &state)
{
    static std::unique_ptr<T> fixture;
    if (!fixture) {
        fixture = std::make_unique<T>();
        AtShutdown([] { fixture.reset(); });
    }
    if (!fixture->error.empty()) {
        state.SkipWithError(fixture->error.c_str());
        return nullptr;
    }
    return fixture.get();
}

// The real main window at 1280 x 800, shown and active, with `count` orders
// (see WriteCachedOrders) in its cache and the orders table refreshed.
// `error` says what failed, empty when the window is ready.
struct CachedOrdersWindow
{
    explicit CachedOrdersWindow(int count);

    test_support::WindowHarness harness;
    TOrvCMainForm *window = nullptr;
    ASDMBridge *bridge = nullptr; // the orders' bridge
    std::string error;
};

// Marks the measured part of a benchmark for `perf record --control`: when
// TESSALY_PERF_CTL names perf's control fifo, "enable" is written on
// construction and "disable" on destruction; otherwise it does nothing.
class ProfiledSection
{
public:
    ProfiledSection();
    ~ProfiledSection();
    ProfiledSection(const ProfiledSection &) = delete;
    ProfiledSection &operator=(const ProfiledSection &) = delete;
};

// The samples of one figure, printed as min / median / max.
class Spread
{
public:
    void Add(double value) { Values.push_back(value); }
    bool Empty() const { return Values.empty(); }
    double Min() const;
    double Median() const;
    double Max() const;
    // "min / median / max <unit> (n runs)", or "no runs".
    std::string Text(const char *unit = "ms") const;

private:
    std::vector<double> Values;
};

// The machine's load averages over 1, 5 and 15 minutes ("load 1.20 0.90
// 0.70"), so that a figure can be read against how busy the machine was.
std::string MachineLoad();

// The calling thread's processor time (user and system) in seconds.
double ThreadCpuSeconds();

// Writes `count` orders (record ids 1 … count) into the cache's disp_order
// table in one transaction: statuses, types, appointments, names and places
// varied, every seventh order marked as edited. Empty on success, otherwise
// the error.
std::string WriteCachedOrders(int count);

} // namespace bench_support
