#include "platform/window_messages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// One message between posting and the end of its handling.
struct PendingMessage
{
    const QObject *Receiver = nullptr;
    int Message = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    bool Waiting = true; // still in the queue (not taken, removed or abandoned)
    bool Done = false;   // handled or dropped; a synchronous caller may return
    bool Handled = false;
    bool Abandoned = false; // the synchronous caller gave up: never deliver
};

// The waiting messages of all receivers in posting order. Guarded by
// registryMutex, which also guards every PendingMessage's flags.
std::mutex registryMutex;
std::condition_variable messageDone;
std::list<std::shared_ptr<PendingMessage>> waitingMessages;

void takeOutLocked(const std::shared_ptr<PendingMessage> &entry)
{
    if (!entry->Waiting)
        return;
    entry->Waiting = false;
    waitingMessages.remove(entry);
}

void finish(const std::shared_ptr<PendingMessage> &entry, bool handled)
{
    {
        std::lock_guard lock(registryMutex);
        takeOutLocked(entry);
        if (entry->Done)
            return;
        entry->Done = true;
        entry->Handled = handled;
    }
    messageDone.notify_all();
}

// The queued call that delivers one message on the receiver's thread. When
// Qt drops the call unrun (receiver destroyed), the destructor finishes the
// message as not handled.
class Delivery
{
public:
    Delivery(QObject *receiver, std::shared_ptr<PendingMessage> entry)
        : Receiver(receiver), Entry(std::move(entry))
    {}
    // Move-only: a copy destroyed before the call ran would drop the message.
    Delivery(const Delivery &) = delete;
    Delivery(Delivery &&) noexcept = default;
    Delivery &operator=(const Delivery &) = delete;
    Delivery &operator=(Delivery &&) = delete;
    ~Delivery()
    {
        if (Entry)
            finish(Entry, false);
    }

    // Runs on the receiver's thread while the receiver is alive.
    void operator()()
    {
        {
            std::lock_guard lock(registryMutex);
            if (!Entry->Waiting || Entry->Abandoned) {
                Entry->Waiting = false;
                return; // removed or abandoned: the destructor finishes it
            }
            takeOutLocked(Entry);
        }
        bool handled = true;
        try {
            WindowMessageEvent event(Entry->Message, Entry->WParam, Entry->LParam);
            QCoreApplication::sendEvent(Receiver, &event);
        } catch (...) {
            handled = false;
        }
        finish(Entry, handled);
    }

private:
    QObject *Receiver = nullptr;
    std::shared_ptr<PendingMessage> Entry;
};

std::shared_ptr<PendingMessage> post(QObject *receiver, int message, std::intptr_t wParam,
                                     std::intptr_t lParam)
{
    auto entry = std::make_shared<PendingMessage>();
    entry->Receiver = receiver;
    entry->Message = message;
    entry->WParam = wParam;
    entry->LParam = lParam;
    QMetaObject::invokeMethod(receiver, Delivery(receiver, entry), Qt::QueuedConnection);
    // Listed only once the call is queued, so a caller that finds the message
    // waiting knows the post is complete. A delivery that already ran (on the
    // receiver's thread) has taken the entry out: it is not listed then.
    std::lock_guard lock(registryMutex);
    if (entry->Waiting)
        waitingMessages.push_back(entry);
    return entry;
}

} // namespace

WindowMessageEvent::WindowMessageEvent(int message, std::intptr_t wParam, std::intptr_t lParam)
    : QEvent(EventType()), Message(message), WParam(wParam), LParam(lParam)
{}

QEvent::Type WindowMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostWindowMessage(QObject *receiver, int message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (receiver)
        post(receiver, message, wParam, lParam);
}

bool FindNextMessage(const QObject *receiver, int message, std::intptr_t wParam,
                     std::intptr_t lParam)
{
    std::lock_guard lock(registryMutex);
    for (const auto &entry : waitingMessages) {
        if (entry->Receiver == receiver && entry->Message == message)
            return entry->WParam == wParam && entry->LParam == lParam;
    }
    return false;
}

int RemoveWindowMessages(const QObject *receiver, int message, std::intptr_t wParam)
{
    std::lock_guard lock(registryMutex);
    int removed = 0;
    for (auto it = waitingMessages.begin(); it != waitingMessages.end();) {
        const auto &entry = *it;
        if (entry->Receiver == receiver && entry->Message == message && entry->WParam == wParam) {
            entry->Waiting = false;
            it = waitingMessages.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

bool SendWindowMessage(QObject *receiver, int message, std::intptr_t wParam, std::intptr_t lParam,
                       const std::function<bool()> &abandon)
{
    if (!receiver)
        return false;
    if (receiver->thread() == QThread::currentThread()) {
        WindowMessageEvent event(message, wParam, lParam);
        try {
            QCoreApplication::sendEvent(receiver, &event);
        } catch (...) {
            return false;
        }
        return true;
    }
    const auto entry = post(receiver, message, wParam, lParam);
    // How often the waiting thread asks whether to give up.
    constexpr auto abandonPoll = std::chrono::milliseconds(5);
    for (;;) {
        {
            std::unique_lock lock(registryMutex);
            if (messageDone.wait_for(lock, abandonPoll, [&entry] { return entry->Done; }))
                return entry->Handled;
        }
        if (abandon && abandon()) {
            std::lock_guard lock(registryMutex);
            if (entry->Done)
                return entry->Handled; // handled meanwhile
            entry->Abandoned = true;
            takeOutLocked(entry);
            return false;
        }
    }
}

void AProcessMessages()
{
    ProcessPendingEvents(1, QEventLoop::AllEvents);
}

int ProcessPendingEvents(int maxPasses, QEventLoop::ProcessEventsFlags flags)
{
    int busy = 0;
    try {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher)
            return 0;
        flags &= ~QEventLoop::ProcessEventsFlags(QEventLoop::WaitForMoreEvents);
        while (busy < maxPasses && dispatcher->processEvents(flags))
            ++busy;
    } catch (...) {
    }
    return busy;
}

} // namespace platform
