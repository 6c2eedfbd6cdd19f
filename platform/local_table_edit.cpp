// The table cursor's edit buffer: Edit, Append, Post, Cancel, Delete and the
// held-back posts.
#include "platform/local_table.h"

#include "platform/local_database.h"
#include "platform/local_values.h"

#include <sqlite3.h>

namespace platform {

// Guard for the buffer's writers (SetValue, Post): only Edit and Insert have a buffer to change or
// write.
void LocalTable::RequireEditing() const
{
    if (state_ != LocalDataSetState::Edit && state_ != LocalDataSetState::Insert) {
        throw LocalDbError("Dataset not in edit or insert mode");
    }
}

// Ends any open edit before the cursor leaves its record. A changed buffer is posted and an
// unchanged one cancelled, so an Edit with no SetValue leaves no write. Then this cursor's
// held-back post, if any, is written.
void LocalTable::CheckBrowseMode()
{
    if (state_ == LocalDataSetState::Edit || state_ == LocalDataSetState::Insert) {
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
    // A held-back post belongs to the record the cursor is leaving.
    Flush();
}

// Puts the current record into Edit without moving the cursor or firing scroll events. A call
// while already editing or inserting does nothing and keeps the edits made so far.
void LocalTable::Edit()
{
    RequireOpen();
    if (state_ == LocalDataSetState::Edit || state_ == LocalDataSetState::Insert) {
        return;
    }
    if (schema_->readOnly) {
        throw LocalDbError("Cannot modify a read-only dataset");
    }
    // rowId_ 0 means no stored record is current. A held-back new record also keeps rowId_ 0 until
    // Flush writes it, so pending_ lets that record be edited again rather than appended over.
    if (rowId_ == 0 && !pending_) {
        // Nothing to edit: the engine appends instead.
        Append();
        return;
    }
    // The new edit number makes every earlier mark in assignedIn_ differ from it, so NoteAssigned
    // treats each field as not yet assigned in this edit; resize only adds zero marks for fields
    // not covered yet.
    undo_.clear();
    ++editNumber_;
    assignedIn_.resize(fields_.size(), 0);
    modified_ = false;
    state_ = LocalDataSetState::Edit;
}

// Starts a new, empty record. The open edit is finished and any held-back post written
// (CheckBrowseMode) before the buffers swap, so the record being left is settled before it goes
// into saved_.
void LocalTable::Append()
{
    RequireOpen();
    if (schema_->readOnly) {
        throw LocalDbError("Cannot modify a read-only dataset");
    }
    CheckBrowseMode();
    FireBeforeScroll();
    // The current record is kept for Cancel. The two buffers swap rather than
    // copy, and the new record reuses the old buffer's storage.
    saved_.swap(current_);
    savedRowId_ = rowId_;
    // After the swap current_ holds the older saved_ contents; clearing it first makes every field
    // of the new record null rather than a leftover value.
    current_.clear();
    current_.resize(fields_.size());
    // Row id 0 marks the buffer as a record not yet in the table: Post inserts it and Edit sees no
    // stored record.
    rowId_ = 0;
    undo_.clear();
    ++editNumber_;
    assignedIn_.resize(fields_.size(), 0);
    modified_ = false;
    state_ = LocalDataSetState::Insert;
    FireAfterScroll();
}

// Acts only on a field's first assignment in an edit. In Edit the field's value from before this
// edit is moved into undo_, and that list then serves Cancel, PostedValues and Post's write mask.
// In Insert nothing is saved: Cancel restores saved_ and Post writes every field.
void LocalTable::NoteAssigned(size_t field)
{
    if (assignedIn_[field] != editNumber_) {
        assignedIn_[field] = editNumber_;
        if (state_ == LocalDataSetState::Edit) {
            // The value is moved out; the caller assigns the new one right after, so the
            // moved-from slot is not read.
            undo_.emplace_back(static_cast<int>(field), std::move(current_[field]));
        }
    }
}

void LocalTable::SetValue(int field, const QVariant &value)
{
    RequireEditing();
    if (field < 0 || field >= FieldCount()) {
        throw LocalDbError("Field index " + std::to_string(field) + " out of range");
    }
    const auto position = static_cast<size_t>(field);
    // The value is converted before NoteAssigned, so a conversion that throws leaves the field and
    // undo_ as they were.
    QVariant converted = LocalConvertValue(fields_[position], value);
    NoteAssigned(position);
    current_[position] = std::move(converted);
    // Set even when the new value equals the old one; Post then writes that field.
    modified_ = true;
}

void LocalTable::SetValue(int field, QVariant &&value)
{
    RequireEditing();
    if (field < 0 || field >= FieldCount()) {
        throw LocalDbError("Field index " + std::to_string(field) + " out of range");
    }
    const auto position = static_cast<size_t>(field);
    QVariant converted = LocalConvertValue(fields_[position], std::move(value));
    NoteAssigned(position);
    current_[position].swap(converted); // the old value goes with `converted`
    modified_ = true;
}

void LocalTable::SetValue(const QByteArray &name, const QVariant &value)
{
    SetValue(FieldByName(name), value);
}

void LocalTable::SetAsString(const QByteArray &name, const QByteArray &text)
{
    // The text goes in as a byte array; turning it into the field's type is LocalConvertValue's
    // part in SetValue.
    SetValue(FieldByName(name), QVariant(text));
}

// Whether a post may move the record in the cursor's order or change the rows shown. Any filter
// counts, whatever was assigned, since the record may no longer match it. With no index selected
// the answer is false. Otherwise only an assignment in this edit to one of the index's fields
// counts, whether or not the value changed. A name the table no longer has is skipped.
bool LocalTable::TouchesOrder() const
{
    if (!FilterCondition().isEmpty()) {
        return true;
    }
    if (indexPos_ < 0) {
        return false;
    }
    for (const QByteArray &name : indexes_[static_cast<size_t>(indexPos_)].fields) {
        const int field = FieldIndex(name);
        if (field >= 0 && assignedIn_[static_cast<size_t>(field)] == editNumber_) {
            return true;
        }
    }
    return false;
}

// The values the record had when this edit began: the buffer with each field in undo_ set back to
// its saved value. For a record with a held-back post these are the values that post holds.
std::vector<QVariant> LocalTable::PostedValues() const
{
    std::vector<QVariant> values = current_;
    for (const auto &[field, old] : undo_) {
        values[static_cast<size_t>(field)] = old;
    }
    return values;
}

// Writes the buffer, now or held back, then tells views. An Edit with nothing assigned just
// returns to Browse, with no write and no signal. An Insert is written even with no field set, as
// a record of nulls.
void LocalTable::Post()
{
    RequireEditing();
    const bool inserting = state_ == LocalDataSetState::Insert;
    if (!inserting && !modified_) {
        state_ = LocalDataSetState::Browse;
        return;
    }
    // Computed before undo_ is cleared. An insert always counts, as it adds a row.
    const bool touchesOrder = inserting || TouchesOrder();
    if (deferredPost_) {
        // The first held-back post fixes the target row and starts the mask, with every field set
        // for an insert. A later post of the same record, edited again before Flush, only adds the
        // fields assigned in its own edit. pendingRowId_ stays 0 for a held-back insert even when
        // it is edited again, so Flush still inserts it whole.
        if (!pending_) {
            pending_ = true;
            pendingRowId_ = inserting ? 0 : rowId_;
            pendingChanged_.assign(fields_.size(), inserting);
        }
        for (const auto &entry : undo_) {
            pendingChanged_[static_cast<size_t>(entry.first)] = true;
        }
        state_ = LocalDataSetState::Browse;
        undo_.clear();
        db_->SetPendingPoster(this);
    } else {
        // Posts held back by any cursor are written first, so writes reach the table in the order
        // they were posted.
        db_->FlushPendingPosts();
        // The mask marks the fields to write: all of them for an insert, else only the fields
        // assigned in this edit. Example: an edit that set fields 2 and 5 of 8 gives an UPDATE of
        // those two columns only.
        std::vector<bool> mask(fields_.size(), inserting);
        for (const auto &entry : undo_) {
            mask[static_cast<size_t>(entry.first)] = true;
        }
        rowId_ = WriteRecord(inserting ? 0 : rowId_, mask, current_);
        state_ = LocalDataSetState::Browse;
        undo_.clear();
    }
    modified_ = false;
    // A post that may move the record marks the order stale and the row position unknown, then
    // resets views. Otherwise only the current row is repainted, and only when its position in a
    // current order is known.
    if (touchesOrder) {
        orderStale_ = true;
        rowKnown_ = false;
        NotifyRowsReset();
    } else if (rowKnown_ && !orderStale_ && row_ >= 0) {
        NotifyRowChanged(row_);
    }
    if (AfterPost) {
        AfterPost(*this);
    }
}

// Writes one record straight from raw values, outside the edit buffer; the cursor's current record
// is not changed. Values go by field position and must number exactly the fields. An open edit and
// every held-back post are written first.
void LocalTable::InsertRecord(const std::vector<LocalRawValue> &values)
{
    RequireOpen();
    if (schema_->readOnly) {
        throw LocalDbError("Cannot modify a read-only dataset");
    }
    if (values.size() != fields_.size()) {
        throw LocalDbError("A record of table " + tableName_.toStdString() + " takes " +
                           std::to_string(fields_.size()) + " values");
    }
    CheckBrowseMode();
    db_->FlushPendingPosts();
    // The insert statement is kept in insert_ and shared with WriteRecord's insert path.
    if (!insert_) {
        insert_ = &db_->CachedStatement(insertSql_);
    }
    insert_->Reset();
    for (size_t i = 0; i < fields_.size(); ++i) {
        BindRaw(*insert_, static_cast<int>(i) + 1, i, values[i]);
    }
    // Every field is bound again before each step, so the borrowed bytes
    // left bound after it are never read.
    insert_->Step();
    insert_->Reset();
    orderStale_ = true;
    rowKnown_ = false;
    NotifyRowsReset();
}

// Binds one raw value at a parameter position. For bytes, `field` chooses blob or text by the
// field's type, not by the value. Bytes are bound SQLITE_STATIC, so SQLite reads them in place:
// they must stay alive and unchanged until the statement is reset or rebound.
void LocalTable::BindRaw(LocalStatement &statement, int position, size_t field,
                         const LocalRawValue &value)
{
    sqlite3_stmt *handle = statement.Handle();
    int rc = SQLITE_OK;
    switch (value.kind) {
    case LocalRawValue::Kind::Null:
        rc = sqlite3_bind_null(handle, position);
        break;
    case LocalRawValue::Kind::Integer:
        rc = sqlite3_bind_int64(handle, position, value.integer);
        break;
    case LocalRawValue::Kind::Float:
        rc = sqlite3_bind_double(handle, position, value.number);
        break;
    case LocalRawValue::Kind::Bytes:
        // The table's rule: an empty text or blob is stored as NULL.
        if (value.size <= 0) {
            rc = sqlite3_bind_null(handle, position);
        } else if (fields_[field].type == LocalFieldType::Blob) {
            rc = sqlite3_bind_blob(handle, position, value.bytes, static_cast<int>(value.size),
                                   SQLITE_STATIC);
        } else {
            rc = sqlite3_bind_text(handle, position, value.bytes, static_cast<int>(value.size),
                                   SQLITE_STATIC);
        }
        break;
    }
    // On a failed bind the statement is reset before the error leaves, with SQLite's text for the
    // result code as the message.
    if (rc != SQLITE_OK) {
        statement.Reset();
        throw LocalDbError(sqlite3_errstr(rc));
    }
}

// These two refuse a row-id key; SelectStatement takes one.
QByteArray LocalTable::SelectRecordSql(int keyField, const std::vector<int> &columns,
                                       bool withRowId)
{
    if (keyField == RowIdKey) {
        throw LocalDbError("Field index " + std::to_string(keyField) + " out of range");
    }
    return SelectSql(keyField, columns, withRowId).sql;
}

LocalStatement &LocalTable::SelectRecordStatement(int keyField, const std::vector<int> &columns,
                                                  bool withRowId)
{
    if (keyField == RowIdKey) {
        throw LocalDbError("Field index " + std::to_string(keyField) + " out of range");
    }
    return SelectStatement(keyField, columns, withRowId);
}

LocalStatement &LocalTable::SelectStatement(int keyField, const std::vector<int> &columns,
                                            bool withRowId)
{
    UpdateSql &select = SelectSql(keyField, columns, withRowId);
    // A read by row id is looked up by its text each time: another cursor
    // of the table may let the database's statement of that same text go
    // (ForgetSelectSqls).
    if (keyField == RowIdKey) {
        return db_->CachedStatement(select.sql);
    }
    // Other reads keep the prepared statement's address in their cached entry, looked up once.
    if (!select.statement) {
        select.statement = &db_->CachedStatement(select.sql);
    }
    return *select.statement;
}

// Finds or builds the SELECT text for one key, column list and row-id flag. Entries match on all
// three, so {1, 2} and {2, 1} are two entries. Example: columns {0, 2}, with row id, key field 1
// gives SELECT <name 0>, <name 2>, rowid FROM <table> WHERE <name 1> = ?1. A column or key out of
// range throws before anything is added.
LocalTable::UpdateSql &LocalTable::SelectSql(int keyField, const std::vector<int> &columns,
                                             bool withRowId)
{
    RequireOpen();
    for (UpdateSql &each : selectSqls_) {
        if (each.keyField == keyField && each.atRow == withRowId && each.columns == columns) {
            return each;
        }
    }
    const auto name = [this](int field) {
        if (field < 0 || field >= FieldCount()) {
            throw LocalDbError("Field index " + std::to_string(field) + " out of range");
        }
        return LocalQuoteName(fields_[static_cast<size_t>(field)].name);
    };
    UpdateSql made{keyField, columns, "SELECT "};
    made.atRow = withRowId;
    for (size_t i = 0; i < columns.size(); ++i) {
        made.sql += (i == 0 ? "" : ", ") + name(columns[i]);
    }
    if (withRowId) {
        made.sql += columns.empty() ? "rowid" : ", rowid";
    }
    made.sql += " FROM " + schema_->sqlName + " WHERE " +
                (keyField == RowIdKey ? QByteArray("rowid") : name(keyField)) + " = ?1";
    // At 32 entries all are dropped, and the row-id texts are released from the database's cache,
    // before the new one goes in.
    if (selectSqls_.size() >= 32) {
        ForgetSelectSqls(); // a few field lists are usual; never an endless one
    }
    selectSqls_.push_back(std::move(made));
    return selectSqls_.back();
}

// Only the row-id reads have their statements released in the database; the other entries'
// pointers go with the list. Without a database only the list is cleared.
void LocalTable::ForgetSelectSqls()
{
    if (db_) {
        for (const UpdateSql &each : selectSqls_) {
            if (each.keyField == RowIdKey) {
                db_->ForgetCachedStatement(each.sql);
            }
        }
    }
    selectSqls_.clear();
}

// Updates the records whose key field equals `key`.
bool LocalTable::UpdateRecord(int keyField, qint64 key, const std::vector<int> &columns,
                              const std::vector<LocalRawValue> &values)
{
    return UpdateFields(keyField, key, std::nullopt, columns, values);
}

// As UpdateRecord, limited further to the row with this id.
bool LocalTable::UpdateRecordAt(qint64 rowId, int keyField, qint64 key,
                                const std::vector<int> &columns,
                                const std::vector<LocalRawValue> &values)
{
    return UpdateFields(keyField, key, rowId, columns, values);
}

// Updates the listed columns of the records matched by key (and by row id when given), taking each
// column's value from its position in a full-record `values`. Returns true for an empty column
// list without writing, and false when no row matched. Example: columns {3, 5} with a row id gives
// UPDATE <table> SET <f3> = ?1, <f5> = ?2 WHERE <key> = ?3 AND rowid = ?4.
bool LocalTable::UpdateFields(int keyField, qint64 key, std::optional<qint64> rowId,
                              const std::vector<int> &columns,
                              const std::vector<LocalRawValue> &values)
{
    RequireOpen();
    if (schema_->readOnly) {
        throw LocalDbError("Cannot modify a read-only dataset");
    }
    if (values.size() != fields_.size() || keyField < 0 || keyField >= FieldCount()) {
        throw LocalDbError("A record of table " + tableName_.toStdString() + " takes " +
                           std::to_string(fields_.size()) + " values");
    }
    if (columns.empty()) {
        return true;
    }
    // The open edit and held-back posts are written first, so none of them overwrites this update
    // later and the buffer is not in use when it is read again below.
    CheckBrowseMode();
    db_->FlushPendingPosts();
    UpdateSql *known = nullptr;
    const bool atRow = rowId.has_value();
    for (UpdateSql &each : updateSqls_) {
        if (each.keyField == keyField && each.atRow == atRow && each.columns == columns) {
            known = &each;
            break;
        }
    }
    if (!known) {
        UpdateSql made{keyField, columns, "UPDATE " + schema_->sqlName + " SET "};
        made.atRow = atRow;
        for (size_t i = 0; i < columns.size(); ++i) {
            const int column = columns[i];
            if (column < 0 || column >= FieldCount()) {
                throw LocalDbError("Field index " + std::to_string(column) + " out of range");
            }
            made.sql += (i == 0 ? "" : ", ") +
                        LocalQuoteName(fields_[static_cast<size_t>(column)].name) + " = ?" +
                        QByteArray::number(static_cast<qsizetype>(i) + 1);
        }
        made.sql += " WHERE " + LocalQuoteName(fields_[static_cast<size_t>(keyField)].name) +
                    " = ?" + QByteArray::number(static_cast<qsizetype>(columns.size()) + 1);
        // One row by its id: SQLite writes it in one pass, without first
        // gathering the rows the key's index finds.
        if (atRow) {
            made.sql +=
                " AND rowid = ?" + QByteArray::number(static_cast<qsizetype>(columns.size()) + 2);
        }
        // Clearing drops only the entries kept here; nothing is released from the database's
        // cache.
        if (updateSqls_.size() >= 32) {
            updateSqls_.clear(); // a few field lists are usual; never an endless one
        }
        updateSqls_.push_back(std::move(made));
        known = &updateSqls_.back();
    }
    // Kept prepared by the database: a set writes the same fields of many
    // records.
    if (!known->statement) {
        known->statement = &db_->CachedStatement(known->sql);
    }
    LocalStatement &update = *known->statement;
    // Reset first, clearing the state left by the last step.
    update.Reset();
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto column = static_cast<size_t>(columns[i]);
        BindRaw(update, static_cast<int>(i) + 1, column, values[column]);
    }
    update.BindValue(static_cast<int>(columns.size()) + 1, key);
    if (atRow) {
        update.BindValue(static_cast<int>(columns.size()) + 2, *rowId);
    }
    // The borrowed bytes left bound are never read: every field is bound
    // again before the next step.
    update.Step();
    update.Reset();
    // sqlite3_changes counts the rows the connection's last statement changed; zero means the key
    // (and row id) matched no row.
    if (sqlite3_changes(db_->Handle()) == 0) {
        return false;
    }
    // When the current record has the key just written, its buffer is read again so it shows the
    // new values. If that row can no longer be read, the buffer becomes all nulls. A buffer not
    // sized for the fields counts as having a null key and is left alone. The key field is
    // compared as an integer.
    const QVariant &current =
        current_.size() == fields_.size() ? current_[static_cast<size_t>(keyField)] : QVariant();
    if (rowId_ != 0 && !current.isNull() && current.toLongLong() == key &&
        !ReadRow(rowId_, current_)) {
        current_.assign(fields_.size(), QVariant());
    }
    return true;
}

// Drops the open edit. Insert brings back the record saved by Append and its row id, and Edit
// moves each field's pre-edit value back from undo_. In Browse it does nothing. It never touches a
// held-back post or fires signals.
void LocalTable::Cancel()
{
    if (state_ == LocalDataSetState::Insert) {
        current_ = std::move(saved_);
        saved_.clear();
        rowId_ = savedRowId_;
        // saved_ may not fit the fields, such as when Append ran with no record laid out; the
        // buffer then becomes all nulls.
        if (current_.size() != fields_.size()) {
            current_.assign(fields_.size(), QVariant());
        }
    } else if (state_ == LocalDataSetState::Edit) {
        for (auto &[field, old] : undo_) {
            current_[static_cast<size_t>(field)] = std::move(old);
        }
    } else {
        return;
    }
    undo_.clear();
    state_ = LocalDataSetState::Browse;
    modified_ = false;
}

// Writes this cursor's held-back post, if any. The flag is cleared and the database forgets the
// cursor before the write, so a write that throws is not tried again by a later Flush.
void LocalTable::Flush()
{
    if (!pending_) {
        return;
    }
    pending_ = false;
    db_->ForgetPendingPoster(this);
    // While the record is being edited again, its posted values are the saved ones.
    const qint64 written = state_ == LocalDataSetState::Edit
                               ? WriteRecord(pendingRowId_, pendingChanged_, PostedValues())
                               : WriteRecord(pendingRowId_, pendingChanged_, current_);
    // A held-back insert gets its row id only now, and the cursor's record takes it.
    if (pendingRowId_ == 0) {
        rowId_ = written;
    }
}

// Switching off writes the held-back post first, so none is left once posts go straight out;
// switching on writes nothing.
void LocalTable::SetDeferredPost(bool on)
{
    if (!on) {
        Flush();
    }
    deferredPost_ = on;
}

void LocalTable::BindField(LocalStatement &statement, int position, int field,
                           const QVariant &value)
{
    // A record holds only null, qint64, double or non-empty bytes (see
    // LocalDataSet::Value): those bind straight from the variant's storage,
    // anything else the general way. `value` lives in the caller's record
    // until the statement is reset, so bytes are not copied.
    const bool blob = fields_[static_cast<size_t>(field)].type == LocalFieldType::Blob;
    sqlite3_stmt *handle = statement.Handle();
    int rc = SQLITE_OK;
    if (!value.isValid()) {
        rc = sqlite3_bind_null(handle, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(handle, position,
                                    *static_cast<const qint64 *>(value.constData()));
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(handle, position,
                                     *static_cast<const double *>(value.constData()));
            break;
        case QMetaType::QByteArray: {
            const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
            if (bytes.isEmpty()) {
                statement.BindStored(position, value, blob);
                return;
            }
            const int size = static_cast<int>(bytes.size());
            rc = blob ? sqlite3_bind_blob(handle, position, bytes.constData(), size, SQLITE_STATIC)
                      : sqlite3_bind_text(handle, position, bytes.constData(), size, SQLITE_STATIC);
            break;
        }
        default:
            statement.BindStored(position, value, blob);
            return;
        }
    }
    if (rc != SQLITE_OK) {
        throw LocalDbError(sqlite3_errstr(rc));
    }
}

// Writes a record by row id. Row id 0 inserts every field (the mask is not read) and returns the
// new row id. Any other id runs an UPDATE of the masked fields by row id and returns that same id.
// Example: mask {false, true, false, true} gives SET <f1> = ?1, <f3> = ?2 WHERE rowid = ?3. Each
// mask makes its own SQL text, prepared through the database's cache.
qint64 LocalTable::WriteRecord(qint64 rowId, const std::vector<bool> &mask,
                               const std::vector<QVariant> &values)
{
    if (rowId == 0) {
        // Kept at hand: a set of new records runs it once per record.
        if (!insert_) {
            insert_ = &db_->CachedStatement(insertSql_);
        }
        LocalStatement &insert = *insert_;
        insert.Reset();
        for (size_t i = 0; i < fields_.size(); ++i) {
            BindField(insert, static_cast<int>(i) + 1, static_cast<int>(i), values[i]);
        }
        insert.Step();
        insert.Reset();
        return sqlite3_last_insert_rowid(db_->Handle());
    }
    QByteArray sets;
    std::vector<int> written;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (mask[i]) {
            written.push_back(static_cast<int>(i));
            sets += (sets.isEmpty() ? "" : ", ") + LocalQuoteName(fields_[i].name) + " = ?" +
                    QByteArray::number(static_cast<qsizetype>(written.size()));
        }
    }
    // With nothing marked, no statement runs and the row id comes back unchanged.
    if (written.empty()) {
        return rowId;
    }
    LocalStatement &update =
        db_->CachedStatement("UPDATE " + schema_->sqlName + " SET " + sets + " WHERE rowid = ?" +
                             QByteArray::number(static_cast<qsizetype>(written.size()) + 1));
    update.Reset();
    for (size_t i = 0; i < written.size(); ++i) {
        BindField(update, static_cast<int>(i) + 1, written[i],
                  values[static_cast<size_t>(written[i])]);
    }
    update.BindValue(static_cast<int>(written.size()) + 1, rowId);
    update.Step();
    update.Reset();
    // No row changed means the row id is gone from the table; this is raised as an error rather
    // than written as a new record.
    if (sqlite3_changes(db_->Handle()) == 0) {
        throw LocalDbError("Record not found: it was deleted from table " +
                           tableName_.toStdString());
    }
    return rowId;
}

// Deletes the current record; during an insert the new record is only dropped. Otherwise the open
// edit is cancelled, not posted, and held-back posts are written before the delete, this cursor's
// first. EnsureOrder makes order_ current so the row arithmetic below is right.
void LocalTable::Delete()
{
    RequireOpen();
    if (schema_->readOnly) {
        throw LocalDbError("Cannot modify a read-only dataset");
    }
    if (state_ == LocalDataSetState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    Flush();
    db_->FlushPendingPosts();
    EnsureOrder();
    if (rowId_ == 0) {
        throw LocalDbError("Cannot perform this operation on an empty dataset");
    }
    FireBeforeScroll();
    LocalStatement &remove =
        db_->CachedStatement("DELETE FROM " + schema_->sqlName + " WHERE rowid = ?1");
    remove.Bind({rowId_});
    remove.Step();
    remove.Reset();
    // The deleted row leaves order_ only if the current position really holds it.
    if (row_ >= 0 && static_cast<size_t>(row_) < order_.size() &&
        order_[static_cast<size_t>(row_)] == rowId_) {
        order_.erase(order_.begin() + row_);
    }
    // The cursor stays at the same position, which now holds the next record, or moves to the new
    // last one. Example: of 5 rows, deleting row 4 moves to row 3, while deleting row 1 stays at
    // 1. With no rows left the row is -1.
    const int row = std::min(row_, static_cast<int>(order_.size()) - 1);
    rowId_ = 0;
    row_ = -2; // force the reload
    SetCurrentRow(row);
    // bof_ is set at the first row or when empty; eof_ only when no rows are left.
    bof_ = order_.empty() || row == 0;
    eof_ = order_.empty();
    NotifyRowsReset();
    FireAfterScroll();
}

// Deletes every row of the table, open or closed; a closed cursor takes the schema from the
// database. An open cursor drops its edit and its held-back post first. It ends with an empty,
// current order and no record.
void LocalTable::EmptyTable()
{
    ResolveDatabase();
    const auto schema = schema_ ? schema_ : db_->Schema(tableName_);
    if (schema->readOnly) {
        throw LocalDbError("Cannot modify a read-only dataset");
    }
    if (Active()) {
        Cancel();
        // The rows go anyway; a held-back post is dropped, not written.
        pending_ = false;
        db_->ForgetPendingPoster(this);
    }
    // Posts held back by other cursors are written before the delete, so none lands after it.
    db_->FlushPendingPosts();
    LocalStatement &remove = db_->CachedStatement("DELETE FROM " + schema->sqlName);
    remove.Bind({});
    remove.Step();
    remove.Reset();
    // The order is known to be empty, so it is marked current and nothing rebuilds it.
    if (Active()) {
        order_.clear();
        orderStale_ = false;
        rowKnown_ = true;
        rowId_ = 0;
        ResetCursorState();
        NotifyRowsReset();
    }
}

} // namespace platform
