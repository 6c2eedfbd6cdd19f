#pragma once
// The send thread: writes the packed requests queued by the main thread to
// the server socket, one at a time in queue order, so that a slow or stalled
// connection never blocks the window. A message that cannot be written is
// freed and reported to the owner window (message NotifyMessage, wParam -1).

#include "platform/client_socket.h"
#include "tessaly/common/critical_section.h"
#include "tessaly/common/thread_base.h"
#include "tessaly/link/message_format.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

class QObject;

// The send thread's pauses and limits; the defaults are the client's.
struct SendThreadTiming
{
    // Longest sleep of the idle thread; a Push wakes it at once.
    std::chrono::milliseconds IdleWait{100};
    // Pause after the socket accepted part of a message, so that a congested
    // connection costs little processor time.
    std::chrono::milliseconds ChunkPause{1};
    // Pause after the socket accepted nothing.
    std::chrono::milliseconds BusyPause{30};
    // Tries in a row without progress before a message is given up (about
    // 600 s with the default pause).
    int MaxTries = 20000;
    // How long the destructor waits for a thread not yet terminated, and
    // then again after it closed the socket under a stalled write.
    int DestroyWaitMs = 60000;
};

// The client's one writer thread. Created by the main window with itself as
// owner, message 1224 and its client socket; started with Resume.
// Ownership: the queue owns its messages; owner and socket are not owned and
// must outlive the thread object.
class OrvClientSendTh : public a_threads::TAThread
{
public:
    OrvClientSendTh(QObject *owner, int notifyMessage, platform::SocketWriter *socket,
                    SendThreadTiming timing = {});
    // Terminates the thread and waits for it (DestroyWaitMs; a short grace
    // when the owner had terminated and waited already). When it is still
    // stuck in a write then, the socket is deactivated, which ends the write
    // at its next check, and the thread is waited for once more; the queue is
    // freed only after the thread ended.
    ~OrvClientSendTh() override;

    // Appends a packed message and wakes the thread; the queue owns it.
    // Any thread.
    void Push(std::unique_ptr<_NetBufItem> item);

    // Frees every queued message. Any thread, also from inside the owner's
    // handling of a failure notice.
    void ClearQueue();

    int QueueCount() const;
    platform::SocketWriter *Socket() const { return Writer; }

protected:
    // Thread side: the send loop and its steps.
    void Execute() override;
    void WakeUp() override;
    void SendNext();
    bool SendBuffer(const _NetBufItem &item);
    // Has the owner handle NotifyMessage with this wParam on its thread and
    // waits for it; the wait is abandoned once the thread is terminated, so a
    // destructor waiting for the thread never deadlocks with it.
    void NotifyOwner(std::intptr_t wParam);

private:
    bool QueueIsEmpty() const;

    QObject *Owner = nullptr;
    int NotifyMessage = 0;
    platform::SocketWriter *Writer = nullptr;
    SendThreadTiming Timing;

    mutable a_critic::ACriticalSection QueueLock;
    std::deque<std::unique_ptr<_NetBufItem>> Queue; // guarded by QueueLock

    std::mutex WakeMutex; // guards WakePending
    std::condition_variable WakeCv;
    bool WakePending = false;
};
