// Prepared statements of the local database: preparing, binding QVariant
// values and reading columns back as QVariant.
#include "platform/local_statement.h"

#include "platform/local_schema.h"

#include <sqlite3.h>

#include <utility>

namespace platform {

// Exactly one statement is accepted: sqlite3_prepare_v2 stops after the first and points `tail` at
// the rest, so "SELECT 1;" passes while "SELECT 1; SELECT 2" is refused.
LocalStatement::LocalStatement(sqlite3 *db, const QByteArray &sql) : db_(db)
{
    sqlite3_stmt *prepared = nullptr;
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &prepared, &tail);
    // The handle takes whatever SQLite returned before any check, so it is finalized even when the
    // constructor throws.
    stmt_.reset(prepared);
    if (rc != SQLITE_OK) {
        throw LocalDbError(sqlite3_errmsg(db));
    }
    // Text of only blanks or comments prepares with SQLITE_OK but yields no statement.
    if (!stmt_) {
        throw LocalDbError("Empty SQL statement");
    }
    // One statement only: whatever follows must be blanks or semicolons.
    for (const char *p = tail; p && *p; ++p) {
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            throw LocalDbError("Only one SQL statement is allowed");
        }
    }
}

LocalStatement::LocalStatement(LocalStatement &&other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::move(other.stmt_))
{}

LocalStatement &LocalStatement::operator=(LocalStatement &&other) noexcept
{
    if (this != &other) {
        stmt_ = std::move(other.stmt_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

// Reset comes first because SQLite refuses new bindings on a statement that is mid-run, and old
// bindings are cleared so none carries over. The count must match exactly: a statement with ?1 and
// ?2 takes two values, and an empty list fits only a statement with none.
void LocalStatement::Bind(const QVariantList &values)
{
    Reset();
    sqlite3_clear_bindings(stmt_.get());
    const int wanted = sqlite3_bind_parameter_count(stmt_.get());
    if (values.size() != wanted) {
        throw LocalDbError("The statement takes " + std::to_string(wanted) + " values, not " +
                           std::to_string(values.size()));
    }
    for (int i = 0; i < values.size(); ++i) {
        BindValue(i + 1, values[i]);
    }
}

// Null variants bind NULL, integer-like types bind as 64-bit integers, floating types bind as
// doubles, and QByteArray binds as text with its bytes unchanged. Anything else binds through its
// string form in UTF-8. SQLITE_TRANSIENT makes SQLite copy the bytes, so the local arrays may go
// when the call returns.
void LocalStatement::BindValue(int position, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt_.get(), position);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt_.get(), position, value.toLongLong());
            break;
        // Values up to 2^63−1 keep their value through the cast to signed.
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc =
                sqlite3_bind_int64(stmt_.get(), position, static_cast<qint64>(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_.get(), position, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_text(stmt_.get(), position, bytes.constData(),
                                   static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray bytes = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_.get(), position, bytes.constData(),
                                   static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) {
        throw LocalDbError(sqlite3_errstr(rc));
    }
}

void LocalStatement::BindInt(int position, qint64 value)
{
    const int rc = sqlite3_bind_int64(stmt_.get(), position, value);
    if (rc != SQLITE_OK) {
        throw LocalDbError(sqlite3_errstr(rc));
    }
}

void LocalStatement::BindBlob(int position, const QByteArray &bytes)
{
    const int rc = bytes.isNull()
                       ? sqlite3_bind_null(stmt_.get(), position)
                       : sqlite3_bind_blob(stmt_.get(), position, bytes.constData(),
                                           static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
        throw LocalDbError(sqlite3_errstr(rc));
    }
}

void LocalStatement::BindStored(int position, const QVariant &value, bool blob)
{
    if (value.isNull() || value.metaType().id() != QMetaType::QByteArray) {
        BindValue(position, value);
        return;
    }
    // The QByteArray inside the variant: its bytes live as long as the variant.
    const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
    const int size = static_cast<int>(bytes.size());
    // With SQLITE_STATIC SQLite keeps only the pointer, so no copy of a large text or blob is made
    // for each bind.
    const int rc =
        blob ? sqlite3_bind_blob(stmt_.get(), position, bytes.constData(), size, SQLITE_STATIC)
             : sqlite3_bind_text(stmt_.get(), position, bytes.constData(), size, SQLITE_STATIC);
    if (rc != SQLITE_OK) {
        throw LocalDbError(sqlite3_errstr(rc));
    }
}

// A row and the end of the rows are the only successes. On an error the message is copied before
// the statement is reset, so the thrown text is the step's own, and the reset leaves the statement
// ready to run again.
bool LocalStatement::Step()
{
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_.get());
    throw LocalDbError(message);
}

void LocalStatement::Reset()
{
    // The return code is not checked: it repeats the error that the last step already threw.
    sqlite3_reset(stmt_.get());
}

int LocalStatement::ColumnCount() const
{
    return sqlite3_column_count(stmt_.get());
}

QByteArray LocalStatement::ColumnName(int column) const
{
    return QByteArray(sqlite3_column_name(stmt_.get(), column));
}

QByteArray LocalStatement::ColumnDeclType(int column) const
{
    return QByteArray(sqlite3_column_decltype(stmt_.get(), column));
}

// SQLite's storage class of the value in the current row picks the type: INTEGER gives qint64,
// REAL gives double, TEXT and BLOB give a QByteArray, and NULL gives an invalid QVariant. The
// bytes are copied, since the pointers SQLite returns stay valid only until the next step or
// reset.
QVariant LocalStatement::Column(int column) const
{
    switch (sqlite3_column_type(stmt_.get(), column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt_.get(), column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_.get(), column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_.get(), column));
        return QVariant(QByteArray(text, sqlite3_column_bytes(stmt_.get(), column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt_.get(), column));
        const int size = sqlite3_column_bytes(stmt_.get(), column);
        // A zero-length blob gives a non-null empty array, which keeps it apart from SQL NULL
        // here; RowColumn in the table cursor still reads it as null.
        return QVariant(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default:
        return QVariant();
    }
}

qint64 LocalStatement::ColumnInt(int column) const
{
    return sqlite3_column_int64(stmt_.get(), column);
}

} // namespace platform
