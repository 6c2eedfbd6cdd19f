#include "support/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace test_support {

bool WaitFor(const std::function<bool()> &done, int waitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > waitMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Leaves the processor to the send thread and the test server.
        QThread::msleep(1);
    }
    return true;
}

} // namespace test_support
