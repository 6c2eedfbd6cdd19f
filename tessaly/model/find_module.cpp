#include "tessaly/model/find_module.h"

bool TKT_CustomFindModule::LoadResult(const char *, std::int32_t)
{
    // No search is registered yet, so no packet has a taker.
    return false;
}
