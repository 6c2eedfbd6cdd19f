#pragma once
// Reading rows of a cached table for many records in rising record id order
// with one statement that walks the table's rows by id: a record close to
// the one before is reached by stepping along the rows, a farther one by a
// look-up. A selection of neighbouring records costs a step each instead of
// a look-up each. Main thread only.

#include <QByteArray>

#include <cstdint>

namespace platform {
class LocalDatabase;
class LocalStatement;
} // namespace platform

class TIdOrderWalk
{
public:
    // `columns` is the select list; its first column is the record id.
    TIdOrderWalk(platform::LocalDatabase &db, const QByteArray &table, const QByteArray &columns);
    ~TIdOrderWalk();
    TIdOrderWalk(const TIdOrderWalk &) = delete;
    TIdOrderWalk &operator=(const TIdOrderWalk &) = delete;

    // Moves to the first row of the record; each id asked must be above the
    // one asked before. False when the table holds no row of it. Throws
    // platform::LocalDbError, or std::runtime_error at a record id that is
    // not an integer (the walk cannot tell where its row belongs).
    bool MoveTo(std::int64_t id);
    // The row MoveTo found.
    const platform::LocalStatement &Row() const { return Walk; }
    // Steps past the row MoveTo found: false when the next row is of the same
    // record. Where a unique index on the record id leaves no second row,
    // nothing is stepped. Throws as MoveTo.
    bool LeaveRecord();

private:
    void Step();
    platform::LocalStatement &Walk;
    bool Unique = false;
    bool Positioned = false;
    bool OnRow = false;
    std::int64_t RowId = 0;
};
