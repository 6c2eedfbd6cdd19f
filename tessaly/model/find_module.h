#pragma once
// The search module: one search (find item) per cached table and the entry
// point for search replies (record sets of request kind 15, which never reach
// the cache). One global instance, `FindModule`, that outlives the find
// windows, so that a table's last result, page and history survive closing
// and reopening its window; it is cleared when the session closes.
// Main thread only.

#include "tessaly/model/find_item.h"

#include <cstdint>
#include <functional>
#include <string>

class TKT_CustomFindModule
{
public:
    using ItemEvent = std::function<void(TKT_CustomFindModule &sender, TKT_FindItem &item)>;

    TKT_CustomFindModule();
    virtual ~TKT_CustomFindModule();

    TKT_CustomFindModule(const TKT_CustomFindModule &) = delete;
    TKT_CustomFindModule &operator=(const TKT_CustomFindModule &) = delete;

    // The item of the table, names compared without regard to ASCII case;
    // null when there is none.
    TKT_FindItem *FindItem(const std::string &tableName) const;
    // The item of the table, created with the module's relays when missing;
    // null for an empty name. Owned by the module.
    TKT_FindItem *AddItem(const std::string &tableName);

    // Destroys every search; the module stays usable.
    virtual void Clear();

    // Takes one record-set packet of a search reply to request
    // `requestNumber` and hands its ids to the item of the packet's table.
    // False, with nothing kept, when the bytes do not decode or no search
    // waits for the table. The bytes are only read during the call.
    virtual bool LoadResult(const char *bytes, std::int32_t length, std::int32_t requestNumber = 0);

    AClassesList<TKT_FindItem> Items;
    ItemEvent OnItemChange;
    ItemEvent OnItemResult;
    ItemEvent OnItemPage;

private:
    void RelayItemChange(TKT_FindItem &item);
    void RelayItemResult(TKT_FindItem &item);
    void RelayItemPage(TKT_FindItem &item);
};

class TKT_FindModule : public TKT_CustomFindModule
{};
