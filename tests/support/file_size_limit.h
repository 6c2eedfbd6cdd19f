#pragma once
// Stands in for a full disk: while a limit is applied no file of the process
// grows past it, and a write beyond it fails (EFBIG) instead of raising
// SIGXFSZ. The limit and the signal's handler are process-wide; the guard
// gives both back however the test ends.

#include <csignal>

#include <sys/resource.h>

namespace test_support {

class FileSizeLimit
{
public:
    FileSizeLimit() = default;
    ~FileSizeLimit() { Restore(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // True when the limit holds.
    bool Apply(rlim_t bytes)
    {
        Restore();
        SavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        HandlerSet = true;
        if (getrlimit(RLIMIT_FSIZE, &Saved) != 0)
            return false;
        rlimit limited = Saved;
        limited.rlim_cur = bytes;
        LimitSet = setrlimit(RLIMIT_FSIZE, &limited) == 0;
        return LimitSet;
    }
    void Restore()
    {
        if (LimitSet)
            setrlimit(RLIMIT_FSIZE, &Saved);
        if (HandlerSet)
            std::signal(SIGXFSZ, SavedHandler);
        LimitSet = HandlerSet = false;
    }
    bool Applied() const { return LimitSet; }

private:
    rlimit Saved{};
    void (*SavedHandler)(int) = SIG_DFL;
    bool HandlerSet = false;
    bool LimitSet = false;
};

} // namespace test_support
