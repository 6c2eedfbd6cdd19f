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

} // namespace platform
