#pragma once
// The routing of a finished dialog request to the dialog stack. The
// launchers themselves are declared in tessaly/widgets/main_window_services.h,
// since the work dialogs open one another through them. Main thread only.

#include <cstdint>

// Delivers the outcome of a finished request (kinds 10 and 15) to the top of
// the dialog stack: a work dialog gets RequestDone or RequestFailed (it
// decides whether the key is its own), the time table window leaves its
// waiting state, any other window gets nothing. A work dialog further down
// that awaits this very key keeps the outcome until it is the top again.
void NUQ_NotifyTopDialog(std::int32_t key, bool success);
