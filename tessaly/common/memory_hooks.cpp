#include "tessaly/common/memory_hooks.h"

#include <atomic>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The new-handler learns nothing of the allocation it serves; a call that
// comes this long after the previous one on its thread belongs to a new
// allocation (the previous one got its memory). One allocation's retries
// follow each other about 1 ms apart.
constexpr auto NewAllocationGap = std::chrono::seconds(1);

std::atomic<bool> Installed{false};
std::new_handler PreviousHandler = nullptr; // written only by install and remove

} // namespace

bool AAllocationRetry::Failed()
{
    ++Failures;
    if (Failures > MaxRetries)
        return false;
    if (Failures > 1) { // the first retry follows the first attempt at once
        if (Wait)
            Wait();
        else
            std::this_thread::sleep_for(Pause);
    }
    return true;
}

void *ARetryAllocation(const std::function<void *()> &attempt, std::function<void()> wait)
{
    AAllocationRetry retry(std::move(wait));
    for (;;) {
        if (void *block = attempt())
            return block;
        if (!retry.Failed())
            return nullptr;
    }
}

void ANewHandler()
{
    // Runs when memory is short: it allocates nothing itself.
    thread_local AAllocationRetry retry;
    thread_local Clock::time_point lastCall{};
    if (Clock::now() - lastCall > NewAllocationGap)
        retry = AAllocationRetry();
    const bool again = retry.Failed();
    lastCall = Clock::now();
    if (!again) {
        retry = AAllocationRetry();
        lastCall = {};
        throw AMemoryAllocationError();
    }
}

void AInstallMemoryHooks()
{
    if (Installed.exchange(true))
        return;
    PreviousHandler = std::set_new_handler(ANewHandler);
}

void ARemoveMemoryHooks()
{
    if (!Installed.exchange(false))
        return;
    std::set_new_handler(PreviousHandler);
    PreviousHandler = nullptr;
}
