/*
 * Exercises the address search helpers: building city candidates word by word, the six request
 * blocks, decoding reply blocks, and escaping LIKE patterns. ReplyBuilder appends raw values in
 * host byte order to form a reply. Decode hands those bytes to NUQ_DecodeAddressReply, and
 * Qualities reduces the decoded rows to their qualities in row order. The decoder tests cover row
 * ordering by quality, which cell each field fills, non-finite positions, bad length prefixes, and
 * short or not-found blocks.
 */
#include "tessaly/model/address_search.h"

#include "tessaly/link/message_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A reply block: the 20 unread bytes, the not-found flag, then the fields.
class ReplyBuilder
{
public:
    // The header is 20 zero bytes followed by the int32 flag, 24 bytes in all. The short-block
    // test relies on that: 23 bytes is short, while a header-only reply is not.
    explicit ReplyBuilder(std::int32_t notFound = 0)
    {
        Bytes.assign(20, 0);
        Put(notFound);
    }
    // Each field is an int32 byte count followed by the raw bytes, with no terminator, so "TX"
    // adds 4 + 2 = 6 bytes. Because size() counts an embedded zero, such a text keeps all its
    // bytes on the wire.
    ReplyBuilder &Field(const std::string &text)
    {
        Put(static_cast<std::int32_t>(text.size()));
        Bytes.insert(Bytes.end(), text.begin(), text.end());
        return *this;
    }
    // The length 20 written first matches what follows it: a 4-byte quality plus two 8-byte
    // doubles.
    ReplyBuilder &Position(std::uint32_t quality, double latitude, double longitude)
    {
        Put(std::int32_t{20});
        Put(quality);
        Put(latitude);
        Put(longitude);
        return *this;
    }
    // A complete row is five fields followed by a position. The first field is "x", whose content
    // no assertion reads, and every row shares the same coordinates, so only quality, state, city
    // and zip vary.
    ReplyBuilder &Result(const std::string &state, const std::string &city, std::uint32_t quality,
                         const std::string &zip = "78201")
    {
        Field("x").Field(state).Field(city).Field("1 Main St").Field(zip);
        return Position(quality, 29.4, -98.5);
    }
    // Writes a bare length prefix with no data behind it, so a test can supply any value,
    // including an impossible one.
    ReplyBuilder &Length(std::int32_t length)
    {
        Put(length);
        return *this;
    }
    TAddressReply Decode() const
    {
        return NUQ_DecodeAddressReply(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    }

    std::vector<std::uint8_t> Bytes;

private:
    // Copies the object's bytes as they lie in memory, so the decoder is expected to read the same
    // byte order as the host.
    template <typename T>
    void Put(T value)
    {
        const auto *at = reinterpret_cast<const std::uint8_t *>(&value);
        Bytes.insert(Bytes.end(), at, at + sizeof value);
    }
};

std::vector<std::uint32_t> Qualities(const TAddressReply &reply)
{
    std::vector<std::uint32_t> out;
    for (const TAddressResult &r : reply.Rows)
        out.push_back(r.Quality);
    return out;
}

} // namespace

// A trace of these cases: runs of spaces collapse and each word is capitalised. A hyphen also ends
// a candidate, so "WILKES-BARRE" yields "Wilkes" first. Empty text gives no candidates, and a lone
// "%" passes through unchanged.
TEST(AddressSearchTest, CityCandidatesGrowWordByWord)
{
    const struct
    {
        std::string text;
        std::vector<std::string> candidates;
    } cases[] = {
        {"san  antonio", {"San", "San Antonio"}},
        {"WILKES-BARRE", {"Wilkes", "Wilkes-Barre"}},
        {"dallas", {"Dallas"}},
        {"st. louis park", {"St.", "St. Louis", "St. Louis Park"}},
        {"a a", {"A", "A A"}},
        {"", {}},
        {"%", {"%"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NUQ_CityCandidates(c.text), c.candidates);
    }
}

// Each block's length counts its terminating zero, so the empty last argument still becomes a
// 1-byte block. The first two blocks are always "-1" and "USA", whatever the arguments.
TEST(AddressSearchTest, RequestCarriesSixZeroEndedTexts)
{
    NetBufferList blocks;
    NUQ_AddressSearchBlocks(blocks, "TX", "San Antonio", "Main St", "");
    ASSERT_EQ(blocks.Count(), 6);
    const char *expected[] = {"-1", "USA", "TX", "San Antonio", "Main St", ""};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const _NetBufItem &block = *blocks.Item(i);
        ASSERT_EQ(block.Length, static_cast<std::int32_t>(std::strlen(expected[i]) + 1));
        EXPECT_STREQ(reinterpret_cast<const char *>(block.Data), expected[i]);
    }
}

// Only the best row moves to the front; the others keep their order, so 5,3,7,6 becomes 7,5,3,6
// rather than a full sort. 0x80000000 would be negative as an int32, so its winning over 5 shows
// the comparison is unsigned.
TEST(AddressSearchTest, BestQualityMovesFirstComparedUnsigned)
{
    EXPECT_EQ(Qualities(ReplyBuilder()
                            .Result("TX", "A", 5)
                            .Result("TX", "B", 3)
                            .Result("TX", "C", 7)
                            .Result("TX", "D", 6)
                            .Decode()),
              (std::vector<std::uint32_t>{7, 5, 3, 6}));
    EXPECT_EQ(
        Qualities(ReplyBuilder().Result("TX", "A", 5).Result("TX", "B", 0x80000000u).Decode()),
        (std::vector<std::uint32_t>{0x80000000u, 5}));
    const TAddressReply moved = ReplyBuilder().Result("TX", "A", 5).Result("NM", "B", 9).Decode();
    EXPECT_EQ(moved.Rows[0].City, "B") << "the row moves with its texts";
    EXPECT_EQ(moved.Rows[0].State, "NM");
}

TEST(AddressSearchTest, FieldsFillTheirCellsAndAMinusOneZipLeavesItEmpty)
{
    // The first field fills no cell. The third carries "junk" after a zero byte, and the zip is
    // the literal "-1".
    const TAddressReply reply = ReplyBuilder()
                                    .Field("")
                                    .Field("TX")
                                    .Field(std::string("San Antonio\0junk", 16))
                                    .Field("")
                                    .Field("-1")
                                    .Position(80, 29.42, -98.49)
                                    .Decode();
    ASSERT_EQ(reply.Rows.size(), 1u);
    const TAddressResult &r = reply.Rows[0];
    EXPECT_EQ(r.State, "TX");
    EXPECT_EQ(r.City, "San Antonio") << "a text ends at its own zero byte";
    EXPECT_EQ(r.Address, "");
    EXPECT_EQ(r.Zip, "");
    // The float comparisons imply latitude and longitude are held as float, not double.
    EXPECT_FLOAT_EQ(r.Latitude, 29.42f);
    EXPECT_FLOAT_EQ(r.Longitude, -98.49f);
    EXPECT_TRUE(r.HasPosition());
    EXPECT_FALSE(reply.Truncated);

    // Longitude -98 is valid here, so the lack of a position comes from latitude alone.
    const TAddressReply nowhere = ReplyBuilder()
                                      .Field("")
                                      .Field("TX")
                                      .Field("X")
                                      .Field("")
                                      .Field("")
                                      .Position(1, 0.0, -98)
                                      .Decode();
    EXPECT_FALSE(nowhere.Rows[0].HasPosition()) << "latitude 0.0 is no position";
}

// A position the server cannot mean stays off the map: the row is listed,
// without a position, and nothing non-finite reaches a map request.
TEST(AddressSearchTest, NonFinitePositionsKeepTheRowWithoutAPosition)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // "beyond a float" is a finite double that does not fit in a float, so a conversion to float
    // must be caught as well as NaN and infinity.
    const struct
    {
        const char *name;
        double latitude, longitude;
    } cases[] = {
        {"NaN latitude, +inf longitude", nan, inf},
        {"-inf latitude", -inf, -98.5},
        {"NaN longitude", 29.4, nan},
        {"beyond a float", 1e300, -98.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TAddressReply reply = ReplyBuilder()
                                        .Field("")
                                        .Field("TX")
                                        .Field("Austin")
                                        .Field("1 Main St")
                                        .Field("")
                                        .Position(7, c.latitude, c.longitude)
                                        .Decode();
        ASSERT_EQ(reply.Rows.size(), 1u);
        const TAddressResult &r = reply.Rows[0];
        EXPECT_EQ(r.City, "Austin");
        EXPECT_TRUE(std::isfinite(r.Latitude) && std::isfinite(r.Longitude));
        EXPECT_FALSE(r.HasPosition());
    }
}

// Each case sends one full row, two fields of a second row, a bad length, then one spare byte. The
// spare byte means decoding stops because of the length itself, not because the data ran out. The
// cases span negative, oversized and both int32 extremes.
TEST(AddressSearchTest, HostileLengthsEndTheBlockAndKeepTheRowsBefore)
{
    const struct
    {
        const char *name;
        std::int32_t length;
    } cases[] = {
        {"negative", -1},
        {"past the block", 1000},
        {"the largest", 0x7fffffff},
        {"most negative", static_cast<std::int32_t>(0x80000000u)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReplyBuilder builder;
        builder.Result("TX", "Dallas", 5).Field("x").Field("NM").Length(c.length);
        builder.Bytes.push_back('z');
        const TAddressReply reply = builder.Decode();
        EXPECT_TRUE(reply.Truncated);
        ASSERT_EQ(reply.Rows.size(), 2u);
        EXPECT_EQ(reply.Rows[0].City, "Dallas");
        EXPECT_EQ(reply.Rows[1].State, "NM") << "a result cut short keeps what it got";
    }
    // The position prefix says 19 and 19 bytes follow, one short of the 20 a quality and two
    // doubles need. The row is kept, but without a position.
    ReplyBuilder shortPosition;
    shortPosition.Result("TX", "Dallas", 5).Field("").Field("NM").Field("C").Field("").Field("");
    shortPosition.Length(19);
    shortPosition.Bytes.resize(shortPosition.Bytes.size() + 19, 0);
    const TAddressReply cut = shortPosition.Decode();
    EXPECT_TRUE(cut.Truncated);
    ASSERT_EQ(cut.Rows.size(), 2u);
    EXPECT_FALSE(cut.Rows[1].HasPosition());

    // One byte is less than the 4-byte length prefix, so the next field cannot even begin.
    ReplyBuilder split;
    split.Result("TX", "Dallas", 5);
    split.Bytes.push_back(1); // half a length
    EXPECT_TRUE(split.Decode().Truncated);
    EXPECT_EQ(split.Decode().Rows.size(), 1u);
}

TEST(AddressSearchTest, ShortAndNotFoundBlocks)
{
    EXPECT_TRUE(NUQ_DecodeAddressReply(nullptr, 0).Short);
    const std::vector<std::uint8_t> head(23, 0);
    // 23 bytes is one short of the 20-byte header plus its 4-byte flag.
    EXPECT_TRUE(NUQ_DecodeAddressReply(head.data(), 23).Short);
    // A not-found flag of 1 discards the row that follows it, so a nonzero flag outranks any data.
    const TAddressReply notFound = ReplyBuilder(1).Result("TX", "A", 5).Decode();
    EXPECT_TRUE(notFound.NotFound);
    EXPECT_TRUE(notFound.Rows.empty());
    const TAddressReply empty = ReplyBuilder().Decode();
    EXPECT_FALSE(empty.Short);
    EXPECT_TRUE(empty.Rows.empty());
}

// The text is wrapped in % on both sides, and each %, _ and backslash inside it gets a backslash
// in front. A user's wildcard therefore matches only itself.
TEST(AddressSearchTest, LikePatternsTakeWildcardsLiterally)
{
    EXPECT_EQ(NUQ_LikeContains("San"), "%San%");
    EXPECT_EQ(NUQ_LikeContains("%"), "%\\%%");
    EXPECT_EQ(NUQ_LikeContains("a_b\\c"), "%a\\_b\\\\c%");
}
