#pragma once
// Cached data bridges for the nine cache tables, for tests that need record
// sets to reach the cache before the pages' grid views make the bridges.
// Tables that already have a cached bridge are left alone.

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"

#include <QString>

inline void AddCacheBridges()
{
    if (!DataModule)
        return;
    if (DataModule->DatabaseName.isEmpty())
        DataModule->DatabaseName = QString::fromStdString(CacheAliasName);
    for (const char *table : {"disp_order", "disp_cust", "disp_owner", "disp_staff", "disp_item",
                              "disp_area", "disp_serv", "disp_time", "disp_round"}) {
        if (DataModule->BridgeByTable(table, true))
            continue;
        auto *bridge = new ASDMBridge(DataModule);
        bridge->SetTableName(table);
        DataModule->Bridges.Add(bridge);
    }
}
