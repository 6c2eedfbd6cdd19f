#pragma once
// What every harness shares: a check of a decoder's promise that stops the
// run with a clear message, the application object that timers and the
// local database expect, and an owned copy of the input.

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fuzz {

[[noreturn]] inline void Broken(const char *promise, const char *condition, const char *file,
                                int line)
{
    std::fprintf(stderr, "\n*** Promise broken: %s\n    (%s) at %s:%d\n", promise, condition, file,
                 line);
    std::abort();
}

// A QCoreApplication for the whole run; libFuzzer never returns to main.
inline void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tessaly_fuzz";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives until the process ends
}

// The input in a buffer of its own, exactly its size (at least one byte), so
// that a read past its end is caught.
template <class T = char>
std::unique_ptr<T[]> OwnedCopy(const std::uint8_t *data, std::size_t size)
{
    auto copy = std::make_unique<T[]>(size ? size : 1);
    if (size)
        std::memcpy(copy.get(), data, size);
    return copy;
}

} // namespace fuzz

// Aborts with `promise` when `condition` is false.
#define FUZZ_CHECK(condition, promise)                                                             \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzz::Broken(promise, #condition, __FILE__, __LINE__);                               \
    } while (false)
