// The program's start on a real window system (run it under xvfb-run): each
// start is a process of its own, started by this benchmark, with a fresh
// program directory holding the shipped data and no settings (the defaults).
//
// Figures, as min / median / max of three starts each:
// - the main window's construction without the splash and the start pause
//   (goal: 100 ms);
// - its construction with the splash and the start pause, as the program
//   starts (the splash stays at least 200 ms while the window is built, and
//   the start pauses 100 ms more, on purpose);
// - the time from the process's start to the first paint of the main window
//   with those pauses (goal: 400 ms).
// The floor is printed beside them: the same time to the first paint of a
// bare Qt Widgets program (bench_bare_window: a window of the same size with
// a menu bar, a toolbar, a status bar and an empty table), started the same
// way. It is Qt's and the machine's own share of every start. The machine's
// load is printed last.

#include "support/bench_main.h"
#include "support/first_paint.h"
#include "support/memory_password_store.h"
#include "support/window_harness.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/shell/application.h"
#include "tessaly/shell/main_window.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using bench_support::MonotonicMs;

const char *const OneStartSwitch = "--one-start";

// One start, in this process: prints "construct <ms> paint <ms>", the first
// counted from the constructor's call, the second from `spawnedMs` (the
// parent's monotonic clock when it started this process).
int OneStart(int argc, char **argv)
{
    if (argc < 5)
        return 2;
    const QString programDir = QString::fromLocal8Bit(argv[2]);
    const bool quiet = std::strcmp(argv[3], "quiet") == 0;
    const double spawnedMs = std::atof(argv[4]);
    const double mainMs = MonotonicMs();

    TOrvCApplication app(argc, argv);
    const double appMs = MonotonicMs();
    QApplication::setApplicationName(QStringLiteral("Qel Scheduler Client"));
    // No desktop keychain in a benchmark; nothing is stored at a first start.
    PasswordStore::SetInstance(std::make_unique<MemoryPasswordStore>());
    test_support::MessageBoxRecorder boxes;
    TOrvCMainFormOptions options;
    options.ProgramDir = programDir;
    if (quiet) {
        options.ShowSplash = false;
        options.StartPauseMs = 0;
    }
    double constructMs = 0, paintMs = 0, showMs = 0;
    {
        const double before = MonotonicMs();
        auto window = std::make_unique<TOrvCMainForm>(options);
        constructMs = MonotonicMs() - before;
        // The first connection asks for settings the bench does not give.
        window->AutoConnect = false;
        showMs = MonotonicMs();
        if (!bench_support::ShowUntilFirstPaint(*window))
            return 3;
        paintMs = MonotonicMs() - spawnedMs;
        window.reset();
    }
    AFreeGlobalVars();
    PasswordStore::SetInstance(nullptr);
    std::printf("construct %.3f paint %.3f\n", constructMs, paintMs);
    // Where the rest of the time goes, for a reader of the log.
    std::fprintf(stderr,
                 "  %s: to main %.1f ms, application %.1f ms, construction %.1f ms, show to "
                 "paint %.1f ms\n",
                 quiet ? "quiet" : "default", mainMs - spawnedMs, appMs - mainMs, constructMs,
                 spawnedMs + paintMs - showMs);
    return 0;
}

bool CopyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

struct StartFigures
{
    double constructMs = 0, paintMs = 0;
    std::string error;
};

// Starts `program` with `arguments` and the parent's clock as its last
// argument, and reads its stdout.
QByteArray RunStart(const QString &program, QStringList arguments, std::string &error)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double spawned = MonotonicMs();
    arguments << QString::number(spawned, 'f', 3);
    child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        error = "the start failed (is there a display? run under xvfb-run)";
        return {};
    }
    return child.readAllStandardOutput();
}

// Starts this program once in `mode` ("default" or "quiet") on a fresh copy
// of the shipped data.
StartFigures StartOnce(const char *mode)
{
    StartFigures figures;
    QTemporaryDir dir;
    if (!dir.isValid() || !CopyTree(QStringLiteral(TESSALY_SOURCE_DIR "/data"), dir.path())) {
        figures.error = "no program directory";
        return figures;
    }
    const QByteArray out =
        RunStart(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(OneStartSwitch), dir.path(), QString::fromLatin1(mode)},
                 figures.error);
    if (figures.error.empty() && std::sscanf(out.constData(), "construct %lf paint %lf",
                                             &figures.constructMs, &figures.paintMs) != 2)
        figures.error = "no figures from the start";
    return figures;
}

// Starts the bare window once, the way the program's starts are made.
StartFigures StartFloorOnce()
{
    StartFigures figures;
    const QByteArray out = RunStart(QStringLiteral(BARE_WINDOW_PROGRAM), {}, figures.error);
    if (figures.error.empty() && std::sscanf(out.constData(), "paint %lf", &figures.paintMs) != 1)
        figures.error = "no figures from the bare window";
    return figures;
}

void BM_StartUp(benchmark::State &state)
{
    bench_support::Spread quietConstruct, construct, paint, floor;
    for (auto _ : state) {
        const StartFigures quiet = StartOnce("quiet");
        const StartFigures full = StartOnce("default");
        const StartFigures bare = StartFloorOnce();
        for (const StartFigures *f : {&quiet, &full, &bare}) {
            if (!f->error.empty()) {
                state.SkipWithError(f->error.c_str());
                return;
            }
        }
        quietConstruct.Add(quiet.constructMs);
        construct.Add(full.constructMs);
        paint.Add(full.paintMs);
        floor.Add(bare.paintMs);
        state.SetIterationTime(full.paintMs / 1000);
    }
    state.counters["construct_ms"] = quietConstruct.Median();
    state.counters["first_paint_ms"] = paint.Median();
    state.counters["floor_ms"] = floor.Median();
    std::printf("construction without the splash and the start pause: %s (goal 100 ms)\n"
                "construction with them: %s\n"
                "start to first paint with them: %s (goal 400 ms)\n"
                "floor, a bare Qt Widgets window's start to first paint: %s\n%s\n",
                quietConstruct.Text().c_str(), construct.Text().c_str(), paint.Text().c_str(),
                floor.Text().c_str(), bench_support::MachineLoad().c_str());
    std::fflush(stdout);
}
BENCHMARK(BM_StartUp)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], OneStartSwitch) == 0)
        return OneStart(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
