#include "tessaly/common/memory_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void someOtherHandler() {}

TEST(MemoryHooks, InstallTwiceRemoveOnceRestoresThePreviousHandler)
{
    const std::new_handler before = std::set_new_handler(someOtherHandler);
    AInstallMemoryHooks();
    AInstallMemoryHooks();
    EXPECT_EQ(std::get_new_handler(), &ANewHandler);
    ARemoveMemoryHooks();
    EXPECT_EQ(std::get_new_handler(), &someOtherHandler);
    ARemoveMemoryHooks(); // acts once
    EXPECT_EQ(std::get_new_handler(), &someOtherHandler);
    AInstallMemoryHooks(); // and can be installed again
    EXPECT_EQ(std::get_new_handler(), &ANewHandler);
    ARemoveMemoryHooks();
    std::set_new_handler(before);
}

// Counts attempts and pauses of one allocation whose first `failures`
// attempts fail.
struct ScriptedAllocation
{
    int Failures = 0;
    int Attempts = 0;
    int Pauses = 0;
    char Block = 0;

    void *Run()
    {
        return ARetryAllocation(
            [this]() -> void * { return ++Attempts > Failures ? &Block : nullptr; },
            [this] { ++Pauses; });
    }
};

TEST(MemoryHooks, RetriesAFailedAllocationPacedByPauses)
{
    struct Case
    {
        int Failures;
        bool Succeeds;
        int Attempts;
        int Pauses;
    };
    const Case cases[] = {
        {0, true, 1, 0},      // no retry needed
        {1, true, 2, 0},      // the first retry follows at once
        {2, true, 3, 1},      // first attempt and first retry fail: one pause
        {100, true, 101, 99}, // the last retry still counts
        {1000, false, 101, 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Failures);
        ScriptedAllocation allocation{c.Failures};
        void *block = allocation.Run();
        EXPECT_EQ(block != nullptr, c.Succeeds);
        EXPECT_EQ(allocation.Attempts, c.Attempts);
        EXPECT_EQ(allocation.Pauses, c.Pauses);
    }
}

TEST(MemoryHooks, NewHandlerGivesUpAfterTheRetriesWithTheMessage)
{
    // Each call stands for one more failed attempt of the same `new`.
    for (int call = 1; call <= AAllocationRetry::MaxRetries; ++call)
        ASSERT_NO_THROW(ANewHandler()) << call;
    try {
        ANewHandler();
        FAIL() << "the 101st failed attempt must throw";
    } catch (const std::bad_alloc &error) {
        EXPECT_STREQ(error.what(), "Memory allocation failed");
    }
    EXPECT_NO_THROW(ANewHandler()); // the next allocation starts afresh
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizers' allocator stops the program on such a request instead of
// failing it, so this runs in the plain build only.
TEST(MemoryHooks, ImpossibleNewThrowsTheMessageWhenInstalled)
{
    AInstallMemoryHooks();
    volatile std::size_t huge = std::size_t(1) << 60;
    std::string message;
    try {
        // Kept in a volatile pointer so an optimised build cannot leave the
        // allocation out.
        char *volatile block = new char[huge];
        delete[] block;
    } catch (const AMemoryAllocationError &error) {
        message = error.what();
    } catch (const std::bad_alloc &) {
        message = "plain bad_alloc";
    }
    ARemoveMemoryHooks();
    EXPECT_EQ(message, "Memory allocation failed");
}
#endif

} // namespace
