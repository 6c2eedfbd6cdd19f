/*
 * Tests a reentrant lock and a thread-shared number generator. ACriticalSection lets its owner
 * lock again, counting the depth, and frees the lock only when that depth falls back to zero.
 * HolderCount counts waiting threads together with the owner, waiters are served in the order they
 * arrived, and an Unlock from a thread that does not own the lock changes nothing. AIDGenerator
 * gives the next number after its start on each Next, skips 0 and a reserved range, wraps from the
 * largest int32 to the smallest (or past 0 without negatives), and gives no two threads the same
 * number.
 */
#include "tessaly/common/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using a_critic::ACriticalSection;
using a_critic::AIDGenerator;

namespace {

// Waits (without a lock) until the section lists `count` threads.
bool waitForHolders(const ACriticalSection &section, int count)
{
    // Polls every millisecond for at most five seconds, so a thread that never shows up makes the
    // test fail instead of hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (section.HolderCount() != count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(ACriticalSection, ReentrantOwnerReleasesOnlyAtItsLastUnlock)
{
    ACriticalSection section;
    section.Lock();
    section.Lock();
    EXPECT_EQ(section.CurrentDepth(), 2);

    std::atomic<bool> acquired = false;
    std::thread other([&] {
        section.Lock();
        acquired = true;
        section.Unlock();
    });
    // Two holders means this thread plus the other one, now blocked in Lock, because HolderCount
    // includes waiting threads.
    ASSERT_TRUE(waitForHolders(section, 2));

    section.Unlock();
    EXPECT_EQ(section.Owner(), std::this_thread::get_id());
    EXPECT_EQ(section.CurrentDepth(), 1);
    // The pause gives the other thread time to take the lock too early; it can show an early
    // hand-over but cannot rule one out.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(acquired);

    section.Unlock();
    other.join();
    EXPECT_TRUE(acquired);
    EXPECT_EQ(section.HolderCount(), 0);
    // With no holder left, the owner is the default, empty thread id.
    EXPECT_EQ(section.Owner(), std::thread::id{});
}

TEST(ACriticalSection, WaitersAreServedInArrivalOrderAndKeepTheirOwnDepth)
{
    ACriticalSection section;
    std::vector<std::string> order; // written only by the lock's owner
    // Plain bool: each waiter writes it only while holding the lock, and the main thread reads it
    // only after the joins.
    bool relockKeptOwnership = true;

    section.Lock();
    std::vector<std::thread> waiters;
    for (const char *name : {"first", "second", "third"}) {
        // Each waiter is started only once the one before it is listed, so the arrival order is
        // fixed as first, second, third.
        const int listed = section.HolderCount();
        waiters.emplace_back([&, name] {
            section.Lock();
            order.emplace_back(name);
            // A thread that was handed the lock locks and unlocks once more:
            // it still holds the lock until its own final Unlock.
            section.Lock();
            section.Unlock();
            if (section.Owner() != std::this_thread::get_id() || section.CurrentDepth() != 1)
                relockKeptOwnership = false;
            section.Unlock();
        });
        ASSERT_TRUE(waitForHolders(section, listed + 1));
    }
    // Releasing here hands the lock to the first waiter, and each waiter's final Unlock passes it
    // on to the next.
    section.Unlock();
    for (auto &waiter : waiters)
        waiter.join();

    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(relockKeptOwnership);
    EXPECT_EQ(section.HolderCount(), 0);
}

TEST(ACriticalSection, UnlockByANonOwnerChangesNothing)
{
    ACriticalSection section;
    section.Lock();
    section.Lock();
    // An Unlock from another thread must leave both the owner and the depth of 2 as they were.
    std::thread([&] { section.Unlock(); }).join();
    EXPECT_EQ(section.Owner(), std::this_thread::get_id());
    EXPECT_EQ(section.CurrentDepth(), 2);

    section.Unlock();
    section.Unlock();
    std::thread([&] { section.Unlock(); }).join(); // on a free lock: still nothing
    EXPECT_EQ(section.HolderCount(), 0);
    EXPECT_EQ(section.CurrentDepth(), 0);
}

TEST(AIDGenerator, HandsOutNumbersSkippingTheReservedRangeAndWrapping)
{
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    struct Case
    {
        const char *what;
        std::int32_t start;
        bool allowNegative;
        std::vector<std::int32_t> expected;
    };
    const Case cases[] = {
        {"the request numbers start at 1", 0, true, {1, 2, 3}},
        {"past the largest value it wraps to negatives", max - 1, true, {max, min, min + 1}},
        {"counting up through the negatives skips 0", -2, true, {-1, 1, 2}},
        {"without negatives the wrap lands on 0, which is reserved", max, false, {1, 2}},
    };
    for (const Case &c : cases) {
        // Each case draws exactly as many numbers as it expects, from a fresh generator.
        AIDGenerator generator(c.start, 0, 0, c.allowNegative);
        std::vector<std::int32_t> got;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            got.push_back(generator.Next());
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(AIDGenerator, ReservedRangeEndingAtTheLargestValueWrapsInsteadOfOverflowing)
{
    // From 4 the next number, 5, opens a range reaching the largest value, so stepping past it
    // wraps to the smallest value instead of overflowing the int32.
    AIDGenerator generator(4, 5, std::numeric_limits<std::int32_t>::max(), true);
    EXPECT_EQ(generator.Next(), std::numeric_limits<std::int32_t>::min());
}

TEST(AIDGenerator, ThreadsNeverDrawTheSameNumber)
{
    AIDGenerator generator(0, 0, 0, true);
    constexpr int perThread = 2000;
    std::vector<std::vector<std::int32_t>> drawn(4);
    std::vector<std::thread> threads;
    for (auto &mine : drawn)
        threads.emplace_back([&generator, &mine] {
            for (int i = 0; i < perThread; ++i)
                mine.push_back(generator.Next());
        });
    for (auto &t : threads)
        t.join();
    // Indexed by the number itself: 8000 draws from a start of 0, each in 1..8000 and none
    // repeated, means every number from 1 to 8000 came out once.
    std::vector<bool> seen(4 * perThread + 1, false);
    for (const auto &mine : drawn)
        for (std::int32_t n : mine) {
            // An ASSERT here ends the whole test at the first number out of range.
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 4 * perThread);
            EXPECT_FALSE(seen[static_cast<std::size_t>(n)]) << n;
            seen[static_cast<std::size_t>(n)] = true;
        }
}
