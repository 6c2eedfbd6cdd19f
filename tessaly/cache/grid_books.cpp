/*
 * Looks up the grid's bridge through DataModule and returns its Selection; null when grid,
 * DataModule or bridge is missing.
 */
#include "tessaly/cache/grid_books.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"

TABook *NUQ_GetGridBook(const ASDMGrid *grid)
{
    if (!grid || !DataModule)
        return nullptr;
    ASDMBridge *bridge = DataModule->BridgeByGrid(grid);
    return bridge ? &bridge->Selection : nullptr;
}
