#pragma once
// Record books: the lists of cached records that grids, dialogs and views hand
// to each other. Each record carries copies of some of its fields in numbered
// slots (values, numbers, texts) and the field updates that wait to be stored
// locally and sent to the server. Main thread only; nothing here locks.

#include "tessaly/common/pointer_lists.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One pending field update: the column name and the value bytes exactly as
// they travel in an outgoing record-set entry (a text with its terminating
// zero; a binary value as its raw bytes).
class TAUpdateItem
{
public:
    // A view of the value bytes, valid while the update lives and is unchanged.
    struct Buffer
    {
        std::int32_t Length = 0;
        const char *Data = nullptr;
    };

    // Text update: the text followed by its terminating zero.
    TAUpdateItem(const std::string &fieldName, const std::string &text);
    // Binary update: a copy of the bytes; no data and length 0 when there are
    // no bytes or size is not positive.
    TAUpdateItem(const std::string &fieldName, std::int32_t size, const void *bytes);
    virtual ~TAUpdateItem() = default;

    TAUpdateItem(const TAUpdateItem &) = delete;
    TAUpdateItem &operator=(const TAUpdateItem &) = delete;

    // An update of another field with the same value bytes as `value`,
    // sharing them rather than copying: the bytes of an update are never
    // changed in place, only replaced.
    TAUpdateItem(const std::string &fieldName, const TAUpdateItem &value);

    void SetText(const std::string &text);
    Buffer GetBuffer() const { return {Length, Data.get()}; }

    std::int32_t Length = 0;
    // Null when Length is 0. Shared by the updates a book adds to all its
    // items at once (TABook::AddUpdateToAll).
    std::shared_ptr<const char[]> Data;
    std::string FieldName;

private:
    void SetBytes(const void *bytes, std::int32_t size);
};

// Owning list of an item's pending updates.
using TAUpdateItems = AClassesList<TAUpdateItem>;

// One record of a book. A slot beyond the end of its list reads as 0, 0.0 or
// the empty text; writes to a negative slot do nothing.
class TABookItem
{
public:
    TABookItem() = default;
    virtual ~TABookItem() = default;

    TABookItem(const TABookItem &) = delete;
    TABookItem &operator=(const TABookItem &) = delete;

    // Inline: refills and paints read slots of thousands of items.
    std::intptr_t GetValue(int slot) const
    {
        return slot >= 0 && static_cast<std::size_t>(slot) < Values.size()
                   ? Values[static_cast<std::size_t>(slot)]
                   : 0;
    }
    void SetValue(int slot, std::intptr_t value);
    double GetNumber(int slot) const
    {
        return slot >= 0 && static_cast<std::size_t>(slot) < Numbers.size()
                   ? Numbers[static_cast<std::size_t>(slot)].value_or(0.0)
                   : 0.0;
    }
    void SetNumber(int slot, double number);
    std::string GetText(int slot) const;
    void SetText(int slot, const std::string &text);

    // Empties the three slot lists; pending updates stay.
    void ClearValues();
    // Copies every slot of `other` (a number slot without a cell becomes a
    // cell holding 0); pending updates are not copied.
    void Assign(const TABookItem &other);

    // The list is made when first asked for through a changeable item; an
    // item without one reads as an empty list. Through a changeable item the
    // list is the item's own: one it shares with other items of its book
    // (see TABook::AddUpdateToAll) is copied first, so a change to it never
    // reaches the others. Read through a const item where nothing changes.
    TAUpdateItems &GetUpdates();
    const TAUpdateItems &GetUpdates() const;
    // Appends a text update through the list's add events.
    void AddUpdate(const std::string &fieldName, const std::string &text);

    std::vector<std::intptr_t> Values;
    std::vector<std::optional<double>> Numbers; // an empty optional is a slot without a cell
    std::vector<std::string> Texts;

private:
    friend class TABook;
    // Most items never carry updates (the schedule map's orders, search
    // results): without a list they stay a third of the size. A list held by
    // more than one item is shared: it is never changed through one item
    // alone.
    std::shared_ptr<TAUpdateItems> Updates;
};

// A list of records of one cache table, owning its items, with the events
// through which its owner stores (OnPost) or deletes (OnDelete) the records.
// The code passed on is the request kind of the server message (101 from most
// callers); OnPost returns the sent request's number or 0.
class TABook : public AClassesList<TABookItem>
{
public:
    using BookEvent = std::function<int(TABook &book, int code)>;

    TABook() = default;
    // Fires no delete events (the list's events are emptied first).
    ~TABook() override = default;

    // Stores the name trimmed and lower-cased.
    void SetTableName(const std::string &name);

    int DoPost(int code);
    int DoDelete(int code);

    int IndexOfValue(int slot, std::intptr_t value) const;
    void SetValueOfAll(int slot, std::intptr_t value);
    // Orders the items from `start` on by the value slot, ascending, compared
    // as signed 32-bit numbers. Items with equal values may come in any order.
    void SortByValue(int slot, int start);

    // Appends a copy (TABookItem::Assign) of every item of `other` through the
    // add events; pending updates are not copied.
    void AddCopies(const TABook &other);
    // Empties the book and its events; with a book, copies its items, table
    // name and events. With none the table name stays.
    void Assign(const TABook *other);

    // Appends an update to every item's updates. Items without updates get
    // one list together, and a list the items share takes the update once:
    // a book of thousands of records then carries one copy of the updates
    // added to all of them. An item with updates of its own gets its own
    // copy of the update, as does each item of a list shared beyond the book.
    void AddUpdateToAll(const std::string &fieldName, const std::string &text);
    void AddBinaryUpdateToAll(const std::string &fieldName, const void *bytes, std::int32_t size);
    void SetUpdate(const std::string &fieldName, const std::string &text);
    void SetBinaryUpdate(const std::string &fieldName, const void *bytes, std::int32_t size);
    // Empties every item's updates without events.
    void ClearUpdates();

    std::string TableName;
    BookEvent OnDelete;
    BookEvent OnPost;

private:
    enum class SharedList;
    struct SharedListUse
    {
        const TAUpdateItems *List = nullptr;
        SharedList Use;
    };
    // The lists held by more than one item of the book, and how each is held,
    // in the order of their addresses.
    std::vector<SharedListUse> SharedLists() const;
    // Appends an update of `value`'s field sharing its bytes (see
    // AddUpdateToAll).
    void AddToAll(const TAUpdateItem &value);
};
