// The page area of the main window: the page control over the orders grid,
// the height each page keeps while it is active, the splitter between them,
// the page change (history, dictionary loading, filters of the page), the
// current history state shown on the active page, and the Tool windows
// commands that show and hide the toolbars (a window just shown flashes).

#include "tessaly/shell/main_window.h"

#include "platform/local_table.h"
#include "platform/widgets/colored_splitter.h"
#include "platform/window_messages.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/back_next_values.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/form_helpers.h"
#include "tessaly/widgets/record_editor.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QScopeGuard>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr const char *PageHeight = "pageHeight";
constexpr int PageLayoutMessage = 1424;
// The orders grid keeps at least this height when the window shrinks.
constexpr int MinOrdersGridHeight = 40;
// How often a tool window flashes when its menu item shows it.
constexpr int ToolWindowFlashes = 3;

// Calls `handler` after each resize of the widgets it watches.
class ResizeWatcher : public QObject
{
public:
    ResizeWatcher(QObject *parent, std::function<void(QObject *)> handler)
        : QObject(parent), Handler(std::move(handler))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            Handler(watched);
        return false;
    }

private:
    std::function<void(QObject *)> Handler;
};

} // namespace

void TOrvCMainForm::SetPageAreaHeight(int height)
{
    const QList<int> sizes = OrdMapSplitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    if (total <= 0)
        total = OrdMapSplitter->height();
    const int pages = std::clamp(std::max(height, OrdMapPages->minimumHeight()), 0, total);
    OrdMapSplitter->setSizes({pages, total - pages});
}

void TOrvCMainForm::OrdMapPagesChange()
{
    if (FirstShowPending)
        return;
    QWidget *page = OrdMapPages->currentWidget();
    // The map picture is kept only while its page is shown.
    if (page != GeoMapPage)
        GeoImage->clear();
    SetPageAreaHeight(page == OrderPage ? 0 : page->property(PageHeight).toInt());
    // The splitter manages its handles' visibility itself: a hidden splitter
    // is one of no width that takes no drag.
    if (SplitterHandleWidth < 0)
        SplitterHandleWidth = OrdMapSplitter->handleWidth();
    OrdMapSplitter->setHandleWidth(page == OrderPage ? 0 : SplitterHandleWidth);
    OrdMapSplitter->handle(1)->setEnabled(page != OrderPage);
    if (!NUQ_IsOnline())
        return;
    // The day filter is off only while the Schedule page shows.
    UpdateDayFilter();

    const int index = OrdMapPages->currentIndex();
    if (!ApplyingNavigation && History && History->Current()) {
        const _BNValues &cur = *History->Current();
        auto state = std::make_unique<_BNValues>(History->PageCount());
        BackNextList::CopyValues(*state, cur);
        state->ActivePage = index;
        const int schedule = OrdMapPages->indexOf(MapPage);
        const auto valid = [](const _BNValues &values, int i) {
            return i >= 0 && i < values.Count();
        };
        if (IdenticalFilters && valid(cur, index) && valid(cur, cur.ActivePage) &&
            valid(cur, schedule) && valid(*History->Defaults(), schedule)) {
            // The new page takes the filters of the page left; the
            // appointment day never crosses to or from the Schedule page.
            // The state left stays as it was, for Back to show it again.
            state->Item(index)->Assign(*cur.Item(cur.ActivePage));
            if (cur.ActivePage == schedule)
                state->Item(index)->AppointmentDate = cur.Item(index)->AppointmentDate;
            state->Item(schedule)->AppointmentDate =
                History->Defaults()->Item(schedule)->AppointmentDate;
        }
        PushNavigation(state); // a refused state is freed here
    }

    // A dictionary page loads its grid once a session; a page already
    // loaded, or loading, skips only that load.
    const struct
    {
        QWidget *page;
        QTableView *grid;
        const std::string &query;
        int kind;
        bool used;
    } dictionaries[] = {{StaffPage, StaffGrid, StaffLoadQuery, 6, true},
                        {CustPage, CustGrid, CustomersLoadQuery, 8, NUQ_USE_CUSTOMERS},
                        {OwnerPage, OwnGrid, OwnersLoadQuery, 4, NUQ_USE_OWNERS}};
    for (const auto &d : dictionaries) {
        if (page != d.page || !d.used || !d.grid)
            continue;
        const bool loaded = d.grid->minimumWidth() == 0;
        const bool loading =
            d.grid->testAttribute(Qt::WA_SetCursor) && d.grid->cursor().shape() == Qt::BusyCursor;
        if (!loaded && !loading && SendQuery(d.query, d.kind) != 0)
            SetSessionState(d.kind, true);
    }

    if (ScheduleMap)
        ScheduleMap->SetShown(page == MapPage);
    SetCurrentPageAndFilters();
    if (page != StaffPage && PropertyEditor) {
        ASDMGridView *orders = GridAdapterOf(OrdersGrid);
        ASDMBridge *bridge = DataModule && orders ? DataModule->BridgeByGrid(orders) : nullptr;
        if (!bridge || PropertyEditor->GetBook() != &bridge->Selection)
            AttachEditorToGrid(OrdersGrid);
    }
}

void TOrvCMainForm::OrdMapPagesResize()
{
    if (FirstShowPending)
        return;
    QWidget *page = OrdMapPages->currentWidget();
    if (!page)
        return;
    page->setProperty(PageHeight, page == OrderPage ? 0 : OrdMapPages->height());
    platform::PostWindowMessage(this, PageLayoutMessage,
                                reinterpret_cast<std::intptr_t>(OrdMapPages), 0);
}

bool TOrvCMainForm::FormCanResize(int newWidth, int newHeight)
{
    if (TBEditor && newWidth > minimumWidth() && newWidth - 50 < TBEditor->width())
        resizeDocks({TBEditor}, {newWidth - 50}, Qt::Horizontal);
    if (OrdersGrid && OrdMapPages && newHeight >= minimumHeight()) {
        const int room = OrdersGrid->height() + newHeight - height();
        if (room < MinOrdersGridHeight)
            SetPageAreaHeight(OrdMapPages->height() - (MinOrdersGridHeight - room));
    }
    return true;
}

void TOrvCMainForm::RestoreViewState()
{
    if (CurrentUserId == 0)
        return;
    ASDMGridView *orders = GridAdapterOf(OrdersGrid);
    ASDMBridge *bridge = DataModule && orders ? DataModule->BridgeByGrid(orders) : nullptr;
    platform::LocalTable *table = bridge ? bridge->GridTable.get() : nullptr;
    // No repaint while the filter and the current order change.
    if (table)
        table->DisableControls();
    try {
        LoadOrders(nullptr);
        QWidget *page = OrdMapPages->currentWidget();
        if (page == GeoMapPage) {
            RefreshGeoMap();
        } else if (page == MapPage && ScheduleMap) {
            ApplyScheduleFilters();
        }
        if (table && table->Active()) {
            const _DBFiltersItem *item = History ? History->CurrentItem() : nullptr;
            platform::LocalLocateOptions partial;
            partial.partialKey = true;
            if (!item || !table->Locate("order_id", {static_cast<qint64>(item->OrderId)}, partial))
                table->First();
            if (ScheduleMap) {
                ScheduleMap->SetSelection(&bridge->Selection);
                ScrollMapToSelectedOrder();
            }
        }
    } catch (...) {
        // The view stays as it was; the controls are enabled again below.
    }
    if (table)
        table->EnableControls();
}

void TOrvCMainForm::ApplyScheduleFilters()
{
    const int schedule = OrdMapPages->indexOf(MapPage);
    const _BNValues *current = History ? History->Current() : nullptr;
    const _BNValues *defaults = History ? History->Defaults() : nullptr;
    const auto valid = [schedule](const _BNValues *values) {
        return values && schedule >= 0 && schedule < values->Count();
    };
    // The lock is a flag: each filter that changes releases it and reloads
    // the board at once; the last EndUpdate reloads what is still dirty.
    ScheduleMap->BeginUpdate();
    try {
        if (valid(current) && valid(defaults)) {
            const _DBFiltersItem &shown = *current->Item(schedule);
            const _DBFiltersItem &neutral = *defaults->Item(schedule);
            ScheduleMap->SetStaffFilter(shown.StaffId);
            ScheduleMap->SetAreaFilter(shown.AreaId);
            // The defaults entry holds "All": that shows every state and type.
            ScheduleMap->SetStateFilter(shown.State != neutral.State ? shown.State : std::string());
            ScheduleMap->SetTypeFilter(shown.OrderType != neutral.OrderType ? shown.OrderType
                                                                            : std::string());
        }
    } catch (...) {
        ScheduleMap->EndUpdate();
        throw;
    }
    ScheduleMap->EndUpdate();
}

void TOrvCMainForm::DrawGeoOrdedMenuClick(QAction *item)
{
    try {
        if (!item)
            return;
        ASDMGridView *orders = GridAdapterOf(OrdersGrid);
        ASDMBridge *bridge = DataModule && orders ? DataModule->BridgeByGrid(orders) : nullptr;
        if (!bridge)
            return;
        const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
        if (!keys.testFlag(Qt::ControlModifier) && bridge->Selection.Count() > 1) {
            bridge->Selection.Clear();
            OrdersGrid->viewport()->update();
        }
        // The grid selects with the keys held at the map's click: Ctrl adds
        // the order to the selection, Shift spans to it.
        orders->SetOuterModifiers(keys);
        const auto ownKeys = qScopeGuard([orders] { orders->SetOuterModifiers(std::nullopt); });
        if (bridge->GridTable && bridge->GridTable->Active())
            bridge->GridTable->Locate("order_id", {item->data().toLongLong()});
    } catch (...) {
        AReportCaught("TOrvCMainForm::DrawGeoOrdedMenuClick");
    }
}

void TOrvCMainForm::OrdMapSplitterMoved()
{
    if (FirstShowPending)
        return;
    QWidget *page = OrdMapPages->currentWidget();
    // The Orders page always keeps only its tab row.
    page->setProperty(PageHeight, page == OrderPage ? 0 : OrdMapPages->height());
}

void TOrvCMainForm::BuildToolWindowCommands()
{
    const struct
    {
        const char *command;
        QWidget *window;
    } items[] = {{"mmViewEditor", TBEditor},  {"mmViewSession", TBSession},
                 {"mmViewNav", TBNavigation}, {"mmViewActions", TBActions},
                 {"mmViewTools", TBTools},    {"mmViewFilters", TBFilters}};
    for (const auto &item : items) {
        QAction *action = Command(item.command);
        QWidget *window = item.window;
        action->setCheckable(true);
        action->setProperty("built", true);
        action->setEnabled(true);
        // A window that has just been shown flashes, so the eye finds it.
        connect(action, &QAction::triggered, this, [this, window](bool) {
            window->setVisible(!window->isVisible());
            if (window->isVisible())
                NUQ_FlashControl(window, palette().color(QPalette::Dark), ToolWindowFlashes);
        });
    }
    // The toolbars' popup shows the same submenu as the View menu.
    const auto toolWindowsPopup = [this] {
        const struct
        {
            const char *command;
            const QWidget *window;
        } shown[] = {{"mmViewEditor", TBEditor},  {"mmViewSession", TBSession},
                     {"mmViewNav", TBNavigation}, {"mmViewActions", TBActions},
                     {"mmViewTools", TBTools},    {"mmViewFilters", TBFilters}};
        for (const auto &item : shown)
            Command(item.command)->setChecked(item.window->isVisible());
    };
    for (const char *name : {"mmToolbars", "mmToolbars2"})
        connect(Submenu(name), &QMenu::aboutToShow, this, toolWindowsPopup);
    connect(OrdMapPages, &QTabWidget::currentChanged, this, [this] { OrdMapPagesChange(); });
    connect(OrdMapSplitter, &QSplitter::splitterMoved, this, [this] { OrdMapSplitterMoved(); });
    auto *watcher = new ResizeWatcher(this, [this](QObject *watched) {
        if (watched == OrdMapPages)
            OrdMapPagesResize();
        else if (watched == this && !FirstShowPending)
            FormCanResize(width(), height());
    });
    OrdMapPages->installEventFilter(watcher);
    installEventFilter(watcher);
}
