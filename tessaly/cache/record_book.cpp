#include "tessaly/cache/record_book.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

std::string TrimmedLower(const std::string &text)
{
    const auto isBlank = [](unsigned char c) { return c <= ' '; };
    auto begin = text.begin();
    auto end = text.end();
    while (begin != end && isBlank(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end != begin && isBlank(static_cast<unsigned char>(*(end - 1))))
        --end;
    std::string result(begin, end);
    for (char &c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::size_t SlotIndex(int slot)
{
    return static_cast<std::size_t>(slot);
}

} // namespace

// ---- TAUpdateItem ----------------------------------------------------------

TAUpdateItem::TAUpdateItem(const std::string &fieldName, const std::string &text)
    : FieldName(fieldName)
{
    SetText(text);
}

TAUpdateItem::TAUpdateItem(const std::string &fieldName, std::int32_t size, const void *bytes)
    : FieldName(fieldName)
{
    if (bytes && size > 0)
        SetBytes(bytes, size);
}

TAUpdateItem::TAUpdateItem(const std::string &fieldName, const TAUpdateItem &value)
    : Length(value.Length), Data(value.Data), FieldName(fieldName)
{}

void TAUpdateItem::SetText(const std::string &text)
{
    // The value travels with its terminating zero, so an empty text is one byte.
    SetBytes(text.c_str(), static_cast<std::int32_t>(text.size() + 1));
}

void TAUpdateItem::SetBytes(const void *bytes, std::int32_t size)
{
    Data.reset();
    Length = 0;
    if (size <= 0)
        return;
    std::shared_ptr<char[]> copy =
        std::make_shared_for_overwrite<char[]>(static_cast<std::size_t>(size));
    std::memcpy(copy.get(), bytes, static_cast<std::size_t>(size));
    Data = std::move(copy);
    Length = size;
}

// ---- TABookItem ------------------------------------------------------------

void TABookItem::SetValue(int slot, std::intptr_t value)
{
    if (slot < 0)
        return;
    if (Values.size() <= SlotIndex(slot))
        Values.resize(SlotIndex(slot) + 1, 0);
    Values[SlotIndex(slot)] = value;
}

void TABookItem::SetNumber(int slot, double number)
{
    if (slot < 0)
        return;
    if (Numbers.size() <= SlotIndex(slot))
        Numbers.resize(SlotIndex(slot) + 1);
    Numbers[SlotIndex(slot)] = number;
}

std::string TABookItem::GetText(int slot) const
{
    if (slot < 0 || SlotIndex(slot) >= Texts.size())
        return {};
    return Texts[SlotIndex(slot)];
}

void TABookItem::SetText(int slot, const std::string &text)
{
    if (slot < 0)
        return;
    if (Texts.size() <= SlotIndex(slot))
        Texts.resize(SlotIndex(slot) + 1);
    Texts[SlotIndex(slot)] = text;
}

void TABookItem::ClearValues()
{
    Values.clear();
    Numbers.clear();
    Texts.clear();
}

void TABookItem::Assign(const TABookItem &other)
{
    if (&other == this)
        return;
    ClearValues();
    Values = other.Values;
    Texts = other.Texts;
    Numbers.reserve(other.Numbers.size());
    for (const auto &cell : other.Numbers)
        Numbers.emplace_back(cell.value_or(0.0));
}

TAUpdateItems &TABookItem::GetUpdates()
{
    if (!Updates) {
        Updates = std::make_shared<TAUpdateItems>();
    } else if (Updates.use_count() > 1) {
        // A shared list has no events: AddUpdateToAll makes it bare.
        auto own = std::make_shared<TAUpdateItems>();
        for (int i = 0; i < Updates->Count(); ++i) {
            const TAUpdateItem &update = *Updates->Item(i);
            own->Add(new TAUpdateItem(update.FieldName, update));
        }
        Updates = std::move(own);
    }
    return *Updates;
}

const TAUpdateItems &TABookItem::GetUpdates() const
{
    static const TAUpdateItems none;
    return Updates ? *Updates : none;
}

void TABookItem::AddUpdate(const std::string &fieldName, const std::string &text)
{
    GetUpdates().Add(new TAUpdateItem(fieldName, text));
}

// ---- TABook ----------------------------------------------------------------

void TABook::SetTableName(const std::string &name)
{
    TableName = TrimmedLower(name);
}

int TABook::DoPost(int code)
{
    return OnPost ? OnPost(*this, code) : 0;
}

int TABook::DoDelete(int code)
{
    return OnDelete ? OnDelete(*this, code) : 0;
}

int TABook::IndexOfValue(int slot, std::intptr_t value) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->GetValue(slot) == value)
            return i;
    return -1;
}

void TABook::SetValueOfAll(int slot, std::intptr_t value)
{
    for (int i = 0; i < Count(); ++i)
        Item(i)->SetValue(slot, value);
}

void TABook::SortByValue(int slot, int start)
{
    if (start < 0 || start >= Count())
        return;
    // A plain comparison sort: the restart-from-the-front scan this replaces
    // took exponential time on some inputs.
    auto &items = List();
    const auto less = [slot](void *a, void *b) {
        const auto va = static_cast<std::int32_t>(static_cast<TABookItem *>(a)->GetValue(slot));
        const auto vb = static_cast<std::int32_t>(static_cast<TABookItem *>(b)->GetValue(slot));
        return va < vb;
    };
    // Books mostly come in order already: checking costs one pass and no
    // sorting buffer.
    if (!std::is_sorted(items.begin() + start, items.end(), less))
        std::stable_sort(items.begin() + start, items.end(), less);
}

void TABook::AddCopies(const TABook &other)
{
    if (&other == this)
        return;
    for (int i = 0; i < other.Count(); ++i) {
        auto item = std::make_unique<TABookItem>();
        item->Assign(*other.Item(i));
        Add(item.release());
    }
}

void TABook::Assign(const TABook *other)
{
    if (other == this)
        return;
    Clear();
    OnPost = nullptr;
    OnDelete = nullptr;
    if (!other)
        return;
    AddCopies(*other);
    SetTableName(other->TableName);
    OnPost = other->OnPost;
    OnDelete = other->OnDelete;
}

// What AddUpdateToAll and ClearUpdates do with a list items share.
enum class TABook::SharedList {
    InBookAlone, // every holder is an item of the book: changed once for all
    Served,      // an InBookAlone list that has the update
    Beyond,      // held outside the book too: left to the other holders
};

std::vector<TABook::SharedListUse> TABook::SharedLists() const
{
    // Each shared list with its holders here and everywhere; items sharing a
    // list mostly stand together, so they are counted in runs.
    struct Held
    {
        const TAUpdateItems *List;
        long Here;
        long All;
    };
    std::vector<Held> held;
    for (int i = 0; i < Count(); ++i) {
        const std::shared_ptr<TAUpdateItems> &list = Item(i)->Updates;
        if (!list || list.use_count() == 1)
            continue;
        if (!held.empty() && held.back().List == list.get())
            ++held.back().Here;
        else
            held.push_back({list.get(), 1, list.use_count()});
    }
    const auto byList = [](const Held &a, const Held &b) { return a.List < b.List; };
    std::sort(held.begin(), held.end(), byList);
    std::vector<SharedListUse> lists;
    for (std::size_t i = 0; i < held.size();) {
        long here = 0;
        std::size_t next = i;
        for (; next < held.size() && held[next].List == held[i].List; ++next)
            here += held[next].Here;
        lists.push_back(
            {held[i].List, here == held[i].All ? SharedList::InBookAlone : SharedList::Beyond});
        i = next;
    }
    return lists;
}

namespace {

// The entry of a list in SharedLists' answer; null for one not shared.
template <typename Uses>
auto FindList(Uses &lists, const TAUpdateItems *list) -> decltype(&*lists.begin())
{
    const auto found = std::lower_bound(
        lists.begin(), lists.end(), list,
        [](const auto &use, const TAUpdateItems *wanted) { return use.List < wanted; });
    return found != lists.end() && found->List == list ? &*found : nullptr;
}

} // namespace

void TABook::AddToAll(const TAUpdateItem &value)
{
    const auto copy = [&value] { return new TAUpdateItem(value.FieldName, value); };
    // Settled before any item changes.
    std::vector<SharedListUse> shared = SharedLists();
    std::shared_ptr<TAUpdateItems> fresh; // for the items without updates
    for (int i = 0; i < Count(); ++i) {
        TABookItem &item = *Item(i);
        std::shared_ptr<TAUpdateItems> &list = item.Updates;
        if (!list) {
            if (!fresh) {
                fresh = std::make_shared<TAUpdateItems>();
                fresh->Add(copy());
            }
            list = fresh;
            continue;
        }
        SharedListUse *found = FindList(shared, list.get());
        if (!found) {
            list->Add(copy()); // the item's own
        } else if (found->Use == SharedList::InBookAlone) {
            list->Add(copy());
            found->Use = SharedList::Served;
        } else if (found->Use == SharedList::Beyond) {
            item.GetUpdates().Add(copy()); // a copy of the list of its own first
        }
    }
}

void TABook::AddUpdateToAll(const std::string &fieldName, const std::string &text)
{
    AddToAll(TAUpdateItem(fieldName, text));
}

void TABook::AddBinaryUpdateToAll(const std::string &fieldName, const void *bytes,
                                  std::int32_t size)
{
    AddToAll(TAUpdateItem(fieldName, size, bytes));
}

void TABook::SetUpdate(const std::string &fieldName, const std::string &text)
{
    ClearUpdates();
    AddUpdateToAll(fieldName, text);
}

void TABook::SetBinaryUpdate(const std::string &fieldName, const void *bytes, std::int32_t size)
{
    ClearUpdates();
    AddBinaryUpdateToAll(fieldName, bytes, size);
}

void TABook::ClearUpdates()
{
    // A shared list is emptied once where only items of this book hold it,
    // and left to its other holders otherwise; either way each list object
    // stays while an item holds it.
    const std::vector<SharedListUse> shared = SharedLists();
    for (int i = 0; i < Count(); ++i) {
        std::shared_ptr<TAUpdateItems> &list = Item(i)->Updates;
        if (!list)
            continue;
        const SharedListUse *found = FindList(shared, list.get());
        if (found && found->Use == SharedList::Beyond)
            list.reset();
        else
            list->Clear();
    }
}
