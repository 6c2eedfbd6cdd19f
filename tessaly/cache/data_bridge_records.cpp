// Data bridge: writing record sets into the cache table.
#include "tessaly/cache/data_bridge.h"

#include "platform/local_table.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_set.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

namespace {

// Entries between two pauses in which pending events may run, and pauses
// between two extra refresh requests of a long set. A pause is skipped when
// the last one was less than the module's PauseGapMs ago: letting the event
// loop look for events costs a system call, and the window stays just as
// responsive.
constexpr int EntriesPerPause = 51;
constexpr int PausesPerRefresh = 101;
constexpr std::int64_t EntryHeaderBytes = 12;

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

// A part of a date text as a number; 0 for anything that is not one.
int DatePart(QByteArrayView text, qsizetype from, qsizetype length)
{
    if (from >= text.size())
        return 0;
    bool ok = false;
    const int value = text.sliced(from, std::min(length, text.size() - from)).toInt(&ok);
    return ok ? value : 0;
}

bool IsBlob(platform::LocalFieldType type)
{
    return type == platform::LocalFieldType::Blob || type == platform::LocalFieldType::Memo;
}

} // namespace

bool ASDMBridge::ApplyRecords(const IntJUBSetStruct &set)
{
    if (!Active || !Cached || set.Records.Length <= 0 || !set.Records.Data)
        return false;
    platform::LocalTable *table = GetEditTable();
    if (!table)
        return false;

    RecentlyUsed = true;
    if (Module)
        Module->QueueRefresh(TableName);
    JubDescriptors =
        set.Descriptors.Data
            ? std::string(set.Descriptors.Data, static_cast<std::size_t>(set.Descriptors.Length))
            : std::string();
    JubDescriptorCount = set.DescriptorCount;

    // One transaction for the whole set: the cache is disposable, and one
    // commit is far cheaper than one per record. Entries written before a
    // stop are committed all the same.
    //
    // Consecutive entries of one record share one edit of it: the record is
    // posted when an entry of another record follows, before every message
    // pause and at the end. A stop posts the entries of the record taken
    // before the failing one; the failing entry itself is never half there.
    const std::shared_ptr<platform::LocalDatabase> database = table->Database();
    bool result = true;
    bool editing = false;
    std::int64_t editingId = 0;
    int entriesInRecord = 0;
    // An event handler may have moved the edit table (which posts the edit).
    const auto stillEditing = [&] {
        return EditTable && (EditTable->State() == platform::LocalDataSetState::Edit ||
                             EditTable->State() == platform::LocalDataSetState::Insert);
    };
    const auto postRecord = [&] {
        if (!editing)
            return;
        editing = false;
        if (stillEditing())
            EditTable->Post();
    };
    try {
        platform::LocalTransaction transaction(*database);
        const char *area = set.Records.Data;
        const std::int64_t length = set.Records.Length;
        std::int64_t i = 0;
        int entries = 0;
        int pauses = 0;
        QElapsedTimer sincePause;
        sincePause.start();
        while (i < length) {
            if (i + EntryHeaderBytes > length) {
                result = false;
                break;
            }
            const std::int32_t recordId = ReadInt32(area + i);
            const std::int32_t fieldIndex = ReadInt32(area + i + 4);
            const std::int64_t valueLength = ReadInt32(area + i + 8);
            if (valueLength < 0 || i + EntryHeaderBytes + valueLength > length) {
                result = false;
                break;
            }
            if (!editing) {
                table = GetEditTable(); // the idle timer or a session close may have freed it
                if (!table) {
                    result = false;
                    break;
                }
                if (!table->DeferredPost())
                    table->SetDeferredPost(true);
            }
            if (recordId != 0) {
                try {
                    if (!editing || recordId != editingId || !stillEditing()) {
                        postRecord();
                        if (LocateRecord(recordId)) {
                            table->Edit();
                        } else {
                            table->Append();
                            static const QByteArray idField(RecordIdField);
                            table->SetValue(idField, QVariant(static_cast<qint64>(recordId)));
                        }
                        editing = true;
                        editingId = recordId;
                        entriesInRecord = 0;
                    }
                    // The last int32 index has no column after the record id
                    // (it would wrap round): refused as any index past the table.
                    if (fieldIndex == std::numeric_limits<std::int32_t>::max())
                        throw platform::LocalDbError("Field index " + std::to_string(fieldIndex) +
                                                     " is outside table '" + TableName + "'");
                    SetFieldValue(fieldIndex + 1, area + i + EntryHeaderBytes,
                                  static_cast<std::int32_t>(valueLength));
                    ++entriesInRecord;
                } catch (...) {
                    // Keep the record's earlier entries; drop a record that
                    // this failing entry would have begun.
                    if (editing && entriesInRecord > 0) {
                        postRecord();
                    } else {
                        editing = false;
                        try {
                            table->Cancel();
                        } catch (...) {
                        }
                    }
                    result = false;
                    break;
                }
            }
            i += EntryHeaderBytes + valueLength;
            if (++entries % EntriesPerPause == 0 &&
                (!Module || sincePause.elapsed() >= Module->PauseGapMs)) {
                sincePause.restart();
                postRecord();
                RecentlyUsed = true;
                if (Module && Module->PumpMessages)
                    Module->PumpMessages();
                if (++pauses % PausesPerRefresh == 0 && Module)
                    Module->QueueRefresh(TableName);
            }
        }
        postRecord();
        if (EditTable) {
            EditTable->Flush();
            EditTable->SetDeferredPost(false);
        }
        transaction.Commit();
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nASDMBridge::ApplyRecords");
        if (EditTable) {
            try {
                EditTable->Cancel();
                EditTable->SetDeferredPost(false);
            } catch (...) {
            }
        }
        result = false;
    }
    if (Module)
        Module->QueueRefresh(TableName);
    return result;
}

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
    if (length < 0)
        length = 0;

    if (IsBlob(field.type)) {
        table->SetValue(column, QVariant(QByteArray(bytes, length > 0 ? length : 0)));
    } else if (length == 0) {
        table->SetValue(column, QVariant());
    } else {
        const qsizetype size = TextSize(bytes, length);
        if (field.type == platform::LocalFieldType::String) {
            // The table cuts the text to the column's size; an empty one is Null.
            table->SetValue(column, QVariant(QByteArray(bytes, size)));
        } else if (IsBlank(bytes, size)) {
            // An empty text (the client sends one when a field is cleared)
            // makes a number column Null as it does a text column.
            table->SetValue(column, QVariant());
        } else if (const qsizetype separator = field.type == platform::LocalFieldType::Float
                                                   ? DecimalSeparator(bytes, size)
                                                   : -1;
                   separator >= 0 && bytes[separator] != '.') {
            QByteArray text(bytes, size);
            text[separator] = '.';
            table->SetValue(column, platform::LocalConvertText(field, text));
        } else {
            // A number converts straight from the packet's bytes, with no copy.
            table->SetValue(
                column, platform::LocalConvertText(field, QByteArray::fromRawData(bytes, size)));
        }
    }

    if (field.name.size() == 11 && field.name.compare("appointment", Qt::CaseInsensitive) == 0 &&
        TableName == "disp_order")
        SetOverDue(bytes, length);
    if (OnRecordUpdate)
        OnRecordUpdate(*this);
}

void ASDMBridge::SetOverDue(const char *bytes, std::int32_t length)
{
    platform::LocalTable *table = EditTable.get();
    if (!table)
        return;
    try {
        int days = 0;
        if (length > 10) {
            const QByteArrayView text(bytes, TextSize(bytes, length));
            const QDate date(DatePart(text, 0, 4), DatePart(text, 5, 2), DatePart(text, 8, 2));
            if (!date.isValid())
                throw std::runtime_error(
                    "'" + std::string(text.data(), static_cast<std::size_t>(text.size())) +
                    "' is not a valid date");
            const double difference = ADateToDouble(date) - WorkingDate;
            if (difference < 0)
                days = static_cast<int>(std::trunc(-difference));
        }
        table->SetValue(QByteArrayLiteral("over_d_ex"), QVariant(static_cast<qint64>(days)));
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nASDMBridge::SetOverDue");
    }
}

std::unique_ptr<_NetBufItem> ASDMBridge::NewJubSetHeader() const
{
    if (!JubDescriptors)
        return nullptr;
    const std::string bytes =
        JubSetHeaderBytes(TableName, JubDescriptorCount, JubDescriptors->data(),
                          static_cast<std::int32_t>(JubDescriptors->size()));
    auto data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    return std::make_unique<_NetBufItem>(std::move(data), static_cast<std::int32_t>(bytes.size()));
}
