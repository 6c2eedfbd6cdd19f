// The commands of the session, actions, tools, selection, additional and
// help menus: what each hands on to the dialogs and the server, and Stop.

#include "tessaly/shell/main_window.h"
#include "tessaly/views/find_address_form.h"

#include "platform/ini_file.h"
#include "platform/local_table.h"
#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_bridges.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/string_list.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/command_rules.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/editor_field.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/help.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/record_editor.h"
#include "tessaly/work/optimize_form.h"

#include <QAction>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>

#include <cstdint>
#include <vector>

namespace {

// The code of Stop: every work of this client on the server ends.
constexpr std::int32_t StopCode = 11;
constexpr std::int32_t StopParam = 100;

} // namespace

TActivePage TOrvCMainForm::ActivePage() const
{
    const QWidget *page = OrdMapPages ? OrdMapPages->currentWidget() : nullptr;
    if (!page)
        return TActivePage::Other;
    if (page == OrderPage)
        return TActivePage::Orders;
    if (page == MapPage)
        return TActivePage::Schedule;
    if (page == GeoMapPage)
        return TActivePage::Geography;
    if (page == StaffPage)
        return TActivePage::Personnel;
    if (page == OwnerPage)
        return TActivePage::Vendors;
    if (page == CustPage)
        return TActivePage::Customers;
    return TActivePage::Other;
}

TABook *TOrvCMainForm::OrdersSelection() const
{
    ASDMGridView *orders = GridAdapterOf(OrdersGrid);
    ASDMBridge *bridge = DataModule && orders ? DataModule->BridgeByGrid(orders) : nullptr;
    return bridge ? &bridge->Selection : nullptr;
}

TABook *TOrvCMainForm::EditorBook() const
{
    return PropertyEditor ? PropertyEditor->GetBook() : nullptr;
}

std::int32_t TOrvCMainForm::SendMessage(std::int32_t code, std::int32_t param)
{
    return Options.SendNetMessage ? Options.SendNetMessage(code, param, nullptr)
                                  : NUQ_SendNetMessage(code, param, nullptr);
}

void TOrvCMainForm::mmStopClick()
{
    // 1. The server drops every work of this client.
    SendMessage(StopCode, StopParam);
    PendingQueriesCount = 0;
    // A re-query of other clients' changes was stopped with the rest; it is
    // asked again, or those changes would never reach the grids.
    ResendStoppedSyncRequests();
    // Saves and deletes among it were written into the cache already: their
    // records are read again, asked after the stop, so that the cache keeps
    // nothing the server may not have stored.
    std::vector<std::int32_t> unanswered;
    for (const auto *pending : {&PendingSaves, &PendingDeletes})
        for (const auto &entry : *pending)
            unanswered.push_back(entry.first);
    for (const std::int32_t n : unanswered)
        if (!SettleSaveRequest(n, false))
            SettleDeleteRequest(n, false);

    // 2. A dictionary page still loading is left for the orders page: its
    // grid shows the busy cursor while its records are on their way.
    const auto loading = [](const QTableView *grid) {
        return grid && grid->testAttribute(Qt::WA_SetCursor) &&
               grid->cursor().shape() == Qt::BusyCursor;
    };
    const TActivePage page = ActivePage();
    const QTableView *pageGrid = page == TActivePage::Personnel   ? StaffGrid
                                 : page == TActivePage::Vendors   ? OwnGrid
                                 : page == TActivePage::Customers ? CustGrid
                                                                  : nullptr;
    if (NUQ_StopLeavesPage(page, loading(pageGrid)))
        SelectPage(OrdMapPages, 0);

    // 3. No busy cursor is left.
    if (ScheduleMap)
        ScheduleMap->unsetCursor();
    if (DataModule) {
        for (int i = 0; i < DataModule->Bridges.Count(); ++i) {
            auto *grid = dynamic_cast<ASDMGridView *>(DataModule->Bridges[i]->Grid);
            if (grid && grid->View())
                grid->View()->unsetCursor();
        }
    }

    // 4. A running address search is interrupted.
    if (FindAddressForm && FindAddressForm->Searching()) {
        FindAddressForm->SetSearching(false);
        FindAddressForm->SetStatus(QStringLiteral("Serch is interrupted by user"));
    }

    // 5. Pending served-area searches are undone and pending map pictures
    // forgotten.
    ResetAreaSearch();
    if (GeoMaps) {
        GeoMaps->ResetRequests();
        // The base map, when it is the server's too, went with the rest.
        GeoMaps->GetItem(0)->Requested = false;
    }

    // 6. The orders queries still on their way are forgotten, so the next
    // load sends them again; the loaded ones stay.
    if (LoadedOrderQueries) {
        for (int i = LoadedOrderQueries->Count() - 1; i >= 0; --i)
            if (LoadedOrderQueries->Objects(i) != 0)
                LoadedOrderQueries->Delete(i);
    }

    // 7. The geographic page goes back to the base map.
    if (page == TActivePage::Geography)
        ShowGeoBaseView();

    // 8. The orders are no longer busy.
    SetSessionState(7, false);
}

void TOrvCMainForm::OrdersGridDblClick(int y)
{
    const QAction *items = Command("mmItems");
    const QAction *optimize = Submenu("mmOptimize") ? Submenu("mmOptimize")->menuAction() : nullptr;
    switch (
        NUQ_OrdersDoubleClick(y, items && items->isEnabled(), optimize && optimize->isEnabled())) {
    case TOrdersDoubleClick::Items:
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        Command("mmItems")->trigger();
        break;
    case TOrdersDoubleClick::OptimizeSelected:
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        Command("mmOptSelected")->trigger();
        break;
    case TOrdersDoubleClick::Nothing:
        break;
    }
}

void TOrvCMainForm::mmOptSelectedClick()
{
    if (NUQ_IsOnline())
        ShowOptimization(OrdersSelection(), 5);
}

void TOrvCMainForm::mmOptVisibleClick()
{
    if (!NUQ_IsOnline())
        return;
    TABook book;
    NUQ_InitBookHandlers(&book);
    book.SetTableName("disp_order");
    ASDMGridView *orders = GridAdapterOf(OrdersGrid);
    ASDMBridge *bridge = DataModule && orders ? DataModule->BridgeByGrid(orders) : nullptr;
    platform::LocalTable *table = bridge ? bridge->GetEditTable() : nullptr;
    if (!table)
        return;
    // Every record the grid's filter admits, in table order, also those
    // scrolled out of view.
    const platform::LocalTable *grid = bridge->GridTable.get();
    table->SetFiltered(false);
    if (grid && grid->Filtered())
        table->SetFilter(grid->Filter(), grid->FilterValues());
    else
        table->SetFilter({});
    table->SetFiltered(true);
    try {
        for (table->First(); !table->Eof(); table->Next()) {
            auto *item = new TABookItem;
            NUQ_FillBookItem(table, item, bridge->TableName);
            book.Add(item);
        }
    } catch (...) {
        AReportCaught("TOrvCMainForm::mmOptVisibleClick");
    }
    table->SetFiltered(false);
    table->SetFilter({});
    ShowOptimization(&book, 6);
}

void TOrvCMainForm::FindWithPrefill(TFindKind kind, const char *table)
{
    TABook *orders = OrdersSelection();
    const bool editorShowsOrders = orders && EditorBook() == orders;
    std::string custNo;
    std::string staffText;
    int staffId = 0;
    try {
        if (editorShowsOrders) {
            custNo = PropertyEditor->GetFieldText(QStringLiteral("cust_no")).toStdString();
            staffId = PropertyEditor->GetFieldValue(QStringLiteral("staff_id"));
            staffText = PropertyEditor->GetFieldText(QStringLiteral("staff_id")).toStdString();
        }
    } catch (...) {
        // What was gathered is used.
    }
    const TFindPrefill prefill =
        NUQ_FindPrefill(kind, editorShowsOrders, custNo, staffId, staffText);
    NUQ_ShowMultiFind(this, prefill.PassSelection ? orders : nullptr, table,
                      QString::fromStdString(prefill.Text));
}

void TOrvCMainForm::mmCleareditlabelsClick()
{
    TABook *book = EditorBook();
    if (!book)
        return;
    NUQ_SetGridFlag(book, 0);
    if (DataModule)
        DataModule->RefreshTable(book->TableName);
}

void TOrvCMainForm::mmQelSiteClick()
{
    // Only a web address is opened, never a program or a file that a changed
    // shortcut might name.
    platform::IniFile shortcut(AppDir() + QStringLiteral("Help/qel_site.url"));
    const QUrl url(
        shortcut.ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), QString()));
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") ||
                                       url.scheme() == QLatin1String("https"));
    const bool opened =
        web && (Options.OpenUrl ? Options.OpenUrl(url) : QDesktopServices::openUrl(url));
    if (!opened)
        platform::ShowMessageBox(nullptr, QStringLiteral("Sorry. Can't launch browser"),
                                 QStringLiteral("NETWORK ERROR"), platform::MB_ICONERROR);
}

void TOrvCMainForm::BuildCommands()
{
    const auto bind = [this](const char *name, auto handler) {
        QAction *action = Command(name);
        action->setProperty("built", true);
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, handler);
    };
    bind("mmStop", [this] { mmStopClick(); });
    bind("mmCreateorder", [this] { NUQ_ShowCreateMaster(this, nullptr, "disp_order"); });
    bind("mmCreatecustomer",
         [this] { NUQ_ShowCreateMaster(this, OrdersSelection(), "disp_cust"); });
    bind("mmCreateitem", [this] { NUQ_ShowCreateMaster(this, nullptr, "disp_item"); });
    bind("mmItems", [this] { NUQ_ShowItemsEditor(this, OrdersSelection(), 12); });
    bind("mmOptSelected", [this] { mmOptSelectedClick(); });
    bind("mmOptVisible", [this] { mmOptVisibleClick(); });
    bind("mmFindorder", [this] { NUQ_ShowMultiFind(this, nullptr, "disp_order", {}); });
    bind("mFindcustomer", [this] { FindWithPrefill(TFindKind::Customer, "disp_cust"); });
    bind("mmFindpersonnel", [this] { FindWithPrefill(TFindKind::Personnel, "disp_staff"); });
    bind("mmFindItem", [this] { NUQ_ShowMultiFind(this, nullptr, "disp_item", {}); });
    for (const char *name : {"mmCleareditlabels", "mmCleareditlabels2"})
        bind(name, [this] { mmCleareditlabelsClick(); });
    bind("mmUsertutorial", [] { NUQ_ShowHelp(0, 0); });
    bind("mmQelSite", [this] { mmQelSiteClick(); });

    bind("mmTimemap", [this] { NUQ_ShowTimeTableForm(this, OrdersSelection()); });
    bind("mmArea", [this] {
        if (TABook *book = EditorBook())
            RequestAreaSearch(book, 17);
    });
    bind("mmDelete", [this] {
        if (TABook *book = EditorBook())
            DeleteSelected(*book, 101);
    });

    connect(OrdersGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const int header = OrdersGrid->horizontalHeader()->isVisible()
                               ? OrdersGrid->horizontalHeader()->height()
                               : 0;
        OrdersGridDblClick(OrdersGrid->visualRect(index).center().y() + header);
    });

    BuildScheduleCommands();
}
