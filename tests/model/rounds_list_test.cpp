/*
 * Tests how a route leg decodes the little-endian route blob a server sends, and how the rounds
 * list numbers, finds, packs and deletes legs. Blob builds the bytes field by field: a header
 * length H followed by time, distance and a segment count, then segments each led by a size S,
 * eight unread bytes, a text length T and a point count P. SetRoute hands the leg an exact heap
 * copy of those bytes. Each test then checks the time, the distance, the numbered description and
 * the decoded points. The list tests build legs through Leg and compare FindRoundId and
 * FindOrAddRound against plain scans and the two-call path.
 */
#include "tessaly/model/rounds_list.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Limits fed in as H, S, T, P and the segment count, to push the size arithmetic to its edges.
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
// The description of a blob that is accepted but yields no valid segment; it ends in CRLF, unlike
// the text of a leg with no route at all.
const std::string NoSegments = "Description is not available or time is zero.\r\n";

// Little-endian route blob bytes, field by field.
struct Blob
{
    // Appends the value as four little-endian bytes whatever the host order, and returns the blob
    // so that calls chain.
    Blob &I32(std::int32_t value)
    {
        char b[4];
        qToLittleEndian<qint32>(value, b);
        Bytes.append(b, 4);
        return *this;
    }
    // Reinterprets the double's bits as a 64-bit integer and writes them little-endian, so NaN,
    // the infinities and -0.0 reach the decoder bit for bit.
    Blob &F64(double value)
    {
        char b[8];
        qToLittleEndian<quint64>(std::bit_cast<quint64>(value), b);
        Bytes.append(b, 8);
        return *this;
    }
    // Appends the raw characters with no length prefix and no terminator; only the segment's T
    // field says how long the text is.
    Blob &Text(const std::string &text)
    {
        Bytes += text;
        return *this;
    }
    // The header with H = 12, time 25, distance 16050 and `count` segments.
    Blob &Header(std::int32_t count) { return I32(12).I32(25).I32(16050).I32(count); }
    // S, the 8 unread bytes, T and P.
    Blob &SegmentHead(std::int32_t size, std::int32_t textLength, std::int32_t pointCount)
    {
        // S counts the bytes after itself: the 8 unread bytes, T and P make 16, so a whole segment
        // takes 4 + S bytes of the blob.
        return I32(size).I32(0).I32(0).I32(textLength).I32(pointCount);
    }
    // A valid segment with one point (lon, lat).
    Blob &Segment(const std::string &text, double lon, double lat)
    {
        const auto t = static_cast<std::int32_t>(text.size());
        // S = 16 + T + 16 per point; for "Go" with one point that is 16 + 2 + 16 = 34.
        return SegmentHead(16 + t + 16, t, 1).Text(text).F64(lon).F64(lat);
    }

    std::string Bytes;
};

// Hands the leg a heap copy of exactly the blob's bytes, so that a read past
// its end is caught by the address sanitizer.
bool SetRoute(NUQ_RoundItem &leg, const std::string &bytes)
{
    // An allocation of exactly the blob's size, with nothing after it, so any read past the last
    // byte falls outside the block.
    auto copy = std::make_unique<char[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    // The unique_ptr itself is passed, and the size is narrowed to the 32-bit length SetData
    // takes.
    return leg.SetData(copy, static_cast<std::int32_t>(bytes.size()), true);
}

// The sample route: H = 12, time 25, distance 16050, one segment "Go on" of
// two points, 73 bytes in all.
Blob SampleRoute(std::int32_t segmentSize)
{
    // A 16-byte header, a 20-byte segment head, 5 text bytes and two points of 16 bytes give 73; S
    // = 16 + 5 + 32 = 53 is the only size that matches, and tests pass 52 to break the segment.
    return Blob()
        .Header(1)
        .SegmentHead(segmentSize, 5, 2)
        .Text("Go on")
        .F64(-0.05)
        .F64(33.1)
        .F64(12.5)
        .F64(-0.1);
}

TEST(RoundItem, StartsWithoutARoute)
{
    NUQ_RoundItem leg;
    // A leg with no route reports -1 for time and distance and has an empty point buffer.
    EXPECT_EQ(leg.GetTime(), -1);
    EXPECT_EQ(leg.GetDistance(), -1);
    EXPECT_EQ(leg.RouteTime(), -1);
    EXPECT_EQ(leg.RouteDistance(), -1);
    EXPECT_EQ(leg.GetDescription(), "Description is not available or time is zero");
    EXPECT_EQ(leg.GetPoints().PointCount, 0);
    EXPECT_EQ(leg.State, 0);
}

TEST(RoundItem, DecodesTheSampleRoute)
{
    const std::string bytes = SampleRoute(53).Bytes;
    // The segment starts at 4 + H = 16, and its 4 + S = 57 bytes end it exactly at byte 73.
    ASSERT_EQ(bytes.size(), 73u);
    NUQ_RoundItem leg;
    ASSERT_TRUE(SetRoute(leg, bytes));
    // RouteLength is the size of the whole blob.
    EXPECT_EQ(leg.RouteLength, 73);
    EXPECT_EQ(leg.GetTime(), 25);
    EXPECT_EQ(leg.GetDistance(), 16050);
    // 16050 / 1605 = 10, the whole miles that the schedule's trip hint prints for this distance.
    EXPECT_EQ(leg.GetDistance() / 1605, 10);
    EXPECT_EQ(leg.RouteTime(), 25);
    EXPECT_EQ(leg.RouteDistance(), 16050);
    // Segments are numbered from 1, and each line ends in CRLF.
    EXPECT_EQ(leg.GetDescription(), "1. Go on\r\n");
    const NUQ_MapPointsBuffer &points = leg.GetPoints();
    ASSERT_EQ(points.PointCount, 2);
    ASSERT_EQ(points.Points.size(), 2u);
    // Coordinates below 0.1 in magnitude mean "no position"; 0.1 itself is one.
    EXPECT_EQ(points.Points[0].Longitude, 0.0);
    EXPECT_EQ(points.Points[0].Latitude, 33.1);
    EXPECT_EQ(points.Points[1].Longitude, 12.5);
    EXPECT_EQ(points.Points[1].Latitude, -0.1);
}

TEST(RoundItem, AnInvalidSegmentGivesNoPointsButKeepsTimeAndDistance)
{
    NUQ_RoundItem leg;
    // With S = 52 the size no longer equals 16 + T + 16 * P, so the segment is dropped, yet time
    // and distance are still read from the header.
    ASSERT_TRUE(SetRoute(leg, SampleRoute(52).Bytes));
    EXPECT_EQ(leg.GetTime(), 25);
    EXPECT_EQ(leg.GetDistance(), 16050);
    EXPECT_EQ(leg.GetDescription(), NoSegments);
    EXPECT_EQ(leg.GetPoints().PointCount, 0);
    EXPECT_TRUE(leg.GetPoints().Points.empty());
}

TEST(RoundItem, PositionsThatCannotBeDrawnAreStoredAsZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each longitude is decoded in a fresh one-point segment; inputs below 0.1 in magnitude and
    // non-finite inputs come out as zero.
    const struct
    {
        double In;
        double Out;
    } cases[] = {{-0.05, 0},       {0.0999, 0}, {-0.0, 0}, {0.1, 0.1}, {-0.1, -0.1},
                 {-179.5, -179.5}, {nan, 0},    {inf, 0},  {-inf, 0}};
    for (const auto &c : cases) {
        NUQ_RoundItem leg;
        ASSERT_TRUE(SetRoute(leg, Blob().Header(1).Segment("x", c.In, 33.1).Bytes));
        ASSERT_EQ(leg.GetPoints().PointCount, 1) << c.In;
        EXPECT_EQ(leg.GetPoints().Points[0].Longitude, c.Out) << c.In;
        // A zero must be +0.0: neither a -0.05 nor a -0.0 input may leave its sign bit set.
        EXPECT_FALSE(std::signbit(leg.GetPoints().Points[0].Longitude) && c.Out == 0) << c.In;
        EXPECT_EQ(leg.GetPoints().Points[0].Latitude, 33.1);
    }
}

TEST(RoundItem, InvalidSegmentsLeaveGapsInTheNumbering)
{
    // Extra header bytes are stepped over; segment 2 is invalid (S does not
    // match T and P) and segment 3 too short to hold T and P.
    Blob blob;
    // H = 20 makes the header 24 bytes long, so the two -1 fields after the count of 4 are skipped
    // and the first segment starts at byte 24.
    blob.I32(20).I32(25).I32(16050).I32(4).I32(-1).I32(-1);
    blob.Segment("North", 10.5, 50.25);
    // S is one byte more than 16 + 3 + 16 = 35, so the check fails; the extra "!" still lies
    // inside S, so the next segment starts after it.
    blob.SegmentHead(16 + 3 + 16 + 1, 3, 1).Text("Bad").F64(1.5).F64(2.5).Text("!");
    // S = 4 covers only the 7, which leaves no room for the 8 unread bytes, T and P.
    blob.I32(4).I32(7);
    blob.Segment("East", 11.5, 51.25);
    NUQ_RoundItem leg;
    ASSERT_TRUE(SetRoute(leg, blob.Bytes));
    // Each segment keeps its position as its number, so dropping segments 2 and 3 leaves 1 and 4.
    EXPECT_EQ(leg.GetDescription(), "1. North\r\n4. East\r\n");
    const auto &points = leg.GetPoints().Points;
    ASSERT_EQ(leg.GetPoints().PointCount, 2);
    EXPECT_EQ(points[0].Longitude, 10.5);
    EXPECT_EQ(points[1].Latitude, 51.25);
}

TEST(RoundItem, SegmentsWithoutPointsOrTextCount)
{
    Blob blob;
    // S = 16 with T = 0 and P = 0 is the smallest valid segment; S = 18 makes room for the two
    // text bytes.
    blob.Header(2).SegmentHead(16, 0, 0).SegmentHead(18, 2, 0).Text("Go");
    NUQ_RoundItem leg;
    ASSERT_TRUE(SetRoute(leg, blob.Bytes));
    // An empty text still gets its number.
    EXPECT_EQ(leg.GetDescription(), "1. \r\n2. Go\r\n");
    EXPECT_EQ(leg.GetPoints().PointCount, 0);
}

// Blobs a faulty or hostile server could send: every one decodes without a
// read outside the blob, up to the first segment that does not fit.
TEST(RoundItem, HostileBlobsAreReadOnlyInsideTheirBytes)
{
    // A valid 34-byte segment that each case places after its damaged part, to show whether
    // decoding gets past the damage.
    const auto valid = [] { return Blob().Segment("Go", 10.5, 50.5); };
    // A negative S, or one that reaches past the blob, stops decoding. An S that fits but
    // disagrees with T and P only drops that segment and its number. This holds even when T or P
    // is negative or 16 * P wraps 32 bits, which is why several cases decode "2. Go".
    const struct
    {
        const char *Name;
        std::string Bytes;
        std::string Description;
        int PointCount;
    } cases[] = {
        {"header length most negative",
         Blob().I32(Int32Min).I32(25).I32(16050).I32(1).Text(valid().Bytes).Bytes, NoSegments, 0},
        // The first segment would start at 0 and read H itself as S = -4.
        {"header length -4", Blob().I32(-4).I32(25).I32(16050).I32(1).Bytes, NoSegments, 0},
        // Starts inside the header: S is H's top byte and the time's low bytes.
        {"header length -1", Blob().I32(-1).I32(25).I32(16050).I32(1).Bytes, NoSegments, 0},
        {"header length largest",
         Blob().I32(Int32Max).I32(25).I32(16050).I32(1).Text(valid().Bytes).Bytes, NoSegments, 0},
        {"header length one past the end",
         Blob().I32(13).I32(25).I32(16050).I32(1).Text("abcd").Bytes, NoSegments, 0},
        {"segment count negative", Blob().Header(-1).Text(valid().Bytes).Bytes, NoSegments, 0},
        {"segment count most negative", Blob().Header(Int32Min).Text(valid().Bytes).Bytes,
         NoSegments, 0},
        {"segment count largest", Blob().Header(Int32Max).Text(valid().Bytes).Bytes, "1. Go\r\n",
         1},
        {"segment count below the segments",
         Blob().Header(1).Text(valid().Bytes).Text(valid().Bytes).Bytes, "1. Go\r\n", 1},
        {"no segment count", Blob().I32(8).I32(25).I32(16050).Text("ab").Bytes, NoSegments, 0},
        {"segment size negative", Blob().Header(2).SegmentHead(-20, 0, 0).Text(valid().Bytes).Bytes,
         NoSegments, 0},
        {"segment size most negative",
         Blob().Header(2).SegmentHead(Int32Min, 0, 0).Text(valid().Bytes).Bytes, NoSegments, 0},
        {"segment size largest", Blob().Header(1).SegmentHead(Int32Max, 0, 0).Bytes, NoSegments, 0},
        {"segment one byte short", Blob().Header(1).SegmentHead(19, 3, 0).Text("Go").Bytes,
         NoSegments, 0},
        {"truncated segment after a valid one",
         Blob().Header(2).Text(valid().Bytes).SegmentHead(50, 2, 2).Text("Go").F64(1).Bytes,
         "1. Go\r\n", 1},
        {"segment size field cut", Blob().Header(2).Text(valid().Bytes).Text("ab").Bytes,
         "1. Go\r\n", 1},
        {"segment fields cut", Blob().Header(1).I32(8).I32(0).I32(0).Bytes, NoSegments, 0},
        {"text length negative", Blob().Header(2).SegmentHead(16, -16, 1).Text(valid().Bytes).Bytes,
         "2. Go\r\n", 1},
        // S = 16 + T + 16 * P holds with T = 32 and P = -1: 16 text bytes.
        {"point count negative",
         Blob()
             .Header(2)
             .SegmentHead(16 + 32 - 16, 32, -1)
             .Text(std::string(16, 'x'))
             .Text(valid().Bytes)
             .Bytes,
         "2. Go\r\n", 1},
        {"text length largest", Blob().Header(1).SegmentHead(16, Int32Max, 0).Bytes, NoSegments, 0},
        // 16 * P overflows 32 bits to 0, so S = 16 would match in 32-bit
        // arithmetic.
        {"point count wrapping 32 bits",
         Blob().Header(2).SegmentHead(16, 0, 0x10000000).Text(valid().Bytes).Bytes, "2. Go\r\n", 1},
        {"point count largest", Blob().Header(1).SegmentHead(16, 0, Int32Max).Bytes, NoSegments, 0},
    };
    // Whatever is wrong after the header, time and distance stay readable, and the point vector
    // holds exactly PointCount entries.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        NUQ_RoundItem leg;
        ASSERT_TRUE(SetRoute(leg, c.Bytes));
        EXPECT_EQ(leg.GetTime(), 25);
        EXPECT_EQ(leg.GetDistance(), 16050);
        EXPECT_EQ(leg.GetDescription(), c.Description);
        EXPECT_EQ(leg.GetPoints().PointCount, c.PointCount);
        EXPECT_EQ(leg.GetPoints().Points.size(), static_cast<std::size_t>(c.PointCount));
    }
}

TEST(RoundItem, ShortBytesAreRefusedAndStayTheCallers)
{
    NUQ_RoundItem leg;
    ASSERT_TRUE(SetRoute(leg, SampleRoute(53).Bytes));

    // Eleven bytes is one short of the 12 that hold H, time and distance.
    auto bytes = std::make_unique<char[]>(11);
    std::memcpy(bytes.get(), "0123456789a", 11);
    const char *kept = bytes.get();
    // On refusal SetData leaves the pointer with the caller, unchanged, and the bytes untouched.
    EXPECT_FALSE(leg.SetData(bytes, 11, true));
    ASSERT_EQ(bytes.get(), kept);
    EXPECT_EQ(std::string(bytes.get(), 11), "0123456789a");
    // The old route is gone all the same.
    EXPECT_EQ(leg.Route, nullptr);
    EXPECT_EQ(leg.RouteLength, 0);
    EXPECT_EQ(leg.GetTime(), -1);
    EXPECT_EQ(leg.RouteDistance(), -1);
    EXPECT_EQ(leg.GetDescription(), "Description is not available or time is zero");

    std::unique_ptr<char[]> none;
    // A null buffer is accepted whatever length is given, and leaves the leg with no route.
    EXPECT_TRUE(leg.SetData(none, 40, false));
    EXPECT_EQ(leg.Route, nullptr);
    EXPECT_EQ(leg.RouteLength, 0);
    EXPECT_EQ(leg.RouteTime(), -1);
}

TEST(RoundItem, TwelveBytesHoldTimeAndDistanceOnly)
{
    NUQ_RoundItem leg;
    // H = 8 covers time and distance but no segment count; the negative time comes back exactly as
    // read.
    ASSERT_TRUE(SetRoute(leg, Blob().I32(8).I32(-7).I32(3210).Bytes));
    EXPECT_EQ(leg.GetTime(), -7);
    EXPECT_EQ(leg.RouteTime(), -7);
    EXPECT_EQ(leg.GetDistance(), 3210);
    EXPECT_EQ(leg.RouteDistance(), 3210);
    EXPECT_EQ(leg.GetDescription(), NoSegments);
}

// Builds a leg with only its two end points set, which are the fields the list's point searches
// compare.
NUQ_RoundItem *Leg(double fromLon, double fromLat, double toLon, double toLat)
{
    auto *leg = new NUQ_RoundItem;
    leg->FromLongitude = fromLon;
    leg->FromLatitude = fromLat;
    leg->ToLongitude = toLon;
    leg->ToLatitude = toLat;
    return leg;
}

TEST(RoundsList, RoundIdsSkipZero)
{
    NUQ_RoundsList list;
    // From -1 the next id would be 0, which AddRound passes over to give 1.
    list.LastRoundId = -1;
    list.AddRound(Leg(1, 2, 3, 4));
    // A null leg is not added and uses up no id, so the next leg gets 2.
    list.AddRound(nullptr);
    list.AddRound(Leg(1, 2, 3, 5));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0)->RoundId, 1);
    EXPECT_EQ(list.GetItem(1)->RoundId, 2);
    EXPECT_EQ(list.LastRoundId, 2);
    EXPECT_EQ(list.IndexOfRoundId(2), 1);
    EXPECT_EQ(list.IndexOfRoundId(0), -1);
    // An index past the end gives null rather than a leg.
    EXPECT_EQ(list.GetItem(2), nullptr);
    // DeleteRound takes an index: 5 is past the end and changes nothing, while 0 removes the leg
    // of id 1 and moves id 2 to the front.
    list.DeleteRound(5);
    list.DeleteRound(0);
    EXPECT_EQ(list.IndexOfRoundId(2), 0);
}

TEST(RoundsList, PackRoundsKeepsTheLastOfLegsWithTheSamePoints)
{
    NUQ_RoundsList list;
    list.AddRound(Leg(1, 2, 3, 4)); // 1
    list.AddRound(Leg(1, 2, 3, 4)); // 2
    // Legs compare by all four coordinates, and of equal legs only the one added last stays.
    list.PackRounds();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0)->RoundId, 2);

    // Clear keeps LastRoundId, so the ids carry on from 3.
    list.Clear();
    list.AddRound(Leg(5, 6, 7, 8));   // 3
    list.AddRound(Leg(1, 2, 3, 4));   // 4
    list.AddRound(Leg(5, 6, 7, 8));   // 5
    list.AddRound(Leg(1, 2, 3, 4.5)); // 6: differs in one coordinate only
    list.AddRound(Leg(1, 2, 3, 4));   // 7
    list.AddRound(Leg(5, 6, 7, 8));   // 8
    list.PackRounds();
    std::vector<std::int32_t> ids;
    for (int i = 0; i < list.GetCount(); ++i)
        ids.push_back(list.GetItem(i)->RoundId);
    // Legs 3 and 5 give way to 8, and leg 4 to 7; leg 6 stays because its end latitude differs,
    // and the legs that are left keep their order.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{6, 7, 8}));
}

TEST(RoundsList, FindRoundItemByPointComparesExactly)
{
    NUQ_RoundsList list;
    list.AddRound(Leg(1, 2, 3, 4));
    list.AddRound(Leg(1.5, 2, 3, 4));
    list.AddRound(Leg(1.5, 2, 3, 4));
    const double from[2] = {1.5, 2};
    const double to[2] = {3, 4};
    // The longitude is off by only 1e-12, yet nothing is found, because the comparison has no
    // tolerance.
    const double near[2] = {1.5 + 1e-12, 2};
    ASSERT_NE(list.FindRoundItemByPoint(from, to), nullptr);
    // Two legs share these points, and the first one added, id 2, is returned.
    EXPECT_EQ(list.FindRoundItemByPoint(from, to)->RoundId, 2);
    EXPECT_EQ(list.FindRoundItemByPoint(near, to), nullptr);
    // From and to are not interchangeable: the reversed leg matches nothing.
    EXPECT_EQ(list.FindRoundItemByPoint(to, from), nullptr);
    EXPECT_EQ(list.FindRoundItemByPoint(nullptr, to), nullptr);
    EXPECT_EQ(list.FindRoundItemByPoint(from, nullptr), nullptr);
}

TEST(RoundsList, FindOrAddRoundFindsAndAddsAsFindAndAddRoundDo)
{
    const double nan = std::nan("");
    // Legs asked for in turn: the first leg of the same points is found, a
    // missing one is appended with the next id; -0 is 0, and a point that
    // equals nothing is new every time.
    const struct
    {
        std::array<double, 4> points;
        bool added;
        std::int32_t id;
    } cases[] = {
        {{1, 2, 3, 4}, true, 1},   {{1, 2, 3, 4}, false, 1},    {{1, 2, 4, 3}, true, 2},
        {{0, 2, 3, 4}, true, 3},   {{-0.0, 2, 3, 4}, false, 3}, {{1, 2, nan, 4}, true, 4},
        {{1, 2, nan, 4}, true, 5}, {{1, 2, 4, 3}, false, 2},
    };
    NUQ_RoundsList list;
    NUQ_RoundsList plain;
    for (const auto &c : cases) {
        const double *from = c.points.data();
        const double *to = c.points.data() + 2;
        SCOPED_TRACE(testing::Message() << c.points[0] << "," << c.points[1] << " to "
                                        << c.points[2] << "," << c.points[3]);
        // Starts added at the wrong value, so the test sees FindOrAddRound set it to true and to
        // false.
        bool added = !c.added;
        NUQ_RoundItem *leg = list.FindOrAddRound(from, to, added);
        ASSERT_NE(leg, nullptr);
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(leg->RoundId, c.id);
        EXPECT_EQ(list.FindRoundId(c.id), leg);
        EXPECT_EQ(leg->State, 0);
        // The same through the two calls it stands for.
        NUQ_RoundItem *found = plain.FindRoundItemByPoint(from, to);
        if (!found)
            plain.AddRound(Leg(from[0], from[1], to[0], to[1]));
        EXPECT_EQ(found == nullptr, c.added);
        EXPECT_EQ(list.GetCount(), plain.GetCount());
        EXPECT_EQ(list.FindRoundItemByPoint(from, to) == nullptr,
                  plain.FindRoundItemByPoint(from, to) == nullptr);
    }
    ASSERT_EQ(list.GetCount(), 5);
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(list.GetItem(i)->RoundId, plain.GetItem(i)->RoundId);
        // Compares bit patterns, so a zero's sign or a NaN's bits that differ between the two ways
        // of adding would fail here.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(list.GetItem(i)->FromLongitude),
                  std::bit_cast<std::uint64_t>(plain.GetItem(i)->FromLongitude));
    }
    bool added = true;
    // A null point finds nothing, adds nothing and sets added to false.
    EXPECT_EQ(list.FindOrAddRound(nullptr, cases[0].points.data(), added), nullptr);
    EXPECT_FALSE(added);
    EXPECT_EQ(list.GetCount(), 5);
}

// The first leg of an id, looked for leg by leg.
NUQ_RoundItem *FirstLegOfId(const NUQ_RoundsList &list, std::int32_t id)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItem(i)->RoundId == id)
            return list.GetItem(i);
    return nullptr;
}

TEST(RoundsList, FindRoundIdGivesTheFirstLegOfTheIdWhateverOrderTheIdsCameIn)
{
    // Each step changes the list; after each, every id near those of the
    // legs is looked up through the index and leg by leg.
    const struct
    {
        const char *step;
        std::function<void(NUQ_RoundsList &)> change;
    } steps[] = {
        {"rising ids", [](NUQ_RoundsList &l) { l.AddRound(Leg(1, 2, 3, 4)); }},
        {"more rising", [](NUQ_RoundsList &l) { l.AddRound(Leg(1, 2, 3, 5)); }},
        {"found or added",
         [](NUQ_RoundsList &l) {
             const double from[2] = {7, 8};
             const double to[2] = {9, 10};
             bool added = false;
             l.FindOrAddRound(from, to, added);
         }},
        {"ids set back: twins of ids",
         [](NUQ_RoundsList &l) {
             // The list holds ids 1, 2 and 3; setting LastRoundId back gives the next two legs 2
             // and 3 again, so those ids each have two legs, and the next step deletes the first
             // leg of id 2.
             l.LastRoundId = 1;
             l.AddRound(Leg(5, 5, 5, 5));
             l.AddRound(Leg(6, 6, 6, 6));
         }},
        {"a deleted first twin", [](NUQ_RoundsList &l) { l.DeleteRound(1); }},
        {"back to rising after a clear",
         [](NUQ_RoundsList &l) {
             // Clear keeps LastRoundId at 3, so these two legs get 4 and 5.
             l.Clear();
             l.AddRound(Leg(1, 2, 3, 4));
             l.AddRound(Leg(1, 2, 3, 4));
         }},
        {"a few ids skipped",
         [](NUQ_RoundsList &l) {
             // The next id jumps from 5 to 46.
             l.LastRoundId += 40;
             l.AddRound(Leg(2, 2, 2, 2));
         }},
        {"packed", [](NUQ_RoundsList &l) { l.PackRounds(); }},
        {"below the first id",
         [](NUQ_RoundsList &l) {
             // The next id is -4, lower than every id already in the list.
             l.LastRoundId = -5;
             l.AddRound(Leg(5, 6, 7, 8));
         }},
        {"a clear, then a far jump",
         [](NUQ_RoundsList &l) {
             l.Clear();
             l.AddRound(Leg(1, 2, 3, 4));
             // After the clear the first leg takes -3, and the jump gives the next two legs
             // 1000001 and 1000002.
             l.LastRoundId = 1000000;
             l.AddRound(Leg(3, 3, 3, 3));
             l.AddRound(Leg(4, 4, 4, 4));
         }},
        {"reindexed by a delete", [](NUQ_RoundsList &l) { l.DeleteRound(0); }},
    };
    NUQ_RoundsList list;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.change(list);
        // Besides the two extremes, 0 and -1, each id and its neighbours within 2 are looked up,
        // so both hits and near misses are checked.
        std::vector<std::int32_t> ids = {0, -1, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()};
        for (int i = 0; i < list.GetCount(); ++i)
            for (int d = -2; d <= 2; ++d)
                ids.push_back(list.GetItem(i)->RoundId + d);
        for (std::int32_t id : ids)
            EXPECT_EQ(list.FindRoundId(id), FirstLegOfId(list, id)) << id;
    }
}

} // namespace
