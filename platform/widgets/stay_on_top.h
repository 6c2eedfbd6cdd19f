#pragma once
// Windows that stay on top of the others (the notifications list) must not
// hide a window the user has to answer or watch: such a window then stays on
// top as well. Main thread only.

class QWidget;

namespace platform {

// True while a window of the program that stays on top of the others shows
// (visible and not minimised); `except` is not counted.
bool StayOnTopWindowShows(const QWidget *except = nullptr);

// Gives the window the stay-on-top hint while another such window shows;
// called before the window is shown. Nothing for no window.
void KeepAboveStayOnTopWindows(QWidget *window);

// Called after a window that stays on top was shown or raised: a modal window
// already waiting for an answer would lie hidden behind it, while it blocks
// that window, so the user could answer neither. Every visible modal window
// then stays on top as well; it is not shown anew, so it keeps waiting.
void KeepModalWindowsAbove();

// Gives a window the stay-on-top hint (on) or takes it back (off) without
// showing it anew: a window already shown keeps its place, its keyboard and
// any wait it is in. Nothing for no window.
void SetStaysOnTopInPlace(QWidget *window, bool on);

} // namespace platform
