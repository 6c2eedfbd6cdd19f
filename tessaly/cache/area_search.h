#pragma once
// Served-area searches in the cache: while the server looks for a record's
// served area, the record's area_id holds -(previous value) - 100, so -99 or
// less; the same formula takes the mark back. Marks are local only.
// Main thread only; nothing throws unless said.

#include <cstdint>
#include <memory>
#include <string>

class NetBufferList;

namespace platform {
class LocalTable;
}

// The mark of an area id, and the area id of a mark.
constexpr std::int64_t NUQ_AreaSearchMark(std::int64_t areaId)
{
    return -areaId - 100;
}
// True while a search for the record is pending.
constexpr bool NUQ_IsAreaSearchPending(std::int64_t areaId)
{
    return areaId < -98;
}

// Marks the edit table's current record as waiting for its served area
// (edit, set, post). False, with nothing changed, when it is pending
// already. Throws platform::LocalDbError when the write fails.
bool NUQ_MarkAreaSearch(platform::LocalTable &table);

// The blocks of a served-area search (message 101) for the edit table's
// current record of `tableName`: record id, country, state, city, address,
// zip ("zip" for disp_order, "zipcode" otherwise), the table name, "area_id",
// then the coordinate fields ("longitude", "latitude" for disp_order;
// "homelon", "homelat", "homelon2", "homelat2" otherwise). A NULL column is
// an empty text (one zero byte). Throws platform::LocalDbError for a missing
// column.
std::unique_ptr<NetBufferList> NUQ_AreaSearchBlocks(const platform::LocalTable &table,
                                                    const std::string &tableName);

// Takes back every mark of the cache table with one UPDATE of the marked
// rows; the number of rows changed, -1 for an unknown table or a failure.
int NUQ_ResetAreaMarks(const std::string &tableName);
// Takes back the mark of one record when it still holds one; the rows
// changed (0 or 1), -1 for an unknown table or a failure.
int NUQ_UndoAreaMark(const std::string &tableName, std::int32_t recordId);
