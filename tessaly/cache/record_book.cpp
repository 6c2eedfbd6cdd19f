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
    Data = std::make_unique<char[]>(static_cast<std::size_t>(size));
    std::memcpy(Data.get(), bytes, static_cast<std::size_t>(size));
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
    if (!Updates)
        Updates = std::make_unique<TAUpdateItems>();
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

void TABook::AddUpdateToAll(const std::string &fieldName, const std::string &text)
{
    for (int i = 0; i < Count(); ++i)
        Item(i)->GetUpdates().Add(new TAUpdateItem(fieldName, text));
}

void TABook::AddBinaryUpdateToAll(const std::string &fieldName, const void *bytes,
                                  std::int32_t size)
{
    for (int i = 0; i < Count(); ++i)
        Item(i)->GetUpdates().Add(new TAUpdateItem(fieldName, size, bytes));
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
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Updates)
            Item(i)->Updates->Clear();
}
