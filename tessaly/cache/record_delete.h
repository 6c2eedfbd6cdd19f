#pragma once
// Deleting cached records: the delete commands sent to the server and the
// local delete of the same records. Main thread only; nothing throws.

#include <cstdint>
#include <string>
#include <vector>

class TABook;

// At most this many conditions go into one delete command: other clients
// run the server's DELETE notice on SQLite, which refuses an expression of
// 1,000 terms or more.
inline constexpr int NUQ_MAX_DELETE_CONDITIONS = 500;

// The record ids (value slot 0) of the book that are not 0, in book order.
std::vector<std::int32_t> NUQ_BookRecordIds(const TABook &book);

// The delete commands for the records: "delete from <table> where
// JUBNETRECORDID='<id>' or JUBNETRECORDID='<id>' ...", at most
// `perCommand` conditions each, ids 0 left out, in order. None for no ids or
// a table name that is not a plain name.
std::vector<std::string> NUQ_DeleteCommandTexts(const std::string &table,
                                                const std::vector<std::int32_t> &ids,
                                                int perCommand = NUQ_MAX_DELETE_CONDITIONS);

// Deletes the records of the cache table by their ids, each bound to one
// prepared statement, in one transaction: all of them or, on failure,
// none. False for an unknown table or a failure.
bool NUQ_DeleteLocalRecords(const std::string &table, const std::vector<std::int32_t> &ids);
