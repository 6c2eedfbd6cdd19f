#include "tessaly/link/send_thread.h"

#include "platform/window_messages.h"

#include <thread>

OrvClientSendTh::OrvClientSendTh(QObject *owner, int notifyMessage, platform::SocketWriter *socket,
                                 SendThreadTiming timing)
    : Owner(owner), NotifyMessage(notifyMessage), Writer(socket), Timing(timing)
{}

namespace {

// How long the destructor lets an already terminated thread finish its
// current step (an idle wait, a pause, an abandoned notice) before it
// concludes that the thread is stuck in a write.
constexpr int StoppingGraceMs = 250;

} // namespace

OrvClientSendTh::~OrvClientSendTh()
{
    const bool wasTerminated = Terminate();
    WaitFor(wasTerminated ? StoppingGraceMs : Timing.DestroyWaitMs);
    if (!Finished() && Writer) {
        // Still retrying a write the peer does not take: closing the socket
        // makes the write loop give up at its next check (within BusyPause).
        Writer->Deactivate();
        WaitFor(Timing.DestroyWaitMs);
    }
    Join();
    ClearQueue();
}

void OrvClientSendTh::Push(std::unique_ptr<_NetBufItem> item)
{
    if (!item)
        return;
    {
        a_critic::ACriticalLocker locker(QueueLock);
        Queue.push_back(std::move(item));
    }
    {
        std::lock_guard lock(WakeMutex);
        WakePending = true;
    }
    WakeCv.notify_one();
}

void OrvClientSendTh::ClearQueue()
{
    std::deque<std::unique_ptr<_NetBufItem>> dropped;
    {
        a_critic::ACriticalLocker locker(QueueLock);
        dropped.swap(Queue);
    }
}

int OrvClientSendTh::QueueCount() const
{
    a_critic::ACriticalLocker locker(QueueLock);
    return static_cast<int>(Queue.size());
}

bool OrvClientSendTh::QueueIsEmpty() const
{
    a_critic::ACriticalLocker locker(QueueLock);
    return Queue.empty();
}

void OrvClientSendTh::WakeUp()
{
    {
        std::lock_guard lock(WakeMutex);
        WakePending = true;
    }
    WakeCv.notify_one();
}

void OrvClientSendTh::Execute()
{
    while (!Terminated()) {
        SendNext();
        if (QueueIsEmpty()) {
            std::unique_lock lock(WakeMutex);
            WakeCv.wait_for(lock, Timing.IdleWait, [this] { return WakePending || Terminated(); });
            WakePending = false;
        }
    }
}

void OrvClientSendTh::SendNext()
{
    std::unique_ptr<_NetBufItem> item;
    {
        a_critic::ACriticalLocker locker(QueueLock);
        if (!Queue.empty()) {
            item = std::move(Queue.front());
            Queue.pop_front();
        }
    }
    if (!item)
        return;
    bool sent = false;
    try {
        sent = SendBuffer(*item);
    } catch (...) {
        sent = false;
    }
    if (!sent)
        NotifyOwner(-1);
}

bool OrvClientSendTh::SendBuffer(const _NetBufItem &item)
{
    if (!Writer || item.Length < 0 || (item.Length > 0 && !item.Data))
        return false;
    std::int32_t sent = 0;
    int tries = 0;
    while (Writer->Active()) {
        const int accepted = Writer->SendBuf(item.Data + sent, item.Length - sent);
        if (accepted < 0)
            return false; // the connection broke
        if (accepted > 0) {
            sent += accepted;
            tries = 0;
            // The pause only spaces the chunks of one message; after the last
            // one the next message may follow at once.
            if (sent < item.Length)
                std::this_thread::sleep_for(Timing.ChunkPause);
        } else {
            std::this_thread::sleep_for(Timing.BusyPause);
        }
        if (sent >= item.Length)
            return true;
        if (++tries >= Timing.MaxTries)
            return false;
    }
    return false;
}

void OrvClientSendTh::NotifyOwner(std::intptr_t wParam)
{
    if (!Owner)
        return;
    platform::SendWindowMessage(Owner, NotifyMessage, wParam, 0, [this] { return Terminated(); });
}
