/*
 * Implements the first come, first served re-entrant lock and the numbering counter. Lock and
 * Unlock change Holders and Depth only under the mutex Guard. The first entry of Holders is the
 * owner, Depth counts its nested locks, and a thread that finds another owner adds an entry with
 * its own event and sleeps on it. The owner's last Unlock removes its entry, makes the next entry
 * the owner at depth 1 and wakes only that thread. AIDGenerator runs Next and Reset under such a
 * lock.
 */
#include "tessaly/common/critical_section.h"

#include <algorithm>

namespace a_critic {

namespace {

// Adds one in 32-bit two's complement, as the counter's wrap requires.
std::int32_t wrappingIncrement(std::int32_t value)
{
    // Adding in unsigned arithmetic avoids signed overflow: 2147483647 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

} // namespace

ACriticalSection::ACriticalSection()
{
    Holders.OwnsItems = true;
}

ACriticalSection::~ACriticalSection() = default;

void ACriticalSection::Lock()
{
    const auto self = std::this_thread::get_id();
    std::unique_lock guard(Guard);
    if (Holders.IsEmpty()) {
        // An owner that got the lock at once never waits, so its entry has no event.
        Depth = 1;
        Holders.Add(new ACriticalObject{self, nullptr});
        return;
    }
    if (Holders[0]->ThreadId == self) {
        ++Depth;
        return;
    }
    auto *waiter = new ACriticalObject{self, std::make_unique<AWaitEvent>()};
    Holders.Add(waiter);
    // The waiter's entry stays in the list until its own final Unlock, so the
    // event outlives the wait.
    AWaitEvent &event = *waiter->Event;
    // The wait releases Guard, and the predicate ignores spurious wake-ups. Once woken, this
    // thread is already first in Holders with Depth 1.
    event.Cv.wait(guard, [&event] { return event.Signalled; });
}

void ACriticalSection::Unlock()
{
    std::lock_guard guard(Guard);
    if (Holders.IsEmpty() || Holders[0]->ThreadId != std::this_thread::get_id())
        return;
    Depth = std::max(Depth - 1, 0);
    if (Depth > 0)
        return;
    Holders.Delete(0);
    if (Holders.IsEmpty())
        return;
    // Depth is set before the next thread wakes, so it returns from Lock owning the lock at depth
    // 1.
    Depth = 1;
    ACriticalObject *next = Holders[0];
    if (next->Event) {
        next->Event->Signalled = true;
        next->Event->Cv.notify_one();
    }
}

std::thread::id ACriticalSection::Owner() const
{
    std::lock_guard guard(Guard);
    return Holders.IsEmpty() ? std::thread::id{} : Holders[0]->ThreadId;
}

int ACriticalSection::CurrentDepth() const
{
    std::lock_guard guard(Guard);
    return Depth;
}

int ACriticalSection::HolderCount() const
{
    std::lock_guard guard(Guard);
    return Holders.Count();
}

AIDGenerator::AIDGenerator(std::int32_t value, std::int32_t reservedLow, std::int32_t reservedHigh,
                           bool allowNegative)
    : Value(value), ReservedLow(reservedLow), ReservedHigh(reservedHigh),
      AllowNegative(allowNegative)
{}

std::int32_t AIDGenerator::Next()
{
    ACriticalLocker locker(Lock);
    // With the reserved range 0 to 100 and negatives not allowed, 2147483647 wraps to -2147483648,
    // is raised to 0, falls in the range and becomes 101.
    Value = wrappingIncrement(Value);
    if (!AllowNegative && Value < 0)
        Value = 0;
    if (ReservedLow <= Value && Value <= ReservedHigh)
        Value = wrappingIncrement(ReservedHigh);
    return Value;
}

void AIDGenerator::Reset(std::int32_t value)
{
    ACriticalLocker locker(Lock);
    Value = value;
}

} // namespace a_critic
