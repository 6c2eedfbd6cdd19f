#include "support/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace test_support {

bool WaitFor(const std::function<bool()> &done, int waitMs)
{
    // Sleeps in the event loop until an event comes, so that a wait costs no
    // processor time (benchmarks measure the client's own); the timer wakes
    // the loop to look at conditions that change without an event (another
    // thread's work).
    QTimer wake;
    wake.start(5);
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > waitMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace test_support
