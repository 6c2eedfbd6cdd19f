#pragma once
// The history of pages and filters behind the Back and Next commands. Entry 0
// is the defaults entry: the neutral filter values against which the filter
// code tells whether a filter is set. It is never removed except by Reset,
// which puts a new one in its place, so the history is never empty. Main
// thread only.

#include "tessaly/model/back_next_values.h"

#include <cstdint>
#include <memory>
#include <vector>

class BackNextList
{
public:
    // Most entries kept before an Add appends: the defaults entry and up to
    // 100 visited states, so at most 101 entries once the Add is done.
    static constexpr int MaxEntriesBeforeAdd = 100;

    // Items per entry are fixed here; the defaults entry is made at once.
    explicit BackNextList(int pageCount);
    virtual ~BackNextList();

    BackNextList(const BackNextList &) = delete;
    BackNextList &operator=(const BackNextList &) = delete;

    int Count() const { return static_cast<int>(Entries.size()); }
    int PageCount() const { return Pages; }
    int CurrentIndex() const { return Position; }

    // The entry at `index`; throws std::out_of_range outside the list.
    _BNValues *Items(int index) const;
    // The current entry; null when the position lies outside the list.
    _BNValues *Current() const;
    // Entry 0.
    _BNValues *Defaults() const { return Items(0); }
    // The item of entry 0 for entry 0's active page, and of the current
    // entry for its active page; null when there is no such entry or item.
    _DBFiltersItem *DefaultItem() const;
    _DBFiltersItem *CurrentItem() const;

    void First();
    void Last();
    // One step; stops at the first and last entries.
    void Back();
    void Next();
    // Whether Back and Next can move.
    void CanGo(bool &back, bool &next) const;

    // Removes and destroys an entry; entry 0 stays. Throws std::out_of_range
    // outside the list.
    void Delete(int index);
    // Drops the entries after the current one, then the oldest visited states
    // beyond the limit, appends `entry` and makes it current. A null entry
    // changes nothing.
    void Add(std::unique_ptr<_BNValues> entry);
    // Only a new defaults entry remains, and it is current.
    void Reset();

    // The first min(target, source) items, then the active page and the map
    // index.
    static void CopyValues(_BNValues &target, const _BNValues &source);

private:
    void AddDefaults();

    std::vector<std::unique_ptr<_BNValues>> Entries;
    std::int32_t Position = -1;
    std::int32_t Pages = 0;
};
