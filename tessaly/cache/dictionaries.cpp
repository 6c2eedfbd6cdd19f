/*
 * Fills and empties the global id-to-name lists and tells whether the default orders query has
 * finished. Each function first checks that its list exists, so a call before AInitGlobalVars or
 * after AFreeGlobalVars does nothing or returns false.
 */
#include "tessaly/cache/dictionaries.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"

void NUQ_InitStatusColors()
{
    if (!StatusNames)
        return;
    StatusNames->Clear();
    StatusNames->Add(OrderStatusOrdered, StatusColorOrdered);
    StatusNames->Add(OrderStatusHold, StatusColorHold);
    StatusNames->Add(OrderStatusScheduled, StatusColorScheduled);
    StatusNames->Add(OrderStatusCompleted, StatusColorCompleted);
    StatusNames->Add(OrderStatusDeleted, StatusColorDeleted);
}

void NUQ_ClearDictionaries()
{
    for (AStringList *list : {StaffNames, AreaNames, CustomerNames, OwnerNames, LoadedOrderQueries})
        if (list)
            list->Clear();
}

bool NUQ_IsOrdersQueryLoaded()
{
    if (!LoadedOrderQueries)
        return false;
    // A negative index means the query was never sent, which also gives false.
    const int index = LoadedOrderQueries->IndexOf(AllActiveOrdersQuery);
    return index >= 0 && LoadedOrderQueries->Items[static_cast<std::size_t>(index)].Object == 0;
}
