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
    const auto *map = dynamic_cast<const TKT_ScheduleMap *>(hintControl);
    if (!map)
        return;
    hintText = map->GetTripHint(cursorPos);
    canShow = !hintText.isEmpty();
}

bool NUQ_AddGeoMapLabel(double longitude, double latitude, const std::string &name, bool show)
{
    // The window takes the text first and the longitude before the latitude.
    return MainFormInstance && MainFormInstance->AddMapLabel(name, show, longitude, latitude);
}

void NUQ_ShowBookOnGeoMap(TABook *book)
{
    if (MainFormInstance)
        MainFormInstance->ShowBookOnGeoMap(book);
}
