#pragma once
// The client's thread base: a thread that is created suspended, runs the
// virtual Execute once it is resumed, and is asked to stop through a flag
// that Execute polls.

#include "tessaly/common/critical_section.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace a_threads {

// Results of TAThread::WaitFor, with the values the client has always used.
inline constexpr std::uint32_t WAIT_OBJECT_0 = 0;
inline constexpr std::uint32_t WAIT_TIMEOUT = 258;
inline constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFFu;

// Steps of TAThread::WaitFor.
inline constexpr int WaitStepMs = 25;

// Base of the client's worker threads. The thread exists from construction on
// but does not run Execute before the first Resume. Execute must return soon
// after Terminated is set; the destructor waits for it (see ~TAThread).
class TAThread
{
public:
    // Throws std::runtime_error("Thread is not created") when the system
    // refuses a new thread.
    TAThread();
    TAThread(const TAThread &) = delete;
    TAThread &operator=(const TAThread &) = delete;
    // When not yet terminated: Terminate and WaitFor(60000); then waits for
    // the thread's end in any case, because the object must not vanish under
    // a running Execute. A derived class whose Execute uses its own members
    // stops the thread in its own destructor.
    virtual ~TAThread();

    // Lets the thread run (the first call starts Execute); later calls do
    // nothing.
    void Resume();

    // Sets Terminated; returns whether it was already set.
    bool Terminate();

    // Waits up to `ms` milliseconds in steps of 25 ms, resuming the thread at
    // each step; WAIT_OBJECT_0 when the thread ended, WAIT_TIMEOUT when the
    // time ran out (at once for 0). A negative time waits without limit.
    std::uint32_t WaitFor(int ms);

    bool Terminated() const { return TerminatedFlag.load(); }
    bool Finished() const;
    std::thread::id ThreadId() const { return Handle.get_id(); }

    // Lock guarding the terminate flag; the owner may hold it around Resume.
    a_critic::ACriticalSection Lock;

protected:
    // The thread body; the base does nothing.
    virtual void Execute() {}

    // Called by Terminate after the flag was set, on the terminating thread,
    // so that a sleeping Execute can be woken at once.
    virtual void WakeUp() {}

    // Waits for the thread's end without limit (resuming it first).
    void Join();

private:
    static void ThreadProc(TAThread *thread);

    std::atomic<bool> TerminatedFlag = false;
    mutable std::mutex StateMutex; // guards Started and Ended
    std::condition_variable StateChanged;
    bool Started = false;
    bool Ended = false;
    std::thread Handle;
};

} // namespace a_threads
