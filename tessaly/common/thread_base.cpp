#include "tessaly/common/thread_base.h"

#include <chrono>
#include <stdexcept>
#include <system_error>

namespace a_threads {

TAThread::TAThread()
{
    try {
        Handle = std::thread(&TAThread::ThreadProc, this);
    } catch (const std::system_error &) {
        throw std::runtime_error("Thread is not created");
    }
}

TAThread::~TAThread()
{
    if (!Terminate())
        WaitFor(60000);
    Join();
}

void TAThread::ThreadProc(TAThread *thread)
{
    {
        std::unique_lock lock(thread->StateMutex);
        thread->StateChanged.wait(lock, [thread] { return thread->Started; });
    }
    try {
        thread->Execute();
    } catch (...) {
        // A thread body must not end the process; the failure ends the thread.
    }
    {
        std::lock_guard lock(thread->StateMutex);
        thread->Ended = true;
    }
    thread->StateChanged.notify_all();
}

void TAThread::Resume()
{
    {
        std::lock_guard lock(StateMutex);
        if (Started)
            return;
        Started = true;
    }
    StateChanged.notify_all();
}

bool TAThread::Terminate()
{
    bool wasSet = false;
    {
        a_critic::ACriticalLocker locker(Lock);
        wasSet = TerminatedFlag.exchange(true);
    }
    WakeUp();
    return wasSet;
}

bool TAThread::Finished() const
{
    std::lock_guard lock(StateMutex);
    return Ended;
}

std::uint32_t TAThread::WaitFor(int ms)
{
    if (!Handle.joinable())
        return WAIT_FAILED;
    if (Handle.get_id() == std::this_thread::get_id())
        return WAIT_FAILED; // a thread cannot wait for its own end
    std::uint32_t result = WAIT_TIMEOUT;
    while (result == WAIT_TIMEOUT && ms != 0) {
        Resume();
        std::unique_lock lock(StateMutex);
        if (StateChanged.wait_for(lock, std::chrono::milliseconds(WaitStepMs),
                                  [this] { return Ended; }))
            result = WAIT_OBJECT_0;
        // Rounds a time that is not a multiple of the step up to the next
        // step instead of passing 0 and waiting for ever.
        if (ms > 0)
            ms = ms > WaitStepMs ? ms - WaitStepMs : 0;
    }
    return result;
}

void TAThread::Join()
{
    if (!Handle.joinable())
        return;
    if (Handle.get_id() == std::this_thread::get_id()) {
        Handle.detach(); // destroyed from its own Execute: nothing to wait for
        return;
    }
    Resume();
    Handle.join();
}

} // namespace a_threads
