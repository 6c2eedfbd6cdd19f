#pragma once
// Sorting a cursor's rows in the client in the order SQLite gives for
// "ORDER BY key1 [COLLATE NOCASE] [DESC], …, rowid": a filtered cursor reads
// each passing row's id with its key fields in one pass of the table and
// sorts them here, which is several times faster than SQLite's sorter.
//
// SQLite's rules are kept: null before numbers (integers and reals compared
// by value), numbers before texts, texts before blobs; texts by bytes, or
// with NOCASE after folding ASCII letters, a text that is the start of
// another first; blobs by bytes; DESC reverses the keys, never the row id.

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class LocalStatement;

// Steps `statement` (column 0 the row id, columns 1 … `keys` the key fields)
// to its end and puts the row ids into `rows` in that order. False, with
// `rows` unspecified, when a text key holds a zero byte (where SQLite's
// NOCASE comparison stops early): the caller lets SQLite sort then. Throws
// LocalDbError as stepping does.
bool LocalSortRows(LocalStatement &statement, int keys, bool noCase, bool descending,
                   std::vector<qint64> &rows);

// Rows in the order of LocalSortRows, kept with their keys, so that rows
// read later are sorted alone and merged in: a list that only grew costs
// the sort of its new rows, not of all of them again.
class LocalSortedRows
{
public:
    LocalSortedRows(int keys, bool noCase, bool descending);
    ~LocalSortedRows();
    LocalSortedRows(const LocalSortedRows &) = delete;
    LocalSortedRows &operator=(const LocalSortedRows &) = delete;

    // Steps `statement` (as for LocalSortRows) to its end and merges its
    // rows into the kept ones; `expected` rows are made room for. False as
    // for LocalSortRows, and the object is of no further use then. Throws
    // LocalDbError as stepping does.
    bool Add(LocalStatement &statement, std::size_t expected = 0);
    // The kept rows' ids in order.
    void Ids(std::vector<qint64> &rows) const;

private:
    struct Keys;
    std::unique_ptr<Keys> keys_;
};

} // namespace platform
