#pragma once
// Waiting on the event loop with a deadline, for tests and benchmarks: the
// loop keeps running while the condition is polled, never a sleep on a guess.

#include <functional>

namespace test_support {

// Runs the event loop until `done` holds or `waitMs` passed; the result of
// `done` at the end.
bool WaitFor(const std::function<bool()> &done, int waitMs = 20000);

} // namespace test_support
