// The floor of the start-up benchmark: a bare Qt Widgets program that shows a
// main window of the program's size with a menu bar, a toolbar, a status bar
// and an empty table, and nothing of the program. bench_start_up starts it the
// way it starts the program; what it takes from the process's start to the
// first paint is Qt's and the machine's own share of every start.
//
// Argument: the parent's monotonic clock in ms when it started this process.
// Prints "paint <ms>" (from that moment to the first paint) and, on stderr,
// the same phases as the program's starts.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The parent's clock: the steady clock is CLOCK_MONOTONIC.
double MonotonicMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes the first paint of any widget of one top-level window.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : Window(window) {}
    bool Seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == Window)
            Seen = true;
        return false;
    }

private:
    QWidget *Window;
};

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
    FirstPaint paint(window.get());
    app.installEventFilter(&paint);
    const double showMs = MonotonicMs();
    window->show();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(20000);
    while (!paint.Seen && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double paintMs = MonotonicMs() - spawnedMs;
    app.removeEventFilter(&paint);
    if (!paint.Seen)
        return 3;
    std::printf("paint %.3f\n", paintMs);
    std::fprintf(stderr,
                 "  floor: to main %.1f ms, application %.1f ms, construction %.1f ms, show to "
                 "paint %.1f ms\n",
                 mainMs - spawnedMs, appMs - mainMs, constructMs, spawnedMs + paintMs - showMs);
    return 0;
}
