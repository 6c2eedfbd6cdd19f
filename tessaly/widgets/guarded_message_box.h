#pragma once
// The client's one message-box function and its online guard.
//
// A message box runs a nested event loop, so socket events, timers and server
// messages keep being handled while the user reads; the session may end
// meanwhile. A box opened while online therefore checks the connection again
// when it closes and, if the session has ended, throws NUQ_ConnectionClosed
// ("Connection are closed now.") instead of returning the button, so the
// action that asked cannot carry on offline. Main thread only.

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class QWidget;

// Thrown by the guard when a session ended while the caller waited.
class NUQ_ConnectionClosed : public std::runtime_error
{
public:
    NUQ_ConnectionClosed() : std::runtime_error("Connection are closed now.") {}
};

// The guard's online test: NUQ_IsOnline. Tests replace it and put it back.
extern std::function<bool()> NUQ_GuardIsOnline;

// Guard modes of NUQ_CheckCanProceed.
inline constexpr int NUQ_GUARD_CONNECTION = 0; // the caller needs the connection
inline constexpr int NUQ_GUARD_DIALOG = 1;     // the caller is about to open a dialog
inline constexpr int NUQ_GUARD_NONE = -1;      // any other value: no check

// Shows a box (owner none: modal to the whole application) with the classic
// flags and returns the pressed button (1 OK, 2 Cancel, 6 Yes, 7 No, ...).
// Throws NUQ_ConnectionClosed when it was opened online and the session has
// closed by the time it is answered.
int NUQ_MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags);

// Mode 0: returns `value` while online, else throws NUQ_ConnectionClosed.
// Mode 1: with NUQ_MAX_DIALOGS_COUNT or more dialogs registered shows the
// "WARNING" box and returns 0, else `value`. Any other mode: `value`.
int NUQ_CheckCanProceed(int value, int mode);
