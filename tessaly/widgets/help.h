#pragma once
// The tutorial help. Main thread only.

#include <QString>

#include <functional>

class QUrl;

// The help viewer's command for a command index (0 for 18 and above).
int NUQ_HelpCommand(int index);

// Shows the tutorial, the static pages of "Help/QelSchedulerTutorial/" in the
// program directory, in the desktop's browser: the contents for the display
// commands (0 to 3), the task page of help context `data` for command 15
// (when shipped), nothing for 18. Otherwise, or when the page cannot be
// shown, the web page that "Help/qel_tuto.url" names (http and https only);
// when that does not open either, the "NETWORK ERROR" box says "Sorry. Can't
// launch browser".
void NUQ_ShowHelp(int index, int data);

// The task page of a help context ("connecting.html" for 1, ...); empty for
// a context without one.
QString NUQ_HelpTopicPage(int context);

// Where the help files are; empty: "Help/" in the program directory. Tests
// point it at the sources.
extern QString NUQ_HelpFolder;

// Opens an address in the desktop's browser; tests replace it.
extern std::function<bool(const QUrl &url)> NUQ_OpenHelpUrl;
