// Decoding the server's free-time table (the block of a code-109 reply).
#include "tessaly/link/free_time_table.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

std::int32_t ReadInt32(const std::uint8_t *p)
{
    const std::uint32_t v =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

double ReadDouble(const std::uint8_t *p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Copies `count` little-endian int32 values.
void CopyInt32s(std::int32_t *out, const std::uint8_t *in, std::int64_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof(std::int32_t));
    } else {
        for (std::int64_t i = 0; i < count; ++i)
            out[i] = ReadInt32(in + 4 * i);
    }
}

} // namespace

void OrvDTimeTable::Clear()
{
    SlotStates.reset();
    SlotStaff.reset();
    FirstPairs.reset();
    SecondPairs.reset();
    Days = 0;
    SlotsPerDay = 0;
    StartDate = 0.0;
    SlotCount = 0;
    HeadId = 0;
    AreaId = 0;
}

std::int32_t NUQ_ResetTimeTable(OrvDTimeTable &table, std::int32_t state)
{
    for (std::int32_t i = 0; i < table.SlotCount; ++i) {
        if (table.SlotStaff)
            table.SlotStaff[i] = 0;
        if (table.FirstPairs) {
            table.FirstPairs[2 * i] = 0;
            table.FirstPairs[2 * i + 1] = 0;
        }
        if (table.SecondPairs) {
            table.SecondPairs[2 * i] = 0;
            table.SecondPairs[2 * i + 1] = 0;
        }
        if (table.SlotStates)
            table.SlotStates[i] = state;
    }
    return table.SlotCount;
}

bool NUQ_LoadTimeTable(OrvDTimeTable &table, const std::uint8_t *bytes, std::int32_t length)
{
    table.Clear();
    if (!bytes || length < TimeTableHeadSize)
        return false;
    if (ReadInt32(bytes) < length)
        return false;

    const std::int32_t days = ReadInt32(bytes + 4);
    const std::int32_t slotsPerDay = ReadInt32(bytes + 8);
    const bool cellsOnly = ReadInt32(bytes + 12) != 0;
    const std::int32_t headId = ReadInt32(bytes + 16);
    const std::int32_t areaId = ReadInt32(bytes + 20);
    const double start = ReadDouble(bytes + 24);

    if (!std::isfinite(start) || days < 1)
        return false;
    // The day count the table covers, from the start date's day to the last
    // day's; it equals `days` for every sound reply. Bounded before anything
    // is allocated from it.
    const double first = std::trunc(start);
    const double last = std::trunc(start + static_cast<double>(days) - 1.0);
    const double spanned = last - first + 1.0;
    if (!(spanned >= 1.0 && spanned <= TimeTableMaxDays))
        return false;

    table.StartDate = start;
    table.Days = static_cast<std::int32_t>(spanned);
    table.SlotsPerDay = TimeTableSlotsPerDay;
    table.SlotCount = table.Days * TimeTableSlotsPerDay;
    const std::size_t slots = static_cast<std::size_t>(table.SlotCount);
    table.SlotStaff = std::make_unique_for_overwrite<std::int32_t[]>(slots);
    if (!cellsOnly) {
        table.SlotStates = std::make_unique_for_overwrite<std::int32_t[]>(slots);
        table.FirstPairs = std::make_unique_for_overwrite<std::int32_t[]>(2 * slots);
        table.SecondPairs = std::make_unique_for_overwrite<std::int32_t[]>(2 * slots);
    }
    table.HeadId = headId;
    table.AreaId = areaId;

    // Each array in turn, as long as the block holds it; 64-bit arithmetic.
    const std::int64_t count = table.SlotCount;
    std::int64_t offset = TimeTableHeadSize;
    auto fits = [&](std::int64_t size) {
        return static_cast<std::int64_t>(length) - offset >= size;
    };
    // A table the block does not fill whole starts from the reset state;
    // a whole one is written over completely.
    const bool sound = days == table.Days && slotsPerDay == TimeTableSlotsPerDay;
    if (!sound || !fits(count * (cellsOnly ? 4 : 24)))
        NUQ_ResetTimeTable(table, 2);
    if (!sound)
        return false;

    if (!fits(count * 4))
        return false;
    CopyInt32s(table.SlotStaff.get(), bytes + offset, count);
    offset += count * 4;
    if (cellsOnly)
        return true;

    if (!fits(count * 4))
        return false;
    CopyInt32s(table.SlotStates.get(), bytes + offset, count);
    offset += count * 4;
    if (!fits(count * 8))
        return false;
    CopyInt32s(table.FirstPairs.get(), bytes + offset, 2 * count);
    offset += count * 8;
    if (!fits(count * 8))
        return false;
    CopyInt32s(table.SecondPairs.get(), bytes + offset, 2 * count);
    return true;
}
