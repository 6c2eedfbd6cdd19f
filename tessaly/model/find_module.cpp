#include "tessaly/model/find_module.h"

void TKT_FindItem::ClearResult()
{
    FoundIds.clear();
    Pages.clear();
    Page = -1;
    if (OnResult)
        OnResult(*this);
    if (OnPage)
        OnPage(*this);
}

TKT_FindItem *TKT_CustomFindModule::ItemByTable(const std::string &tableName, bool create)
{
    for (const auto &item : Items)
        if (item->GetTableName() == tableName)
            return item.get();
    if (!create)
        return nullptr;
    Items.push_back(std::make_unique<TKT_FindItem>(tableName));
    return Items.back().get();
}

bool TKT_CustomFindModule::LoadResult(const char *, std::int32_t)
{
    // The searches do not decode their replies yet, so no packet has a taker.
    return false;
}
