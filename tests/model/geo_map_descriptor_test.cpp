/*
 * These tests check GeoMapDescriptor's 29-byte wire form: a kind byte, then width, height and
 * scale as little-endian int32, then longitude and latitude as little-endian doubles. Encode must
 * produce the listed bytes. Decode must give back the same fields, comparing doubles by bit
 * pattern. Decode refuses fewer than 29 bytes, a null pointer or a negative length, and ignores
 * bytes after the first 29. SameView compares the sizes, the scale and the exact centre bits, but
 * not the kind.
 */
#include "tessaly/model/geo_map_descriptor.h"

#include "support/geo_views.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

struct ByteCase
{
    const char *name;
    // Two hex digits stand for each byte, in the order they are sent.
    const char *hex; // the 29 bytes as they travel
    GeoMapDescriptor descriptor;
};

const std::vector<ByteCase> &ByteCases()
{
    // GeoView takes width, height, scale, longitude, latitude and kind, in that order, as the byte
    // rows show. The last case covers the int32 extremes, -1 as FFFFFFFF, infinity, negative zero
    // and kind 255.
    static const std::vector<ByteCase> cases = {
        {"new view",
         "01"
         "00000000"
         "00000000"
         "00000000"
         "0000000000000000"
         "0000000000000000",
         GeoView(0, 0, 0, 0.0, 0.0, 1)},
        // 1269 = 0x04F5, 903 = 0x0387, 33000 = 0x80E8; -97.3 = 0xC058533333333333,
        // 36.195 = 0x404218F5C28F5C29.
        {"base view",
         "01"
         "F5040000"
         "87030000"
         "E8800000"
         "33333333335358C0"
         "295C8FC2F5184240",
         GeoView(1269, 903, 33000, -97.3, 36.195, 1)},
        {"server view",
         "01"
         "E8040000"
         "EC030000"
         "581B0000"
         "0000000000C058C0"
         "0000000000804340",
         GeoView(1256, 1004, 7000, -99.0, 39.0, 1)},
        {"int32 ends and other kind",
         "FF"
         "FFFFFF7F"
         "00000080"
         "FFFFFFFF"
         "000000000000F07F"
         "0000000000000080",
         GeoView(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                 -1, std::numeric_limits<double>::infinity(), -0.0, 255)},
    };
    return cases;
}

bool SameBits(double a, double b)
{
    // Comparing bit patterns tells -0.0 from 0.0 and matches a NaN with itself, neither of which
    // `==` does.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

TEST(GeoMapDescriptorTest, EncodesAndDecodesTheWireBytes)
{
    for (const ByteCase &c : ByteCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Hex(c.hex);
        ASSERT_EQ(bytes.size(), GeoMapDescriptor::Size);
        // The bytes are compared as hex text, so a mismatch prints readable digits.
        EXPECT_EQ(c.descriptor.Encode().toHex(), bytes.toHex());

        const auto decoded = GeoMapDescriptor::Decode(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->Kind, c.descriptor.Kind);
        EXPECT_EQ(decoded->Width, c.descriptor.Width);
        EXPECT_EQ(decoded->Height, c.descriptor.Height);
        EXPECT_EQ(decoded->Scale, c.descriptor.Scale);
        EXPECT_TRUE(SameBits(decoded->Longitude, c.descriptor.Longitude));
        EXPECT_TRUE(SameBits(decoded->Latitude, c.descriptor.Latitude));
    }
}

TEST(GeoMapDescriptorTest, ANewDescriptorIsOfKindOneAtZero)
{
    // A default-built descriptor encodes to the "new view" bytes: kind 1 and every number zero.
    EXPECT_EQ(GeoMapDescriptor().Encode().toHex(), Hex(ByteCases()[0].hex).toHex());
}

TEST(GeoMapDescriptorTest, RefusesShortBytesAndReadsOnlyTheLeadingDescriptor)
{
    const QByteArray bytes = Hex(ByteCases()[2].hex);
    // Every length from 0 to 28 must be refused.
    for (int length = 0; length < GeoMapDescriptor::Size; ++length) {
        // A heap copy of exactly `length` bytes: reading past it is caught.
        const QByteArray shortBytes = bytes.left(length);
        EXPECT_FALSE(GeoMapDescriptor::Decode(shortBytes)) << length;
    }
    EXPECT_FALSE(GeoMapDescriptor::Decode(nullptr, 29));
    EXPECT_FALSE(GeoMapDescriptor::Decode(bytes.constData(), -1));

    // A reply block: the descriptor, then the picture.
    const auto decoded = GeoMapDescriptor::Decode(bytes + QByteArray("GIF89a", 6));
    ASSERT_TRUE(decoded);
    // Re-encoding gives only the 29 descriptor bytes, so the trailing picture bytes were not taken
    // in.
    EXPECT_EQ(decoded->Encode(), bytes);
}

TEST(GeoMapDescriptorTest, HostileNumbersRoundTripUnchanged)
{
    // A not-a-number centre with payload bits, and the smallest subnormal.
    QByteArray bytes = Hex("07"
                           "01000000"
                           "FFFFFFFF"
                           "00000080"
                           "0100000000F8FF7F"
                           "0100000000000000");
    // A height of -1 and a scale at the int32 minimum also pass through, and encoding again
    // reproduces every byte.
    const auto decoded = GeoMapDescriptor::Decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(std::isnan(decoded->Longitude));
    EXPECT_EQ(decoded->Height, -1);
    EXPECT_EQ(decoded->Scale, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(decoded->Encode(), bytes);
}

TEST(GeoMapDescriptorTest, SameViewComparesCentreBitsSizesAndScaleButNotKind)
{
    const GeoMapDescriptor base = GeoView(1256, 1004, 7000, -99.0, 39.0, 1);
    GeoMapDescriptor nudged = base;
    // Stepping toward 0.0 gives the adjacent double, so the two longitudes differ only in their
    // last bit.
    nudged.Longitude = std::nextafter(base.Longitude, 0.0);
    GeoMapDescriptor negativeZero = GeoView(1, 1, 1, 0.0, 0.0, 1);

    struct Case
    {
        const char *name;
        GeoMapDescriptor other;
        bool same;
    };
    const std::vector<Case> cases = {
        {"equal", base, true},
        {"other kind", GeoView(1256, 1004, 7000, -99.0, 39.0, 0), true},
        {"last bit of the longitude", nudged, false},
        {"latitude", GeoView(1256, 1004, 7000, -99.0, 39.5, 1), false},
        {"width", GeoView(1255, 1004, 7000, -99.0, 39.0, 1), false},
        {"height", GeoView(1256, 1003, 7000, -99.0, 39.0, 1), false},
        {"scale", GeoView(1256, 1004, 7001, -99.0, 39.0, 1), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(base.SameView(c.other), c.same) << c.name;
    // Bits, not values: 0.0 and -0.0 differ.
    EXPECT_FALSE(negativeZero.SameView(GeoView(1, 1, 1, -0.0, 0.0, 1)));
}
