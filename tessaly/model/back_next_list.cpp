/*
 * Keeps the back/next history as owned _BNValues entries with Position as the cursor. Add drops
 * any entries after the cursor, trims the oldest visited states beyond the limit, appends the new
 * entry and makes it current. Back and Next move one step and stay within the list. Delete refuses
 * index 0, so the defaults entry made by AddDefaults survives until Reset replaces it.
 */
#include "tessaly/model/back_next_list.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

const char *const NoFilter = "All";

_DBFiltersItem *PageItem(const _BNValues *entry)
{
    // A page index outside the entry's items gives null rather than a bad item.
    if (!entry || entry->ActivePage < 0 || entry->ActivePage >= entry->Count())
        return nullptr;
    return entry->Item(entry->ActivePage);
}

} // namespace

BackNextList::BackNextList(int pageCount) : Pages(pageCount)
{
    AddDefaults();
}

BackNextList::~BackNextList() = default;

_BNValues *BackNextList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return Entries[static_cast<std::size_t>(index)].get();
}

_BNValues *BackNextList::Current() const
{
    if (Position < 0 || Position >= Count())
        return nullptr;
    return Entries[static_cast<std::size_t>(Position)].get();
}

_DBFiltersItem *BackNextList::DefaultItem() const
{
    return Entries.empty() ? nullptr : PageItem(Entries.front().get());
}

_DBFiltersItem *BackNextList::CurrentItem() const
{
    return PageItem(Current());
}

void BackNextList::First()
{
    Position = Entries.empty() ? -1 : 0;
}

void BackNextList::Last()
{
    Position = Count() - 1;
}

void BackNextList::Back()
{
    // From 0 this drops to -1, and First brings it back to 0.
    if (--Position < 0)
        First();
}

void BackNextList::Next()
{
    if (++Position > Count() - 1)
        Last();
}

void BackNextList::CanGo(bool &back, bool &next) const
{
    back = Position > 0;
    // With Position -1 both are false.
    next = Position >= 0 && Position < Count() - 1;
}

void BackNextList::Delete(int index)
{
    // Index 0 is skipped silently, so the defaults entry stays.
    if (index == 0)
        return;
    // Called only for its range check, which throws before anything is erased.
    Items(index);
    Entries.erase(Entries.begin() + index);
    // Keeps the cursor inside the list after the last entry goes.
    if (Position >= Count())
        Position = Count() - 1;
}

void BackNextList::Add(std::unique_ptr<_BNValues> entry)
{
    if (!entry)
        return;
    // Example: with 5 entries and Position 2, entries 4 and 3 are deleted, so the new entry
    // follows entry 2.
    while (Position >= 0 && Position + 1 < Count())
        Delete(Position + 1);
    // Index 1 is the oldest visited state: 101 entries drop to 100, and the push makes 101 again.
    while (Count() > MaxEntriesBeforeAdd)
        Delete(1);
    Entries.push_back(std::move(entry));
    Position = Count() - 1;
}

void BackNextList::Reset()
{
    Entries.clear();
    Position = -1;
    AddDefaults();
}

void BackNextList::CopyValues(_BNValues &target, const _BNValues &source)
{
    // Items beyond the shorter entry keep their values.
    const int n = std::min(target.Count(), source.Count());
    for (int i = 0; i < n; ++i)
        target.Item(i)->Assign(*source.Item(i));
    target.ActivePage = source.ActivePage;
    target.GeoMapIndex = source.GeoMapIndex;
}

void BackNextList::AddDefaults()
{
    auto defaults = std::make_unique<_BNValues>(Pages);
    for (int i = 0; i < defaults->Count(); ++i) {
        _DBFiltersItem &item = *defaults->Item(i);
        item.StaffId = item.AreaId = item.VendorId = item.OrderId = 0;
        item.Overdue = -1;
        for (std::string *text :
             {&item.Country, &item.Status, &item.VendorName, &item.StaffName, &item.AreaName,
              &item.AppointmentDate, &item.State, &item.OrderType})
            *text = NoFilter;
    }
    defaults->ActivePage = 0;
    defaults->GeoMapIndex = 0;
    // In the constructor Position is -1, so Add drops nothing and the defaults entry becomes
    // current at 0.
    Add(std::move(defaults));
}
