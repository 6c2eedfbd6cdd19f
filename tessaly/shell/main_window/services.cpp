// The main window's services that widgets, views and work dialogs call
// without knowing the window (declared in tessaly/widgets/main_window_services.h).
#include "tessaly/shell/main_window.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/widgets/main_window_services.h"

QWidget *NUQ_MainWindowWidget()
{
    return MainFormInstance;
}
