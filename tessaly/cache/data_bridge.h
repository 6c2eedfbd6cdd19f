#pragma once
// A data bridge joins one cache table to the rest of the client. It owns two
// cursors on the table: the grid table, filtered and sorted, behind an
// optional data grid; and the edit table, ordered by record id, through which
// records are located, written from record sets and read by other parts. It
// keeps the records selected in its grid as a record book (single selection,
// Shift ranges and Ctrl toggles on a multi-select bridge), sorts the grid
// when a column title is clicked, and tells its owner about written values,
// cursor moves and refreshes through three events.
//
// Owned by its data module's bridge list. The grid is not owned; a grid that
// outlives its bridge must be detached first (SetGrid(nullptr)), which also
// happens when the bridge is destroyed. Main thread only.

#include "tessaly/cache/data_grid.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/table_moment.h"

#include <QByteArray>
#include <QList>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct IntJUBSetStruct;
struct _NetBufItem;
class ASDMModule;

namespace platform {
class LocalTable;
struct LocalRawValue;
} // namespace platform

class ASDMBridge
{
public:
    using BridgeEvent = std::function<void(ASDMBridge &bridge)>;

    // Unique index on the record id that the edit table is ordered by.
    static constexpr const char *JubKeyIndex = "NUQ_JUB_KEY_INDEX";
    static constexpr const char *RecordIdField = "JUBNETRECORDID";

    explicit ASDMBridge(ASDMModule *module);
    virtual ~ASDMBridge();

    ASDMBridge(const ASDMBridge &) = delete;
    ASDMBridge &operator=(const ASDMBridge &) = delete;

    // Throws std::runtime_error "Cannot set table name to active bridge"
    // while active. Stores the name lower-cased.
    void SetTableName(const std::string &name);
    void SetGrid(ASDMGrid *grid);
    void SetActive(bool active);
    // The grid table's filter: a condition with "?" placeholders and its
    // values; empty means none.
    void SetFilter(const QByteArray &text, const QVariantList &values = {});
    void SortByColumn(int column);
    void ReOpenGridTable();
    void Refresh();
    // Refresh after a write of the table that took its version
    // (LocalDatabase::TableVersion) from `from` to `to` and changed only
    // `fields` of records it held: a cursor whose order those fields leave
    // alone keeps it (LocalTable::RefreshAfterWrite), so the cost does not
    // grow with the table. Otherwise, and for the rest, as Refresh.
    void RefreshAfterWrite(std::int64_t from, std::int64_t to, const QList<QByteArray> &fields);
    void UpdateTitleColors();

    // The edit table, opened on demand; null while inactive or when it cannot
    // be opened. Owned by the bridge. Marks the bridge recently used.
    platform::LocalTable *GetEditTable();
    bool OpenEditTable();
    void FreeEditTable();
    // Deletes every record of the cache table (opens it when needed).
    void ClearEditTable();
    // Makes the record with that id the edit table's current record, looked
    // up in the table itself (the cursor's row may be gone).
    bool LocateRecord(std::int64_t recordId);

    // Record sets (see record_set.h).
    // The field index of a column for an outgoing entry: its position after
    // JUBNETRECORDID, names compared without regard to case; −1 for none.
    int FieldIndex(const std::string &columnName);
    // Writes the entries of a decoded set into the edit table. A record whose
    // writing fails is left out whole and reported through AGlobalError; the
    // records before it stay and the result is false. With `recordsHeld`
    // (a save of records read from the table) the records are taken to be
    // there without asking, and one that is gone after all is written anew.
    bool ApplyRecords(const IntJUBSetStruct &set, bool recordsHeld = false);
    // One field of a record that ApplyRecords updated in one statement, as
    // the field holds it now where that is a number: an integer value into
    // an integer field is that integer, a finite real (not -0) into a real
    // field that real; anything else (Other) has to be read.
    struct WrittenValue
    {
        enum class Kind : unsigned char { Other, Integer, Real };
        std::int64_t RecordId = 0;
        int Column = 0;
        // The update's place among the set's updates, from 1: the table's
        // version after it is Before.Version + Ordinal.
        std::int64_t Ordinal = 0;
        Kind Held = Kind::Other;
        std::int64_t Integer = 0;
        double Real = 0;
    };
    // What the last ApplyRecords wrote: records it updated in one statement
    // each, and whether it wrote anything else (a new record, a write
    // through the edit buffer). When the set was written whole and by
    // updates alone, the table's moments around it and the values of its
    // updates in order; otherwise After is unknown and Values empty.
    // Appended: the records it added because the table did not hold them,
    // in the order written.
    struct WrittenRecords
    {
        std::int64_t Updated = 0;
        bool Other = false;
        TTableMoment Before;
        TTableMoment After;
        std::vector<WrittenValue> Values;
        std::vector<std::int32_t> Appended;
    };
    WrittenRecords LastWritten;
    // A record and the one row of the table that held it when it was read.
    struct KnownRow
    {
        std::int64_t RecordId = 0;
        std::int64_t RowId = 0;
    };
    // The rows of records the next ApplyRecords writes, in rising record id
    // order, read just before it: each of them is updated at its row rather
    // than looked up by its id. Forgotten at the end of that write, or as
    // soon as anything else has written the database since they were read
    // (a row may then have moved, or a record gained a row).
    void SetKnownRows(std::vector<KnownRow> rows);
    // The table's moment that every item of Selection was last filled from
    // (NUQ_RefreshBookItems): unknown again once an item is added.
    TTableMoment SelectionFilled;
    // Writes one value into the edit table's current record (in edit mode).
    // Throws platform::LocalDbError for a column outside the table or a text
    // that does not convert.
    void SetFieldValue(int column, const char *bytes, std::int32_t length);
    // Recomputes over_d_ex of the current order from its appointment text.
    void SetOverDue(const char *bytes, std::int32_t length);
    // A block holding the bytes of an outgoing set up to its first entry,
    // which the caller owns; none while no set of the table was written since
    // the program started.
    std::unique_ptr<_NetBufItem> NewJubSetHeader() const;

    // Handlers the bridge installs on its grid and grid table.
    void GridTitleClick(int column);
    void GridKeyDown(int &key, const ASDMInputState &state);
    void GridMouseUp(ASDMMouseButton button, const ASDMInputState &state, int x, int y);
    void GridEnterExit();
    void GridTableBeforeScroll();
    void GridTableAfterScroll();
    void EditTableAfterPost() {}
    void DetachScrollEvents();
    void AttachScrollEvents();

    // Whether a record id is in Selection, answered from an index kept in
    // step with the book (its add and delete events; an emptying without
    // events is seen by the count), so a grid painting a large selection
    // never scans it. Items must hold their id before they are added.
    bool IsSelected(std::int64_t recordId) const;

    TABook Selection; // value 0: record id, value 2: record number in the grid table
    ASDMGrid::TitleClickEvent PrevTitleClick;
    ASDMGrid::KeyDownEvent PrevKeyDown;
    ASDMGrid::MouseUpEvent PrevMouseUp;
    std::unique_ptr<platform::LocalTable> GridTable;
    ASDMGrid *Grid = nullptr; // not owned
    std::unique_ptr<platform::LocalTable> EditTable;
    QByteArray Filter;
    QVariantList FilterValues;
    std::string TableName;
    int SortColumn = -1;
    bool SortDescending = false;
    ASDMModule *Module = nullptr; // the owning module
    bool Active = false;
    bool MultiSelect = false;
    bool Cached = true;
    std::string Name;
    // The descriptor area of the last set written into the table, none until
    // the first one; survives deactivation.
    std::optional<std::string> JubDescriptors;
    std::int32_t JubDescriptorCount = 0;
    BridgeEvent OnRecordUpdate;
    BridgeEvent OnCursorChange;
    BridgeEvent OnDataRefresh;
    bool RecentlyUsed = false;

private:
    // Refresh with `refresh` taking a cursor's rows again.
    void RefreshWith(const std::function<void(platform::LocalTable &)> &refresh);
    // Gives the grid its own handlers back and unbinds it from the table.
    void DetachGrid();
    enum class Modifier { None, Range, Toggle };
    Modifier CurrentModifier() const;
    void SelectRange(std::int64_t currentRecNo, bool &controlsOff);
    std::int64_t SelectedRecNo(TABookItem &item);
    // Takes off, for each id, as many items holding it as counted, the first
    // ones first, keeping the order of the rest.
    void DropFirstItems(std::unordered_map<std::intptr_t, int> &dropped);
    void ToggleCurrent(std::int64_t id, std::int64_t recNo);
    std::int64_t GridRecordId() const;
    // Entries [from, to) of a set's entry area that follow each other and
    // belong to one record.
    struct RecordRun
    {
        std::int32_t recordId = 0;
        std::int64_t from = 0;
        std::int64_t to = 0;
        int entries = 0;
        // An entry of field index -1 gives the record another id: which
        // records the table holds is then to be asked again.
        bool changesId = false;
    };
    // Writes the entries of a set's entry area of `length` bytes, run by run
    // (see ApplyRecords); `pause` lets pending events run between two runs.
    // False when it stopped early.
    bool WriteEntries(const char *area, std::int64_t length, bool recordsHeld,
                      const std::function<void()> &pause);
    // Writes the entries [from, to) of a set's entry area, all of one record
    // the table does not hold, as a new record in one statement. Throws
    // platform::LocalDbError as SetFieldValue does.
    void AppendRecord(std::int32_t recordId, const char *area, std::int64_t from, std::int64_t to);
    // Writes the entries [from, to) of a set's entry area, all of one record,
    // as one edit: of the record the table holds when `present`, otherwise of
    // a new one. Without an OnRecordUpdate handler the record is written in
    // one statement instead, with no edit buffer or cursor move. False, with
    // the edit cancelled and the failure reported, when a value or the write
    // fails; nothing of the record is written then.
    bool WriteRecord(std::int32_t recordId, const char *area, std::int64_t from, std::int64_t to,
                     bool present);
    // Reads the entries [from, to) of one record into AppendValues (the
    // record id first, over_d_ex of an order from its appointment), and into
    // `columns`, when given, the fields they assign in the order first
    // assigned. Throws platform::LocalDbError as SetFieldValue does.
    void ReadRecordValues(std::int32_t recordId, const char *area, std::int64_t from,
                          std::int64_t to, std::vector<int> *columns);
    // Notes in LastWritten the values of `columns` that the update of the
    // record just wrote from AppendValues.
    void NoteUpdatedValues(std::int32_t recordId, const std::vector<int> &columns);
    // The values of the record AppendRecord or WriteRecord writes and the
    // fields WriteRecord updates, kept for the next one.
    std::vector<platform::LocalRawValue> AppendValues;
    std::vector<int> UpdateColumns;
    // The fields of AppendValues that the last record may have set: all the
    // others are null.
    std::vector<int> AppendAssigned;
    // The header NewJubSetHeader made last: made again only when the table's
    // name or descriptors differ from those it holds.
    mutable std::string JubHeader;
    // SetKnownRows' rows, and the database's count of changed rows they
    // hold for.
    std::vector<KnownRow> KnownRows;
    std::int64_t KnownRowsChanges = -1;
    // The row KnownRows holds for the record, or null.
    const KnownRow *KnownRowOf(std::int64_t recordId) const;
    // Times that code other than a set's own writes may have run while a
    // set was written (a pause, a report, a cursor's handlers) or that the
    // edit table was opened (which may make its index): a set written with
    // none of them ran no statement that changes a schema.
    std::uint64_t ForeignRuns = 0;
    // Where the set being written notes the records it adds: a set written
    // during one of its pauses notes its own elsewhere.
    std::vector<std::int32_t> *AppendedTo = nullptr;
    void NoteAppended(std::int32_t recordId)
    {
        if (AppendedTo)
            AppendedTo->push_back(recordId);
    }
    // AReportCaught, counted among ForeignRuns.
    void ReportCaught(const char *where);
    // FieldIndex's last answers, and the edit table's fields they were
    // found among (LocalDataSet::FieldsGeneration). Few: a save names a
    // handful of fields, and a long list would cost more to search than
    // the table's own look-up.
    static constexpr std::size_t MaxKnownFields = 16;
    std::vector<std::pair<std::string, int>> KnownFields;
    std::uint64_t KnownFieldsOf = 0;

    // Keeps SelectedIds in step with Selection's add and delete events.
    void WatchSelection();
    // Selection's record ids in ascending order (an id once per item that
    // holds it), and the book's count they stand for (-1: stale); a
    // different count means the book was emptied without events, or changed
    // where the list cannot follow at the cost of a step, and the list is
    // built again. One sorted block: built for a selection of thousands at
    // one allocation, searched without hashing.
    mutable std::vector<std::int64_t> SelectedIds;
    mutable int SelectedIdsCount = 0;
};
