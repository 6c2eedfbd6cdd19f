// The table cursor: opening, order and filter, key look-up and Locate.
// Editing lives in local_table_edit.cpp.
#include "platform/local_table.h"

#include "platform/local_database.h"
#include "platform/local_row_sort.h"
#include "platform/local_session.h"
#include "platform/local_values.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>

namespace platform {

LocalTable::LocalTable(QObject *parent) : LocalDataSet(parent) {}

// Close can throw when a held-back post fails to write; the catch keeps that exception inside the
// destructor, and this cursor is then removed from the database's pending posters even if Close
// failed.
LocalTable::~LocalTable()
{
    try {
        Close();
    } catch (const LocalDbError &) {
        // A held-back post that cannot be written is lost with the cursor.
    }
    if (db_) {
        db_->ForgetPendingPoster(this);
    }
}

// Dropping db_ makes ResolveDatabase look the new alias up again at the next open.
void LocalTable::SetDatabaseName(const QString &alias)
{
    if (Active()) {
        throw LocalDbError("Cannot perform this operation on an open dataset");
    }
    alias_ = alias;
    db_.reset();
}

// alias_ is cleared so the database given here is the only one this cursor uses.
void LocalTable::SetDatabase(std::shared_ptr<LocalDatabase> db)
{
    if (Active()) {
        throw LocalDbError("Cannot perform this operation on an open dataset");
    }
    alias_.clear();
    db_ = std::move(db);
}

void LocalTable::SetTableName(const QByteArray &name)
{
    if (Active()) {
        throw LocalDbError("Cannot perform this operation on an open dataset");
    }
    tableName_ = name;
}

// An explicitly set database wins. Otherwise the alias is resolved through LocalSession, which
// throws for an unknown alias, and the result is kept in db_.
std::shared_ptr<LocalDatabase> LocalTable::ResolveDatabase()
{
    if (!db_) {
        if (alias_.isEmpty()) {
            throw LocalDbError("No database is set for table " + tableName_.toStdString());
        }
        db_ = LocalSession::Database(alias_);
    }
    return db_;
}

void LocalTable::RequireOpen() const
{
    if (!Active()) {
        throw LocalDbError("Cannot perform this operation on a closed dataset");
    }
}

// Opening reads the schema and the index list, checks the chosen index, and builds the SQL for
// reading one row by rowid and for inserting all fields. It then builds the row order and lands on
// the first row; on any throw the cursor stays inactive.
void LocalTable::Open()
{
    if (Active()) {
        return;
    }
    ResolveDatabase();
    // Pending posts are flushed before anything is read here, as on every read path of this
    // cursor.
    db_->FlushPendingPosts();
    schema_ = db_->Schema(tableName_);
    indexes_ = db_->Indexes(tableName_);
    keyLookups_.clear();
    indexPos_ = -1;
    for (size_t i = 0; i < indexes_.size(); ++i) {
        // An empty indexName_ matches an index with an empty name (the primary key) when the list
        // has one; otherwise indexPos_ stays −1 and rows go in rowid order.
        if (indexes_[i].name.compare(indexName_, Qt::CaseInsensitive) == 0) {
            indexPos_ = static_cast<int>(i);
            break;
        }
    }
    if (indexPos_ < 0 && !indexName_.isEmpty()) {
        throw LocalDbError("Index '" + indexName_.toStdString() + "' not found");
    }
    fields_ = schema_->fields;
    FieldsChanged();
    QByteArray columns;
    for (const LocalFieldDef &field : fields_) {
        columns += (columns.isEmpty() ? "" : ", ") + LocalQuoteName(field.name);
    }
    // The columns follow schema order, so result column i is fields_[i]; ReadRow relies on that.
    selectByRowId_ = "SELECT " + columns + " FROM " + schema_->sqlName + " WHERE rowid=?1";
    // The cached statement pointer is dropped because the SQL text may differ from the last open.
    selectByRowIdStatement_ = nullptr;
    QByteArray places;
    for (size_t i = 1; i <= fields_.size(); ++i) {
        // Numbered placeholders match the column list: three fields give "?1, ?2, ?3".
        places += (i == 1 ? "?" : ", ?") + QByteArray::number(static_cast<qsizetype>(i));
    }
    insertSql_ = "INSERT INTO " + schema_->sqlName + " (" + columns + ") VALUES (" + places + ")";
    insert_ = nullptr;
    updateSqls_.clear();
    ForgetSelectSqls();
    try {
        BuildOrder();
    } catch (...) {
        fields_.clear();
        FieldsChanged();
        schema_.reset();
        throw;
    }
    state_ = LocalDataSetState::Browse;
    modified_ = false;
    row_ = -1;
    SetCurrentRow(order_.empty() ? -1 : 0);
    // The newly opened cursor sits at the start, and also at the end when the order is empty.
    bof_ = true;
    eof_ = order_.empty();
    NotifyRowsReset();
    // AfterScroll fires only when there is a record to be on.
    if (!order_.empty()) {
        FireAfterScroll();
    }
}

// Edits in progress are cancelled and pending posts flushed first. A flush failure is held and
// rethrown only after all state is cleared, so a failed close still leaves the cursor closed.
void LocalTable::Close()
{
    if (!Active()) {
        return;
    }
    if (state_ != LocalDataSetState::Browse) {
        Cancel();
    }
    std::exception_ptr failure;
    try {
        Flush();
    } catch (...) {
        failure = std::current_exception();
    }
    state_ = LocalDataSetState::Inactive;
    order_.clear();
    sorted_ = {};
    orderStale_ = false;
    rowKnown_ = true;
    rowId_ = 0;
    ResetCursorState();
    fields_.clear();
    FieldsChanged();
    current_.clear();
    located_.clear();
    schema_.reset();
    keyLookups_.clear();
    NotifyRowsReset();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QStringList LocalTable::IndexNames()
{
    return ResolveDatabase()->IndexNames(tableName_);
}

std::vector<LocalIndexDef> LocalTable::IndexDefs()
{
    return ResolveDatabase()->Indexes(tableName_);
}

// The new index may shift the positions in the list, so after rereading it indexPos_ is found
// again by the name of the index in use. The order is not rebuilt, as the index in use has not
// changed.
void LocalTable::AddIndex(const QByteArray &name, const QByteArray &fields,
                          LocalIndexOptions options)
{
    ResolveDatabase()->AddIndex(tableName_, name, fields, options);
    if (Active()) {
        const QByteArray current =
            indexPos_ >= 0 ? indexes_[static_cast<size_t>(indexPos_)].name : QByteArray();
        indexes_ = db_->Indexes(tableName_);
        keyLookups_.clear();
        for (size_t i = 0; i < indexes_.size(); ++i) {
            if (indexPos_ >= 0 && indexes_[i].name == current) {
                indexPos_ = static_cast<int>(i);
            }
        }
    }
}

// While closed, the name is only stored, and Open checks it. While open, a name not in the list
// makes the list reread once from the database before failing; an empty name that matches nothing
// selects rowid order.
void LocalTable::SetIndexName(const QByteArray &name)
{
    if (!Active()) {
        indexName_ = name;
        return;
    }
    CheckBrowseMode();
    auto find = [&] {
        for (size_t i = 0; i < indexes_.size(); ++i) {
            if (indexes_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    int position = find();
    if (position < 0) {
        indexes_ = db_->Indexes(tableName_);
        keyLookups_.clear();
        position = find();
    }
    if (position < 0 && !name.isEmpty()) {
        throw LocalDbError("Index '" + name.toStdString() + "' not found");
    }
    indexName_ = position >= 0 ? indexes_[static_cast<size_t>(position)].name : QByteArray();
    indexPos_ = position;
    db_->FlushPendingPosts();
    // The current record's rowid is kept so the cursor stays on it in the new order, or goes to
    // the first row when the new order lacks it.
    const qint64 keep = rowId_;
    BuildOrder();
    Reposition(keep, 0);
    NotifyRowsReset();
}

// The old filter is saved so Refilter can put it back when the new one fails; nothing is rebuilt
// while closed or while filtering is off.
void LocalTable::SetFilter(const QByteArray &condition, const QVariantList &values)
{
    const QByteArray oldFilter = filter_;
    const QVariantList oldValues = filterValues_;
    filter_ = condition;
    filterValues_ = values;
    if (Active() && filtered_) {
        Refilter(oldFilter, oldValues, filtered_);
    }
}

void LocalTable::SetFiltered(bool on)
{
    if (on == filtered_) {
        return;
    }
    filtered_ = on;
    if (Active()) {
        // The old filtered state is the opposite of `on`, handed over for restoring on failure.
        Refilter(filter_, filterValues_, !on);
    }
}

void LocalTable::Refilter(const QByteArray &oldFilter, const QVariantList &oldValues,
                          bool oldFiltered)
{
    CheckBrowseMode();
    db_->FlushPendingPosts();
    const qint64 keep = rowId_;
    try {
        BuildOrder();
    } catch (...) {
        // A filter that does not compile leaves the cursor as it was.
        filter_ = oldFilter;
        filterValues_ = oldValues;
        filtered_ = oldFiltered;
        throw;
    }
    Reposition(keep, 0);
    NotifyRowsReset();
}

void LocalTable::Refresh()
{
    RequireOpen();
    CheckBrowseMode();
    db_->FlushPendingPosts();
    // One pass over the rows: the fresh order is the one a stale order would
    // be rebuilt to first, so the current record (or, when it is gone, the
    // same row number) is found in it directly.
    const qint64 keep = rowId_;
    const int row = row_;
    BuildOrder();
    Reposition(keep, row);
    NotifyRowsReset();
}

// The order stays valid after a write that moved the table from version `from` to `to` under three
// conditions: it was built at `from`, nothing else has written since, and no written field is a
// key of the index in use or named in the filter. Then only the current record is reread, and any
// doubt goes to a full Refresh. E.g. going from 7 to 8 with only a non-key field written keeps the
// order.
void LocalTable::RefreshAfterWrite(std::int64_t from, std::int64_t to,
                                   const QList<QByteArray> &fields)
{
    RequireOpen();
    CheckBrowseMode();
    db_->FlushPendingPosts();
    if (orderStale_ || orderVersion_ != from || db_->TableVersion(tableName_) != to ||
        OrderUses(fields)) {
        Refresh();
        return;
    }
    orderVersion_ = to;
    if (rowId_ != 0 && !ReadRow(rowId_, current_)) {
        // The current record went after all: the rows are taken again.
        Refresh();
        return;
    }
    NotifyValuesChanged();
}

// A written field counts as used when it is a key of the index in use or appears as a whole word
// in the lower-cased filter. Identifier characters mark word edges, and bytes from 0x80 up count
// as name parts so UTF-8 names are not split. E.g. field qty matches in qty > 5 and in "QTY" = 1,
// but not in qty2 > 5.
bool LocalTable::OrderUses(const QList<QByteArray> &fields) const
{
    const QByteArray filter = FilterCondition().toLower();
    const auto isNamePart = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    for (const QByteArray &field : fields) {
        if (indexPos_ >= 0) {
            for (const QByteArray &key : indexes_[static_cast<size_t>(indexPos_)].fields) {
                if (key.compare(field, Qt::CaseInsensitive) == 0) {
                    return true;
                }
            }
        }
        // Any mention of the name as a word of the filter counts, wherever
        // it stands (quoted, in a sub-query): only a sure miss keeps the order.
        const QByteArray name = field.toLower();
        if (name.isEmpty()) {
            continue;
        }
        // Each occurrence is tried, since an earlier one may lie inside a longer name, as in
        // oldqty or qty.
        for (qsizetype at = filter.indexOf(name); at >= 0; at = filter.indexOf(name, at + 1)) {
            const qsizetype end = at + name.size();
            if ((at == 0 || !isNamePart(filter[at - 1])) &&
                (end >= filter.size() || !isNamePart(filter[end]))) {
                return true;
            }
        }
    }
    return false;
}

// The result is empty when filtering is off or the text is blank, and callers take an empty result
// as no condition. E.g. a > 1 -- big becomes "(a > 1 -- big", a line break, then ")".
QByteArray LocalTable::FilterCondition() const
{
    if (!filtered_ || filter_.trimmed().isEmpty()) {
        return {};
    }
    // The line break ends a trailing "--" comment before the bracket closes.
    return "(" + filter_ + "\n)";
}

// Without an index the rows go by rowid. Otherwise each key field gets the index's collation and
// direction, and rowid comes last so equal keys still have one fixed order. With sortRows a unary
// + goes before each name, which SQLite treats as an expression rather than the bare column, so no
// index supplies that order and the passing rows are sorted instead. E.g. a case-insensitive index
// on name gives " ORDER BY name COLLATE NOCASE, rowid" with name quoted.
QByteArray LocalTable::OrderClause(bool sortRows) const
{
    if (indexPos_ < 0) {
        return " ORDER BY rowid";
    }
    const LocalIndexDef &index = indexes_[static_cast<size_t>(indexPos_)];
    QByteArray clause = " ORDER BY ";
    for (const QByteArray &field : index.fields) {
        clause += (sortRows ? "+" : "") + LocalQuoteName(field);
        if (index.caseInsensitive) {
            clause += " COLLATE NOCASE";
        }
        if (index.descending) {
            clause += " DESC";
        }
        clause += ", ";
    }
    return clause + "rowid";
}

// Statements that carry the filter text are prepared as read-only Local
// SQL; the others are our own and kept prepared.
LocalStatement LocalTable::PrepareSelect(const QByteArray &sql)
{
    return db_->Prepare(sql, true);
}

// Rebuilds order_, the rowids in display order. Without a filter one fixed statement stays cached;
// with one, SortPassingRows may answer, and otherwise the filter's SQL is prepared anew and bound
// with the filter values. The new list replaces the old only after every row is read, so a failing
// statement leaves the old order in place. The current row number then counts as unknown until
// EnsureOrder finds the current rowid.
void LocalTable::BuildOrder()
{
    const QByteArray condition = FilterCondition();
    const QByteArray sql = "SELECT rowid FROM " + schema_->sqlName +
                           (condition.isEmpty() ? QByteArray() : " WHERE " + condition) +
                           OrderClause(!condition.isEmpty());
    std::vector<qint64> order;
    // The last order's size is a likely size for the new one, and SortPassingRows passes this
    // capacity on.
    order.reserve(order_.size());
    if (condition.isEmpty()) {
        sorted_ = {};
        LocalStatement &statement = db_->CachedStatement(sql);
        statement.Bind({});
        while (statement.Step()) {
            order.push_back(statement.ColumnInt(0));
        }
        statement.Reset();
    } else if (!SortPassingRows(condition, order)) {
        LocalStatement statement = PrepareSelect(sql);
        statement.Bind(filterValues_);
        while (statement.Step()) {
            order.push_back(statement.ColumnInt(0));
        }
    }
    order_.swap(order);
    orderStale_ = false;
    rowKnown_ = false;
    orderVersion_ = db_->TableVersion(tableName_);
}

// Sorts the rows that pass the filter with LocalSortedRows rather than in SQLite. The result is
// kept in sorted_ with the write counts, the largest rowid and the table's row count of that
// moment, so a later rebuild of the same select can merge in only the rows inserted since. False
// leaves the ordering to BuildOrder's query.
bool LocalTable::SortPassingRows(const QByteArray &condition, std::vector<qint64> &order)
{
    if (indexPos_ < 0) {
        sorted_ = {};
        return false; // the table's own order: no sort at all
    }
    const LocalIndexDef &index = indexes_[static_cast<size_t>(indexPos_)];
    QByteArray columns = "rowid";
    for (const QByteArray &field : index.fields) {
        columns += ", " + LocalQuoteName(field);
    }
    const QByteArray select =
        "SELECT " + columns + " FROM " + schema_->sqlName + " WHERE " + condition;
    // The same statement sorted by another index of the same fields is
    // another order: the index's name and rules go into what is compared.
    const QByteArray sortedBy = select + '\n' + index.name + (index.caseInsensitive ? " 1" : " 0") +
                                (index.descending ? " 1" : " 0");
    if (MergeInsertedRows(select, sortedBy, order)) {
        return true;
    }
    sorted_ = {};
    SortedRows sorted;
    sorted.writes = db_->Writes(tableName_);
    sorted.rows = std::make_unique<LocalSortedRows>(static_cast<int>(index.fields.size()),
                                                    index.caseInsensitive, index.descending);
    LocalStatement statement = PrepareSelect(select);
    statement.Bind(filterValues_);
    if (!sorted.rows->Add(statement, order.capacity())) {
        return false;
    }
    sorted.rows->Ids(order);
    // These values are the baseline that MergeInsertedRows later compares the writes against.
    sorted.lastRowId = LastRowId();
    sorted.tableRows = CountRows(std::nullopt);
    sorted.sortedBy = sortedBy;
    sorted.values = filterValues_;
    sorted_ = std::move(sorted);
    return true;
}

namespace {

// True when a filter surely passes the same rows at any moment as long as
// nothing is written: it calls none of SQLite's functions whose result may
// change by itself (the time, chance, the connection's counts). A name
// inside a literal counts too.
bool IsSteadyCondition(const QByteArray &condition)
{
    // Any call of these functions, or a CURRENT_DATE, CURRENT_TIME or CURRENT_TIMESTAMP keyword,
    // marks the filter as changing: qty > 5 is steady, stamp > date('now') is not.
    static const QRegularExpression changing(
        QStringLiteral("\\b(date|time|datetime|julianday|unixepoch|strftime|timediff|random|"
                       "randomblob|changes|total_changes|last_insert_rowid)\\s*\\(|"
                       "\\bcurrent_(date|time|timestamp)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return !changing.match(QString::fromUtf8(condition)).hasMatch();
}

// True when a filter may read rows of a table: through a query of its own
// or "IN" a table or view named without brackets.
bool MayQueryTables(const QByteArray &condition)
{
    // "select" anywhere counts, and so does "in" followed by anything but a bracket: x IN t may
    // read a table, x IN (1, 2) does not.
    static const QRegularExpression query(QStringLiteral("\\bselect\\b|\\bin\\b\\s*[^\\s(]"),
                                          QRegularExpression::CaseInsensitiveOption);
    return query.match(QString::fromUtf8(condition)).hasMatch();
}

// True when two lists of filter values bind alike: QVariant calls 1 and 1.0
// equal, but SQLite tells them apart (as texts, say).
bool BindAlike(const QVariantList &a, const QVariantList &b)
{
    // Lengths must match, and each pair must agree in type, nullness and value: [1] and [1.0]
    // differ by type.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const QVariant &x, const QVariant &y) {
                          return x.metaType() == y.metaType() && x.isNull() == y.isNull() && x == y;
                      });
}

} // namespace

// A querying filter that names this table is taken to read it. Otherwise any view in the main or
// temp schema counts as yes, since a view may read it under another name.
bool LocalTable::FilterMayReadTable()
{
    if (!MayQueryTables(filter_)) {
        return false;
    }
    if (filter_.toLower().contains(tableName_.toLower())) {
        return true;
    }
    LocalStatement &views =
        db_->CachedStatement("SELECT 1 FROM sqlite_schema WHERE type = 'view' UNION ALL "
                             "SELECT 1 FROM temp.sqlite_schema WHERE type = 'view' LIMIT 1");
    views.Bind({});
    const bool any = views.Step();
    views.Reset();
    return any;
}

// The kept sort is reused only under four conditions: the select and index rules are the same, the
// filter values bind alike, the filter's result cannot change by itself, and it reads no table the
// writes may touch.
bool LocalTable::MergeInsertedRows(const QByteArray &select, const QByteArray &sortedBy,
                                   std::vector<qint64> &order)
{
    if (!sorted_.rows || sortedBy != sorted_.sortedBy ||
        !BindAlike(filterValues_, sorted_.values) || !IsSteadyCondition(filter_) ||
        FilterMayReadTable()) {
        return false;
    }
    // Since the rows were sorted, only rows inserted into this table were
    // written; all of them lie past the largest row id then, and none of the
    // rows then has gone (a REPLACE drops rows unseen by either count).
    const LocalDatabase::WriteCounts writes = db_->Writes(tableName_);
    // E.g. 3 rows inserted here and 3 writes in all pass; 3 inserted and 4 written in all, or any
    // rollback or schema change, fall back to a full sort.
    const std::int64_t inserted = writes.tableInserts - sorted_.writes.tableInserts;
    if (inserted < 0 || writes.allRows - sorted_.writes.allRows != inserted ||
        writes.rollbacks != sorted_.writes.rollbacks ||
        writes.mainSchema != sorted_.writes.mainSchema ||
        writes.tempSchema != sorted_.writes.tempSchema) {
        return false;
    }
    if (inserted > 0) {
        // Each insert above the one before it, and the first above the rows
        // then: the last inserted then, or none at all in an empty table.
        const LocalDatabase::WriteCounts &then = sorted_.writes;
        // The inserts surely lie above the kept largest rowid when none came in out of order and
        // one of two things holds: this table's last insert then was at or above that rowid, or
        // the table was empty then and no smallest insert is recorded.
        const bool past =
            writes.unorderedInserts == then.unorderedInserts &&
            ((then.tableInserts > 0 && then.lastInserted >= sorted_.lastRowId) ||
             (sorted_.lastRowId == std::numeric_limits<qint64>::min() && !writes.smallestInserted));
        // When that is not sure, the rows above the old largest rowid must number exactly the
        // inserts; in every case the table must have grown by exactly that many. E.g. 100 rows and
        // 2 inserts need 2 rows above the old maximum and 102 in all.
        if ((!past && CountRows(sorted_.lastRowId) != inserted) ||
            CountRows(std::nullopt) != sorted_.tableRows + inserted) {
            return false;
        }
        // The rowid bound goes into the SQL as a number, adding no placeholder, so the filter
        // values still bind as they stand.
        LocalStatement statement =
            PrepareSelect(select + " AND rowid > " + QByteArray::number(sorted_.lastRowId));
        statement.Bind(filterValues_);
        // A refusal drops the kept sort, and SortPassingRows then sorts every passing row afresh.
        if (!sorted_.rows->Add(statement)) {
            sorted_ = {};
            return false;
        }
        sorted_.lastRowId = LastRowId();
        sorted_.tableRows += inserted;
        sorted_.writes = writes;
    }
    sorted_.rows->Ids(order);
    return true;
}

// Counts every row, or only those above a rowid; the result is −1 if the count query returns no
// row.
std::int64_t LocalTable::CountRows(std::optional<qint64> above)
{
    LocalStatement &count = db_->CachedStatement("SELECT count(*) FROM " + schema_->sqlName +
                                                 (above ? " WHERE rowid > ?" : ""));
    count.Bind(above ? QVariantList{*above} : QVariantList{});
    const std::int64_t rows = count.Step() ? count.ColumnInt(0) : -1;
    count.Reset();
    return rows;
}

// The literal is written as a subtraction because 9223372036854775808 does not fit a signed 64-bit
// integer. MergeInsertedRows reads this smallest value as "the table was empty".
qint64 LocalTable::LastRowId()
{
    // An empty table: every row id lies past the smallest number.
    LocalStatement &last = db_->CachedStatement(
        "SELECT coalesce(max(rowid), -9223372036854775807 - 1) FROM " + schema_->sqlName);
    last.Bind({});
    const qint64 rowId = last.Step() ? last.ColumnInt(0) : std::numeric_limits<qint64>::min();
    last.Reset();
    return rowId;
}

// A stale order is rebuilt, then an unknown position is found by searching for the current rowid.
// When that record is gone, the old row number is kept but clipped to the last row: row 9 in a new
// 5-row order becomes 4, and an empty order gives −1.
void LocalTable::EnsureOrder()
{
    if (!Active()) {
        return;
    }
    db_->FlushPendingPosts();
    if (orderStale_) {
        BuildOrder();
    }
    if (!rowKnown_) {
        const auto found = std::find(order_.begin(), order_.end(), rowId_);
        if (found != order_.end()) {
            row_ = static_cast<int>(found - order_.begin());
        } else {
            row_ = std::min(row_, static_cast<int>(order_.size()) - 1);
        }
        rowKnown_ = true;
    }
}

// The record is found by rowid, or else fallbackRow is clamped into the order, e.g. 7 with 5 rows
// gives row 4. An empty order leaves no current row, with the cursor at both start and end.
void LocalTable::Reposition(qint64 rowId, int fallbackRow)
{
    int row = -1;
    if (!order_.empty()) {
        const auto found = std::find(order_.begin(), order_.end(), rowId);
        row = found != order_.end()
                  ? static_cast<int>(found - order_.begin())
                  : std::clamp(fallbackRow, 0, static_cast<int>(order_.size()) - 1);
    }
    row_ = -2; // force the reload
    SetCurrentRow(row);
    bof_ = eof_ = order_.empty();
}

int LocalTable::RowCountInOrder()
{
    // Settling a stale order first makes the count that of the current rows.
    EnsureOrder();
    return static_cast<int>(order_.size());
}

// A rowid in the order that no longer reads shows as a record of all-null fields rather than
// failing.
void LocalTable::LoadCurrentRow(int row)
{
    db_->FlushPendingPosts();
    rowId_ = order_[static_cast<size_t>(row)];
    rowKnown_ = true;
    if (!ReadRow(rowId_, current_)) {
        current_.assign(fields_.size(), QVariant());
    }
}

// Rows outside the order, −1 included, give 0.
qint64 LocalTable::RowIdAt(int row)
{
    EnsureOrder();
    return row >= 0 && static_cast<size_t>(row) < order_.size() ? order_[static_cast<size_t>(row)]
                                                                : 0;
}

// The result is −1 while the order is stale or the position is not yet found; EnsureOrder makes it
// known again.
int LocalTable::CurrentRow() const
{
    return Active() && !orderStale_ && rowKnown_ ? row_ : -1;
}

namespace {

// A column of a row read by ReadRow: a blob column may hold an empty blob; it
// reads as null like a cleared one.
QVariant RowColumn(const LocalStatement &statement, int column)
{
    QVariant value = statement.Column(column);
    // Empty text is nulled too, as Column returns text and blobs alike as QByteArray.
    if (value.metaType().id() == QMetaType::QByteArray &&
        static_cast<const QByteArray *>(value.constData())->isEmpty()) {
        value = QVariant();
    }
    return value;
}

// RowColumn into `value`. A text or blob goes into the array `value`
// already holds when nobody shares it and it has the room: a row read over
// the last one costs no allocation per text.
void ReadRowColumn(const LocalStatement &statement, int column, QVariant &value)
{
    // The reuse applies only when the old value is already a QByteArray and the new one is text or
    // blob; everything else goes through RowColumn.
    if (value.metaType().id() == QMetaType::QByteArray) {
        sqlite3_stmt *handle = statement.Handle();
        const int type = sqlite3_column_type(handle, column);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const char *data =
                type == SQLITE_TEXT
                    ? reinterpret_cast<const char *>(sqlite3_column_text(handle, column))
                    : static_cast<const char *>(sqlite3_column_blob(handle, column));
            const int size = sqlite3_column_bytes(handle, column);
            // An empty text or blob reads as null, as in RowColumn.
            if (!data || size <= 0) {
                value = QVariant();
                return;
            }
            // Held in the variant itself: taking it for writing copies nothing.
            auto &bytes = *static_cast<QByteArray *>(value.data());
            // isDetached means no other copy shares the buffer, so writing into it changes only
            // this value; the capacity test avoids a reallocation.
            if (bytes.isDetached() && bytes.capacity() >= size) {
                bytes.resize(size);
                std::memcpy(bytes.data(), data, static_cast<std::size_t>(size));
            } else {
                value = QVariant(QByteArray(data, size));
            }
            return;
        }
    }
    value = RowColumn(statement, column);
}

// The `count` columns of the row `statement` selects by the row id `rowId`
// into `values`; false, leaving them alone, when there is no such row.
bool ReadRowBy(LocalStatement &statement, qint64 rowId, std::size_t count,
               std::vector<QVariant> &values)
{
    // The statement is cached and shared, so it is reset before binding in case it was left
    // mid-run.
    statement.Reset();
    statement.BindInt(1, rowId);
    if (!statement.Step()) {
        statement.Reset();
        return false;
    }
    // The vector is resized only on a hit, so a miss leaves the caller's vector untouched.
    values.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        ReadRowColumn(statement, static_cast<int>(i), values[i]);
    statement.Reset();
    return true;
}

} // namespace

bool LocalTable::ReadRow(qint64 rowId, std::vector<QVariant> &values)
{
    RequireOpen();
    db_->FlushPendingPosts();
    // The cached statement is looked up once and kept as a pointer; Open clears it since its SQL
    // may change.
    if (!selectByRowIdStatement_) {
        selectByRowIdStatement_ = &db_->CachedStatement(selectByRowId_);
    }
    return ReadRowBy(*selectByRowIdStatement_, rowId, fields_.size(), values);
}

bool LocalTable::ReadRow(qint64 rowId, const std::vector<int> &fields,
                         std::vector<QVariant> &values)
{
    RequireOpen();
    db_->FlushPendingPosts();
    // Only the listed fields are read, in the listed order.
    return ReadRowBy(SelectStatement(RowIdKey, fields), rowId, fields.size(), values);
}

// A null key part needs "IS NULL", as "= ?" never matches NULL, so each pattern of null parts has
// its own SQL, kept per index and pattern. E.g. keys (a, b) with b null give a = ? AND b IS NULL.
// The pattern may cover only a leading part of the keys.
const LocalTable::KeyLookup &LocalTable::FindKeyLookup(const std::vector<bool> &nulls)
{
    for (const KeyLookup &known : keyLookups_) {
        if (known.indexPos == indexPos_ && known.nulls == nulls) {
            return known;
        }
    }
    const LocalIndexDef &index = indexes_[static_cast<size_t>(indexPos_)];
    KeyLookup lookup;
    lookup.indexPos = indexPos_;
    lookup.nulls = nulls;
    QByteArray where;
    for (size_t i = 0; i < nulls.size(); ++i) {
        const int field = FieldByName(index.fields[i]);
        where += (i == 0 ? "" : " AND ") + LocalQuoteName(fields_[static_cast<size_t>(field)].name);
        if (nulls[i]) {
            where += " IS NULL";
        } else {
            where += index.caseInsensitive ? " = ? COLLATE NOCASE" : " = ?";
        }
    }
    lookup.sql =
        "SELECT rowid FROM " + schema_->sqlName + " WHERE " + where + OrderClause() + " LIMIT 1";
    keyLookups_.push_back(std::move(lookup));
    // The reference points into keyLookups_, which may move on the next push, so it is used before
    // another lookup is made.
    return keyLookups_.back();
}

// Up to as many values as the index has keys are converted to the field types. Extra values are
// ignored, and fewer values search on a leading part of the key. Only non-null values are bound,
// in key order.
bool LocalTable::FindKey(const QVariantList &keyValues)
{
    RequireOpen();
    CheckBrowseMode();
    db_->FlushPendingPosts();
    if (indexPos_ < 0) {
        throw LocalDbError("No index is set on table " + tableName_.toStdString());
    }
    const LocalIndexDef &index = indexes_[static_cast<size_t>(indexPos_)];
    const size_t count = std::min(index.fields.size(), static_cast<size_t>(keyValues.size()));
    if (count == 0) {
        throw LocalDbError("FindKey needs a key value");
    }
    QVariantList values;
    values.reserve(static_cast<qsizetype>(count));
    std::vector<bool> nulls(count);
    for (size_t i = 0; i < count; ++i) {
        const int field = FieldByName(index.fields[i]);
        QVariant value = LocalConvertValue(fields_[static_cast<size_t>(field)],
                                           keyValues[static_cast<qsizetype>(i)]);
        nulls[i] = value.isNull();
        if (!nulls[i]) {
            values << std::move(value);
        }
    }
    qint64 found = 0;
    bool hit = false;
    const QByteArray condition = FilterCondition();
    if (condition.isEmpty()) {
        // The statement of this index and null pattern stays prepared.
        LocalStatement &statement = db_->CachedStatement(FindKeyLookup(nulls).sql);
        statement.Reset();
        for (qsizetype i = 0; i < values.size(); ++i) {
            statement.BindValue(static_cast<int>(i) + 1, values[i]);
        }
        hit = statement.Step();
        found = hit ? statement.ColumnInt(0) : 0;
        statement.Reset();
    } else {
        QByteArray where;
        for (size_t i = 0; i < count; ++i) {
            where +=
                (i == 0 ? "" : " AND ") +
                LocalQuoteName(fields_[static_cast<size_t>(FieldByName(index.fields[i]))].name);
            if (nulls[i]) {
                where += " IS NULL";
            } else {
                where += index.caseInsensitive ? " = ? COLLATE NOCASE" : " = ?";
            }
        }
        // With a filter, the SQL is built anew for each call, and the filter's values bind after
        // the key values because the condition follows the key terms.
        const QByteArray sql = "SELECT rowid FROM " + schema_->sqlName + " WHERE " + where +
                               " AND " + condition + OrderClause() + " LIMIT 1";
        LocalStatement statement = PrepareSelect(sql);
        statement.Bind(values + filterValues_);
        hit = statement.Step();
        found = hit ? statement.ColumnInt(0) : 0;
    }
    // BeforeScroll fires whether or not a row matches; on a miss the cursor stays where it was.
    FireBeforeScroll();
    if (!hit) {
        return false;
    }
    MoveToFound(found);
    return true;
}

// The fast path needs a unique one-field index on keyField, no filter and no BeforeScroll. The row
// at rowId is then read beside the current record and taken when its key field holds exactly `key`
// as a 64-bit integer. Every other case goes through FindKey with the key alone.
bool LocalTable::LocateRow(qint64 rowId, int keyField, qint64 key)
{
    RequireOpen();
    CheckBrowseMode();
    db_->FlushPendingPosts();
    const auto byKey = [&] { return FindKey({static_cast<qlonglong>(key)}); };
    if (indexPos_ < 0 || BeforeScroll || !FilterCondition().isEmpty() || keyField < 0 ||
        keyField >= FieldCount()) {
        return byKey();
    }
    const LocalIndexDef &index = indexes_[static_cast<size_t>(indexPos_)];
    if (!index.unique || index.fields.size() != 1 || FieldIndex(index.fields.front()) != keyField) {
        return byKey();
    }
    // Read beside the current record, which stays when the row is wrong.
    if (!ReadRow(rowId, located_)) {
        return byKey();
    }
    const QVariant &held = located_[static_cast<size_t>(keyField)];
    // A value of another type counts as a miss even if it would convert to key, and FindKey then
    // searches.
    if (held.metaType().id() != QMetaType::LongLong || held.toLongLong() != key) {
        return byKey();
    }
    FireBeforeScroll();
    rowId_ = rowId;
    // The row number is left unknown and is found only when the order is next needed.
    rowKnown_ = false;
    // Swapping moves the read values in and leaves the old buffers in located_ for the next read.
    current_.swap(located_);
    bof_ = eof_ = false;
    NotifyCurrentMoved();
    FireAfterScroll();
    return true;
}

// The position in the order is left to EnsureOrder, and a record that no longer reads shows with
// all-null fields.
void LocalTable::MoveToFound(qint64 rowId)
{
    rowId_ = rowId;
    rowKnown_ = false;
    if (!ReadRow(rowId_, current_)) {
        current_.assign(fields_.size(), QVariant());
    }
    bof_ = eof_ = false;
    NotifyCurrentMoved();
    FireAfterScroll();
}

// Reports which of the given values occur in the field; repeats in `values` collapse in the set,
// and an empty list queries nothing.
std::unordered_set<qint64> LocalTable::PresentValues(const QByteArray &field,
                                                     const std::vector<qint64> &values)
{
    RequireOpen();
    db_->FlushPendingPosts();
    std::unordered_set<qint64> present;
    if (values.empty()) {
        return present;
    }
    const QByteArray column = LocalQuoteName(fields_[static_cast<size_t>(FieldByName(field))].name);
    if (values.size() == 1) {
        // One value (a save of one record): a plain lookup.
        LocalStatement &statement = db_->CachedStatement(
            "SELECT " + column + " FROM " + schema_->sqlName + " WHERE " + column + " = ?1");
        statement.Reset();
        statement.BindValue(1, QVariant::fromValue(values.front()));
        while (statement.Step()) {
            present.insert(statement.ColumnInt(0));
        }
        statement.Reset();
        return present;
    }
    // The values travel as one bound JSON array: the statement stays the same
    // whatever their number, and the index on the field answers each of them.
    QByteArray list;
    // About eight bytes a number plus the brackets, a guess that only saves regrowing.
    list.reserve(static_cast<qsizetype>(values.size()) * 8 + 2);
    list += '[';
    // E.g. 3, 17 and 42 become the text [3,17,42].
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            list += ',';
        }
        list += QByteArray::number(values[i]);
    }
    list += ']';
    LocalStatement &statement =
        db_->CachedStatement("SELECT " + column + " FROM " + schema_->sqlName + " WHERE " + column +
                             " IN (SELECT value FROM json_each(?1))");
    statement.Reset();
    statement.BindValue(1, list);
    present.reserve(values.size());
    while (statement.Step()) {
        present.insert(statement.ColumnInt(0));
    }
    statement.Reset();
    return present;
}

// Fields are separated by ";" with names trimmed, each takes one value, and each value is
// converted to its field's type. A partial key on a text field compares the value with a prefix of
// its own length, binding the value twice: "Sm" checks that substr(name, 1, 2) equals "Sm".
// Case-insensitive search adds COLLATE NOCASE to each equality, and the filter values bind after
// the field values.
bool LocalTable::Locate(const QByteArray &fields, const QVariantList &values,
                        LocalLocateOptions options)
{
    RequireOpen();
    CheckBrowseMode();
    db_->FlushPendingPosts();
    const QList<QByteArray> names = fields.split(';');
    if (names.size() != values.size()) {
        throw LocalDbError("Locate needs one value per field");
    }
    QByteArray where;
    QVariantList bound;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const LocalFieldDef &field = fields_[static_cast<size_t>(FieldByName(names[i].trimmed()))];
        const QVariant value = LocalConvertValue(field, values[i]);
        const QByteArray column = LocalQuoteName(field.name);
        const QByteArray collate = options.caseInsensitive ? " COLLATE NOCASE" : "";
        where += i == 0 ? "" : " AND ";
        if (value.isNull()) {
            where += column + " IS NULL";
        } else if (options.partialKey && field.type == LocalFieldType::String) {
            where += "substr(" + column + ", 1, length(?)) = ?" + collate;
            bound << value << value;
        } else {
            where += column + " = ?" + collate;
            bound << value;
        }
    }
    const QByteArray condition = FilterCondition();
    const QByteArray sql = "SELECT rowid FROM " + schema_->sqlName + " WHERE " + where +
                           (condition.isEmpty() ? QByteArray() : " AND " + condition) +
                           OrderClause() + " LIMIT 1";
    LocalStatement statement = PrepareSelect(sql);
    statement.Bind(bound + (condition.isEmpty() ? QVariantList() : filterValues_));
    // BeforeScroll fires before the step, so it runs even when nothing matches.
    FireBeforeScroll();
    if (!statement.Step()) {
        return false;
    }
    MoveToFound(statement.ColumnInt(0));
    return true;
}

} // namespace platform
