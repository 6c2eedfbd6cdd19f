// The five data grids of the main window: their columns and cell drawing,
// and the handlers of the nine data bridges that carry cache changes out to
// the views.
#include "tessaly/shell/main_window.h"

#include "platform/local_table.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/string_list.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/back_next_values.h"
#include "tessaly/model/grid_cell_rules.h"
#include "tessaly/model/rounds_list.h"
#include "tessaly/shell/status_panels.h"
#include "tessaly/views/geo_paint_box.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_cell.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/grid_cell_delegate.h"
#include "tessaly/widgets/grid_cell_painter.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/record_editor.h"

#include <QAction>
#include <QTabWidget>
#include <QTableView>

#include <exception>

// Wires each grid adapter whose bridge's table maps to a grid kind: that adapter gets the kind's
// default columns, a cell-drawing callback and a sort column. Then every bridge of the data module
// gets the cursor and refresh handlers below. Without a data module, nothing is wired.
void TOrvCMainForm::InitDataGrids()
{
    if (!DataModule)
        return;
    for (const std::unique_ptr<ASDMGridView> &adapter : GridAdapters) {
        ASDMBridge *bridge = DataModule->BridgeByGrid(adapter.get());
        // This is only a starting value. NUQ_GridKindOfTable overwrites it when it recognises the
        // table, and an adapter whose table it does not recognise is skipped.
        TGridKind kind = TGridKind::Orders;
        if (!bridge || !NUQ_GridKindOfTable(QString::fromStdString(bridge->TableName), &kind))
            continue;
        adapter->SetColumnTable(NUQ_DefaultGridColumns(kind));
        // The lambda captures this raw pointer. It stays valid as long as GridAdapters holds the
        // adapter's unique_ptr.
        ASDMGridView *grid = adapter.get();
        adapter->CellDelegate()->OnDrawCell = [this, grid, kind](QPainter &painter,
                                                                 const QStyleOptionViewItem &option,
                                                                 const QModelIndex &index) {
            // The delegate has clipped the painter to the cell.
            OrdersGridDrawColumnCell(*grid, kind, painter, option.rect, index.row(), index.column(),
                                     true);
        };
        // The cell painter gives back the pen it sets, the one state it changes.
        adapter->CellDelegate()->DrawCellKeepsPainter = true;
        // The orders sort by their appointment, the other grids by their ids.
        bridge->SortColumn = kind == TGridKind::Orders ? 4 : 2;
    }
    // This loop covers all bridges, including those without a grid. DataModuleOnDataRefresh tells
    // those apart by table name.
    for (int i = 0; i < DataModule->Bridges.Count(); ++i) {
        ASDMBridge *bridge = DataModule->Bridges[i];
        // Only the rounds' values are watched as they are written (they feed
        // the schedule map's trips); the other tables are written without the
        // edit buffer, which a set of thousands of records makes far cheaper.
        if (bridge->TableName == "disp_round")
            bridge->OnRecordUpdate = [this](ASDMBridge &b) { DataModuleOnRecordUpdate(b); };
        bridge->OnCursorChange = [this](ASDMBridge &b) { DataModuleOnCursorChange(b); };
        bridge->OnDataRefresh = [this](ASDMBridge &b) { DataModuleOnDataRefresh(b); };
    }
}

// Searches the adapters in order and returns the first one whose view is this one, or nullptr when
// there is none. Callers treat nullptr as an absent grid.
ASDMGridView *TOrvCMainForm::GridAdapterOf(const QTableView *view) const
{
    for (const std::unique_ptr<ASDMGridView> &adapter : GridAdapters)
        if (adapter->View() == view)
            return adapter.get();
    return nullptr;
}

// Paints one cell. NUQ_DataGridCellLook works out the look from the row, column, cell width and
// the grid's bridge. The cell is painted only when that call reports a look; otherwise nothing is
// drawn.
void TOrvCMainForm::OrdersGridDrawColumnCell(const ASDMGridView &grid, TGridKind kind,
                                             QPainter &painter, const QRect &rect, int row,
                                             int column, bool clippedToCell)
{
    QTableView *view = grid.View();
    // A grid switched off draws nothing; one that is off only because a
    // dialog holds its window keeps showing its rows.
    if (!view || !view->isEnabledTo(view->window()))
        return;
    // The bridge may be null here, either because there is no data module or because no bridge
    // belongs to the grid. It is passed on to the look function as is.
    const ASDMBridge *bridge = DataModule ? DataModule->BridgeByGrid(&grid) : nullptr;
    TGridCellLook look;
    if (NUQ_DataGridCellLook(grid, kind, row, column, rect.width(), bridge, look))
        NUQ_PaintGridCell(painter, rect, look, view->palette(), NUQ_DataGridImage, clippedToCell);
}

// Runs while a disp_round record is written. It reads the trip's two end points and its route blob
// from the edit buffer. The route is then stored in the schedule map's trip with those end points,
// and a new trip is created when the map has none.
void TOrvCMainForm::DataModuleOnRecordUpdate(ASDMBridge &bridge)
{
    if (!bridge.Active || bridge.TableName != "disp_round" || !ScheduleMap)
        return;
    platform::LocalTable *table = bridge.GetEditTable();
    if (!table)
        return;
    // Each point is a longitude-latitude pair, in the order FindRoundItemByPoint receives them.
    const double from[2] = {table->AsFloat("longitude1"), table->AsFloat("latitude1")};
    const double to[2] = {table->AsFloat("longitude2"), table->AsFloat("latitude2")};
    std::int32_t size = 0;
    std::unique_ptr<char[]> route = ASDMModule::BlobToBuffer(table, "rounddesc", size);
    // A zero coordinate counts as unset. A record with any end point at zero, or with an empty
    // route, leaves the trips untouched, and the route buffer is freed on return.
    if (from[0] == 0 || from[1] == 0 || to[0] == 0 || to[1] == 0 || !route || size <= 0)
        return;
    NUQ_RoundsList &trips = ScheduleMap->Trips;
    // Trips are matched on both end points. A second record with the same pair of points therefore
    // updates the same trip instead of adding another.
    NUQ_RoundItem *trip = trips.FindRoundItemByPoint(from, to);
    if (!trip) {
        trip = new NUQ_RoundItem;
        trip->FromLongitude = from[0];
        trip->FromLatitude = from[1];
        trip->ToLongitude = to[0];
        trip->ToLatitude = to[1];
        trips.AddRound(trip);
    }
    trip->SetData(route, size, true); // a refused route is freed here
    trip->State = 1;
}

// Runs when a bridge's current record moves. It refreshes the selection's items, moves the bridge
// to the last selected record, and reloads the property editor if the editor shows this selection.
// For the orders grid it also passes the selection to the map, repaints the geo box and records
// the order in the history.
void TOrvCMainForm::DataModuleOnCursorChange(ASDMBridge &bridge)
{
    if (!bridge.Active)
        return;
    try {
        NUQ_RefreshBookItems(&bridge.Selection);
        // The lookup uses value 0 of the last selected item. An empty selection leaves found
        // false.
        const bool found = bridge.Selection.Count() > 0 &&
                           bridge.LocateRecord(bridge.Selection.Last()->GetValue(0));
        // When the record is not found, the editor receives nullptr instead of the edit table.
        if (PropertyEditor && PropertyEditor->GetBook() == &bridge.Selection)
            PropertyEditor->LoadFromDataSet(found ? bridge.GetEditTable() : nullptr);
        ASDMGridView *orders = GridAdapterOf(OrdersGrid);
        if (orders && bridge.Grid == orders) {
            if (OrdersGrid->hasFocus() && ScheduleMap)
                ScheduleMap->SetSelection(&bridge.Selection);
            GeoPaintBoxPaint(nullptr);
            // No history is written while ApplyingNavigation is set, or when the record was not
            // found. The id stored is value 1 of the last selected item.
            if (!ApplyingNavigation && found)
                StoreOrderInHistory(
                    static_cast<std::int32_t>(bridge.Selection.Last()->GetValue(1)));
        }
        UpdateOrderActions();
    } catch (...) {
        // Any exception is reported under this method's name and is not passed on to the bridge.
        AReportCaught("TOrvCMainForm::DataModuleOnCursorChange");
    }
}

// Runs after a bridge's data is reloaded. Bridges with a grid first refresh their selection and
// reload the editor if it shows that selection. Then one branch, chosen by grid or by table name,
// rebuilds that table's name list, repaints the views, or refreshes parts of the schedule map.
void TOrvCMainForm::DataModuleOnDataRefresh(ASDMBridge &bridge)
{
    if (!bridge.Active)
        return;
    if (bridge.Grid) {
        NUQ_RefreshBookItems(&bridge.Selection);
        if (PropertyEditor && PropertyEditor->GetBook() == &bridge.Selection) {
            const bool found = bridge.Selection.Count() > 0 &&
                               bridge.LocateRecord(bridge.Selection.Last()->GetValue(0));
            PropertyEditor->LoadFromDataSet(found ? bridge.GetEditTable() : nullptr);
        }
    }
    // The ASDMGridView pointer converts to the ASDMGrid pointer that bridge.Grid is compared with.
    // A view without an adapter gives nullptr.
    const auto gridOf = [this](QTableView *view) -> const ASDMGrid * {
        return GridAdapterOf(view);
    };
    // The grids draw ids as names from these lists: once one is rebuilt,
    // rows already on the screen show the new names too.
    const auto repaintNames = [this] {
        for (QTableView *view : {OrdersGrid, StaffGrid, OwnGrid, CustGrid})
            if (view)
                view->viewport()->update();
    };
    // The property editor shows those names too: its record is shown again.
    const auto reshowEditor = [this] {
        TABook *book = PropertyEditor ? PropertyEditor->GetBook() : nullptr;
        // The editor may show the selection of a different bridge than the one being refreshed;
        // BridgeByBook finds that bridge.
        ASDMBridge *shown = book && DataModule ? DataModule->BridgeByBook(book) : nullptr;
        // An inactive bridge, or one without a grid, leaves the editor as it is.
        if (!shown || !shown->Active || !shown->Grid)
            return;
        const bool found = book->Count() > 0 && shown->LocateRecord(book->Last()->GetValue(0));
        PropertyEditor->LoadFromDataSet(found ? shown->GetEditTable() : nullptr);
    };
    // The grid check comes first because of null pointers. For a bridge without a grid and a view
    // without an adapter, both sides would be nullptr and compare equal.
    const bool grid = bridge.Grid != nullptr;
    if (grid && bridge.Grid == gridOf(OrdersGrid)) {
        if (ScheduleMap)
            ScheduleMap->Refresh(TKT_ScheduleMap::RefreshOrders);
        QAction *showOrders = Command("mmShoworders");
        if (OrdMapPages && OrdMapPages->currentWidget() == GeoMapPage && showOrders &&
            showOrders->isChecked()) {
            FillDrawGeoOrdersList();
            GeoPaintBoxPaint(GeoPaintBox);
        }
        // Panel 6 holds the total. UpdateOrderActions writes panel 5 and clears both panels when
        // the grid table is inactive.
        if (bridge.GridTable && bridge.GridTable->Active() && StatBar)
            StatBar->SetPanelText(
                6, QStringLiteral("Total orders : %1").arg(bridge.GridTable->RecordCount()));
        UpdateOrderActions();
    } else if (grid && bridge.Grid == gridOf(OwnGrid)) {
        OwnerNames->Clear();
        // With NUQ_USE_OWNERS off, the list stays empty after the Clear.
        if (NUQ_USE_OWNERS)
            NUQ_FillListFromQuery(OwnerNames,
                                  "select own_id,company,name from disp_owner  where company<>'' "
                                  "or name<>'' order by company,name",
                                  "own_id", "company", "name");
        repaintNames();
        reshowEditor();
    } else if (bridge.TableName == "disp_cust") {
        CustomerNames->Clear();
        // Customers are matched by table name rather than by grid. With NUQ_USE_CUSTOMERS off, the
        // list stays empty.
        if (NUQ_USE_CUSTOMERS)
            NUQ_FillListFromQuery(CustomerNames,
                                  "select cust_id,company,name from disp_cust  where company<>'' "
                                  "or name<>'' order by company,name",
                                  "cust_id", "company", "name");
        repaintNames();
        reshowEditor();
    } else if (grid && bridge.Grid == gridOf(StaffGrid)) {
        StaffNames->Clear();
        // Staff entries take their text from the name column alone, since the third field name is
        // empty.
        NUQ_FillListFromQuery(StaffNames,
                              "select staff_id,xtype,name from disp_staff  where name<>'' order "
                              "by xtype,name",
                              "staff_id", "name", "");
        repaintNames();
        reshowEditor();
        if (ScheduleMap)
            ScheduleMap->Refresh(TKT_ScheduleMap::RefreshTrips | TKT_ScheduleMap::RefreshRows);
    } else if (bridge.TableName == "disp_area") {
        AreaNames->Clear();
        NUQ_FillListFromQuery(AreaNames,
                              "select area_id,name,state from disp_area  where name<>'' order by "
                              "name,state",
                              "area_id", "name", "state");
        repaintNames();
        reshowEditor();
        if (ScheduleMap)
            ScheduleMap->Refresh(TKT_ScheduleMap::RefreshRows);
    } else if (bridge.TableName == "disp_serv" || bridge.TableName == "disp_time") {
        if (ScheduleMap)
            ScheduleMap->Refresh(TKT_ScheduleMap::RefreshTrips | TKT_ScheduleMap::RefreshRows);
    } else if (bridge.TableName == "disp_round") {
        // Trips are invalidated only while the map page is current. On any other page, a rounds
        // refresh does nothing here.
        if (ScheduleMap && OrdMapPages && OrdMapPages->currentWidget() == MapPage)
            ScheduleMap->InvalidateTrips(0);
    }
}

// Sets the selected-orders panel and enables the order commands according to the orders selection.
// For example, with two orders selected, Optimize (only if the editor shows them), Area and Delete
// are enabled, while Timemap, Showmap and Items are not.
void TOrvCMainForm::UpdateOrderActions()
{
    ASDMGridView *orders = GridAdapterOf(OrdersGrid);
    ASDMBridge *bridge = DataModule && orders ? DataModule->BridgeByGrid(orders) : nullptr;
    const TABook *selection = bridge ? &bridge->Selection : nullptr;
    const int count = selection ? selection->Count() : 0;
    if (StatBar) {
        if (bridge && bridge->GridTable && bridge->GridTable->Active()) {
            StatBar->SetPanelText(5, QStringLiteral("Selected orders : %1").arg(count));
        } else {
            StatBar->SetPanelText(5, QString());
            StatBar->SetPanelText(6, QString());
        }
    }
    const bool editorShowsOrders =
        selection && PropertyEditor && PropertyEditor->GetBook() == selection;
    bool open = false;
    // Only a single selected order is checked for being open. Its text 1 is the status, and a
    // Completed or Deleted status makes it not open.
    if (count == 1) {
        const std::string status = selection->Item(0)->GetText(1);
        open = status != OrderStatusCompleted && status != OrderStatusDeleted;
    }
    SetCommandEnabled(Command("mmTimemap"), editorShowsOrders && count == 1 && open);
    SetCommandEnabled(Command("mmOptimize"), editorShowsOrders && count >= 1);
    SetCommandEnabled(Command("mmArea"), count >= 1);
    SetCommandEnabled(Command("mmDelete"), count >= 1);
    SetCommandEnabled(Command("mmShowmap"), count == 1);
    SetCommandEnabled(Command("mmItems"), editorShowsOrders && count == 1);
}

// Writes orderId into the active page's item of the history's current state. Nothing is written
// when there is no history or no current state, or when ActivePage lies outside 0 to Count()-1.
void TOrvCMainForm::StoreOrderInHistory(std::int32_t orderId)
{
    // Going back to this state shows the same order again.
    _BNValues *state = History ? History->Current() : nullptr;
    if (!state || state->ActivePage < 0 || state->ActivePage >= state->Count())
        return;
    // An active page that has no item is also left alone.
    if (_DBFiltersItem *item = state->Item(state->ActivePage))
        item->OrderId = orderId;
}
