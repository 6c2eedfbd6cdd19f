#pragma once
// The main window's private messages (1124, 1224, 1424, ...) as posted Qt
// events, with the two things Qt does not offer: asking whether an identical
// message is still waiting for a window (so a burst of notifications does the
// work once), and a synchronous call from another thread that the caller can
// abandon, so a thread that waits for the window never deadlocks a window
// that waits for the thread.
//
// A receiver handles the messages in its event() override by the event type
// WindowMessageEvent::EventType().

#include <QEvent>
#include <QEventLoop>

#include <cstdint>
#include <functional>

class QObject;

namespace platform {

// One private window message: number, wParam and lParam.
class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(int message, std::intptr_t wParam, std::intptr_t lParam);

    static QEvent::Type EventType();

    int Message = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
};

// Queues the message for the receiver's thread. Callable from any thread; the
// receiver must stay alive during the call. A message still waiting when the
// receiver is destroyed is dropped.
void PostWindowMessage(QObject *receiver, int message, std::intptr_t wParam, std::intptr_t lParam);

// True when the first message with this number still waiting for the
// receiver has this wParam and lParam. A message whose handling has begun is
// no longer waiting.
bool FindNextMessage(const QObject *receiver, int message, std::intptr_t wParam,
                     std::intptr_t lParam);

// Takes every waiting message with this number and wParam for the receiver
// out of the queue; returns how many.
int RemoveWindowMessages(const QObject *receiver, int message, std::intptr_t wParam);

// Has the receiver handle the message and returns once it did (true). On the
// receiver's own thread the message is delivered at once. From another thread
// it is queued and the caller blocks until the receiver's thread handled it;
// `abandon` is asked every few milliseconds, and when it answers true the
// call returns false and the message is never delivered. False also when the
// receiver was destroyed before it handled the message.
bool SendWindowMessage(QObject *receiver, int message, std::intptr_t wParam, std::intptr_t lParam,
                       const std::function<bool()> &abandon);

// Handles what is pending for the current thread without waiting. Qt cannot
// take exactly one message off the queue: this is one pass of the event
// dispatcher (the events posted before the call, ready socket notifiers and
// due timers). Exceptions are swallowed.
void AProcessMessages();

// Runs passes of the event dispatcher without waiting, until a pass finds
// nothing to do or `maxPasses` passes ran; returns the passes that did
// something. Exceptions end the call quietly.
int ProcessPendingEvents(int maxPasses, QEventLoop::ProcessEventsFlags flags);

} // namespace platform
