#pragma once
// The library's error hook and its share of the program-wide services: its
// own copy of the error log, switched on for good by the print master.

#include "printlib/vokprint_export.h"

#include <functional>

// Called with every error the library reports, when assigned. The host
// neither reads nor assigns it.
VOKPRINT_EXPORT extern std::function<void(const char *text)> APrintOnGlobalError;

namespace vokprint {

// Switches the library's error log on ("ERR_<mm-dd-yyyy>.log" in the
// current directory) and routes its reports to APrintOnGlobalError.
void SwitchErrorLogOn();

} // namespace vokprint
