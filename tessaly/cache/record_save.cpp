#include "tessaly/cache/record_save.h"

#include "platform/local_database.h"
#include "platform/local_table.h"
#include "platform/local_values.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/id_order_walk.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/link/message_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <strings.h>

namespace {

void PutInt32(std::uint8_t *at, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool SameName(const std::string &a, const char *b)
{
    return a.size() == std::strlen(b) && ::strncasecmp(a.c_str(), b, a.size()) == 0;
}

// The integer an update's text holds; false when it holds none.
bool TextInteger(const TAUpdateItem &update, long long *value)
{
    const TAUpdateItem::Buffer buffer = update.GetBuffer();
    if (buffer.Length <= 0 || !buffer.Data)
        return false;
    const char *first = buffer.Data;
    const char *last = first + ::strnlen(first, static_cast<std::size_t>(buffer.Length));
    while (first < last && *first == ' ')
        ++first;
    const auto [end, error] = std::from_chars(first, last, *value);
    return error == std::errc() && end != first;
}

// A record of a save: its id and its entries [First, End) of the list.
struct SavedRecord
{
    std::int64_t Id = 0;
    std::size_t First = 0;
    std::size_t End = 0;
};

// Reads the old values of every record of a save along the table's rows in
// id order (see TIdOrderWalk) when the records all save the same fields and
// none comes twice; a record the table does not hold keeps no old value, as
// its look-up leaves it. False, with no value read, when that does not apply
// or the walk failed: the records are then looked up one by one.
template <typename ColumnsOf>
bool ReadInIdOrder(platform::LocalDatabase *db, platform::LocalTable &table,
                   const std::vector<SavedRecord> &saved, std::vector<TSavedValue> &entries,
                   std::vector<ASDMBridge::KnownRow> *rows, const ColumnsOf &columnsOf)
{
    if (!db || saved.size() < 2)
        return false;
    std::vector<int> columns;
    std::vector<int> others;
    columnsOf(saved.front().First, saved.front().End, columns);
    if (columns.empty())
        return false;
    for (const SavedRecord &record : saved) {
        columnsOf(record.First, record.End, others);
        if (others != columns)
            return false;
    }
    std::vector<const SavedRecord *> byId;
    byId.reserve(saved.size());
    for (const SavedRecord &record : saved)
        byId.push_back(&record);
    const auto idOrder = [](const SavedRecord *a, const SavedRecord *b) { return a->Id < b->Id; };
    // A selection comes in id order as a rule.
    if (!std::is_sorted(byId.begin(), byId.end(), idOrder))
        std::sort(byId.begin(), byId.end(), idOrder);
    if (std::adjacent_find(byId.begin(), byId.end(), [](const auto *a, const auto *b) {
            return a->Id == b->Id;
        }) != byId.end())
        return false;
    QByteArray list = platform::LocalQuoteName(ASDMBridge::RecordIdField);
    for (const int column : columns)
        list += ", " + platform::LocalQuoteName(table.Fields()[column + 1].name);
    // The row comes last: where the record's one row is, for its write.
    const int rowColumn = static_cast<int>(columns.size()) + 1;
    if (rows) {
        list += ", rowid";
        rows->reserve(byId.size());
    }
    try {
        TIdOrderWalk walk(*db, table.TableName(), list);
        for (const SavedRecord *record : byId) {
            if (!walk.MoveTo(record->Id))
                continue;
            int column = 1;
            for (std::size_t e = record->First; e < record->End; ++e)
                if (entries[e].FieldIndex + 1 < table.FieldCount())
                    entries[e].OldValue = walk.Row().Column(column++);
            if (rows)
                rows->push_back({record->Id, walk.Row().ColumnInt(rowColumn)});
            if (!walk.LeaveRecord())
                throw std::runtime_error("a record of more than one row");
        }
        return true;
    } catch (const std::exception &) {
        for (const SavedRecord &record : saved)
            for (std::size_t e = record.First; e < record.End; ++e)
                entries[e].OldValue = QVariant();
        if (rows)
            rows->clear();
        return false;
    }
}

} // namespace

QStringList NUQ_PendingFieldNames(const TABook &book)
{
    // The list depends on the names of the updates alone, in their order; a
    // name equal to the one before it adds nothing, so it is passed over.
    // Saves of one order after another name the same fields each time: the
    // names the last book gave and the list made of them are kept, and a
    // book that gives the same names gets that list again, without a text
    // made anew.
    thread_local std::vector<std::string> lastNames;
    thread_local QStringList lastList;
    thread_local bool known = false;
    const auto eachName = [&book](const auto &take) {
        const std::string *last = nullptr;
        for (int i = 0; i < book.Count(); ++i) {
            const TABookItem *item = book.Item(i); // read only: no list made
            const TAUpdateItems &updates = item->GetUpdates();
            for (int u = 0; u < updates.Count(); ++u) {
                const std::string &field = updates.Item(u)->FieldName;
                if (last && *last == field)
                    continue;
                last = &field;
                if (!take(field))
                    return false;
            }
        }
        return true;
    };
    std::size_t matched = 0;
    if (known && eachName([&](const std::string &field) {
            return matched < lastNames.size() && lastNames[matched++] == field;
        }) &&
        matched == lastNames.size())
        return lastList;

    known = false;
    lastNames.clear();
    QStringList names;
    if (book.Count() > 0)
        names.reserve(static_cast<const TABookItem *>(book.Item(0))->GetUpdates().Count());
    eachName([&](const std::string &field) {
        lastNames.push_back(field);
        const QString name = QString::fromStdString(field);
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
        return true;
    });
    lastList = names;
    known = true;
    return names;
}

bool NUQ_IsLocalUpdate(const TAUpdateItem &update)
{
    if (SameName(update.FieldName, "grid_flag") || SameName(update.FieldName, "over_d_ex"))
        return true;
    long long area = 0;
    return SameName(update.FieldName, "area_id") && TextInteger(update, &area) && area <= -99;
}

std::unique_ptr<NetBufferList> NUQ_BuildSaveBlocks(ASDMBridge &bridge, const TABook &book,
                                                   std::vector<TSavedValue> *entries,
                                                   std::vector<std::uint8_t> *local,
                                                   std::vector<ASDMBridge::KnownRow> *rows)
{
    if (rows)
        rows->clear();
    std::unique_ptr<_NetBufItem> header = bridge.NewJubSetHeader();
    if (!header)
        return nullptr;
    auto blocks = std::make_unique<NetBufferList>();
    if (local)
        local->assign(header->Data, header->Data + header->Length);
    blocks->Add(std::move(header));
    const int gridFlag = local ? bridge.FieldIndex("grid_flag") : -1;
    // Writing an order's appointment also writes its overdue days: their old
    // value is kept with the appointment's, so that undoing the one undoes
    // the other.
    const bool orders = entries && bridge.TableName == "disp_order";
    const int appointment = orders ? bridge.FieldIndex("appointment") : -1;
    const int overDue = orders ? bridge.FieldIndex("over_d_ex") : -1;
    platform::LocalTable *table = bridge.GetEditTable();
    // The old values of a record are read by one prepared statement (bound
    // record id, the fields it saves) rather than by moving the edit table's
    // cursor, so a save of thousands of records reads them at the cost of
    // one lookup each.
    const std::shared_ptr<platform::LocalDatabase> db = table ? table->Database() : nullptr;
    // A save carries one field list as a rule, a few at most.
    struct Reader
    {
        std::vector<int> columns;
        bool row = false;
        platform::LocalStatement *statement = nullptr;
    };
    std::vector<Reader> readers;
    std::vector<int> columns;
    const auto columnsOf = [&](std::size_t first, std::size_t end, std::vector<int> &list) {
        list.clear();
        for (std::size_t e = first; e < end; ++e) {
            const int index = (*entries)[e].FieldIndex;
            if (index + 1 < table->FieldCount())
                list.push_back(index);
        }
    };
    // A record's entries are [first, end): those after it are other records'.
    // With `row`, its row is kept in `rows` too.
    const auto readOldValues = [&](std::int64_t recordId, std::size_t first, std::size_t end,
                                   bool row) {
        columnsOf(first, end, columns);
        if (!db || columns.empty())
            return;
        const auto known = std::find_if(readers.begin(), readers.end(), [&](const Reader &r) {
            return r.row == row && r.columns == columns;
        });
        platform::LocalStatement *reader = known != readers.end() ? known->statement : nullptr;
        if (!reader) {
            // The table keeps each field list's SELECT prepared.
            std::vector<int> fields(columns);
            for (int &field : fields)
                ++field; // the record id comes first in the table
            reader = &table->SelectRecordStatement(table->FieldByName(ASDMBridge::RecordIdField),
                                                   fields, row);
            reader->Reset(); // each look-up binds the one id again
            readers.push_back({columns, row, reader});
        }
        reader->BindValue(1, QVariant::fromValue<qint64>(recordId));
        if (reader->Step()) {
            int column = 0;
            for (std::size_t e = first; e < end; ++e)
                if ((*entries)[e].FieldIndex + 1 < table->FieldCount())
                    (*entries)[e].OldValue = reader->Column(column++);
            if (row)
                rows->push_back({recordId, reader->ColumnInt(column)});
        }
        reader->Reset();
    };
    // The records' entries, read once all are known: the whole save's old
    // values can then be read along the rows in id order.
    std::vector<SavedRecord> records;
    if (entries && table) {
        // Room for every update and mark at once: a save of thousands of
        // records would otherwise move the list a dozen times.
        std::size_t updates = 0;
        for (int i = 0; i < book.Count(); ++i) {
            const TABookItem *item = book.Item(i); // read only: no list made
            updates += static_cast<std::size_t>(item->GetUpdates().Count()) + (orders ? 2 : 1);
        }
        entries->reserve(entries->size() + updates);
        records.reserve(static_cast<std::size_t>(book.Count()));
    }
    // The field of the update before (none yet: an empty name is looked
    // up when an update has one).
    const std::string *lastName = nullptr;
    int lastIndex = -1;
    // An entry is built in place when it fits, in `longer` otherwise.
    std::array<std::uint8_t, 256> shortEntry;
    std::vector<std::uint8_t> longer;
    for (int i = 0; i < book.Count(); ++i) {
        const TABookItem *item = book.Item(i);
        const std::int64_t recordId = item->GetValue(0);
        if (recordId == 0)
            continue;
        const std::size_t firstEntry = entries ? entries->size() : 0;
        const TAUpdateItems &updates = item->GetUpdates();
        bool written = false;
        for (int u = 0; u < updates.Count(); ++u) {
            const TAUpdateItem &update = *updates.Item(u);
            // Books of thousands of records save the same few fields.
            if (!lastName || update.FieldName != *lastName) {
                lastName = &update.FieldName;
                lastIndex = bridge.FieldIndex(*lastName);
            }
            const int index = lastIndex;
            const TAUpdateItem::Buffer value = update.GetBuffer();
            if (!value.Data || value.Length <= 0 || index < 0 || NUQ_IsLocalUpdate(update))
                continue;
            // Built in one buffer for every field; each list keeps a copy.
            const std::size_t size = static_cast<std::size_t>(value.Length) + 12;
            std::uint8_t *block = shortEntry.data();
            if (size > shortEntry.size()) {
                longer.resize(size);
                block = longer.data();
            }
            PutInt32(block, static_cast<std::int32_t>(recordId));
            PutInt32(block + 4, index);
            PutInt32(block + 8, value.Length);
            std::memcpy(block + 12, value.Data, static_cast<std::size_t>(value.Length));
            if (local)
                local->insert(local->end(), block, block + size);
            blocks->AddData(block, value.Length + 12);
            written = true;
            if (entries) {
                TSavedValue saved;
                saved.RecordId = recordId;
                saved.FieldIndex = index;
                entries->push_back(std::move(saved));
                if (index == appointment && overDue >= 0) {
                    TSavedValue days;
                    days.RecordId = recordId;
                    days.FieldIndex = overDue;
                    entries->push_back(std::move(days));
                }
            }
        }
        if (written && gridFlag >= 0) {
            std::uint8_t mark[13];
            PutInt32(mark, static_cast<std::int32_t>(recordId));
            PutInt32(mark + 4, gridFlag);
            PutInt32(mark + 8, 1);
            mark[12] = '1';
            local->insert(local->end(), std::begin(mark), std::end(mark));
            if (entries) {
                TSavedValue saved;
                saved.RecordId = recordId;
                saved.FieldIndex = gridFlag;
                entries->push_back(std::move(saved));
            }
        }
        if (entries && table)
            records.push_back({recordId, firstEntry, entries->size()});
    }
    // The row of a save of one record is read with its old values: its
    // write then needs no look-up by its id either.
    if (entries && table && !ReadInIdOrder(db.get(), *table, records, *entries, rows, columnsOf))
        for (const SavedRecord &record : records)
            readOldValues(record.Id, record.First, record.End, rows && records.size() == 1);
    return blocks;
}

bool NUQ_JoinBuffers(NetBufferList *blocks)
{
    if (!blocks || blocks->Count() == 0)
        return false;
    std::int64_t total = 0;
    bool sound = true;
    for (const auto &block : *blocks) {
        sound = sound && block->Length >= 0 && (block->Length == 0 || block->Data);
        total += block->Length;
    }
    if (!sound || total <= 0 || total > INT32_MAX) {
        blocks->Clear();
        return false;
    }
    auto joined = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(total));
    std::size_t at = 0;
    for (const auto &block : *blocks) {
        if (block->Length > 0)
            std::memcpy(joined.get() + at, block->Data, static_cast<std::size_t>(block->Length));
        at += static_cast<std::size_t>(block->Length);
    }
    blocks->Clear();
    blocks->Add(std::make_unique<_NetBufItem>(std::move(joined), static_cast<std::int32_t>(total)));
    return true;
}

bool NUQ_RestoreSavedValues(ASDMBridge &bridge, const std::vector<TSavedValue> &values)
{
    platform::LocalTable *table = bridge.GetEditTable();
    if (!table)
        return false;
    bool all = true;
    // Written back in reverse, so a field updated twice ends at its first value.
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        try {
            if (!bridge.LocateRecord(it->RecordId)) {
                all = false;
                continue;
            }
            table->Edit();
            table->SetValue(it->FieldIndex + 1, it->OldValue);
            table->Post();
        } catch (const std::exception &) {
            if (table->State() != platform::LocalDataSetState::Browse)
                table->Cancel();
            all = false;
        }
    }
    return all;
}
