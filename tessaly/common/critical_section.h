#pragma once
// The client's own locks: a re-entrant lock that hands itself over to waiting
// threads strictly in the order they asked for it, and a locked counter that
// issues request numbers. Used by the send thread's queue, its stop flag and
// the request-number generator.

#include "tessaly/common/pointer_lists.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace a_critic {

// The wake-up of one waiting thread: set under the lock's guard, waited for
// on the thread's own condition variable, so the owner wakes exactly the
// thread whose turn it is.
struct AWaitEvent
{
    bool Signalled = false;
    std::condition_variable Cv;
};

// One thread that holds or waits for an ACriticalSection. A thread that got
// the lock at once has no event.
struct ACriticalObject
{
    std::thread::id ThreadId;
    std::unique_ptr<AWaitEvent> Event;
};

// Re-entrant lock with first come, first served hand-over: the owner may lock
// again and must unlock as often; a thread that finds the lock taken sleeps
// until the owner's final Unlock hands the lock to it, in arrival order.
// Unlock by a thread that does not own the lock changes nothing. Waiting has
// no time limit.
class ACriticalSection
{
public:
    ACriticalSection();
    ACriticalSection(const ACriticalSection &) = delete;
    ACriticalSection &operator=(const ACriticalSection &) = delete;
    ~ACriticalSection();

    void Lock();
    void Unlock();

    // For inspection: the owner (a default id when free), its depth, and the
    // owner and waiting threads together.
    std::thread::id Owner() const;
    int CurrentDepth() const;
    int HolderCount() const;

private:
    mutable std::mutex Guard;              // admits one thread at a time to the bookkeeping
    AClassesList<ACriticalObject> Holders; // owner first, then waiters in arrival order
    int Depth = 0;
};

// Scope holder for ACriticalSection (locks on construction, unlocks on exit).
class ACriticalLocker
{
public:
    explicit ACriticalLocker(ACriticalSection &section) : Section(section) { Section.Lock(); }
    ACriticalLocker(const ACriticalLocker &) = delete;
    ACriticalLocker &operator=(const ACriticalLocker &) = delete;
    ~ACriticalLocker() { Section.Unlock(); }

private:
    ACriticalSection &Section;
};

// A counter that hands out numbers under its own lock, skipping a reserved
// closed range. Past 2147483647 it wraps to -2147483648; when negatives are
// not allowed it starts again at 0 instead.
class AIDGenerator
{
public:
    AIDGenerator(std::int32_t value, std::int32_t reservedLow, std::int32_t reservedHigh,
                 bool allowNegative);

    std::int32_t Next();

    // Sets the number last handed out (a fresh start of the numbering).
    void Reset(std::int32_t value);

private:
    std::int32_t Value = 0;
    ACriticalSection Lock;
    std::int32_t ReservedLow = 0;
    std::int32_t ReservedHigh = 0;
    bool AllowNegative = true;
};

} // namespace a_critic
