// The forwarders of main_window_services.h: views and work dialogs reach the
// main window's operations through them, without knowing the window.

#include "tessaly/shell/main_window.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/main_window_services.h"

std::int32_t NUQ_SendQuery(const std::string &sqlText, std::int32_t kind)
{
    return MainFormInstance ? MainFormInstance->SendQuery(sqlText, kind) : 0;
}

void NUQ_UpdateStatusBar()
{
    if (MainFormInstance)
        MainFormInstance->UpdateStatusBar();
}

void NUQ_RepaintStatusIcon()
{
    if (MainFormInstance)
        MainFormInstance->RepaintStatusIcon();
}

void NUQ_GetScheduleMapHint(QString &hintText, bool &canShow, QWidget *hintControl,
                            const QPoint &cursorPos)
{
    const auto *map = dynamic_cast<const TNUQCustomScheduleMap *>(hintControl);
    if (!map)
        return;
    hintText = map->GetTripHint(cursorPos);
    canShow = !hintText.isEmpty();
}

std::int32_t NUQ_SendRoundsRequest(NUQ_RoundsList *list, std::int32_t kind)
{
    return MainFormInstance ? MainFormInstance->SendRoundsRequest(list, kind) : 0;
}

void NUQ_SuspendTripsRefresh()
{
    if (MainFormInstance)
        MainFormInstance->SuspendTripsRefresh();
}

void NUQ_ResumeTripsRefresh()
{
    if (MainFormInstance)
        MainFormInstance->ResumeTripsRefresh();
}
