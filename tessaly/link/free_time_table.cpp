// Decoding the server's free-time table (the block of a code-109 reply).
#include "tessaly/link/free_time_table.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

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
    NUQ_GiveBackNetBytes(Reply); // the next reply is read into its memory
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

namespace {

// The head of a reply block, checked.
struct TableHead
{
    std::int32_t Days = 0;        // as sent
    std::int32_t SlotsPerDay = 0; // as sent
    bool CellsOnly = false;
    std::int32_t HeadId = 0;
    std::int32_t AreaId = 0;
    double Start = 0.0;
    std::int32_t Spanned = 0; // the days the table covers

    // Whether the block describes the table it fills: else the cells are not
    // taken.
    bool Sound() const { return Days == Spanned && SlotsPerDay == TimeTableSlotsPerDay; }
    std::int64_t Slots() const { return std::int64_t{Spanned} * TimeTableSlotsPerDay; }
    // The bytes of the cells a sound table needs.
    std::int64_t CellBytes() const { return Slots() * (CellsOnly ? 4 : 24); }
};

// False when the block has no usable head.
bool ReadHead(const std::uint8_t *bytes, std::int32_t length, TableHead &head)
{
    if (!bytes || length < TimeTableHeadSize)
        return false;
    if (ReadInt32(bytes) < length)
        return false;

    head.Days = ReadInt32(bytes + 4);
    head.SlotsPerDay = ReadInt32(bytes + 8);
    head.CellsOnly = ReadInt32(bytes + 12) != 0;
    head.HeadId = ReadInt32(bytes + 16);
    head.AreaId = ReadInt32(bytes + 20);
    head.Start = ReadDouble(bytes + 24);

    if (!std::isfinite(head.Start) || head.Days < 1)
        return false;
    // The day count the table covers, from the start date's day to the last
    // day's; it equals `days` for every sound reply. Bounded before anything
    // is allocated from it.
    const double first = std::trunc(head.Start);
    const double last = std::trunc(head.Start + static_cast<double>(head.Days) - 1.0);
    const double spanned = last - first + 1.0;
    if (!(spanned >= 1.0 && spanned <= TimeTableMaxDays))
        return false;
    head.Spanned = static_cast<std::int32_t>(spanned);
    return true;
}

void SetHead(OrvDTimeTable &table, const TableHead &head)
{
    table.StartDate = head.Start;
    table.Days = head.Spanned;
    table.SlotsPerDay = TimeTableSlotsPerDay;
    table.SlotCount = head.Spanned * TimeTableSlotsPerDay;
    table.HeadId = head.HeadId;
    table.AreaId = head.AreaId;
}

} // namespace

bool NUQ_LoadTimeTable(OrvDTimeTable &table, const std::uint8_t *bytes, std::int32_t length)
{
    table.Clear();
    TableHead head;
    if (!ReadHead(bytes, length, head))
        return false;

    SetHead(table, head);
    const std::size_t slots = static_cast<std::size_t>(table.SlotCount);
    table.SlotStaff = std::make_unique_for_overwrite<std::int32_t[]>(slots);
    if (!head.CellsOnly) {
        table.SlotStates = std::make_unique_for_overwrite<std::int32_t[]>(slots);
        table.FirstPairs = std::make_unique_for_overwrite<std::int32_t[]>(2 * slots);
        table.SecondPairs = std::make_unique_for_overwrite<std::int32_t[]>(2 * slots);
    }

    // Each array in turn, as long as the block holds it; 64-bit arithmetic.
    const std::int64_t count = table.SlotCount;
    std::int64_t offset = TimeTableHeadSize;
    auto fits = [&](std::int64_t size) {
        return static_cast<std::int64_t>(length) - offset >= size;
    };
    // A table the block does not fill whole starts from the reset state;
    // a whole one is written over completely.
    if (!head.Sound() || !fits(head.CellBytes()))
        NUQ_ResetTimeTable(table, 2);
    if (!head.Sound())
        return false;

    if (!fits(count * 4))
        return false;
    CopyInt32s(table.SlotStaff.get(), bytes + offset, count);
    offset += count * 4;
    if (head.CellsOnly)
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

bool NUQ_TakeTimeTable(OrvDTimeTable &table, NetBytes &reply, std::size_t offset,
                       std::int32_t length)
{
    if (offset > reply.size() || length < 0 ||
        static_cast<std::size_t>(length) > reply.size() - offset)
        return NUQ_LoadTimeTable(table, nullptr, 0);
    const std::uint8_t *bytes = reply.data() + offset;
    TableHead head;
    // The cells are used where they lie only when they are the machine's own
    // int32 values, whole, and aligned for them.
    const std::uint8_t *cells = bytes + TimeTableHeadSize;
    const bool inPlace = std::endian::native == std::endian::little &&
                         ReadHead(bytes, length, head) && head.Sound() &&
                         length - TimeTableHeadSize >= head.CellBytes() &&
                         reinterpret_cast<std::uintptr_t>(cells) % alignof(std::int32_t) == 0;
    if (!inPlace)
        return NUQ_LoadTimeTable(table, bytes, length);

    table.Clear();
    SetHead(table, head);
    // Moving the vector keeps its bytes where they are.
    table.Reply = std::move(reply);
    auto *first = reinterpret_cast<std::int32_t *>(table.Reply.data() + offset + TimeTableHeadSize);
    const std::int64_t count = table.SlotCount;
    const auto borrowed = [](std::int32_t *at) {
        return TimeTableCells(at, TimeTableCellsRelease(false));
    };
    table.SlotStaff = borrowed(first);
    if (!head.CellsOnly) {
        table.SlotStates = borrowed(first + count);
        table.FirstPairs = borrowed(first + 2 * count);
        table.SecondPairs = borrowed(first + 4 * count);
    }
    return true;
}
