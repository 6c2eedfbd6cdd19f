#pragma once
// Trips: the drive between two points (an order and the next one of a
// person's day, or a home point and the first or last order), with the route
// the server works out for it. The list keeps the legs that the schedule map,
// the geographic map and the trip descriptions share. Main thread only.

#include "tessaly/common/pointer_lists.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// A decoded route: travel time, distance, the numbered segment texts and the
// route's points.
struct NUQ_MapPointsBuffer
{
    struct Point
    {
        double Longitude = 0;
        double Latitude = 0;
    };

    NUQ_MapPointsBuffer() { Reset(); }
    // Time and distance -1, no points, the "not available" description.
    void Reset();

    std::int32_t Time = -1;     // minutes; -1 without a route
    std::int32_t Distance = -1; // route units (1605 to the mile); -1 without a route
    std::string Description;
    std::int32_t PointCount = 0;
    std::vector<Point> Points;
};

// One leg.
class NUQ_RoundItem
{
public:
    NUQ_RoundItem() = default;
    virtual ~NUQ_RoundItem() = default;
    NUQ_RoundItem(const NUQ_RoundItem &) = delete;
    NUQ_RoundItem &operator=(const NUQ_RoundItem &) = delete;

    // Replaces the route; `length` is the number of bytes in `bytes`. The old
    // route is dropped whatever `freeOld` says, as the leg owns it. Bytes that
    // are none or at least 12 long become the route, owned by the leg, and
    // the result is true; shorter bytes are refused (the leg is left without
    // a route and the caller keeps them). The decoded route is rebuilt
    // either way: every length and offset in the blob is checked against
    // `length`, and a segment that does not lie wholly inside ends it.
    bool SetData(std::unique_ptr<char[]> &bytes, std::int32_t length, bool freeOld);

    std::int32_t GetTime() const { return Points.Time; }
    std::int32_t GetDistance() const { return Points.Distance; }
    const std::string &GetDescription() const { return Points.Description; }
    const NUQ_MapPointsBuffer &GetPoints() const { return Points; }
    // The int32 at offset 4 / 8 of the route; -1 without a route.
    std::int32_t RouteTime() const;
    std::int32_t RouteDistance() const;

    std::unique_ptr<char[]> Route; // the route blob as received, or none
    std::int32_t RouteLength = 0;
    NUQ_MapPointsBuffer Points;
    double FromLongitude = 0;
    double FromLatitude = 0;
    double ToLongitude = 0;
    double ToLatitude = 0;
    // 0 new, -1 requested, -2 a coordinate is 0 (never requested), 1 route
    // received; the views use further values of their own.
    std::int32_t State = 0;
    std::int32_t RoundId = 0; // given by the list, never 0

private:
    void DecodeRoute();
};

// The legs, owned. A refill of the schedule map builds thousands of them, so
// the list keeps two indexes beside its order: the first leg of every four
// coordinates and the leg of every round id. A leg's coordinates must not
// change once it is in the list.
class NUQ_RoundsList
{
public:
    NUQ_RoundsList() = default;
    ~NUQ_RoundsList() { Clear(); }
    NUQ_RoundsList(const NUQ_RoundsList &) = delete;
    NUQ_RoundsList &operator=(const NUQ_RoundsList &) = delete;

    NUQ_RoundItem *GetItem(int index) const;
    int GetCount() const { return Items.Count(); }
    // Appends the leg (nothing for none) with the next round id, skipping 0.
    void AddRound(NUQ_RoundItem *leg);
    int IndexOfRoundId(std::int32_t id) const;
    // The leg with that id, or none; without a scan.
    NUQ_RoundItem *FindRoundId(std::int32_t id) const;
    void DeleteRound(int index);
    void Clear();
    // Makes room for `legs` legs in all, so that adding up to that many
    // neither moves the list nor rebuilds its indexes.
    void Reserve(std::size_t legs);
    // Removes legs whose four coordinates equal another leg's.
    void PackRounds();
    // The first leg from `from` to `to` (longitude, latitude each), compared
    // exactly; none when there is none or a point is missing.
    NUQ_RoundItem *FindRoundItemByPoint(const double *from, const double *to) const;
    // FindRoundItemByPoint, and when that finds none a new leg from `from`
    // to `to` (State 0) appended as AddRound does, with `added` set: one
    // look-up where a refill would make two. None for a missing point.
    NUQ_RoundItem *FindOrAddRound(const double *from, const double *to, bool &added);

    std::int32_t LastRoundId = 0;
    // Grows whenever a leg is added or deleted or the list is emptied: equal
    // counts at two moments mean the same legs with the same ids.
    std::uint64_t Edits() const { return EditCount; }

private:
    using PointsKey = std::array<double, 4>;
    struct PointsHash
    {
        std::size_t operator()(const PointsKey &key) const;
    };
    static PointsKey KeyOf(const NUQ_RoundItem &leg);
    // False for a coordinate that equals nothing (not a number).
    static bool Comparable(const PointsKey &key);
    void IndexLeg(NUQ_RoundItem *leg);
    // Indexes the leg by its id: in a slot while the ids fit the slots,
    // else (all legs then) in ById.
    void IndexId(NUQ_RoundItem *leg);
    void Reindex();

    AClassesList<NUQ_RoundItem> Items;                                   // owns its legs
    std::unordered_map<PointsKey, NUQ_RoundItem *, PointsHash> ByPoints; // the first of each
    // The first leg of each id. The list gives the ids rising from one leg to
    // the next, so they mostly fit one slot per id from the first: a refill's
    // thousands of legs then need no entry of their own. Ids that do not fit
    // (gone round past the largest, or set back) move every leg to ById.
    std::vector<NUQ_RoundItem *> IdSlots;
    std::int64_t FirstSlotId = 0;
    bool SlotsHoldIds = true;
    std::unordered_map<std::int32_t, NUQ_RoundItem *> ById;
    std::uint64_t EditCount = 0;
};
