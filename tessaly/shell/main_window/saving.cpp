// Saving edited records: a book's pending field updates become one outgoing
// record set, written into the cache first and then sent to the server as a
// save (code 2). A save the cache cannot keep is not sent; a save that
// cannot be sent leaves the cache as it was; a save the server refuses has
// its records read again from the server.

#include "tessaly/shell/main_window.h"

#include "platform/local_database.h"
#include "platform/local_table.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_delete.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/cache/record_save.h"
#include "tessaly/cache/record_set.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/main_window_services.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The server's message code of a save.
constexpr std::int32_t SaveMessageCode = 2;
// The post code of an ordinary save; its table is refreshed at once.
constexpr int OrdinaryPostCode = 101;

// The distinct record ids of the book that a save carries (id not 0), each
// where it first comes. Positions sorted by id find the repeats: a save of
// thousands stays n log n without a set node per record.
std::vector<std::int32_t> SavedRecordIds(const TABook &book)
{
    std::vector<std::int32_t> all;
    all.reserve(static_cast<std::size_t>(book.Count()));
    for (int i = 0; i < book.Count(); ++i) {
        const auto id = static_cast<std::int32_t>(book.Item(i)->GetValue(0));
        if (id != 0)
            all.push_back(id);
    }
    // A selection comes in id order as a rule: its repeats are neighbours.
    if (std::is_sorted(all.begin(), all.end())) {
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }
    std::vector<std::size_t> byId(all.size());
    std::iota(byId.begin(), byId.end(), std::size_t{0});
    std::stable_sort(byId.begin(), byId.end(),
                     [&all](std::size_t a, std::size_t b) { return all[a] < all[b]; });
    std::vector<bool> first(all.size(), false);
    for (std::size_t k = 0; k < byId.size(); ++k)
        first[byId[k]] = k == 0 || all[byId[k]] != all[byId[k - 1]];
    std::vector<std::int32_t> ids;
    ids.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        if (first[i])
            ids.push_back(all[i]);
    return ids;
}

// Marks as edited the records among `ids` that the save wrote nothing of
// (no storable update): the written ones got their mark with their values.
// True when there were such records.
bool MarkUnwrittenRecords(const std::string &table, const std::vector<std::int32_t> &ids,
                          const std::vector<TSavedValue> &written)
{
    std::vector<std::int64_t> writtenIds;
    writtenIds.reserve(written.size());
    for (const TSavedValue &value : written)
        writtenIds.push_back(value.RecordId);
    // Written in the book's order, mostly the ids' own.
    if (!std::is_sorted(writtenIds.begin(), writtenIds.end()))
        std::sort(writtenIds.begin(), writtenIds.end());
    // As a rule every record saved wrote something: no book is made then.
    if (std::all_of(ids.begin(), ids.end(), [&](std::int32_t id) {
            return std::binary_search(writtenIds.begin(), writtenIds.end(), std::int64_t{id});
        }))
        return false;
    TABook rest;
    rest.SetTableName(table);
    for (const std::int32_t id : ids) {
        if (std::binary_search(writtenIds.begin(), writtenIds.end(), std::int64_t{id}))
            continue;
        auto *item = new TABookItem;
        item->SetValue(0, id);
        rest.Add(item);
    }
    if (rest.Count() == 0)
        return false;
    NUQ_SetGridFlag(&rest, 1);
    return true;
}

// Takes out of the cache the records a save wrote anew there because the
// cache no longer held them (another client deleted them meanwhile): once
// the save is undone, nothing of them may stay behind as a record of only
// the saved fields.
void TakeOutAppended(const std::string &table, const std::vector<std::int32_t> &appended)
{
    if (!appended.empty() && NUQ_DeleteLocalRecords(table, appended) && DataModule)
        DataModule->QueueRefresh(table);
}

// Makes the save's local write lasting. False, with the failure reported,
// when the cache cannot keep it (a full or failing disk): the transaction then
// rolls back as it goes, and the cache holds what it held before the save.
bool CommitSaveLocally(platform::LocalTransaction &transaction)
{
    try {
        transaction.Commit();
        return true;
    } catch (const std::exception &) {
        AReportCaught("TOrvCMainForm::SaveEditedRecords");
        return false;
    }
}

// Whether another client's statement ("UPDATE", "DELETE") on the table
// still waits in the re-synchronisation queue.
bool StatementWaiting(const std::string &table)
{
    if (!SyncRequests)
        return false;
    const QByteArray name = QByteArray::fromStdString(table);
    for (void *entry : SyncRequests->List()) {
        const auto *request = static_cast<const TKT_SyncRequest *>(entry);
        if (request && (request->Operation == "UPDATE" || request->Operation == "DELETE") &&
            name.compare(QByteArray::fromStdString(request->Table), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The request numbers of the saves or deletes waiting for the server.
std::vector<std::int32_t>
WaitingNumbers(const std::map<std::int32_t, TOrvCMainForm::TPendingSave> &pending)
{
    std::vector<std::int32_t> numbers;
    numbers.reserve(pending.size());
    for (const auto &entry : pending)
        numbers.push_back(entry.first);
    return numbers;
}

// Marks the saves or deletes sent since `before` was taken as written over:
// their cache writes were undone, and their records are read again (or
// deleted again) once the server has answered.
void MarkUndoneSince(std::map<std::int32_t, TOrvCMainForm::TPendingSave> &pending,
                     const std::vector<std::int32_t> &before)
{
    for (auto &[n, entry] : pending)
        if (!std::binary_search(before.begin(), before.end(), n))
            entry.Overwritten = true;
}

// Holds the server's messages back (TOrvCMainForm::HoldNetMessages) until
// it ends: what came meanwhile is then handled, in arrival order; from the
// event loop once the hold was told so (HandOverLater).
class NetMessageHold
{
public:
    explicit NetMessageHold(TOrvCMainForm &window) : window_(window)
    {
        TOrvCMainForm::HoldNetMessages();
    }
    ~NetMessageHold()
    {
        try {
            window_.ReleaseNetMessages(later_);
        } catch (...) {
            AReportCaught("TOrvCMainForm::SaveEditedRecords");
        }
    }
    NetMessageHold(const NetMessageHold &) = delete;
    NetMessageHold &operator=(const NetMessageHold &) = delete;

    void HandOverLater() { later_ = true; }

private:
    TOrvCMainForm &window_;
    bool later_ = false;
};

} // namespace

bool TOrvCMainForm::JoinBuffers(NetBufferList *blocks)
{
    return NUQ_JoinBuffers(blocks);
}

int TOrvCMainForm::SaveEditedRecords(TABook *book, int code)
{
    if (!book || book->Count() == 0 || !NUQ_IsOnline())
        return 0;
    // The server's messages wait while the save's cache transaction is open
    // (its writing lets pending events run): a record set of another
    // client's change written inside it would be undone with a save the
    // cache cannot keep, unseen. They are handled once the save is written,
    // kept and waited for, or has failed; ended after the transaction.
    std::optional<NetMessageHold> held;
    // The saves and deletes waiting when the save's transaction began, and
    // whether it is still open. One the user makes in the save's pauses
    // writes inside it and is sent at once: when the transaction is undone,
    // that write goes with it, and its records are taken from the server
    // again once it has answered (held back until then).
    std::vector<std::int32_t> savesBefore;
    std::vector<std::int32_t> deletesBefore;
    bool open = false;
    const auto undone = [&] {
        if (!std::exchange(open, false))
            return;
        MarkUndoneSince(PendingSaves, savesBefore);
        MarkUndoneSince(PendingDeletes, deletesBefore);
    };
    try {
        // Writing the cache lets pending events run (the user may pick other
        // records, a window may close its book): what the save is about is
        // taken from the book now.
        const std::string tableName = book->TableName;
        const QStringList names = NUQ_PendingFieldNames(*book);
        if (names.isEmpty() || !NUQ_CheckAccess(tableName, &names, NUQ_ACCESS_CHANGE, true))
            return 0;

        ASDMBridge *bridge = DataModule ? DataModule->BridgeByTable(tableName, true) : nullptr;
        // Reading the old values and the local write are one transaction,
        // committed before the save is sent; the edit marks of records it
        // wrote nothing of, or the undoing of a save that could not be sent,
        // are a second one.
        platform::LocalTable *table = bridge ? bridge->GetEditTable() : nullptr;
        const std::shared_ptr<platform::LocalDatabase> db = table ? table->Database() : nullptr;
        std::optional<platform::LocalTransaction> transaction;
        if (db) {
            held.emplace(*this);
            savesBefore = WaitingNumbers(PendingSaves);
            deletesBefore = WaitingNumbers(PendingDeletes);
            transaction.emplace(*db);
            open = true;
        }
        // A failed save ends its transaction and lets the waiting messages
        // in before the user is told.
        const auto fail = [&] {
            transaction.reset();
            undone();
            held.reset();
            NUQ_ShowApplicationError();
            return 0;
        };
        const QByteArray tableBytes = QByteArray::fromStdString(tableName);
        // Only an ordinary save refreshes its table by what it wrote.
        const bool ordinary = code == OrdinaryPostCode;
        const std::int64_t versionBefore = db && ordinary ? db->TableVersion(tableBytes) : 0;
        std::vector<TSavedValue> replaced;
        // The cache is written with the edit marks in the same statements
        // as the values; the server gets the values alone.
        std::vector<std::uint8_t> local;
        std::vector<ASDMBridge::KnownRow> rows;
        std::unique_ptr<NetBufferList> blocks =
            bridge ? NUQ_BuildSaveBlocks(*bridge, *book, &replaced, &local, &rows) : nullptr;
        if (!blocks)
            return fail();
        if (blocks->Count() <= 1)
            return 0; // nothing storable: no entry after the header
        if (local.size() > static_cast<std::size_t>(INT32_MAX) || !JoinBuffers(blocks.get()))
            return fail();
        const std::vector<std::int32_t> savedIds = SavedRecordIds(*book);
        // The records were read from the table just before, and their rows
        // with them: each is written at its row.
        bridge->SetKnownRows(std::move(rows));
        const bool applied = DataModule->ApplyJubSet(reinterpret_cast<const char *>(local.data()),
                                                     static_cast<std::int64_t>(local.size()), true);
        bridge->SetKnownRows({});
        const std::vector<std::int32_t> appended = bridge->LastWritten.Appended;
        if (!applied) {
            // Entries written before the failure are taken back: the cache
            // never holds half a save.
            NUQ_RestoreSavedValues(*bridge, replaced);
            TakeOutAppended(tableName, appended);
            if (transaction && CommitSaveLocally(*transaction))
                open = false;
            return fail();
        }
        // The cache keeps the save before the server gets it: a cache that
        // cannot (its disk full) fails the save here, and nothing is sent
        // that this client would not show.
        if (transaction && !CommitSaveLocally(*transaction)) {
            transaction.reset();
            undone();
            DataModule->RefreshTable(tableName);
            return fail();
        }
        open = false;

        const std::int32_t number =
            Options.SendNetMessage ? Options.SendNetMessage(SaveMessageCode, code, blocks.get())
                                   : NUQ_SendNetMessage(SaveMessageCode, code, blocks.get());
        blocks.reset();
        bool marksApart = false;
        {
            // The marks, or the undoing of an unsent save, in one more
            // transaction of their own.
            std::optional<platform::LocalTransaction> after;
            if (db)
                after.emplace(*db);
            if (number != 0)
                marksApart = MarkUnwrittenRecords(tableName, savedIds, replaced);
            else {
                // Not sent: the cache must not keep values the server never saw.
                NUQ_RestoreSavedValues(*bridge, replaced);
                TakeOutAppended(tableName, appended);
            }
            if (after)
                CommitSaveLocally(*after);
        }
        // A record set handled from here on finds the save waited for, and
        // a read of its records follows when the set wrote over them.
        if (number != 0) {
            PendingSaves[number] = TPendingSave{tableName, savedIds, false, appended};
        } else {
            held.reset();
            NUQ_ShowApplicationError();
        }
        if (ordinary) {
            // A save that only updated records, each in one statement, with
            // nothing else writing the table meanwhile, moves no row the
            // saved fields do not order or filter.
            const ASDMBridge::WrittenRecords &written = bridge->LastWritten;
            const std::int64_t versionAfter = db ? db->TableVersion(tableBytes) : -1;
            if (db && number != 0 && !marksApart && !written.Other &&
                versionAfter == versionBefore + written.Updated) {
                QList<QByteArray> fields;
                for (const QString &name : names)
                    fields << name.toUtf8();
                // Written beside the saved values.
                fields << "grid_flag"
                       << "over_d_ex";
                DataModule->RefreshAfterWrite(tableName, versionBefore, versionAfter, fields);
            } else {
                DataModule->RefreshTable(tableName);
            }
        }
        // The answer to the save may be among what waited, or come while
        // that is handled (its handlers let events run): it is handled once
        // the caller has the number to know it by, as an answer that comes
        // later is.
        if (held && number != 0)
            held->HandOverLater();
        held.reset();
        return number;
    } catch (...) {
        AReportCaught("TOrvCMainForm::SaveEditedRecords");
        undone();
        held.reset();
        return 0;
    }
}

bool TOrvCMainForm::SettleSaveRequest(std::int32_t n, bool success)
{
    const auto found = PendingSaves.find(n);
    if (found == PendingSaves.end())
        return false;
    const TPendingSave save = std::move(found->second);
    PendingSaves.erase(found);
    if (success) {
        // Stored, but an older reply put the values from before back into
        // the cache: they are read again. So they are when another client's
        // statement still waits to run on the table: made before the save
        // as a rule, it would write over the saved values once it runs. The
        // read goes behind it in the queue.
        if (save.Overwritten || StatementWaiting(save.Table))
            RequeryRecords(save.Table, save.RecordIds);
        return true;
    }

    // Refused: the values written locally are wrong. The records are read
    // again from the server the way another client's change is, and lose
    // their edit mark. Those the cache held no longer when the save wrote
    // them go first: the server has them no longer either as a rule, and
    // the read-back brings back any it still has.
    TakeOutAppended(save.Table, save.Appended);
    TABook marks;
    marks.SetTableName(save.Table);
    for (const std::int32_t id : save.RecordIds) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        marks.Add(item);
    }
    NUQ_SetGridFlag(&marks, 0);
    RequeryRecords(save.Table, save.RecordIds);
    if (DataModule)
        DataModule->QueueRefresh(save.Table);
    return true;
}

void TOrvCMainForm::RequeryRecords(const std::string &table, const std::vector<std::int32_t> &ids)
{
    const std::vector<std::string> commands = NUQ_OwnRequeryTexts(table, ids);
    if (commands.empty() || !SyncRequests)
        return;
    for (const std::string &command : commands) {
        auto *request = new TKT_SyncRequest;
        request->Table = table;
        request->Operation = "JUBSET";
        request->Command = command;
        SyncRequests->Add(request);
    }
    ProcessSyncRequests(0);
}

void TOrvCMainForm::NoteRecordsWritten(const char *bytes, std::int64_t length)
{
    if (PendingSaves.empty() && PendingDeletes.empty())
        return;
    const std::unique_ptr<IntJUBSetStruct> set = DecodeJubSet(bytes, length);
    if (!set)
        return;
    const std::vector<std::int32_t> written = JubSetRecordIds(*set);
    const QByteArray table = QByteArray::fromStdString(set->TableName);
    for (auto *pending : {&PendingSaves, &PendingDeletes}) {
        for (auto &[n, entry] : *pending) {
            if (entry.Overwritten ||
                table.compare(QByteArray::fromStdString(entry.Table), Qt::CaseInsensitive) != 0)
                continue;
            entry.Overwritten =
                std::any_of(entry.RecordIds.begin(), entry.RecordIds.end(), [&](std::int32_t id) {
                    return std::binary_search(written.begin(), written.end(), id);
                });
        }
    }
}

void TOrvCMainForm::NoteStatementApplied(const std::string &table)
{
    const QByteArray name = QByteArray::fromStdString(table);
    for (auto &[n, entry] : PendingSaves) {
        if (name.compare(QByteArray::fromStdString(entry.Table), Qt::CaseInsensitive) == 0)
            entry.Overwritten = true;
    }
}

bool NUQ_InitBookHandlers(TABook *book)
{
    TOrvCMainForm *window = MainFormInstance;
    if (!book)
        return true;
    if (!window) {
        book->OnPost = nullptr;
        book->OnDelete = nullptr;
        return true;
    }
    const QPointer<TOrvCMainForm> alive(window);
    book->OnPost = [alive](TABook &b, int code) {
        return alive ? alive->SaveEditedRecords(&b, code) : 0;
    };
    book->OnDelete = [alive](TABook &b, int code) {
        return alive ? alive->DeleteSelected(b, code) : 0;
    };
    return true;
}
