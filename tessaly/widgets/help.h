#pragma once
// The tutorial help. Main thread only.

// The help viewer's command for a command index (0 for 18 and above).
int NUQ_HelpCommand(int index);

// Shows the tutorial: the compiled help "Help/QelSchedulerTutorial.chm" in the
// program directory when a viewer can show it, otherwise the web page that
// "Help/qel_tuto.url" names (http and https only). When neither opens, the
// "NETWORK ERROR" box says "Sorry. Can't launch browser".
void NUQ_ShowHelp(int index, int data);
