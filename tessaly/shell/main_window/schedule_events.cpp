// The main window's handlers of the schedule map's events: row icons, the
// two popup menus, keys, the selection kept in step with the orders list and
// the property editor, route requests for the map's trips, double clicks.

#include "tessaly/shell/main_window.h"

#include "platform/local_table.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/model/schedule_rows.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/drag_object.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/record_editor.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Row icons of the small toolbar images.
constexpr int SalesIcon = 38;
constexpr int DeliveryIcon = 39;
constexpr int GroupIcon = 40;
// IconSize centres the image vertically in ScheduleMapDrawCell; in a 24-pixel row the image starts
// (24 - 16) / 2 = 4 pixels below the top.
constexpr int IconSize = 16;
// The request kind of the schedule map's routes.
constexpr std::int32_t TripsReplyKind = 14;
// TripsRequestCode is the message code given to NUQ_SendNetMessage; TripsReplyKind travels as its
// param.
constexpr std::int32_t TripsRequestCode = 102;

// Writes the double's bit pattern as 8 little-endian bytes whatever the host's byte order, so at
// must have room for 8 bytes.
void PutDouble(char *at, double value)
{
    qToLittleEndian<quint64>(std::bit_cast<quint64>(value), at);
}

} // namespace

void TOrvCMainForm::WireScheduleMap()
{
    // The map is dereferenced without a check, so ScheduleMap must exist before this is called.
    TKT_ScheduleMap &map = *ScheduleMap;
    map.setToolTip(QString()); // hints come from the map's trip hint
    map.OnDrawCell = [this](QPainter &painter, const QRect &rect, int col, int row,
                            platform::DrawGrid::DrawState) {
        ScheduleMapDrawCell(painter, rect, col, row);
    };
    map.OnKeyDown = [this](QKeyEvent &event) { return ScheduleMapKeyDown(event); };
    map.OnKeyUp = [this](QKeyEvent &event) { ScheduleMapKeyUp(event); };
    map.OnMouseDown = [this](QMouseEvent &event) { ScheduleMapMouseDown(event); };
    map.OnDblClick = [this] { ScheduleMapDblClick(); };
    // Dragging starts only when a drag host exists.
    map.OnStartDrag = [this] {
        if (DragHost)
            DragHost->StartDrag(ScheduleMap);
    };
    map.OnTreeButtonClick = [this](int col, int row) { ScheduleMapTreeButtonClick(col, row); };
    map.OnChangeParams = [this] { ScheduleMapChangeParams(); };
    map.OnSelectionChange = [this] { ScheduleMapSelectionChange(); };
    map.OnTripsNeeded = [this] { ScheduleMapTripsNeeded(); };
    map.GetSelection().SetTableName("disp_order");
    NUQ_InitBookHandlers(&map.GetSelection());
}

// Each leg in State 0 becomes a 32-byte block: from-longitude, from-latitude, to-longitude,
// to-latitude. For example, legs in states 0, -1, 0 give two blocks, 64 bytes in all. The result
// is 0 for a null list or when no leg is pending; otherwise it is NUQ_SendNetMessage's result.
std::int32_t TOrvCMainForm::SendRoundsRequest(NUQ_RoundsList *list, std::int32_t param)
{
    if (!list)
        return 0;
    NetBufferList blocks;
    for (int i = 0; i < list->GetCount(); ++i) {
        NUQ_RoundItem *leg = list->GetItem(i);
        if (leg->State != 0)
            continue;
        char block[32];
        PutDouble(block, leg->FromLongitude);
        PutDouble(block + 8, leg->FromLatitude);
        PutDouble(block + 16, leg->ToLongitude);
        PutDouble(block + 24, leg->ToLatitude);
        blocks.AddData(block, sizeof block);
        // The leg is marked -1 so later calls skip it.
        leg->State = -1;
    }
    if (blocks.Count() == 0)
        return 0;
    return NUQ_SendNetMessage(TripsRequestCode, param, &blocks);
}

void TOrvCMainForm::SuspendTripsRefresh()
{
    TripsRefreshSuspended = true;
}

// Sends one request only if a suspension was actually lifted, and only while the map is active and
// shows trips. Legs that fell due in the meantime all go out in that single request.
void TOrvCMainForm::ResumeTripsRefresh()
{
    if (!TripsRefreshSuspended)
        return;
    TripsRefreshSuspended = false;
    if (ScheduleMap && ScheduleMap->IsActive() && ScheduleMap->GetShowTrips())
        SendRoundsRequest(&ScheduleMap->Trips, TripsReplyKind);
}

void TOrvCMainForm::ScheduleMapTripsNeeded()
{
    // While suspended, the map's requests for trips are dropped; ResumeTripsRefresh sends them
    // later.
    if (!TripsRefreshSuspended && ScheduleMap)
        SendRoundsRequest(&ScheduleMap->Trips, TripsReplyKind);
}

void TOrvCMainForm::ScheduleMapChangeParams() {}

void TOrvCMainForm::ScheduleMapDrawCell(QPainter &painter, const QRect &rect, int col, int row)
{
    // Icons go only in column 0, and never in row 0.
    if (col != 0 || row == 0 || !ScheduleMap)
        return;
    const TABook *book = ScheduleMap->GetRowBook(row);
    if (!book || book->Count() == 0)
        return;
    const TABookItem &head = *book->Item(0);
    const std::string type = head.GetText(ScheduleSlots::Type);
    const bool personnel = ScheduleMap->Layout == 1;
    const int typeIcon = type == StaffTypeDelivery ? DeliveryIcon
                         : type == StaffTypeSales  ? SalesIcon
                                                   : -1;
    int icon = -1;
    int shift = 0;
    // Rows with date 0 get the group icon in personnel layout (Layout 1) and the staff-type icon
    // otherwise. Dated rows get the type icon only in personnel layout, moved right by one default
    // row height; for example, with a 20-pixel height it is drawn 20 pixels further right.
    if (head.GetNumber(ScheduleSlots::Date) == 0) {
        icon = personnel ? GroupIcon : typeIcon;
    } else if (personnel) {
        icon = typeIcon;
        shift = ScheduleMap->DefaultRowHeight();
    }
    // A staff type that is neither delivery nor sales, or a dated row outside personnel layout,
    // gets no icon.
    if (icon < 0)
        return;
    NUQ_GetSmallImages().Draw(
        painter, QPoint(rect.left() + shift, rect.top() + (rect.height() - IconSize) / 2), icon);
}

void TOrvCMainForm::PopupScheduleMenu(QMenu *menu, const QPoint &global)
{
    if (!menu)
        return;
    // The map is stored on the menu as popupComponent before it opens. When OnSchedulePopup is
    // set, it shows the menu in place of popup.
    menu->setProperty("popupComponent", QVariant::fromValue<QObject *>(ScheduleMap.data()));
    if (OnSchedulePopup)
        OnSchedulePopup(menu, global);
    else
        menu->popup(global);
}

void TOrvCMainForm::ScheduleMapMouseDown(QMouseEvent &event)
{
    // The press of a double click is ignored here; ScheduleMapDblClick handles it.
    if (!ScheduleMap || event.type() == QEvent::MouseButtonDblClick)
        return;
    int col = 0;
    int row = 0;
    const QPoint at = event.position().toPoint();
    if (!ScheduleMap->CellAt(at, col, row))
        return;
    // Only a right press without the left button, on a row below the fixed rows, opens a menu:
    // column 0 gets the mode menu, other columns the selection menu.
    if (row >= ScheduleMap->FixedRows() && col >= 0 && event.button() == Qt::RightButton &&
        !event.buttons().testFlag(Qt::LeftButton))
        PopupScheduleMenu(col == 0 ? pmScheduleMode : pmSelection,
                          ScheduleMap->viewport()->mapToGlobal(at));
}

// Returning true marks the key as handled.
bool TOrvCMainForm::ScheduleMapKeyDown(QKeyEvent &event)
{
    if (!ScheduleMap)
        return false;
    switch (event.key()) {
    case Qt::Key_Menu: {
        const QRect cell = ScheduleMap->CellRect(ScheduleMap->Col(), ScheduleMap->Row());
        PopupScheduleMenu(pmSelection, ScheduleMap->viewport()->mapToGlobal(cell.bottomLeft()));
        return true;
    }
    case Qt::Key_Space:
        ScheduleMap->TreeButtonClick();
        return true;
    case Qt::Key_Delete: {
        ASDMGridView *orders = GridAdapterOf(OrdersGrid);
        if (ASDMBridge *bridge = DataModule && orders ? DataModule->BridgeByGrid(orders) : nullptr)
            bridge->Selection.DoDelete(101);
        // The Delete key asks the orders selection to delete, yet returns false, so the map still
        // handles the key as well.
        return false;
    }
    default:
        return false;
    }
}

void TOrvCMainForm::ScheduleMapKeyUp(QKeyEvent &event)
{
    if (event.key() != Qt::Key_Shift || !DataModule)
        return;
    std::vector<std::string> &queue = DataModule->RefreshQueue;
    // The orders table is queued for refresh once; a second Shift release does not add it again.
    if (std::find(queue.begin(), queue.end(), "disp_order") == queue.end())
        queue.emplace_back("disp_order");
}

void TOrvCMainForm::ScheduleMapTreeButtonClick(int col, int row)
{
    if (col != 0 || !ScheduleMap)
        return;
    const QRect cell = ScheduleMap->CellRect(0, row);
    // The mode menu opens at the top-right corner of the row's tree cell.
    PopupScheduleMenu(pmScheduleMode, ScheduleMap->viewport()->mapToGlobal(cell.topRight()));
}

// Copies the map's selection into the orders bridge's selection and loads the record of the last
// selected item into the property editor. Any std::exception is reported and not rethrown.
void TOrvCMainForm::ScheduleMapSelectionChange()
{
    if (!ScheduleMap)
        return;
    try {
        ASDMGridView *orders = GridAdapterOf(OrdersGrid);
        ASDMBridge *bridge = DataModule && orders ? DataModule->BridgeByGrid(orders) : nullptr;
        if (!bridge)
            return;
        TABook &book = bridge->Selection;
        const int before = book.Count();
        book.Clear();
        const TABook &selection = ScheduleMap->GetSelection();
        if (selection.Count() == 0) {
            // The grid, the actions and the editor are touched only if something was selected
            // before; two empty selections in a row change nothing.
            if (before != 0) {
                OrdersGrid->viewport()->update();
                UpdateOrderActions();
                if (PropertyEditor)
                    PropertyEditor->LoadFromDataSet(nullptr);
            }
            return;
        }
        const std::intptr_t id = selection.Last()->GetValue(0);
        platform::LocalDataSet *dataSet = nullptr;
        bool located = false;
        if (bridge->GridTable && bridge->GridTable->Active()) {
            // The last item's value 0 is taken as the record id and searched for in the bridge's
            // grid table. When the grid table is inactive or lacks the id, the bridge's
            // LocateRecord is tried, and its edit table is loaded instead.
            located =
                bridge->GridTable->Locate("JUBNETRECORDID", {QVariant::fromValue<qint64>(id)});
            if (located)
                dataSet = bridge->GridTable.get();
        }
        book.Clear();
        book.AddCopies(selection);
        if (!located && bridge->LocateRecord(id))
            dataSet = bridge->GetEditTable();
        if (PropertyEditor)
            PropertyEditor->LoadFromDataSet(dataSet);
        UpdateOrderActions();
        // The grid is repainted only when the record was found in it and the selection size
        // changed.
        if (located && book.Count() != before)
            OrdersGrid->viewport()->update();
    } catch (const std::exception &) {
        AReportCaught("TOrvCMainForm::ScheduleMapSelectionChange");
    }
}

void TOrvCMainForm::ScheduleMapDblClick()
{
    if (!ScheduleMap)
        return;
    TKT_ScheduleMap &map = *ScheduleMap;
    const QPoint at = map.viewport()->mapFromGlobal(QCursor::pos());
    // Ignored on the header row and below the last row; the position comes from the cursor, not
    // from the event.
    if (at.y() < map.RowHeight(0) || at.y() >= map.GridHeight())
        return;
    map.viewport()->releaseMouse();
    // Only enabled commands fire, so the menu rules gate double clicks too.
    const auto click = [this](const char *name) {
        if (QAction *command = Command(name); command && command->isEnabled())
            command->trigger();
    };
    if (at.x() < map.FGetTreeWidth()) {
        // Clicks on the strip at the tree's right edge are ignored. For example, with a tree width
        // of 200 and a row height of 20, x from 176 to 199 does nothing.
        if (at.x() >= map.FGetTreeWidth() - map.DefaultRowHeight() - 4)
            return;
        const TABook *book = map.GetRowBook(map.Row());
        // The row's book needs at least two items.
        if (!book || book->Count() < 2)
            return;
        // The trip commands are enabled for the row that was current when
        // the schedule menu last opened; they follow this row first.
        mmSchedulePopup();
        click("mmTripDesc");
        return;
    }
    // One selected item opens mmItems and several open mmOptSelected; with none, nothing happens.
    const int selected = map.GetSelection().Count();
    if (selected == 1)
        click("mmItems");
    else if (selected > 1)
        click("mmOptSelected");
}
