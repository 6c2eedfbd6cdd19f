#pragma once
// What the widgets, views and work dialogs need of the main window. They never
// include the window itself: the shell defines these functions, and the
// widgets report back through callbacks or signals.
//
// Main thread only.

#include <QString>

class QWidget;
class TOrvCMainForm;

// The main window as a widget; null while no window lives.
QWidget *NUQ_MainWindowWidget();

// Appends "<mm-dd hh:nn> | <text>" to the "Server notifications" window,
// creating it (270 pixels high, with a beep) when it does not exist, and shows
// it. Always true.
bool NUQ_ShowServerNotification(TOrvCMainForm *mainWindow, const QString &text);
