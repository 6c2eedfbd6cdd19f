// Launchers of the work dialogs that the widgets open through the main
// window's services.

#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/main_window_services.h"

QWidget *NUQ_ShowAutoFind(QWidget *, TABook *, const QString &, const std::string &tableName)
{
    if (!NUQ_CheckAccess(tableName, nullptr, NUQ_ACCESS_READ, true))
        return nullptr;
    // The fast-find dialog itself is not part of the program yet: a search
    // that passes the check opens nothing.
    return nullptr;
}
