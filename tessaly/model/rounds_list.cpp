#include "tessaly/model/rounds_list.h"

#include "tessaly/common/global_error.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <exception>
#include <functional>

// The route blob, written by the server, little-endian:
//   0  int32 H, the header bytes after this field (the first segment starts
//           at 4 + H)
//   4  int32 travel time, minutes
//   8  int32 distance, route units
//  12  int32 N, the number of segments (present when the blob holds 16 bytes)
// and each segment at its start s:
//   s + 0   int32 S, the segment bytes after this field
//   s + 4   8 bytes not read
//   s + 12  int32 T, text length
//   s + 16  int32 P, number of points
//   s + 20  T bytes of text, then P times {double longitude, double latitude}
// A segment is valid when T >= 0, P >= 0 and S = 16 + T + 16 * P; the next one
// starts at s + 4 + S either way.
//
// Every value in it comes from the server, so every offset and length is
// worked out in 64 bits and checked against the blob's real length before a
// byte is read.

namespace {

constexpr std::int64_t TimeOffset = 4;
constexpr std::int64_t DistanceOffset = 8;
constexpr std::int64_t SegmentCountOffset = 12;
constexpr std::int32_t ShortestRoute = 12;
// S, 8 unread bytes, T and P: the fixed part of a segment, its size field
// included.
constexpr std::int64_t SegmentFixedBytes = 20;
constexpr std::int64_t PointBytes = 16;

const char *const NoDescription = "Description is not available or time is zero";
// The decoded route's text when no segment is valid; unlike the text of a
// reset buffer it ends with a full stop and a line break.
const char *const NoSegmentDescription = "Description is not available or time is zero.\r\n";

// -0 and 0 compare equal, so they share a key.
double PlainZero(double v)
{
    return v == 0 ? 0.0 : v;
}

// Below this magnitude a longitude or latitude means "no position".
constexpr double NoPositionBelow = 0.1;

// A blob of `length` bytes holds `count` bytes at `offset`.
bool Holds(std::int64_t length, std::int64_t offset, std::int64_t count)
{
    return offset >= 0 && count >= 0 && offset <= length && count <= length - offset;
}

// The caller has checked that the four bytes lie inside.
std::int32_t Int32At(const char *blob, std::int64_t offset)
{
    return qFromLittleEndian<qint32>(blob + offset);
}

double DoubleAt(const char *blob, std::int64_t offset)
{
    return std::bit_cast<double>(qFromLittleEndian<quint64>(blob + offset));
}

// Positions that cannot be drawn (near 0, or not a finite number) are kept as
// "no position".
double Coordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) >= NoPositionBelow ? value : 0.0;
}

} // namespace

void NUQ_MapPointsBuffer::Reset()
{
    Time = -1;
    Distance = -1;
    Description = NoDescription;
    PointCount = 0;
    Points.clear();
    Points.shrink_to_fit();
}

bool NUQ_RoundItem::SetData(std::unique_ptr<char[]> &bytes, std::int32_t length, bool freeOld)
{
    // The leg owns its route outright, so the old one goes whatever `freeOld`
    // says: keeping it would leave nobody to free it.
    Q_UNUSED(freeOld);
    Route.reset();
    RouteLength = 0;
    bool taken = false;
    if (!bytes || length >= ShortestRoute) {
        Route = std::move(bytes);
        RouteLength = Route ? length : 0;
        taken = true;
    }
    DecodeRoute();
    return taken;
}

std::int32_t NUQ_RoundItem::RouteTime() const
{
    return Route && Holds(RouteLength, TimeOffset, 4) ? Int32At(Route.get(), TimeOffset) : -1;
}

std::int32_t NUQ_RoundItem::RouteDistance() const
{
    return Route && Holds(RouteLength, DistanceOffset, 4) ? Int32At(Route.get(), DistanceOffset)
                                                          : -1;
}

void NUQ_RoundItem::DecodeRoute()
{
    Points.Reset();
    // SetData keeps no shorter route; the check also covers a route set by
    // hand.
    if (!Route || RouteLength < ShortestRoute)
        return;
    const char *blob = Route.get();
    const std::int64_t length = RouteLength;
    Points.Time = Int32At(blob, TimeOffset);
    Points.Distance = Int32At(blob, DistanceOffset);

    std::string description;
    std::vector<NUQ_MapPointsBuffer::Point> points;
    if (Holds(length, SegmentCountOffset, 4)) {
        const std::int64_t count = Int32At(blob, SegmentCountOffset);
        std::int64_t start = 4 + static_cast<std::int64_t>(Int32At(blob, 0));
        for (std::int64_t k = 1; k <= count; ++k) {
            if (!Holds(length, start, 4))
                break;
            const std::int64_t size = Int32At(blob, start);
            if (!Holds(length, start + 4, size))
                break;
            // A segment too short for T and P cannot be valid; it is stepped
            // over like any other invalid one.
            if (size >= SegmentFixedBytes - 4) {
                const std::int64_t textLength = Int32At(blob, start + 12);
                const std::int64_t pointCount = Int32At(blob, start + 16);
                if (textLength >= 0 && pointCount >= 0 &&
                    size == SegmentFixedBytes - 4 + textLength + PointBytes * pointCount) {
                    description += std::to_string(k) + ". ";
                    description.append(blob + start + SegmentFixedBytes,
                                       static_cast<std::size_t>(textLength));
                    description += "\r\n";
                    const std::int64_t first = start + SegmentFixedBytes + textLength;
                    for (std::int64_t p = 0; p < pointCount; ++p) {
                        const std::int64_t at = first + PointBytes * p;
                        points.push_back(
                            {Coordinate(DoubleAt(blob, at)), Coordinate(DoubleAt(blob, at + 8))});
                    }
                }
            }
            start += 4 + size;
        }
    }
    Points.Description = description.empty() ? std::string(NoSegmentDescription) : description;
    // At most one point per 16 bytes of a blob whose length is an int32.
    Points.PointCount = static_cast<std::int32_t>(points.size());
    Points.Points = std::move(points);
}

NUQ_RoundItem *NUQ_RoundsList::GetItem(int index) const
{
    return index >= 0 && index < Items.Count() ? Items.Item(index) : nullptr;
}

std::size_t NUQ_RoundsList::PointsHash::operator()(const PointsKey &key) const
{
    std::size_t seed = 0;
    for (double value : key)
        seed = seed * 1000003u ^ std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(value));
    return seed;
}

NUQ_RoundsList::PointsKey NUQ_RoundsList::KeyOf(const NUQ_RoundItem &leg)
{
    return {PlainZero(leg.FromLongitude), PlainZero(leg.FromLatitude), PlainZero(leg.ToLongitude),
            PlainZero(leg.ToLatitude)};
}

bool NUQ_RoundsList::Comparable(const PointsKey &key)
{
    for (double value : key)
        if (std::isnan(value))
            return false;
    return true;
}

void NUQ_RoundsList::IndexLeg(NUQ_RoundItem *leg)
{
    const PointsKey key = KeyOf(*leg);
    if (Comparable(key))
        ByPoints.try_emplace(key, leg);
    IndexId(leg);
}

void NUQ_RoundsList::IndexId(NUQ_RoundItem *leg)
{
    if (SlotsHoldIds) {
        if (IdSlots.empty())
            FirstSlotId = leg->RoundId;
        const std::int64_t slot = std::int64_t{leg->RoundId} - FirstSlotId;
        const auto size = static_cast<std::int64_t>(IdSlots.size());
        if (slot == size) {
            IdSlots.push_back(leg); // the next id, as the list gives them
            return;
        }
        // Ids skipped by deleted legs leave empty slots; past twice the legs
        // (and a margin) the slots would be mostly empty.
        const auto legs = static_cast<std::int64_t>(Items.List().size());
        if (slot >= 0 && slot < 2 * legs + 1024) {
            if (slot > size)
                IdSlots.resize(static_cast<std::size_t>(slot) + 1, nullptr);
            NUQ_RoundItem *&first = IdSlots[static_cast<std::size_t>(slot)];
            if (!first)
                first = leg;
            return;
        }
        SlotsHoldIds = false;
        IdSlots = {};
        // The legs before this one, in their order, keep the first of
        // each id.
        ById.reserve(Items.List().size());
        for (void *entry : Items.List()) {
            if (entry == leg)
                break;
            auto *before = static_cast<NUQ_RoundItem *>(entry);
            ById.try_emplace(before->RoundId, before);
        }
    }
    ById.try_emplace(leg->RoundId, leg);
}

void NUQ_RoundsList::Reindex()
{
    ByPoints.clear();
    IdSlots.clear();
    SlotsHoldIds = true;
    ById.clear();
    ByPoints.reserve(Items.List().size());
    IdSlots.reserve(Items.List().size());
    for (int i = 0; i < Items.Count(); ++i)
        IndexLeg(Items.Item(i));
}

void NUQ_RoundsList::AddRound(NUQ_RoundItem *leg)
{
    if (!leg)
        return;
    if (++LastRoundId == 0)
        ++LastRoundId;
    leg->RoundId = LastRoundId;
    ++EditCount;
    Items.Add(leg);
    IndexLeg(leg);
}

int NUQ_RoundsList::IndexOfRoundId(std::int32_t id) const
{
    const NUQ_RoundItem *leg = FindRoundId(id);
    return leg ? Items.IndexOf(leg) : -1;
}

NUQ_RoundItem *NUQ_RoundsList::FindRoundId(std::int32_t id) const
{
    if (SlotsHoldIds) {
        const std::int64_t slot = std::int64_t{id} - FirstSlotId;
        return slot >= 0 && slot < static_cast<std::int64_t>(IdSlots.size())
                   ? IdSlots[static_cast<std::size_t>(slot)]
                   : nullptr;
    }
    const auto found = ById.find(id);
    return found != ById.end() ? found->second : nullptr;
}

void NUQ_RoundsList::DeleteRound(int index)
{
    if (index < 0 || index >= Items.Count())
        return;
    ++EditCount;
    Items.Delete(index);
    Reindex();
}

void NUQ_RoundsList::Clear()
{
    ++EditCount;
    Items.Clear();
    ByPoints.clear();
    IdSlots.clear();
    SlotsHoldIds = true;
    ById.clear();
}

void NUQ_RoundsList::Reserve(std::size_t legs)
{
    Items.List().reserve(legs);
    ByPoints.reserve(legs);
    if (SlotsHoldIds)
        IdSlots.reserve(legs);
    else
        ById.reserve(legs);
}

void NUQ_RoundsList::PackRounds()
{
    // A leg that has a twin anywhere in the list is deleted and the scan
    // starts again from the first leg. Deleting makes no new twins, so the
    // legs before the deleted one still have none and the scan can go on at
    // the same index: the same legs go, in the same order, and of every group
    // of twins the last one stays. Counting the legs of each four points
    // makes that one pass.
    try {
        std::unordered_map<PointsKey, int, PointsHash> counts;
        counts.reserve(Items.List().size());
        for (int i = 0; i < Items.Count(); ++i) {
            const PointsKey key = KeyOf(*Items.Item(i));
            if (Comparable(key))
                ++counts[key];
        }
        std::vector<void *> kept;
        kept.reserve(Items.List().size());
        for (void *entry : Items.List()) {
            auto *leg = static_cast<NUQ_RoundItem *>(entry);
            const PointsKey key = KeyOf(*leg);
            auto found = Comparable(key) ? counts.find(key) : counts.end();
            if (found != counts.end() && found->second > 1) {
                --found->second;
                ++EditCount;
                delete leg;
            } else {
                kept.push_back(leg);
            }
        }
        Items.List() = std::move(kept);
    } catch (const std::exception &) {
        AReportCaught("NUQ_RoundsList::PackRounds");
    }
    Reindex();
}

NUQ_RoundItem *NUQ_RoundsList::FindRoundItemByPoint(const double *from, const double *to) const
{
    if (!from || !to)
        return nullptr;
    try {
        const PointsKey key{PlainZero(from[0]), PlainZero(from[1]), PlainZero(to[0]),
                            PlainZero(to[1])};
        const auto found = ByPoints.find(key);
        return found != ByPoints.end() ? found->second : nullptr;
    } catch (const std::exception &) {
        AReportCaught("NUQ_RoundsList::FindRoundItemByPoint");
    }
    return nullptr;
}

NUQ_RoundItem *NUQ_RoundsList::FindOrAddRound(const double *from, const double *to, bool &added)
{
    added = false;
    if (!from || !to)
        return nullptr;
    const PointsKey key{PlainZero(from[0]), PlainZero(from[1]), PlainZero(to[0]), PlainZero(to[1])};
    // A point that equals nothing is never found: such a leg is always new
    // and never indexed by its points.
    NUQ_RoundItem **first = nullptr;
    if (Comparable(key)) {
        const auto [found, inserted] = ByPoints.try_emplace(key, nullptr);
        if (!inserted)
            return found->second;
        first = &found->second;
    }
    auto leg = std::make_unique<NUQ_RoundItem>();
    leg->FromLongitude = from[0];
    leg->FromLatitude = from[1];
    leg->ToLongitude = to[0];
    leg->ToLatitude = to[1];
    // As AddRound, the leg already the first of its points.
    if (++LastRoundId == 0)
        ++LastRoundId;
    leg->RoundId = LastRoundId;
    ++EditCount;
    try {
        Items.Add(leg.get());
    } catch (...) {
        if (first)
            ByPoints.erase(key);
        throw;
    }
    NUQ_RoundItem *owned = leg.release();
    if (first)
        *first = owned;
    IndexId(owned);
    added = true;
    return owned;
}
