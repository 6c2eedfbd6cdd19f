// The orders query of the current filters: the orders grid's local filter
// and, unless the matching orders are cached or on their way, the request
// for them.
#include "tessaly/shell/main_window.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"
#include "tessaly/link/message_format.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/back_next_values.h"
#include "tessaly/model/orders_query.h"
#include "tessaly/widgets/data_grid_view.h"

#include <QAction>

// Builds the query for the history's current filter item against its default item; LoadOrders uses
// mode 0 for the grid's local filter and mode 1 for the text sent to the server.
TOrdersQuery TOrvCMainForm::BuildOrdersQuery(int mode) const
{
    // This empty item is used when there is no history, or no current or default item, so the
    // builder always gets an item.
    static const _DBFiltersItem none;
    const _DBFiltersItem *current = History ? History->CurrentItem() : nullptr;
    const _DBFiltersItem *defaults = History ? History->DefaultItem() : nullptr;
    return NUQ_BuildOrdersQuery(static_cast<TOrdersQueryMode>(mode), current ? *current : none,
                                defaults ? *defaults : none);
}

void TOrvCMainForm::LoadOrders(QObject *sender)
{
    if (!NUQ_IsOnline())
        return;
    ASDMGridView *orders = GridAdapterOf(OrdersGrid);
    // The grid filter is set before the cache check, so the grid shows only matching rows even
    // when nothing is requested.
    if (ASDMBridge *bridge = DataModule && orders ? DataModule->BridgeByGrid(orders) : nullptr) {
        const TOrdersQuery filter = BuildOrdersQuery(0);
        bridge->SetFilter(filter.Text, filter.Values);
    }
    const std::string query = BuildOrdersQuery(1).Text.toStdString();
    const _DBFiltersItem *current = History ? History->CurrentItem() : nullptr;
    const bool deleted = current && current->Status == OrderStatusDeleted;
    const auto listed = [](const std::string &text) {
        return LoadedOrderQueries && LoadedOrderQueries->IndexOf(text) >= 0;
    };
    // Nothing is requested when all active orders (for a status other than deleted), all deleted
    // orders, or this exact query text is already listed.
    const bool loaded = (!deleted && listed(AllActiveOrdersQuery)) ||
                        (deleted && listed(DeletedOrdersQuery)) || listed(query);
    QAction *load = Command("mmGet");
    if (loaded) {
        SetCommandEnabled(load, false);
        return;
    }
    if (AutoLoading || sender) {
        // The query is listed only when the send returns a request number; after a 0 nothing is
        // listed, so a later call tries again.
        const std::int32_t n = SendQuery(query, 7);
        if (n != 0 && LoadedOrderQueries) {
            LoadedOrderQueries->Add(query, n);
            SetSessionState(7, true);
        }
        SetCommandEnabled(load, false);
        return;
    }
    SetSessionState(7, false);
    SetStatusText(4, QStringLiteral("Autoloading disabled. Use 'Load' button for loading."));
    SetCommandEnabled(load, true);
}
