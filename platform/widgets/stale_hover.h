#pragma once
// A window that is switched off while the mouse leaves one of its widgets
// (a command from a toolbar button's menu opening a dialog) never tells that
// widget the mouse left: the widget goes on drawing itself hovered after the
// window is switched on again. Main thread only.

class QWidget;

namespace platform {

// Tells every widget of `window` (its child windows too) that believes the
// mouse is over it, while the pointer is not, that the mouse has left.
void ForgetHoverAwayFromPointer(QWidget *window);

} // namespace platform
