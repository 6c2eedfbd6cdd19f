#pragma once
// The queue of re-synchronisation requests: records that other clients
// changed and that this client must query again, one query at a time, and
// statements ("UPDATE", "DELETE") to apply to the cache. One global instance,
// `SyncRequests`. Main thread only.

#include "tessaly/common/pointer_lists.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One pending re-synchronisation.
struct TKT_SyncRequest
{
    std::uint32_t SentTick = 0; // tick count in ms when its query was sent
    std::string Table;
    std::string Operation;          // upper case
    std::string Command;            // the re-query or the SQL statement
    std::int32_t RequestNumber = 0; // 0 until its query was sent
    // The cache could not store the records its reply brought (a full disk,
    // a read-only folder): it is kept, and asked again once the wait has
    // passed (SentTick then holds when the reply was refused).
    bool Unstored = false;
    bool WaitingToRetry = false;
};

// Owning list; Clear destroys every request.
using TKT_SyncRequests = AClassesList<TKT_SyncRequest>;

// The index of the first entry after `index` with the same operation and
// command (exact comparison); -1 when there is none, when `index` is out of
// range or when its entry is none. (The queue's own look-up; a free function
// because the global queue is made as the plain list type.)
std::int32_t FindLaterDuplicate(const TKT_SyncRequests &requests, std::int32_t index);

// The tick count in ms that SentTick holds (a monotonic clock, wrapping).
std::uint32_t NUQ_SyncTickCount();

// The query that reads the records of a table again: the table's base query
// and " and ( JUBNETRECORDID='<id>' or ... )" with the ids as integers. Empty
// for no ids or a table that is not read again this way (table names in lower
// case).
std::string NUQ_RequeryText(const std::string &table, const std::vector<std::int32_t> &ids);
// The same for records this client saved or deleted, read again whether or
// not they are published: a customer the user is still creating is left out
// of the customers' re-query text, and its refused save must still be taken
// back.
std::string NUQ_OwnRequeryText(const std::string &table, const std::vector<std::int32_t> &ids);

// At most this many record ids go into one re-query: the server reads the
// conditions as one expression, and SQLite refuses one of 1,000 terms or
// more.
inline constexpr std::size_t NUQ_MAX_REQUERY_IDS = 500;

// The re-queries of the ids in order, NUQ_MAX_REQUERY_IDS (or `perQuery`)
// ids to each (NUQ_RequeryText, NUQ_OwnRequeryText); none where those give
// none.
std::vector<std::string> NUQ_RequeryTexts(const std::string &table,
                                          const std::vector<std::int32_t> &ids,
                                          std::size_t perQuery = NUQ_MAX_REQUERY_IDS);
std::vector<std::string> NUQ_OwnRequeryTexts(const std::string &table,
                                             const std::vector<std::int32_t> &ids,
                                             std::size_t perQuery = NUQ_MAX_REQUERY_IDS);
