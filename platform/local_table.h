#pragma once
// A cursor on one table of a LocalDatabase: the stand-in for the desktop
// engine's table object that the data bridges, the record-set writer and the
// grids use.
//
// The cursor keeps its rows as a list of row ids in the order of its index
// (the primary key, or a named index) restricted by its filter, taken when it
// opens and on Refresh; values are read by row id when a row is visited, so
// a cursor over 100,000 rows holds only their ids. A filtered cursor sorts
// the passing rows itself and keeps them with their sort keys: when nothing
// but inserts into its table happened since, a Refresh reads and sorts only
// the new rows and merges them in. Rows written by other cursors appear
// with the next Refresh.
//
// Editing: Edit or Append fills the edit buffer, which Value() returns until
// Post writes it or Cancel drops it. Texts are cut to their CHARACTER(n)
// size and an empty text is stored as NULL. Post (or Delete) leaves the order
// of the cursor "stale": the next move that needs row numbers rebuilds it
// and finds the current record in it; FindKey and Locate work without.
//
// With SetDeferredPost(true), a posted record is written only when the
// cursor leaves it, on Flush, on Close, or before any other statement runs on
// the database (the database asks). Consecutive posts of one record then
// cost one write; a write failure is thrown by the call that flushes.
//
// Main thread only. Failures throw platform::LocalDbError.

#include "platform/local_database.h"
#include "platform/local_dataset.h"
#include "platform/local_row_sort.h"
#include "platform/local_schema.h"
#include "platform/local_statement.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <unordered_set>

namespace platform {

// A field's value as it is written, borrowing its bytes: what LocalConvertText
// makes, without a copy.
struct LocalRawValue
{
    enum class Kind : unsigned char { Null, Integer, Float, Bytes };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double number = 0;
    const char *bytes = nullptr;
    qsizetype size = 0;
};

// Converts a text to a field's type by the rules of LocalConvertText into
// `value`; texts and blobs keep pointing into `bytes` (a text cut to its
// size is only shorter). Throws LocalDbError when the text is no number.
void LocalConvertRaw(const LocalFieldDef &field, const char *bytes, qsizetype size,
                     LocalRawValue &value);

class LocalTable : public LocalDataSet
{
    Q_OBJECT
public:
    explicit LocalTable(QObject *parent = nullptr);
    ~LocalTable() override;

    // The alias of the database (LocalSession), or the database itself.
    // Only while closed.
    void SetDatabaseName(const QString &alias);
    QString DatabaseName() const { return alias_; }
    void SetDatabase(std::shared_ptr<LocalDatabase> db);
    // The database of an open cursor (or the one set), may be null.
    const std::shared_ptr<LocalDatabase> &Database() const { return db_; }

    // The table: a cache table name or a shipped path ("..\KTTables\US_State",
    // opened read-only). Only while closed; throws otherwise.
    void SetTableName(const QByteArray &name);
    const QByteArray &TableName() const { return tableName_; }

    // Opens on the first record (AfterScroll fires when there is one).
    void Open();
    void Close() override;

    // Indexes of the table (the cursor need not be open, but its database and
    // table must be set).
    QStringList IndexNames();
    std::vector<LocalIndexDef> IndexDefs();
    void AddIndex(const QByteArray &name, const QByteArray &fields, LocalIndexOptions options);
    // The index that orders the cursor; empty for the primary key. An open
    // cursor reorders at once and stays on its record. Unknown name → throws.
    void SetIndexName(const QByteArray &name);
    const QByteArray &IndexName() const { return indexName_; }

    // The filter: a condition as in a WHERE clause, with "?" placeholders for
    // the values. It takes effect while Filtered is set; an open cursor
    // refilters at once and stays on its record when it still qualifies.
    void SetFilter(const QByteArray &condition, const QVariantList &values = {});
    const QByteArray &Filter() const { return filter_; }
    const QVariantList &FilterValues() const { return filterValues_; }
    void SetFiltered(bool on);
    bool Filtered() const { return filtered_; }

    // Takes the rows again; stays on the current record when it is still
    // there, otherwise on the same row number (or the last). No scroll events.
    void Refresh();
    // The table's version (LocalDatabase::TableVersion) that the order of an
    // open cursor was taken at.
    std::int64_t OrderVersion() const { return orderVersion_; }
    // Refresh after writes that changed only `fields` of existing rows and
    // took the table's version from `from` to `to`: when the order was
    // taken at `from`, the table is still at `to` and none of `fields`
    // orders the cursor or is named in its filter, every row stays where it
    // is, so only the current record is read again and the watchers are
    // told (ValuesChanged), in time independent of the number of rows. Anything
    // else takes the rows again as Refresh does.
    void RefreshAfterWrite(std::int64_t from, std::int64_t to, const QList<QByteArray> &fields);

    // Finds a record by the leading fields of the current index (the primary
    // key when none): exact values, the index's case rule. Makes it current
    // and fires the scroll events when found; the cursor stays put otherwise.
    bool FindKey(const QVariantList &keyValues);
    // FindKey of one key value when its row is known: the row `rowId` is
    // made current when it holds `key` in `keyField` and that field alone
    // keys the current index, uniquely, with no filter or BeforeScroll
    // handler in the way; otherwise FindKey({key}) decides. Either way the
    // result is FindKey's, without its look-up by the key when the row is
    // right.
    bool LocateRow(qint64 rowId, int keyField, qint64 key);
    bool Locate(const QByteArray &fields, const QVariantList &values,
                LocalLocateOptions options = {}) override;
    // Which of `values` an integer field holds in the table (any record,
    // whatever the filter), asked with one statement for all of them. The
    // cursor does not move.
    std::unordered_set<qint64> PresentValues(const QByteArray &field,
                                             const std::vector<qint64> &values);

    // Editing (see above). Edit on an empty cursor appends.
    void Edit();
    void Append();
    void Insert() { Append(); }
    void Post();
    void Cancel();
    void Delete();     // deletes the current record, moves to the next one
    void EmptyTable(); // deletes every record of the table
    bool Modified() const { return modified_; }
    // Assigning a field in Edit or Insert state; otherwise throws
    // "Dataset not in edit or insert mode".
    void SetValue(int field, const QVariant &value);
    // As above; a value that already keeps the field's rules is moved in.
    void SetValue(int field, QVariant &&value);
    void SetValue(const QByteArray &name, const QVariant &value);
    void SetAsString(const QByteArray &name, const QByteArray &text);
    void SetNull(const QByteArray &name) { SetValue(name, QVariant()); }
    // Writes a new record straight from `values` (one per field, as
    // LocalConvertRaw makes them; their bytes need live only through the
    // call), without the edit buffer. The cursor stays where it is and finds
    // the record after its next move. Throws LocalDbError.
    void InsertRecord(const std::vector<LocalRawValue> &values);
    // Writes the fields of `columns` of the record whose integer field
    // `keyField` (unique) holds `key` straight from `values` (one per field,
    // as in InsertRecord; only those of `columns` are read), without the
    // edit buffer or a cursor move. All the values are written or none.
    // False when no record holds the key. The current record is read again
    // when it is the one written. Throws LocalDbError.
    bool UpdateRecord(int keyField, qint64 key, const std::vector<int> &columns,
                      const std::vector<LocalRawValue> &values);
    // As UpdateRecord, of the one row `rowId` of the record, found without
    // the key's index: false too when that row does not hold the key (the
    // caller then writes by the key alone).
    bool UpdateRecordAt(qint64 rowId, int keyField, qint64 key, const std::vector<int> &columns,
                        const std::vector<LocalRawValue> &values);
    // The SELECT of the fields of `columns` (in that order) of the record
    // whose field `keyField` holds the bound ?1, with `withRowId` followed
    // by the row's id (for UpdateRecordAt). Built once per key field and
    // field list while the table is open, as UpdateRecord's UPDATEs are.
    // Throws LocalDbError for a field out of range.
    QByteArray SelectRecordSql(int keyField, const std::vector<int> &columns,
                               bool withRowId = false);
    // The database's prepared statement of SelectRecordSql, kept at hand
    // with its text: a save of one record asks for it once per record.
    LocalStatement &SelectRecordStatement(int keyField, const std::vector<int> &columns,
                                          bool withRowId = false);
    // Called after every successful Post; empty to detach.
    ScrollEvent AfterPost;

    void SetDeferredPost(bool on);
    bool DeferredPost() const { return deferredPost_; }
    // Writes a held-back post now.
    void Flush();

    // For views: the row id at a row (0-based) of the order, the current
    // record's row id (0 for none or an unwritten one) and a read by row id
    // (false when the row is gone).
    qint64 RowIdAt(int row);
    qint64 CurrentRowId() const { return rowId_; }
    bool ReadRow(qint64 rowId, std::vector<QVariant> &values);
    // A read by row id of the fields at `fields` alone (positions in the
    // table): `values` holds theirs in the same order. Reading the few fields
    // a view shows costs a fraction of the whole row. Throws LocalDbError for
    // a field out of range.
    bool ReadRow(qint64 rowId, const std::vector<int> &fields, std::vector<QVariant> &values);
    // The row (0-based) of the current record when known without rebuilding
    // the order, −1 otherwise.
    int CurrentRow() const;

protected:
    int RowCountInOrder() override;
    void LoadCurrentRow(int row) override;
    void CheckBrowseMode() override;

private:
    void RequireOpen() const;
    void RequireEditing() const;
    void BuildOrder();
    void EnsureOrder();
    void Reposition(qint64 rowId, int fallbackRow);
    // Makes the row a look-up found the current one and tells the watchers.
    void MoveToFound(qint64 rowId);
    // " ORDER BY …" of the current index, ending with the row id. With
    // `sortRows` the index is not used to order the rows (its fields are
    // written "+field"): for a filtered list, scanning the table and sorting
    // the rows that pass is several times faster than walking the whole
    // index and fetching every row it names to test the filter.
    QByteArray OrderClause(bool sortRows = false) const;
    // The rows passing `condition` in the order of the current index,
    // sorted here (LocalSortedRows, the rows inserted since the last sort
    // merged into it when that is sure to give the same order); false when
    // they must be sorted by SQLite.
    bool SortPassingRows(const QByteArray &condition, std::vector<qint64> &order);
    // The filter as "(…)", empty when not filtering.
    QByteArray FilterCondition() const;
    LocalStatement PrepareSelect(const QByteArray &sql);
    std::shared_ptr<LocalDatabase> ResolveDatabase();
    // Writes the fields of `mask` from `values`: an INSERT for row id 0,
    // otherwise an UPDATE. Returns the record's row id.
    qint64 WriteRecord(qint64 rowId, const std::vector<bool> &mask,
                       const std::vector<QVariant> &values);
    void BindField(LocalStatement &statement, int position, int field, const QVariant &value);
    // Binds a raw value of a field (the table's rules: an empty text or blob
    // is NULL); its bytes must live until the statement is reset.
    void BindRaw(LocalStatement &statement, int position, size_t field, const LocalRawValue &value);
    // Marks a field assigned in the current edit, keeping its old value for Cancel.
    void NoteAssigned(size_t field);
    // The key look-up of the current index for one pattern of null key values
    // (its length is the number of key fields used); its SQL stays prepared
    // in the database, so it is built once. Unfiltered cursors only.
    struct KeyLookup
    {
        int indexPos = -1;
        std::vector<bool> nulls; // per key field used: the value is null
        QByteArray sql;          // kept prepared by the database
    };
    const KeyLookup &FindKeyLookup(const std::vector<bool> &nulls);
    bool TouchesOrder() const;
    // True when a field of `fields` orders the cursor or its filter names it.
    bool OrderUses(const QList<QByteArray> &fields) const;
    // The record as it was before the current edit (current_ with undo_ applied).
    std::vector<QVariant> PostedValues() const;
    void Refilter(const QByteArray &oldFilter, const QVariantList &oldValues, bool oldFiltered);
    friend class LocalDatabase;

    QString alias_;
    std::shared_ptr<LocalDatabase> db_;
    std::shared_ptr<const LocalTableSchema> schema_;
    QByteArray tableName_;
    QByteArray indexName_;
    std::vector<LocalIndexDef> indexes_;
    int indexPos_ = -1; // into indexes_, −1 rowid order
    QByteArray filter_;
    QVariantList filterValues_;
    bool filtered_ = false;
    std::vector<qint64> order_;
    bool orderStale_ = false;
    std::int64_t orderVersion_ = -1; // the table's version order_ was taken at
    qint64 rowId_ = 0;               // row id of the current record, 0 none
    bool rowKnown_ = true;           // row_ matches rowId_ (false after a key look-up)
    qint64 savedRowId_ = 0;          // the current record before Append
    std::vector<QVariant> saved_;    // the current record before Append, for Cancel
    std::vector<QVariant> located_;  // LocateRow's read: the record before it, kept for its room
    // Old values of the fields assigned since Edit (first assignment of each):
    // Cancel puts them back. Kept small, as a record is edited once per value.
    std::vector<std::pair<int, QVariant>> undo_;
    std::vector<unsigned> assignedIn_; // per field: the edit that assigned it
    unsigned editNumber_ = 0;
    bool modified_ = false;
    bool deferredPost_ = false;
    bool pending_ = false;    // a post not yet written
    qint64 pendingRowId_ = 0; // 0: the pending post inserts
    std::vector<bool> pendingChanged_;
    QByteArray selectByRowId_;
    LocalStatement *selectByRowIdStatement_ = nullptr; // the database's, once asked
    QByteArray insertSql_;
    LocalStatement *insert_ = nullptr; // the database's statement of insertSql_
    // The UPDATE of UpdateRecord per key field and written fields, built
    // once each; emptied with insertSql_.
    struct UpdateSql
    {
        int keyField = -1;
        std::vector<int> columns;
        QByteArray sql;
        // The database's statement of an UPDATE's sql, once asked: a set
        // writes the same fields of thousands of records.
        LocalStatement *statement = nullptr;
        // The row id bound after the key picks the row (an UPDATE), the
        // row id read after the fields (a SELECT).
        bool atRow = false;
    };
    std::vector<UpdateSql> updateSqls_;
    // UpdateRecord's write, of the row `rowId` alone when given.
    bool UpdateFields(int keyField, qint64 key, std::optional<qint64> rowId,
                      const std::vector<int> &columns, const std::vector<LocalRawValue> &values);
    // The SELECTs of SelectRecordSql, kept the same way; a key field of
    // RowIdKey selects by row id (ReadRow of some fields).
    static constexpr int RowIdKey = -1;
    std::vector<UpdateSql> selectSqls_;
    UpdateSql &SelectSql(int keyField, const std::vector<int> &columns, bool withRowId = false);
    // The database's statement of a SelectSql entry, kept at hand but for a
    // read by row id, whose statement any cursor of the table may let go.
    LocalStatement &SelectStatement(int keyField, const std::vector<int> &columns,
                                    bool withRowId = false);
    // Empties selectSqls_; the statements of its reads by row id go too: a
    // grid's model asks ever other field lists, and none may stay prepared
    // for the life of the database.
    void ForgetSelectSqls();
    // Key look-ups built so far; emptied whenever indexes_ is read again.
    std::vector<KeyLookup> keyLookups_;
    // The passing rows of the last sort here (SortPassingRows) with their
    // keys, kept to merge in the rows inserted after it: the statement that
    // read them with the index that orders them, its values, the table's
    // largest row id and row count then, and the database's write counts
    // then.
    struct SortedRows
    {
        std::unique_ptr<LocalSortedRows> rows;
        QByteArray sortedBy;
        QVariantList values;
        qint64 lastRowId = 0;
        std::int64_t tableRows = 0;
        LocalDatabase::WriteCounts writes;
    };
    SortedRows sorted_;
    // The rows inserted since sorted_ was taken, merged into it; false when
    // the table or anything else was written otherwise, or the filter may
    // pass other rows now.
    bool MergeInsertedRows(const QByteArray &select, const QByteArray &sortedBy,
                           std::vector<qint64> &order);
    // Rows of the table, all or those past a row id; its largest row id
    // (the smallest number when it is empty).
    std::int64_t CountRows(std::optional<qint64> above);
    // True when the filter may read the cursor's own table (a query of its
    // own naming the table, or any view): new rows may change which pass.
    bool FilterMayReadTable();
    qint64 LastRowId();
};

} // namespace platform
