// The session pictures of the main window: what may be used while the session
// is closed, connecting, loading or open, the busy marks of the grids, the
// filter widgets and the page tabs.

#include "tessaly/shell/main_window.h"

#include "platform/client_socket.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/link/access_rights.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/find_module.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/shell/setup_form.h"
#include "tessaly/views/find_address_form.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/dialog_registry.h"
#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/message_list_window.h"
#include "tessaly/widgets/record_editor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// The not-loaded mark of a dictionary grid: its minimum width.
constexpr int NotLoadedMark = 30;

void SetBusyCursor(QWidget *widget, bool busy)
{
    if (!widget)
        return;
    if (busy)
        widget->setCursor(Qt::BusyCursor);
    else
        widget->unsetCursor();
}

// True when the window is the kept one or one of its own windows (the save
// dialog of the notifications list).
bool BelongsTo(const QWidget *widget, const QWidget *keep)
{
    for (const QWidget *w = widget; keep && w; w = w->parentWidget())
        if (w == keep)
            return true;
    return false;
}

} // namespace

void TOrvCMainForm::CloseOtherForms()
{
    const QWidget *keep = NotificationsWindow;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget == this || BelongsTo(widget, keep))
            continue;
        // The address finder only hides when closed online, so a hidden one
        // still lives, with its conditions and a search that may be under
        // way; it is closed (and so freed) with the session like a shown
        // form, or it would come back still waiting for a reply that the
        // next session never sends.
        if (!widget->isVisible() && widget != FindAddressForm)
            continue;
        if (widget->inherits("QMenu"))
            continue;
        // A message box is no form: it stays until it is read (the reason a
        // log-in was refused, shown while the server drops the connection),
        // and its guard then tells its caller that the session has ended.
        if (widget->inherits("QMessageBox"))
            continue;
        if (NUQ_IsWindowPart(widget, this))
            continue;
        // The setup dialog holds settings, not session data: what the user
        // is typing there stays (a failed connection would open it anyway).
        if (widget == SetupForm)
            continue;
        widget->close();
    }
}

void TOrvCMainForm::ResetGridMarks()
{
    for (QTableView *grid : {OrdersGrid, StaffGrid, OwnGrid, CustGrid, ItemsGrid}) {
        if (!grid)
            continue;
        grid->unsetCursor();
        grid->setMinimumWidth(NotLoadedMark);
    }
}

void TOrvCMainForm::SetSessionState(int kind, bool busy)
{
    if (kind == 0) {
        SetStatusText(6, QString());
        SetStatusText(4, QStringLiteral("Session is closed"));

        CurrentUserId = 0;
        PendingQueriesCount = 0;
        if (ClntSocket)
            ClntSocket->SetTag(-1); // no reconnection is tried
        TripsRefreshSuspended = false;

        if (ScheduleMap) {
            ScheduleMap->unsetCursor();
            ScheduleMap->SetActive(false);
        }
        if (GeoOrdSelTimer)
            GeoOrdSelTimer->stop();
        LoadingStage = 7;

        CloseOtherForms();
        setEnabled(true);

        if (PropertyEditor)
            PropertyEditor->SaveSettings(AppDir() + QStringLiteral("nuq_editors6.dat"),
                                         QStringLiteral("MAIN_"));

        if (SyncRequests)
            SyncRequests->Clear();
        if (AccessRights)
            AccessRights->Clear();
        if (FindModule)
            FindModule->Clear();

        for (const char *name : {"mmSession", "mmActions", "mmTools", "mmAdditional"})
            SetItemsEnabled(Submenu(name), false);
        SetItemsEnabled(Submenu("mmView"), true);
        SetItemsEnabled(Submenu("mmHelp"), true);
        for (const char *name : {"mmNavigation", "mmGeography", "mmSchedule"})
            SetItemsEnabled(Submenu(name), false);
        SetCommandEnabled(Command("mmClearCache"), false);
        SetCommandEnabled(Command("mmBegin"), true);
        SetCommandEnabled(Command("mmSetup"), true);
        SetCommandEnabled(Command("mmSetup2"), true);
        if (QAction *trips = Command("mmTrips"))
            trips->setChecked(false);
        SetCommandEnabled(Command("mmReports"), true);
        SetCommandEnabled(Command("mmTmplmaster"), true);
        SetCommandEnabled(Command("mmClose"), true);
        // The menu bar's own entries that hold an enabled command stay
        // openable, so Connect, Exit, Setup and Reports can be reached.
        for (const char *name : {"mmSession", "mmTools", "mmAdditional"})
            SetCommandEnabled(Command(name), true);

        ApplyingNavigation = false;

        ResetGridMarks();

        if (PropertyEditor)
            PropertyEditor->SetActive(false);
        if (DataModule)
            DataModule->SetActive(false);

        for (AStringList *list :
             {StaffNames, AreaNames, CustomerNames, OwnerNames, LoadedOrderQueries})
            if (list)
                list->Clear();
        if (GeoOrdersBook)
            GeoOrdersBook->Clear();
        if (TripsBook)
            TripsBook->Clear();
        if (GeoMaps) {
            GeoMaps->ClearZoomMaps();
            // A picture still on its way went with the connection: the base
            // map, when it is the server's too, is asked for again.
            GeoMaps->GetItem(0)->Requested = false;
        }
        if (History)
            History->Reset();

        if (OrdMapPages) {
            SelectPage(OrdMapPages, 0);
            for (int i = 1; i < OrdMapPages->count(); ++i)
                OrdMapPages->setTabVisible(i, false);
        }

        RepaintStatusIcon();
        SetStatusText(5, QString());
        // A setup dialog left open still holds the window.
        if (SetupForm && SetupForm->isVisible())
            NUQ_SetModalMode(SetupForm->parentWidget(), SetupForm, true);
    } else {
        switch (kind) {
        case 1:
            if (busy) {
                SetBusyCursor(OrdersGrid, true);
                if (OrdersGrid)
                    OrdersGrid->setEnabled(true);
                SetCommandEnabled(Command("mmBegin"), false);
                if (DataModule)
                    DataModule->SetActive(true);
            }
            break;
        case 4:
            SetBusyCursor(OwnGrid, busy);
            break;
        case 6:
            SetBusyCursor(StaffGrid, busy);
            break;
        case 7:
            SetBusyCursor(OrdersGrid, busy);
            SetBusyCursor(ScheduleMap, busy);
            break;
        case 8:
            SetBusyCursor(CustGrid, busy);
            break;
        default:
            break;
        }
    }

    UpdateFilterControls(kind, busy);
    SetCommandEnabled(Command("mmEnd"), kind != 0);
    if (kind != 1)
        UpdateStatusBar();
}

void TOrvCMainForm::SessionStarted()
{
    TripsRefreshSuspended = false;
    if (DataModule)
        DataModule->RefreshBridges();

    if (PropertyEditor) {
        AttachEditorToGrid(OrdersGrid);
        PropertyEditor->SetActive(true);
        // The book was bound while the editor was off, when its fields were
        // not yet built (or were another table's): the stored layout of the
        // table goes onto the fields now that they exist, before anything
        // saves the layout over it.
        TNUQDBEditor *properties = PropertyEditor->PropertyGrid;
        properties->BeginUpdate();
        PropertyEditor->LoadSettings(AppDir() + QStringLiteral("nuq_editors6.dat"),
                                     QStringLiteral("MAIN_"));
        properties->EndUpdate();
    }
    if (ScheduleMap)
        ScheduleMap->SetActive(true);

    if (OrdMapPages) {
        const auto show = [this](QWidget *page, bool visible) {
            OrdMapPages->setTabVisible(OrdMapPages->indexOf(page), visible);
        };
        const auto readable = [](const char *table) {
            return AccessRights && (AccessRights->GetAccess(0, table) & 1) != 0;
        };
        show(ItemsPage, false);
        show(OwnerPage, NUQ_USE_OWNERS && readable("disp_owner"));
        show(CustPage, NUQ_USE_CUSTOMERS && readable("disp_cust"));
        show(StaffPage, readable("disp_staff"));
        show(MapPage, true);
        show(GeoMapPage, true);
    }

    for (const char *name :
         {"mmSession", "mmView", "mmActions", "mmTools", "mmAdditional", "mmHelp"})
        SetItemsEnabled(Submenu(name), true);
    SetCommandEnabled(Command("mmBegin"), false);
    const bool trips = ScheduleMap && ScheduleMap->GetShowTrips();
    if (QAction *a = Command("mmTrips"))
        a->setChecked(trips);
    SetCommandEnabled(Command("mmClearCache"), trips);

    RepaintStatusIcon();
    SetBusyCursor(OrdersGrid, false);
    if (OrdMapPages)
        SelectPage(OrdMapPages, 0);
    if (PropertyEditor)
        PropertyEditor->setFocus();

    if (History)
        History->Reset();
    SetCommandEnabled(Command("mmBack"), false);
    SetCommandEnabled(Command("mmNext"), false);
    // The orders of the default filters (the Load command as sender when
    // automatic loading is on).
    LoadOrders(AutoLoading ? Command("mmGet") : nullptr);
}

void TOrvCMainForm::UpdateFilterControls(int kind, bool busy)
{
    if (!FilterTool)
        return;
    if (kind == 0) {
        FiltersBusy = true;
        for (int i = 0; i < FilterTool->Count(); ++i) {
            _VokObjectItem &object = *FilterTool->Object(i);
            VokSetObjectEnabled(object, false);
            VokClearObjectValue(object);
            if (object.kind == _VokObjectItem::LabelledComboBox && object.combo) {
                object.combo->addItem(QStringLiteral("All"));
                if (object.fieldName == QLatin1String("filtcountry")) {
                    object.combo->addItem(QStringLiteral("USA"));
                    object.combo->setCurrentIndex(1);
                } else {
                    object.combo->setCurrentIndex(0);
                }
            }
        }
    } else if (kind == 7 || (kind == 2 && !busy)) {
        FiltersBusy = busy;
        for (int i = 0; i < FilterTool->Count(); ++i) {
            _VokObjectItem &object = *FilterTool->Object(i);
            if (object.fieldName != QLatin1String("filtappdate"))
                VokSetObjectEnabled(object, !busy);
        }
        UpdateDayFilter();
    }
}

void TOrvCMainForm::UpdateDayFilter()
{
    if (!FilterTool)
        return;
    // The Schedule page shows its own days.
    const bool schedulePage = OrdMapPages && OrdMapPages->currentWidget() == MapPage;
    for (int i = 0; i < FilterTool->Count(); ++i) {
        _VokObjectItem &object = *FilterTool->Object(i);
        if (object.fieldName == QLatin1String("filtappdate"))
            VokSetObjectEnabled(object, !FiltersBusy && !schedulePage);
    }
}

void TOrvCMainForm::SelectPage(QTabWidget *pages, int index)
{
    if (!pages || index < 0 || index >= pages->count())
        return;
    // A change made by the program must run the change handling too: emit it
    // also when the page was already current.
    if (pages->currentIndex() == index)
        emit pages->currentChanged(index);
    else
        pages->setCurrentIndex(index);
}

void TOrvCMainForm::ApplyPagesViewMode()
{
    if (!OrdMapPages)
        return;
    QTabBar *tabs = OrdMapPages->tabBar();
    tabs->setStyleSheet(PagesViewMode == 1 ? QStringLiteral("QTabBar::tab { width: 22px; }")
                                           : QString());
    for (int i = 0; i < OrdMapPages->count(); ++i) {
        QWidget *page = OrdMapPages->widget(i);
        // Icon-only tabs are narrow: the tab under the mouse shows its page's
        // hint; with captions there is no hint.
        const QString hint = PageName(i);
        OrdMapPages->setTabToolTip(i, PagesViewMode == 1 ? hint : QString());
        OrdMapPages->setTabText(i, PagesViewMode == 1 ? QString() : hint);
        OrdMapPages->setTabIcon(i, PagesViewMode == 2 ? QIcon()
                                                      : page->property("icon").value<QIcon>());
    }
}

QString TOrvCMainForm::PageName(int index) const
{
    const QWidget *page = OrdMapPages ? OrdMapPages->widget(index) : nullptr;
    return page ? page->property("hint").toString() : QString();
}

int TOrvCMainForm::ToolWindowContentHeight(const QWidget *toolWindow) const
{
    if (!toolWindow)
        return 0;
    int bottom = 20;
    for (const QWidget *child : toolWindow->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    return bottom;
}

int TOrvCMainForm::ToolWindowContentWidth(const QWidget *toolWindow) const
{
    if (!toolWindow)
        return 0;
    int right = 50;
    for (const QWidget *child : toolWindow->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        right = std::max(right, child->geometry().right() + 1);
    return right;
}
