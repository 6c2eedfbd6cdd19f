#pragma once

// What the start-up benchmark and its floor share: the clock their starts
// are timed on, and the wait for a window's first paint. Header-only, on Qt
// Widgets alone, so the floor's program links nothing of ours.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace bench_support {

// Milliseconds on the monotonic clock, which the parent reads too when it
// starts a process (the steady clock is CLOCK_MONOTONIC).
inline double MonotonicMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Shows `window` and runs the event loop until any widget of it has painted,
// at most `waitMs`; false when none did.
inline bool ShowUntilFirstPaint(QWidget &window, int waitMs = 20000)
{
    class FirstPaint : public QObject
    {
    public:
        explicit FirstPaint(QWidget *shown) : Window(shown) {}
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
    FirstPaint paint(&window);
    QCoreApplication::instance()->installEventFilter(&paint);
    window.show();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(waitMs);
    while (!paint.Seen && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::instance()->removeEventFilter(&paint);
    return paint.Seen;
}

} // namespace bench_support
