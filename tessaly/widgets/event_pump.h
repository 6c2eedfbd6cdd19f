#pragma once
// The two small message pumps of the dialog framework: let pending events run
// while a handler waits, and empty one window's queue before it closes.
// Main thread only.

class QObject;

// Window message numbers the pumps understand.
inline constexpr unsigned NUQ_WM_SETFOCUS = 7;
inline constexpr unsigned NUQ_WM_PAINT = 15;
inline constexpr unsigned NUQ_WM_TIMER = 275;

// Lets pending events run. Qt delivers events, not numbered messages, so the
// ranges are read as groups: a range inside 7 to 15 (focus, enabling, text,
// painting) delivers the pending repaints; any other range lets every pending
// event run. With a window only the events posted to it (and, for repaints,
// to its top-level window) are delivered; without one, those of the thread.
// A positive count bounds the passes of the event loop; 0 or less runs until
// nothing is pending. Exceptions end the pumping silently. Returns the passes
// that did something (1 for a delivery limited to a window).
int NUQ_PumpMessages(QObject *window, unsigned first, unsigned last, int count);

// Empties the events pending for one window: its repaints are delivered,
// everything else posted to it (input, private messages) is dropped. The
// range is accepted for the callers' sake; every range empties the window.
void NUQ_FlushWindowMessages(QObject *window, unsigned first, unsigned last);
