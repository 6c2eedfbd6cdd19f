#pragma once
// The search module: one search per table and the entry point for search
// replies (record sets of request kind 15, which never reach the cache).
// One global instance, `FindModule`, that outlives the find windows.
// Main thread only.
//
// This holds the module's lifetime, its searches by table and their
// expressions; the searching itself is added by the search window's work.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The search over one table: its expression and its result (the found record
// ids and the page shown).
class TKT_FindItem
{
public:
    explicit TKT_FindItem(const std::string &tableName) : TableName(tableName) {}

    const std::string &GetTableName() const { return TableName; }
    const std::string &GetExpression() const { return Expression; }
    void SetExpression(const std::string &text) { Expression = text; }

    // Forgets the found ids and pages, goes to page -1 and tells the result
    // and page listeners.
    void ClearResult();

    const std::vector<std::int32_t> &GetFoundIds() const { return FoundIds; }
    int GetPage() const { return Page; }

    // Both empty at construction.
    std::function<void(TKT_FindItem &)> OnResult;
    std::function<void(TKT_FindItem &)> OnPage;

    // What the last search found and the pages it was cut into.
    std::vector<std::int32_t> FoundIds;
    std::vector<std::vector<std::int32_t>> Pages;

private:
    std::string TableName;
    std::string Expression;
    int Page = -1;
};

class TKT_CustomFindModule
{
public:
    TKT_CustomFindModule() = default;
    virtual ~TKT_CustomFindModule() { Clear(); }

    TKT_CustomFindModule(const TKT_CustomFindModule &) = delete;
    TKT_CustomFindModule &operator=(const TKT_CustomFindModule &) = delete;

    // Destroys every search; the module stays usable.
    virtual void Clear() { Items.clear(); }

    // The search of the table (compared as given), created when `create`
    // and missing; null otherwise.
    TKT_FindItem *ItemByTable(const std::string &tableName, bool create);
    int Count() const { return static_cast<int>(Items.size()); }

    // Takes one record-set packet of a search reply; false, with nothing kept,
    // when the bytes do not decode or no search waits for the packet's table.
    // The bytes are only read during the call.
    virtual bool LoadResult(const char *bytes, std::int32_t length);

private:
    std::vector<std::unique_ptr<TKT_FindItem>> Items;
};

class TKT_FindModule : public TKT_CustomFindModule
{};
