/*
 * Checks the life cycle of TAThread. A thread starts suspended, and Resume lets Execute run once.
 * Execute polls Terminated to know when to stop. WaitFor waits a bounded time for the thread to
 * end, and the destructor deals with a thread that was never resumed.
 */
#include "tessaly/common/thread_base.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using a_threads::TAThread;

namespace {

// Counts its runs and loops until terminated.
class LoopingThread : public TAThread
{
public:
    ~LoopingThread() override
    {
        // Stopping and joining here, before the base destructor runs, keeps the worker from still
        // running this class's Execute after the derived part is gone.
        Terminate();
        Join();
    }
    // Atomic because the worker increments it while the test thread reads it.
    std::atomic<int> Runs = 0;

protected:
    void Execute() override
    {
        ++Runs;
        while (!Terminated())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

TEST(TAThread, IsCreatedSuspendedAndRunsExecuteOnceResumed)
{
    LoopingThread thread;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(thread.Runs, 0);

    thread.Resume();
    // A second Resume must not start Execute again, so Runs stays at 1.
    thread.Resume();
    // The loop has not been told to stop, so the 50 ms wait runs out.
    EXPECT_EQ(thread.WaitFor(50), a_threads::WAIT_TIMEOUT);
    EXPECT_EQ(thread.Runs, 1);

    // The first Terminate returns false and a repeated call returns true.
    EXPECT_FALSE(thread.Terminate());
    EXPECT_TRUE(thread.Terminate());
    EXPECT_EQ(thread.WaitFor(5000), a_threads::WAIT_OBJECT_0);
    EXPECT_TRUE(thread.Finished());
}

TEST(TAThread, WaitForZeroTimesOutWithoutWaitingOrStartingTheThread)
{
    LoopingThread thread;
    EXPECT_EQ(thread.WaitFor(0), a_threads::WAIT_TIMEOUT);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(thread.Runs, 0);
}

TEST(TAThread, WaitForATimeThatIsNotAStepMultipleStillEnds)
{
    LoopingThread thread;
    thread.Resume();
    // A 10 ms wait, which by the test's name is not a multiple of WaitFor's polling step, must
    // still end with a timeout instead of waiting on.
    EXPECT_EQ(thread.WaitFor(10), a_threads::WAIT_TIMEOUT);
}

TEST(TAThread, ANeverResumedThreadIsStartedAndEndedByItsDestructor)
{
    auto thread = std::make_unique<TAThread>();
    thread.reset(); // would hang if the suspended thread were never let go
    SUCCEED();
}
