/*
 * Keeps the module's search items, finds one by table name without regard to ASCII case, and
 * passes each decoded search reply to the item of its table. Every item added here gets lambdas
 * that forward its change, result and page events to the module's own handlers. Those handlers
 * receive both the module and the item.
 */
#include "tessaly/model/find_module.h"

#include "tessaly/cache/record_set.h"

#include <QByteArrayView>

namespace {

bool SameName(const std::string &a, const std::string &b)
{
    return QByteArrayView(a).compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

} // namespace

TKT_CustomFindModule::TKT_CustomFindModule()
{
    Items.OwnsItems = true;
}

TKT_CustomFindModule::~TKT_CustomFindModule()
{
    // The handlers are emptied before the items go, so any relay reached during teardown does
    // nothing.
    OnItemChange = nullptr;
    OnItemResult = nullptr;
    OnItemPage = nullptr;
    TKT_CustomFindModule::Clear();
}

TKT_FindItem *TKT_CustomFindModule::FindItem(const std::string &tableName) const
{
    for (int i = 0; i < Items.Count(); ++i) {
        TKT_FindItem *item = Items[i];
        if (SameName(item->TableName, tableName))
            return item;
    }
    return nullptr;
}

TKT_FindItem *TKT_CustomFindModule::AddItem(const std::string &tableName)
{
    if (tableName.empty())
        return nullptr;
    if (TKT_FindItem *item = FindItem(tableName))
        return item;
    auto *item = new TKT_FindItem;
    item->TableName = tableName;
    // The lambdas hold a raw pointer to this module, so an item must not fire an event after the
    // module is gone.
    item->OnChange = [this](TKT_FindItem &sender) { RelayItemChange(sender); };
    item->OnResult = [this](TKT_FindItem &sender) { RelayItemResult(sender); };
    item->OnPage = [this](TKT_FindItem &sender) { RelayItemPage(sender); };
    Items.Add(item);
    return item;
}

void TKT_CustomFindModule::Clear()
{
    Items.Clear();
}

bool TKT_CustomFindModule::LoadResult(const char *bytes, std::int32_t length,
                                      std::int32_t requestNumber)
{
    if (!bytes)
        return false;
    // The decoded set is owned here and freed on every return path.
    const std::unique_ptr<IntJUBSetStruct> set = DecodeJubSet(bytes, length);
    if (!set)
        return false;
    TKT_FindItem *item = FindItem(set->TableName);
    if (!item)
        return false;
    return item->SetResult(set.get(), requestNumber);
}

void TKT_CustomFindModule::RelayItemChange(TKT_FindItem &item)
{
    if (OnItemChange)
        OnItemChange(*this, item);
}

void TKT_CustomFindModule::RelayItemResult(TKT_FindItem &item)
{
    if (OnItemResult)
        OnItemResult(*this, item);
}

void TKT_CustomFindModule::RelayItemPage(TKT_FindItem &item)
{
    if (OnItemPage)
        OnItemPage(*this, item);
}
