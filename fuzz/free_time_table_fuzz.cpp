// The free-time reply block. Whatever its head says, the table's sizes agree
// with each other, the arrays it copied hold exactly the block's bytes at
// their offsets (never anything beyond the block), and the slots it did not
// copy stay reset: no staff, state 2. Taken over from a reply instead of
// copied, the block gives the very same table.
#include "fuzz_check.h"

#include "tessaly/link/free_time_table.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

std::int32_t At(const std::uint8_t *data, std::int64_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | data[offset + i];
    return static_cast<std::int32_t>(v);
}

// True when `count` values at `offset` all fit in `size` bytes and equal the
// array; an array that did not fit must be all `fill`.
void CheckArray(const std::int32_t *values, std::int64_t count, const std::uint8_t *data,
                std::int64_t size, std::int64_t offset, bool copied, std::int32_t fill)
{
    if (copied)
        FUZZ_CHECK(offset + 4 * count <= size, "a copied array lies inside the block");
    for (std::int64_t i = 0; i < count; ++i) {
        if (copied)
            FUZZ_CHECK(values[i] == At(data, offset + 4 * i),
                       "a copied array holds the block's bytes at its offset");
        else
            FUZZ_CHECK(values[i] == fill, "an array that was not copied stays reset");
    }
}

// Taking the block over from a reply gives the very table that copying it
// gives.
void CheckTaken(const OrvDTimeTable &loaded, bool ok, const std::uint8_t *data, std::int32_t length)
{
    NetBytes reply(4);
    reply.insert(reply.end(), data, data + length);
    OrvDTimeTable taken;
    FUZZ_CHECK(NUQ_TakeTimeTable(taken, reply, 4, length) == ok,
               "taking a block succeeds as copying it does");
    FUZZ_CHECK(taken.Days == loaded.Days && taken.SlotCount == loaded.SlotCount &&
                   taken.SlotsPerDay == loaded.SlotsPerDay && taken.HeadId == loaded.HeadId &&
                   taken.AreaId == loaded.AreaId &&
                   std::memcmp(&taken.StartDate, &loaded.StartDate, sizeof(double)) == 0,
               "a taken table has the head of a copied one");
    const auto same = [](const TimeTableCells &a, const TimeTableCells &b, std::int64_t n) {
        if (!a || !b)
            return !a && !b;
        return std::memcmp(a.get(), b.get(), static_cast<std::size_t>(n) * 4) == 0;
    };
    const std::int64_t n = loaded.SlotCount;
    FUZZ_CHECK(same(taken.SlotStaff, loaded.SlotStaff, n) &&
                   same(taken.SlotStates, loaded.SlotStates, n) &&
                   same(taken.FirstPairs, loaded.FirstPairs, 2 * n) &&
                   same(taken.SecondPairs, loaded.SecondPairs, 2 * n),
               "a taken table holds the cells of a copied one");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;
    const auto length = static_cast<std::int32_t>(size);
    OrvDTimeTable table;
    const bool loaded = NUQ_LoadTimeTable(table, data, length);
    CheckTaken(table, loaded, data, length);

    FUZZ_CHECK(table.SlotCount == table.Days * table.SlotsPerDay,
               "the slot count is days times slots per day");
    FUZZ_CHECK(table.Days >= 0 && table.Days <= TimeTableMaxDays, "the day count is bounded");
    if (table.SlotCount == 0) {
        FUZZ_CHECK(!loaded && !table.SlotStaff && !table.SlotStates && !table.FirstPairs &&
                       !table.SecondPairs,
                   "a table without slots did not load and holds no arrays");
        return 0;
    }
    FUZZ_CHECK(table.SlotsPerDay == TimeTableSlotsPerDay && table.SlotStaff,
               "a table with slots has 60 a day and its staff cells");
    const bool cellsOnly = At(data, 12) != 0;
    FUZZ_CHECK(cellsOnly == !table.SlotStates && !table.SlotStates == !table.FirstPairs &&
                   !table.FirstPairs == !table.SecondPairs,
               "the flag decides whether states and pairs exist");
    FUZZ_CHECK(table.AreaId == At(data, 20) && table.HeadId == At(data, 16),
               "the ids come from the head");

    const std::int64_t count = table.SlotCount;
    const std::int64_t bytes = length;
    const bool headFits = At(data, 4) == table.Days && At(data, 8) == TimeTableSlotsPerDay;
    std::int64_t offset = TimeTableHeadSize;
    bool copying = headFits;
    const auto next = [&](std::int64_t valueCount) {
        copying = copying && offset + 4 * valueCount <= bytes;
        return copying;
    };
    const bool staff = next(count);
    CheckArray(table.SlotStaff.get(), count, data, bytes, offset, staff, 0);
    offset += 4 * count;
    if (cellsOnly) {
        FUZZ_CHECK(loaded == staff, "a cells-only table loads when its cells fit");
        return 0;
    }
    const bool states = next(count);
    CheckArray(table.SlotStates.get(), count, data, bytes, offset, states, 2);
    offset += 4 * count;
    const bool first = next(2 * count);
    CheckArray(table.FirstPairs.get(), 2 * count, data, bytes, offset, first, 0);
    offset += 8 * count;
    const bool second = next(2 * count);
    CheckArray(table.SecondPairs.get(), 2 * count, data, bytes, offset, second, 0);
    FUZZ_CHECK(loaded == second, "a table loads when all four arrays fit");
    return 0;
}
