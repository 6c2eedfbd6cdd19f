// The main window's look, on the offscreen platform:
// - the filter panel's objects restored from the shipped default filters
//   file and laid out (goal: 20 ms);
// - a skin change applied over the main window and four open dialogs, with
//   the repainting it asks for (goal: 100 ms).
// Each runs three times; min / median / max are printed with the load.

#include "support/bench_main.h"
#include "support/window_harness.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/shell/setup_form.h"
#include "tessaly/widgets/skin_control.h"
#include "tessaly/work/items_form.h"
#include "tessaly/work/optimize_form.h"
#include "tessaly/work/reports_form.h"

#include <QApplication>
#include <QFile>
#include <QPointer>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// The main window, shown, in a program directory holding the shipped default
// filters, with four dialogs open beside it.
struct LookWindow
{
    LookWindow()
    {
        if (!harness.dir.isValid() ||
            !QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/data/nuq_defflt6.dat"),
                         harness.Path(QStringLiteral("nuq_defflt6.dat")))) {
            error = "no program directory with the default filters";
            return;
        }
        window = &harness.Build();
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
        dialogs = {new TKT_OptimizeForm(window), new TKT_ItemsForm(window),
                   new TOrvCReportsFrm(window), new TNUQSetupForm(window)};
        for (QWidget *dialog : dialogs) {
            dialog->setAttribute(Qt::WA_DeleteOnClose, false);
            dialog->show();
        }
        QApplication::processEvents();
    }
    ~LookWindow()
    {
        for (const QPointer<QWidget> &dialog : dialogs)
            delete dialog.data();
    }

    test_support::WindowHarness harness;
    TOrvCMainForm *window = nullptr;
    std::vector<QPointer<QWidget>> dialogs;
    std::string error;
};

bench_support::Spread FiltersMs, SkinMs;

void BM_RestoreFilters(benchmark::State &state)
{
    LookWindow *look = bench_support::SharedFixture<LookWindow>(state);
    if (!look)
        return;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!look->window->LoadFiltersFile(true)) {
            state.SkipWithError("the default filters did not load");
            return;
        }
        // The layout the restored objects ask for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const double took = ElapsedMs(start);
        FiltersMs.Add(took);
        state.SetIterationTime(took / 1000);
    }
}
BENCHMARK(BM_RestoreFilters)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SetSkin(benchmark::State &state)
{
    LookWindow *look = bench_support::SharedFixture<LookWindow>(state);
    if (!look)
        return;
    int skin = NUQ_SkinControl()->GetSkin();
    for (auto _ : state) {
        skin = skin == 0 ? 1 : 0;
        const auto start = std::chrono::steady_clock::now();
        NUQ_SkinControl()->SetSkin(skin);
        // The repainting of every window the change asks for.
        QApplication::processEvents();
        const double took = ElapsedMs(start);
        SkinMs.Add(took);
        state.SetIterationTime(took / 1000);
    }
}
BENCHMARK(BM_SetSkin)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const int result = bench_support::RunWidgetBenchmarks(argc, argv);
    std::printf("filter objects restored and laid out: %s (goal 20 ms)\n"
                "SetSkin over the window and four dialogs: %s (goal 100 ms)\n%s\n",
                FiltersMs.Text().c_str(), SkinMs.Text().c_str(),
                bench_support::MachineLoad().c_str());
    return result;
}
