#include "printlib/library_hooks.h"

#include "tessaly/common/global_error.h"
#include "tessaly/common/memory_hooks.h"

#include <string>

std::function<void(const char *text)> APrintOnGlobalError;

namespace vokprint {

void SwitchErrorLogOn()
{
    ASaveErrorLog = true;
    AOnGlobalError = [](const std::string &report) {
        if (APrintOnGlobalError)
            APrintOnGlobalError(report.c_str());
    };
}

namespace {

// Loading the library installs the retrying new-handler; unloading puts the
// previous one back.
struct MemoryHooks
{
    MemoryHooks() { AInstallMemoryHooks(); }
    ~MemoryHooks() { ARemoveMemoryHooks(); }
    MemoryHooks(const MemoryHooks &) = delete;
    MemoryHooks &operator=(const MemoryHooks &) = delete;
};

const MemoryHooks memoryHooks;

} // namespace

} // namespace vokprint
