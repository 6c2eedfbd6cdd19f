// The floor of the start-up benchmark: a bare Qt Widgets program that shows a
// main window of the program's size with a menu bar, a toolbar, a status bar
// and an empty table, and nothing of the program. bench_start_up starts it the
// way it starts the program; what it takes from the process's start to the
// first paint is Qt's and the machine's own share of every start.
//
// Argument: the parent's monotonic clock in ms when it started this process.
// Prints "paint <ms>" (from that moment to the first paint) and, on stderr,
// the same phases as the program's starts.

#include "support/first_paint.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using bench_support::MonotonicMs;

// The program's window without the program: its size, and one of each of
// the bars it shows around an empty table.
std::unique_ptr<QMainWindow> MakeWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Qel Scheduler Client"));
    window->resize(1024, 700);
    for (const char *caption : {"Session", "View", "Actions", "Tools", "Additional", "Help"})
        window->menuBar()->addMenu(QString::fromLatin1(caption))->addAction(QStringLiteral("Exit"));
    QToolBar *bar = window->addToolBar(QStringLiteral("Session"));
    for (const char *caption : {"Connect", "Stop", "End", "Load"})
        bar->addAction(QString::fromLatin1(caption));
    window->statusBar()->showMessage(QStringLiteral("Ready"));
    window->setCentralWidget(new QTableView);
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const double spawnedMs = std::atof(argv[1]);
    const double mainMs = MonotonicMs();
    QApplication app(argc, argv);
    const double appMs = MonotonicMs();
    const double before = MonotonicMs();
    std::unique_ptr<QMainWindow> window = MakeWindow();
    const double constructMs = MonotonicMs() - before;
    const double showMs = MonotonicMs();
    if (!bench_support::ShowUntilFirstPaint(*window))
        return 3;
    const double paintMs = MonotonicMs() - spawnedMs;
    std::printf("paint %.3f\n", paintMs);
    std::fprintf(stderr,
                 "  floor: to main %.1f ms, application %.1f ms, construction %.1f ms, show to "
                 "paint %.1f ms\n",
                 mainMs - spawnedMs, appMs - mainMs, constructMs, spawnedMs + paintMs - showMs);
    return 0;
}
