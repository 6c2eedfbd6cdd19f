// The main window's services that widgets, views and work dialogs call
// without knowing the window (declared in tessaly/widgets/main_window_services.h).
#include "tessaly/shell/main_window.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/common/file_helpers.h"
#include "tessaly/widgets/main_window_services.h"

QWidget *NUQ_MainWindowWidget()
{
    return MainFormInstance;
}

QString NUQ_ProgramDir()
{
    return MainFormInstance ? MainFormInstance->AppDir() : QString::fromStdString(AGetAppDir());
}
