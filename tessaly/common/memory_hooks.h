#pragma once
// Retries a failed `new` for a short while before giving up: the system may
// free memory meanwhile (another thread releasing a buffer, the cache being
// flushed). Installed at start and removed at exit; a `new` that still cannot
// get its memory throws AMemoryAllocationError ("Memory allocation failed"),
// which the operation that catches it reports like any other failure.
//
// Only `new` is covered: malloc, calloc and realloc (Qt's containers, SQLite)
// fail at once as they always do. Retrying them would mean replacing the C
// library's allocator process-wide, which the sanitizers and the fuzz build
// already do (README, "What the program does not do").

#include <chrono>
#include <functional>
#include <new>

// Thrown by the new-handler when the retries are spent. A std::bad_alloc, so
// code that catches allocation failures still does; what() is the message.
class AMemoryAllocationError : public std::bad_alloc
{
public:
    const char *what() const noexcept override { return "Memory allocation failed"; }
};

// Paces the attempts of one allocation: after a failed first attempt the next
// follows at once, after each failed retry comes a pause of 1 ms, and after
// the 100th failed retry (101 attempts, 99 pauses, about 100 ms) it gives up.
class AAllocationRetry
{
public:
    static constexpr int MaxRetries = 100;
    static constexpr std::chrono::milliseconds Pause{1};

    // `wait` makes the pause; it sleeps for Pause when empty.
    explicit AAllocationRetry(std::function<void()> wait = {}) : Wait(std::move(wait)) {}

    // Called after a failed attempt; true when another attempt should follow
    // (any pause due has been made), false when the allocation fails for good.
    bool Failed();

    int FailedAttempts() const { return Failures; }

private:
    std::function<void()> Wait;
    int Failures = 0;
};

// Calls `attempt` until it returns a block, paced by AAllocationRetry; null
// when every attempt failed. `wait` as for AAllocationRetry.
void *ARetryAllocation(const std::function<void *()> &attempt, std::function<void()> wait = {});

// The new-handler: returns (after the pause due) while the failing `new` may
// try again, and throws AMemoryAllocationError when the retries are spent.
// The retries are counted per thread.
void ANewHandler();

// Makes ANewHandler the new-handler, keeping the one in place. Only the first
// call of a pair acts. Call at start, before other threads run.
void AInstallMemoryHooks();

// Puts back the new-handler that was in place before AInstallMemoryHooks.
// Acts only after an install.
void ARemoveMemoryHooks();
