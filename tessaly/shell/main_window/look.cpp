// The window's look: the skin and toolbar mode (kept in SkinControl), the
// page area's flat tabs, and the focus and wheel rules of every control.

#include "tessaly/shell/main_window.h"

#include "tessaly/widgets/focus_frame.h"
#include "tessaly/widgets/skin_control.h"

#include <QTabWidget>
#include <QToolBar>

void TOrvCMainForm::InitLook()
{
    // The geographic toolbar shows images only whatever the others show.
    TBGeoTools->setProperty("NUQFixedDisplayMode", 1);
    OrdMapPages->setDocumentMode(true);
    TFocusFrames::Instance();
    NUQ_RefreshSkin();
}
