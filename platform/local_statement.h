#pragma once
// A prepared statement of the local database that binds and reads QVariant
// values. Failures throw LocalDbError with SQLite's message.

#include "platform/unique_handle.h"

#include <QByteArray>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// A prepared statement, finalized when it goes. Binds QVariant values.
class LocalStatement
{
public:
    LocalStatement() = default;
    LocalStatement(sqlite3 *db, const QByteArray &sql); // throws LocalDbError
    // A moved-from statement holds neither statement nor connection.
    LocalStatement(LocalStatement &&other) noexcept;
    LocalStatement &operator=(LocalStatement &&other) noexcept;

    // Resets the statement and binds the values to ?1, ?2, …
    void Bind(const QVariantList &values);
    // Binds one value (position from 1): QByteArray and QString as text.
    void BindValue(int position, const QVariant &value);
    // Binds an integer (position from 1).
    void BindInt(int position, qint64 value);
    // Binds bytes as a blob (a null array as NULL).
    void BindBlob(int position, const QByteArray &bytes);
    // Binds the bytes of a QByteArray value (text, or blob when `blob`)
    // without copying them: the caller keeps `value` alive and unchanged
    // until the statement has been stepped and reset. Other values bind as
    // BindValue does.
    void BindStored(int position, const QVariant &value, bool blob);
    // Steps once: true when a row is ready, false when done. Throws on error.
    bool Step();
    void Reset();
    int ColumnCount() const;
    QByteArray ColumnName(int column) const;
    // The declared type of a result column taken from a table, empty otherwise.
    QByteArray ColumnDeclType(int column) const;
    // The column's value: null, qint64, double or QByteArray.
    QVariant Column(int column) const;
    qint64 ColumnInt(int column) const;
    sqlite3_stmt *Handle() const { return stmt_.get(); }

private:
    sqlite3 *db_ = nullptr; // not owned
    UniqueStatement stmt_;
};

} // namespace platform
