// Data bridge: writing record sets into the cache table.
#include "tessaly/cache/data_bridge.h"

#include "platform/local_database.h"
#include "platform/local_table.h"
#include "platform/local_values.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_set.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Entries between two pauses in which pending events may run, and pauses
// between two extra refresh requests of a long set. A pause is skipped when
// the last one was less than the module's PauseGapMs ago: letting the event
// loop look for events costs a system call, and the window stays just as
// responsive.
constexpr int EntriesPerPause = 51;
constexpr int PausesPerRefresh = 101;
constexpr std::int64_t EntryHeaderBytes = 12;
// Records whose presence in the table is asked with one look-up: enough to
// make the look-up's cost small per record, few enough that their entries
// are still in the processor's cache when they are written.
constexpr std::size_t RunsPerLookUp = 256;
// Record sets begun (main thread only). A set begun by an event during
// another's pause takes the bridge's LastWritten over: the other's account
// then tells of neither, and is given up.
std::uint64_t SetsBegun = 0;

// The length of a value's text: the bytes before the first zero.
qsizetype TextSize(const char *bytes, std::int32_t length)
{
    const void *zero = std::memchr(bytes, 0, static_cast<std::size_t>(length));
    return zero ? static_cast<const char *>(zero) - bytes : length;
}

// True when the text is empty or only white space (as QByteArray::trimmed
// sees it).
bool IsBlank(const char *text, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        switch (text[i]) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
            break;
        default:
            return false;
        }
    }
    return true;
}

// The server may write a decimal number with any separator that is not a
// digit, sign or blank: the first such character is where the "." the
// engine's conversion expects belongs. −1 when there is none.
qsizetype DecimalSeparator(const char *text, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        const bool keep = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == ' ';
        if (!keep) {
            return i;
        }
    }
    return -1;
}

// True for a number the server wrote as NaN or an infinity ("nan", "-inf",
// "Infinity", ...). Such a value is no value: the record keeps its row with
// the field empty, so no position or sum is made of it and the set goes on.
bool IsNonFiniteNumber(const char *text, qsizetype size)
{
    const char *first = text;
    const char *last = text + size;
    while (first != last && (*first == ' ' || *first == '+'))
        ++first;
    while (last != first && IsBlank(last - 1, 1))
        --last;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    return first != last && ec == std::errc() && end == last && !std::isfinite(value);
}

// A part of a date text as a number; 0 for anything that is not one.
int DatePart(QByteArrayView text, qsizetype from, qsizetype length)
{
    if (from >= text.size())
        return 0;
    bool ok = false;
    const int value = text.sliced(from, std::min(length, text.size() - from)).toInt(&ok);
    return ok ? value : 0;
}

// A little-endian int32 of an entry, read in place (it runs for every entry).
inline std::int32_t EntryInt(const char *at)
{
    const auto *b = reinterpret_cast<const unsigned char *>(at);
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                                     (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24));
}

// One entry of a set's entry area.
struct Entry
{
    std::int32_t recordId = 0;
    std::int32_t fieldIndex = 0;
    std::int32_t valueLength = 0;
    std::int64_t next = 0; // where the next entry starts
};

// The entry at `at` of an area of `length` bytes; false when it is malformed
// (cut off, a negative length or a value past the end).
bool ReadEntry(const char *area, std::int64_t length, std::int64_t at, Entry &entry)
{
    if (at + EntryHeaderBytes > length)
        return false;
    entry.recordId = EntryInt(area + at);
    entry.fieldIndex = EntryInt(area + at + 4);
    entry.valueLength = EntryInt(area + at + 8);
    entry.next = at + EntryHeaderBytes + entry.valueLength;
    return entry.valueLength >= 0 && entry.next <= length;
}

bool IsBlob(platform::LocalFieldType type)
{
    return type == platform::LocalFieldType::Blob || type == platform::LocalFieldType::Memo;
}

} // namespace

bool ASDMBridge::ApplyRecords(const IntJUBSetStruct &set, bool recordsHeld)
{
    LastWritten.Appended.clear(); // a set refused at once added nothing
    if (!Active || !Cached || set.Records.Length <= 0 || !set.Records.Data)
        return false;
    platform::LocalTable *table = GetEditTable();
    if (!table)
        return false;

    RecentlyUsed = true;
    const std::shared_ptr<platform::LocalDatabase> database = table->Database();
    // The edit table may be made anew while the set is written.
    const QByteArray tableName = table->TableName();
    // Without the moments the set's writes are only counted, as before.
    const auto moment = [&] {
        try {
            return TTableMoment::Of(database, tableName);
        } catch (const std::exception &) {
            return TTableMoment();
        }
    };
    const std::uint64_t begun = ++SetsBegun;
    const std::uint64_t foreignBefore = ForeignRuns;
    LastWritten.Updated = 0;
    LastWritten.Other = false;
    LastWritten.Before = moment();
    LastWritten.After = {};
    LastWritten.Values.clear(); // its room is kept for the next set
    // The records this set adds. A set let in during one of its pauses (a
    // reply of the server) adds its own, which are not this set's to take
    // back.
    std::vector<std::int32_t> appended;
    std::vector<std::int32_t> *const outerAppended = std::exchange(AppendedTo, &appended);
    const auto noteAppended = qScopeGuard([&] {
        AppendedTo = outerAppended;
        LastWritten.Appended = std::move(appended);
    });
    if (Module)
        Module->QueueRefresh(TableName);
    // Kept in the room of the last set's: the sets of a table carry the same
    // descriptors, and a save writes one set per record.
    if (!JubDescriptors)
        JubDescriptors.emplace();
    if (set.Descriptors.Data)
        JubDescriptors->assign(set.Descriptors.Data,
                               static_cast<std::size_t>(set.Descriptors.Length));
    else
        JubDescriptors->clear();
    JubDescriptorCount = set.DescriptorCount;

    // One transaction for the whole set: the cache is disposable, and one
    // commit is far cheaper than one per record.
    //
    // The entries of one record that follow each other are one edit of it,
    // posted at once when its last entry is written. A record whose writing
    // fails is left out whole (its edit is cancelled) and the failure is
    // reported; the records before it stay, and the walk stops there. A
    // malformed entry stops the walk too, after the entries before it.
    //
    // What the set wrote is committed before each pause, and a transaction
    // begun anew after it: whatever the pause runs (the user's save above
    // all, sent to the server once its own commit is done) then commits on
    // its own. Inside the set's transaction its commit would be none, and a
    // later failure of the set (a disk full by then) would take the saved
    // edit back after the server had it.
    bool result = true;
    try {
        std::optional<platform::LocalTransaction> transaction(std::in_place, *database);
        const auto pause = [&] {
            transaction->Commit();
            transaction.reset();
            Module->PumpMessages();
            transaction.emplace(*database);
        };
        try {
            result = WriteEntries(set.Records.Data, set.Records.Length, recordsHeld, pause);
        } catch (const std::exception &) {
            // What was written before the failure stays.
            ReportCaught("ASDMBridge::ApplyRecords");
            result = false;
        }
        if (transaction)
            transaction->Commit();
    } catch (const std::exception &) {
        ReportCaught("ASDMBridge::ApplyRecords");
        result = false;
    }
    // Given up too after a failure: a set during a pause may have left its
    // own moment behind.
    if (result && !LastWritten.Other && SetsBegun == begun) {
        // Written by updates alone with no other code let in: only the set's
        // own statements ran, and none of them changes a schema.
        try {
            LastWritten.After = ForeignRuns == foreignBefore
                                    ? TTableMoment::Following(LastWritten.Before)
                                    : moment();
        } catch (const std::exception &) {
            LastWritten.After = {};
        }
    } else {
        LastWritten.After = {};
        LastWritten.Values = {}; // they serve nobody: their room goes too
    }
    if (Module)
        Module->QueueRefresh(TableName);
    return result;
}

bool ASDMBridge::WriteEntries(const char *area, std::int64_t length, bool recordsHeld,
                              const std::function<void()> &pause)
{
    // Records the table holds are written without moving the edit table
    // when no handler watches them; it is left on the last of them once, as
    // if each had been edited through it. When that record was written at
    // a row known to hold it, the row is taken without a look-up by its id.
    static const QByteArray idField(RecordIdField);
    std::int32_t lastUpdated = 0;
    qint64 lastRow = 0;
    const auto leave = [&](bool result) {
        KnownRows.clear(); // they served this write only
        try {
            platform::LocalTable *edit = lastUpdated != 0 ? GetEditTable() : nullptr;
            // The move tells the cursor's handlers and watchers.
            if (edit && (edit->BeforeScroll || edit->AfterScroll || !edit->ControlsDisabled()))
                ++ForeignRuns;
            if (edit && lastRow != 0)
                edit->LocateRow(lastRow, edit->FieldIndex(idField), lastUpdated);
            else if (edit)
                LocateRecord(lastUpdated);
        } catch (const std::exception &) {
            // Where the cursor rests is no part of the write.
        }
        return result;
    };
    platform::LocalTable *table = EditTable.get();
    sqlite3 *handle = table->Database()->Handle();
    int entriesSincePause = 0;
    int pauses = 0;
    QElapsedTimer sincePause;
    sincePause.start();
    std::vector<RecordRun> runs;
    std::vector<qint64> ids;
    std::vector<qint64> sorted;
    std::int64_t i = 0;
    while (i < length) {
        // The next runs of entries of one record each, up to a malformed
        // entry, which ends the set after them.
        runs.clear();
        ids.clear();
        bool malformed = false;
        while (i < length) {
            Entry entry;
            if (!ReadEntry(area, length, i, entry)) {
                malformed = true;
                break;
            }
            if (runs.empty() || runs.back().recordId != entry.recordId) {
                if (runs.size() == RunsPerLookUp)
                    break;
                runs.push_back({entry.recordId, i, entry.next, 1});
                if (entry.recordId != 0)
                    ids.push_back(entry.recordId);
            } else {
                runs.back().to = entry.next;
                ++runs.back().entries;
            }
            if (entry.fieldIndex == -1)
                runs.back().changesId = true;
            i = entry.next;
        }
        // Which of their records the table already holds: asked once for
        // them all, and again whenever something else changed the database
        // meanwhile (an event during a pause, a handler), so that each record
        // is looked up in the table itself, never in a cursor's old row.
        std::unordered_set<qint64> present;
        std::int64_t knownChanges = -1;
        // Whether a record comes back in a later run (the server sends a
        // record's entries together, so as a rule it does not).
        sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        const bool repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        for (const RecordRun &run : runs) {
            // Pending events run between records, never inside one.
            if (entriesSincePause >= EntriesPerPause) {
                entriesSincePause = 0;
                if (!Module || sincePause.elapsed() >= Module->PauseGapMs) {
                    sincePause.restart();
                    RecentlyUsed = true;
                    if (Module && Module->PumpMessages) {
                        ++ForeignRuns;
                        pause();
                    }
                    if (++pauses % PausesPerRefresh == 0 && Module)
                        Module->QueueRefresh(TableName);
                }
            }
            entriesSincePause += run.entries;
            if (run.recordId == 0)
                continue;
            table = GetEditTable(); // the idle timer or a session close may have freed it
            if (!table)
                return leave(false);
            if (table->DeferredPost())
                table->SetDeferredPost(false);
            if (!recordsHeld && sqlite3_total_changes64(handle) != knownChanges) {
                present = table->PresentValues(idField, ids);
                knownChanges = sqlite3_total_changes64(handle);
            }
            const std::int64_t before = sqlite3_total_changes64(handle);
            if (before != KnownRowsChanges)
                KnownRows.clear(); // something else wrote meanwhile
            const bool held = recordsHeld || present.count(run.recordId) != 0;
            if (held && !OnRecordUpdate) {
                lastUpdated = run.recordId;
                const KnownRow *row = KnownRowOf(run.recordId);
                lastRow = row ? row->RowId : 0;
            }
            if (!WriteRecord(run.recordId, area, run.from, run.to, held))
                return leave(false);
            if (repeated)
                present.insert(run.recordId); // a later run of it edits it
            // One row changed is the record's own write; anything more was
            // someone else (a handler), and the table is asked again. So it
            // is when the write gave the record another id: a later record
            // of this one's new id is then found in the table.
            const std::int64_t after = sqlite3_total_changes64(handle);
            knownChanges = after - before == 1 && !run.changesId ? after : -1;
            KnownRowsChanges = knownChanges;
        }
        if (malformed)
            return leave(false);
    }
    return leave(true);
}

bool ASDMBridge::WriteRecord(std::int32_t recordId, const char *area, std::int64_t from,
                             std::int64_t to, bool present)
{
    platform::LocalTable *table = EditTable.get();
    static const QByteArray idField(RecordIdField);
    const auto editing = [&] {
        return EditTable && (EditTable->State() == platform::LocalDataSetState::Edit ||
                             EditTable->State() == platform::LocalDataSetState::Insert);
    };
    try {
        // A record that no handler watches goes straight into the table,
        // without the edit buffer: a new one as one INSERT, one it holds as
        // one UPDATE of the fields the entries name (or an INSERT when it
        // has gone meanwhile, as the edit would do).
        if (!OnRecordUpdate) {
            if (!present) {
                LastWritten.Other = true;
                AppendRecord(recordId, area, from, to);
                NoteAppended(recordId);
                return true;
            }
            std::vector<int> &columns = UpdateColumns;
            ReadRecordValues(recordId, area, from, to, &columns);
            const KnownRow *row = KnownRowOf(recordId);
            if ((row && table->UpdateRecordAt(row->RowId, 0, recordId, columns, AppendValues)) ||
                table->UpdateRecord(0, recordId, columns, AppendValues)) {
                ++LastWritten.Updated;
                NoteUpdatedValues(recordId, columns);
            } else {
                LastWritten.Other = true;
                table->InsertRecord(AppendValues);
                NoteAppended(recordId);
            }
            return true;
        }
        LastWritten.Other = true;
        const bool held = present && table->FindKey({static_cast<qlonglong>(recordId)});
        if (held) {
            table->Edit();
        } else {
            table->Append();
            table->SetValue(idField, QVariant(static_cast<qint64>(recordId)));
        }
        for (std::int64_t at = from; at < to;) {
            const std::int32_t fieldIndex = EntryInt(area + at + 4);
            const std::int32_t valueLength = EntryInt(area + at + 8);
            // An event handler may have moved the edit table, which posted
            // the record: take it up again.
            if (!editing()) {
                table = GetEditTable();
                if (!table)
                    throw platform::LocalDbError("Edit table of '" + TableName + "' was closed");
                if (!LocateRecord(recordId))
                    throw platform::LocalDbError("Record " + std::to_string(recordId) +
                                                 " left table " + TableName);
                table->Edit();
            }
            // The last int32 index has no column after the record id (it
            // would wrap round): refused as any index past the table.
            if (fieldIndex == std::numeric_limits<std::int32_t>::max())
                throw platform::LocalDbError("Field index " + std::to_string(fieldIndex) +
                                             " is outside table '" + TableName + "'");
            SetFieldValue(fieldIndex + 1, area + at + EntryHeaderBytes, valueLength);
            at += EntryHeaderBytes + valueLength;
        }
        if (editing())
            EditTable->Post();
        if (!held)
            NoteAppended(recordId);
        return true;
    } catch (const std::exception &) {
        ReportCaught("ASDMBridge::ApplyRecords");
        if (EditTable) {
            try {
                EditTable->Cancel();
            } catch (const std::exception &) {
                // The edit is given up either way.
            }
        }
        return false;
    }
}

namespace {

// A received value as its column stores it. Throws platform::LocalDbError
// for a text that does not convert.
QVariant ReceivedValue(const platform::LocalFieldDef &field, const char *bytes, std::int32_t length)
{
    const auto bytesOf = [&](qsizetype size) { return QByteArray(bytes, size); };
    if (length < 0)
        length = 0;
    if (IsBlob(field.type))
        return platform::LocalConvertValue(field, QVariant(bytesOf(length)));
    if (length == 0)
        return QVariant();
    const qsizetype size = TextSize(bytes, length);
    // The table cuts a text to the column's size; an empty one is Null.
    if (field.type == platform::LocalFieldType::String)
        return platform::LocalConvertValue(field, QVariant(bytesOf(size)));
    // An empty text (the client sends one when a field is cleared) makes a
    // number column Null as it does a text column.
    if (IsBlank(bytes, size) ||
        (field.type == platform::LocalFieldType::Float && IsNonFiniteNumber(bytes, size)))
        return QVariant();
    if (const qsizetype separator =
            field.type == platform::LocalFieldType::Float ? DecimalSeparator(bytes, size) : -1;
        separator >= 0 && bytes[separator] != '.') {
        QByteArray text(bytes, size);
        text[separator] = '.';
        return platform::LocalConvertText(field, text);
    }
    // A number converts straight from the packet's bytes, with no copy.
    return platform::LocalConvertText(field, QByteArray::fromRawData(bytes, size));
}

// The same as ReceivedValue into `value`, borrowing the packet's bytes
// without a copy.
void ReceivedRawValue(const platform::LocalFieldDef &field, const char *bytes, std::int32_t length,
                      platform::LocalRawValue &value)
{
    value.kind = platform::LocalRawValue::Kind::Null;
    if (length <= 0)
        return;
    if (IsBlob(field.type)) {
        platform::LocalConvertRaw(field, bytes, length, value);
        return;
    }
    const qsizetype size = TextSize(bytes, length);
    if (field.type == platform::LocalFieldType::String) {
        platform::LocalConvertRaw(field, bytes, size, value);
        return;
    }
    if (IsBlank(bytes, size) ||
        (field.type == platform::LocalFieldType::Float && IsNonFiniteNumber(bytes, size)))
        return;
    if (const qsizetype separator =
            field.type == platform::LocalFieldType::Float ? DecimalSeparator(bytes, size) : -1;
        separator >= 0 && bytes[separator] != '.') {
        // A number keeps nothing of the text it was read from.
        QByteArray text(bytes, size);
        text[separator] = '.';
        platform::LocalConvertRaw(field, text.constData(), size, value);
        return;
    }
    platform::LocalConvertRaw(field, bytes, size, value);
}

bool IsAppointment(const platform::LocalFieldDef &field)
{
    return field.name.size() == 11 && field.name.compare("appointment", Qt::CaseInsensitive) == 0;
}

// Whole days by which an appointment text lies before the working date, 0
// when not before or when the text is 10 bytes or shorter. Throws for a date
// that does not exist.
qint64 OverDueDays(const char *bytes, std::int32_t length)
{
    if (length <= 10)
        return 0;
    const QByteArrayView text(bytes, TextSize(bytes, length));
    const QDate date(DatePart(text, 0, 4), DatePart(text, 5, 2), DatePart(text, 8, 2));
    if (!date.isValid())
        throw std::runtime_error("'" +
                                 std::string(text.data(), static_cast<std::size_t>(text.size())) +
                                 "' is not a valid date");
    const double difference = ADateToDouble(date) - WorkingDate;
    return difference < 0 ? static_cast<qint64>(std::trunc(-difference)) : 0;
}

} // namespace

void ASDMBridge::SetFieldValue(int column, const char *bytes, std::int32_t length)
{
    if (column < 0)
        return;
    platform::LocalTable *table = EditTable.get();
    if (!table || !table->Active())
        throw platform::LocalDbError("Edit table of '" + TableName + "' is not open");
    // An index past the table's columns is refused rather than written into
    // some other column.
    if (column >= table->FieldCount())
        throw platform::LocalDbError("Field index " + std::to_string(column - 1) +
                                     " is outside table '" + TableName + "'");
    const platform::LocalFieldDef &field = table->Fields()[static_cast<std::size_t>(column)];
    table->SetValue(column, ReceivedValue(field, bytes, length));
    if (IsAppointment(field) && TableName == "disp_order")
        SetOverDue(bytes, length);
    if (OnRecordUpdate)
        OnRecordUpdate(*this);
}

void ASDMBridge::ReadRecordValues(std::int32_t recordId, const char *area, std::int64_t from,
                                  std::int64_t to, std::vector<int> *columns)
{
    platform::LocalTable *table = EditTable.get();
    const std::vector<platform::LocalFieldDef> &fields = table->Fields();
    const int count = table->FieldCount();
    // Texts borrow the packet's bytes: the record is written before they go.
    // The vector is kept for its room, and only the fields the last record
    // set are cleared: a record of a few fields among many costs its own.
    std::vector<platform::LocalRawValue> &values = AppendValues;
    if (values.size() == static_cast<std::size_t>(count)) {
        for (const int column : AppendAssigned)
            values[static_cast<std::size_t>(column)] = platform::LocalRawValue();
    } else {
        values.assign(static_cast<std::size_t>(count), platform::LocalRawValue());
    }
    AppendAssigned.clear();
    values[0].kind = platform::LocalRawValue::Kind::Integer;
    values[0].integer = recordId;
    if (columns)
        columns->clear();
    const auto assigned = [columns](int column) {
        if (columns && std::find(columns->begin(), columns->end(), column) == columns->end())
            columns->push_back(column);
    };
    const bool orders = TableName == "disp_order";
    for (std::int64_t at = from; at < to;) {
        // In 64 bits: the last int32 index has no column after the record id.
        const std::int64_t column = std::int64_t{EntryInt(area + at + 4)} + 1;
        const std::int32_t length = EntryInt(area + at + 8);
        const char *bytes = area + at + EntryHeaderBytes;
        at += EntryHeaderBytes + length;
        if (column < 0)
            continue;
        if (column >= count)
            throw platform::LocalDbError("Field index " + std::to_string(column - 1) +
                                         " is outside table '" + TableName + "'");
        const platform::LocalFieldDef &field = fields[static_cast<std::size_t>(column)];
        // Noted first: a value that fails to convert may be half set.
        AppendAssigned.push_back(static_cast<int>(column));
        ReceivedRawValue(field, bytes, length, values[static_cast<std::size_t>(column)]);
        assigned(static_cast<int>(column));
        if (orders && IsAppointment(field)) {
            static const QByteArray overDueField("over_d_ex");
            try {
                const int overDue = table->FieldIndex(overDueField);
                if (overDue < 0)
                    throw platform::LocalDbError("Field 'over_d_ex' not found");
                AppendAssigned.push_back(overDue);
                platform::LocalRawValue &days = values[static_cast<std::size_t>(overDue)];
                days.kind = platform::LocalRawValue::Kind::Integer;
                days.integer = OverDueDays(bytes, length);
                assigned(overDue);
            } catch (const std::exception &) {
                ReportCaught("ASDMBridge::SetOverDue");
            }
        }
    }
}

void ASDMBridge::ReportCaught(const char *where)
{
    ++ForeignRuns; // a report may show a window
    AReportCaught(where);
}

void ASDMBridge::SetKnownRows(std::vector<KnownRow> rows)
{
    platform::LocalTable *table = rows.empty() ? nullptr : GetEditTable();
    const std::shared_ptr<platform::LocalDatabase> db = table ? table->Database() : nullptr;
    KnownRows = db ? std::move(rows) : std::vector<KnownRow>();
    KnownRowsChanges = db ? sqlite3_total_changes64(db->Handle()) : -1;
}

const ASDMBridge::KnownRow *ASDMBridge::KnownRowOf(std::int64_t recordId) const
{
    const auto found =
        std::lower_bound(KnownRows.begin(), KnownRows.end(), recordId,
                         [](const KnownRow &row, std::int64_t id) { return row.RecordId < id; });
    return found != KnownRows.end() && found->RecordId == recordId ? &*found : nullptr;
}

void ASDMBridge::NoteUpdatedValues(std::int32_t recordId, const std::vector<int> &columns)
{
    // Once anything else was written they would serve nobody.
    if (LastWritten.Other)
        return;
    const std::vector<platform::LocalFieldDef> &fields = EditTable->Fields();
    for (const int column : columns) {
        const platform::LocalRawValue &value = AppendValues[static_cast<std::size_t>(column)];
        const platform::LocalFieldType type = fields[static_cast<std::size_t>(column)].type;
        WrittenValue written;
        written.RecordId = recordId;
        written.Column = column;
        written.Ordinal = LastWritten.Updated;
        // An integer field keeps a bound integer as it is. A real field
        // keeps a finite real's value, though it may store a whole one as
        // an integer; -0 would come back as 0, and a NaN as null.
        if (value.kind == platform::LocalRawValue::Kind::Integer &&
            type == platform::LocalFieldType::Integer) {
            written.Held = WrittenValue::Kind::Integer;
            written.Integer = value.integer;
        } else if (value.kind == platform::LocalRawValue::Kind::Float &&
                   type == platform::LocalFieldType::Float && std::isfinite(value.number) &&
                   !(value.number == 0 && std::signbit(value.number))) {
            written.Held = WrittenValue::Kind::Real;
            written.Real = value.number;
        }
        LastWritten.Values.push_back(written);
    }
}

void ASDMBridge::AppendRecord(std::int32_t recordId, const char *area, std::int64_t from,
                              std::int64_t to)
{
    ReadRecordValues(recordId, area, from, to, nullptr);
    EditTable->InsertRecord(AppendValues);
}

void ASDMBridge::SetOverDue(const char *bytes, std::int32_t length)
{
    platform::LocalTable *table = EditTable.get();
    if (!table)
        return;
    try {
        table->SetValue(QByteArrayLiteral("over_d_ex"), QVariant(OverDueDays(bytes, length)));
    } catch (const std::exception &) {
        ReportCaught("ASDMBridge::SetOverDue");
    }
}

std::unique_ptr<_NetBufItem> ASDMBridge::NewJubSetHeader() const
{
    if (!JubDescriptors)
        return nullptr;
    // A save asks for it once per record set: the one made last serves while
    // it holds the same name, count and descriptors (as it mostly does).
    const std::size_t countAt = 4 + TableName.size() + 1;
    const std::size_t descriptorsAt = countAt + 4;
    const auto holds = [&](const std::string &header) {
        return header.size() == descriptorsAt + JubDescriptors->size() &&
               EntryInt(header.data()) == static_cast<std::int32_t>(TableName.size() + 1) &&
               header.compare(4, TableName.size(), TableName) == 0 &&
               EntryInt(header.data() + countAt) == JubDescriptorCount &&
               header.compare(descriptorsAt, std::string::npos, *JubDescriptors) == 0;
    };
    if (!holds(JubHeader))
        JubHeader = JubSetHeaderBytes(TableName, JubDescriptorCount, JubDescriptors->data(),
                                      static_cast<std::int32_t>(JubDescriptors->size()));
    const std::string &bytes = JubHeader;
    auto data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return std::make_unique<_NetBufItem>(std::move(data), static_cast<std::int32_t>(bytes.size()));
}
