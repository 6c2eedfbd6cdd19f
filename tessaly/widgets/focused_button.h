#pragma once
// Enter on the focused button of a window without a default button. Main
// thread only.

class QKeyEvent;
class QWidget;

// Presses the window's focused push button, as Space does, when `event` is
// Enter (Return or the keypad's) without modifiers and the button is enabled
// and shown; true when it did, and the key is then taken. Other controls keep
// their own handling of the key.
bool NUQ_PressFocusedButton(const QWidget &window, const QKeyEvent &event);
