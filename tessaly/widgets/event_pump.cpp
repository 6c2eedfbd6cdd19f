#include "tessaly/widgets/event_pump.h"

#include "platform/window_messages.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// Upper bound of "until nothing is pending": a queue that refills itself
// (a timer at 0 ms) must not hold the caller forever.
constexpr int MaxPumpPasses = 1000;

bool IsPaintGroup(unsigned first, unsigned last)
{
    return !(first == 0 && last == 0) && first >= NUQ_WM_SETFOCUS && last <= NUQ_WM_PAINT;
}

// Delivers the repaints posted to the window and to its top-level window
// (where Qt queues a widget's repaints), or to every window for none.
void DeliverRepaints(QObject *window)
{
    const auto deliver = [](QObject *receiver) {
        QCoreApplication::sendPostedEvents(receiver, QEvent::UpdateLater);
        QCoreApplication::sendPostedEvents(receiver, QEvent::UpdateRequest);
    };
    deliver(window);
    auto *widget = qobject_cast<QWidget *>(window);
    if (widget && widget->window() != widget)
        deliver(widget->window());
}

} // namespace

int NUQ_PumpMessages(QObject *window, unsigned first, unsigned last, int count)
{
    try {
        if (IsPaintGroup(first, last)) {
            DeliverRepaints(window);
            return 1;
        }
        if (window) {
            QCoreApplication::sendPostedEvents(window, 0);
            return 1;
        }
        return platform::ProcessPendingEvents(count > 0 ? count : MaxPumpPasses,
                                              QEventLoop::AllEvents);
    } catch (...) {
        return 0;
    }
}

void NUQ_FlushWindowMessages(QObject *window, unsigned, unsigned)
{
    if (!window)
        return;
    try {
        DeliverRepaints(window);
        QCoreApplication::removePostedEvents(window, 0);
    } catch (...) {
    }
}
