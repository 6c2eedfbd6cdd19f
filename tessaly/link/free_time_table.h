#pragma once
// The free-time table of a day range as the server computes it: one cell per
// day and quarter hour from 06:00 (60 a day), each with the id of a staff
// member free at that time (0 none) and a slot state. Filled from the server's
// free-time reply (code 109) and read by the time table window and the
// optimisation dialog. Main thread only.

#include "tessaly/link/net_bytes.h"

#include <cstdint>
#include <memory>

// Frees a table array the table allocated itself; an array that lies in the
// reply bytes the table keeps (OrvDTimeTable::Reply) is left to them.
struct TimeTableCellsRelease
{
    TimeTableCellsRelease() = default;
    // Arrays made with std::make_unique are the table's own.
    TimeTableCellsRelease(std::default_delete<std::int32_t[]>) {}
    explicit TimeTableCellsRelease(bool owned) : Owned(owned) {}
    void operator()(std::int32_t *cells) const
    {
        if (Owned)
            delete[] cells;
    }
    bool Owned = true;
};
using TimeTableCells = std::unique_ptr<std::int32_t[], TimeTableCellsRelease>;

struct OrvDTimeTable
{
    // The reply the arrays below lie in when the table took it over whole
    // instead of copying it (NUQ_TakeTimeTable); empty otherwise.
    NetBytes Reply;
    // One entry per slot each, or none; all of SlotCount entries.
    TimeTableCells SlotStates; // 2 after a reset
    TimeTableCells SlotStaff;  // staff id free at the slot, 0 none
    // Two int32 values per slot; kept as the server sent them, never read.
    TimeTableCells FirstPairs;
    TimeTableCells SecondPairs;
    std::int32_t Days = 0;
    std::int32_t SlotsPerDay = 0; // 60 once loaded
    double StartDate = 0.0;       // day 0 of the table, days since 1899-12-30
    std::int32_t SlotCount = 0;   // Days * SlotsPerDay
    std::int32_t HeadId = 0;      // the reply's id, kept and not read
    std::int32_t AreaId = 0;      // the served area the table was computed for

    // Frees the arrays and zeroes every field.
    void Clear();
};

// The quarter hours of a day from 06:00.
inline constexpr std::int32_t TimeTableSlotsPerDay = 60;
// The head of a free-time reply before its cells.
inline constexpr std::int32_t TimeTableHeadSize = 32;
// The most days a reply may cover: a year and more of planning, far beyond any
// request the client makes, and small enough that no size computed from it can
// overflow or ask for an absurd allocation.
inline constexpr std::int32_t TimeTableMaxDays = 3660;

// Decodes a free-time reply block into `table`. Every size is checked against
// the block before anything is allocated; false when the block does not fit
// (the table is then empty, or reset to no staff and state 2 when the head was
// sound but the cells are not). The caller keeps the bytes.
bool NUQ_LoadTimeTable(OrvDTimeTable &table, const std::uint8_t *bytes, std::int32_t length);

// The same for a block of `length` bytes at `offset` in a reply the caller
// gives up: a whole table is not copied, the table keeps the reply and its
// arrays lie in it; any other block is loaded as NUQ_LoadTimeTable does (the
// reply is then left as it was).
bool NUQ_TakeTimeTable(OrvDTimeTable &table, NetBytes &reply, std::size_t offset,
                       std::int32_t length);

// Sets every slot to no staff, pairs (0, 0) and the given state, in the arrays
// that exist; returns the table's SlotCount.
std::int32_t NUQ_ResetTimeTable(OrvDTimeTable &table, std::int32_t state);

// What a dialog that receives free-time tables offers: the table the next
// free-time reply goes into (the time table window and the optimisation
// dialog implement it). The reply goes to the top dialog only.
class NUQ_TimeTableReceiver
{
public:
    virtual ~NUQ_TimeTableReceiver() = default;
    virtual OrvDTimeTable &TimeTableTarget() = 0;
};
