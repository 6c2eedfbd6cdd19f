// Record-set packets: decoding the server's bytes and building outgoing ones.
#include "tessaly/cache/record_set.h"

#include <gtest/gtest.h>

namespace {

// The 20 fixed bytes of a descriptor whose extra length is `extra`.
std::string DescriptorHead(std::int32_t extra)
{
    // Five little-endian int32 fields of 4 bytes each; the fourth, the extra length, says how many
    // bytes follow these 20 fixed ones.
    std::string d;
    AppendInt32(d, 0);     // field index
    AppendInt32(d, 3);     // type
    AppendInt32(d, 255);   // size
    AppendInt32(d, extra); // X
    AppendInt32(d, 0);     // flags
    return d;
}

// A whole descriptor is the 20 fixed bytes plus `extra` filler bytes, so Descriptor(5) is 25 bytes
// long and Descriptor(0) is 20.
std::string Descriptor(std::int32_t extra)
{
    return DescriptorHead(extra) + std::string(static_cast<std::size_t>(extra), 'n');
}

// A packet with the given name length field, name bytes, count and tail.
std::string Packet(std::int32_t nameLength, const std::string &name, std::int32_t count,
                   const std::string &tail)
{
    // The length field is written as given, not taken from name, so cases can give a length that
    // disagrees with the name bytes.
    std::string p;
    AppendInt32(p, nameLength);
    p += name;
    AppendInt32(p, count);
    p += tail;
    return p;
}

// The returned set points into p instead of copying it, so p must outlive the set.
std::unique_ptr<IntJUBSetStruct> Decode(const std::string &p)
{
    return DecodeJubSet(p.data(), static_cast<std::int64_t>(p.size()));
}

} // namespace

TEST(JubSet, DecodesTheWorkedExample)
{
    // "disp_area", one descriptor with 5 extra bytes, two entries.
    const std::string descriptor = Descriptor(5);
    std::string entries;
    // An entry is three int32 fields and then the value bytes, the third field being the value's
    // byte count: 12 + 3 bytes for "12" and its zero, then 12 + 7 for "Austin".
    AppendJubEntry(entries, 12, 0, "12", 3);
    AppendJubEntry(entries, 12, 3, "Austin", 7);
    // The name length of 10 counts the name's terminating zero.
    const std::string packet = Packet(10, std::string("disp_area\0", 10), 1, descriptor + entries);

    const auto set = Decode(packet);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->TableName, "disp_area");
    EXPECT_EQ(set->DescriptorCount, 1);
    EXPECT_EQ(set->Descriptors.Length, 25);
    // The descriptor area starts after the 4-byte name length, the 10 name bytes and the 4-byte
    // count (4 + 10 + 4 = 18). The pointer equality shows it is a view into the packet.
    EXPECT_EQ(set->Descriptors.Data, packet.data() + 18);
    // Everything after the descriptor area is the record area.
    EXPECT_EQ(set->Records.Length, static_cast<std::int32_t>(entries.size()));
    EXPECT_EQ(std::string(set->Records.Data, static_cast<std::size_t>(set->Records.Length)),
              entries);
}

TEST(JubSet, AcceptsAndRejectsByLength)
{
    // Ten letters plus the zero, matching the name length 11 that every case uses except the
    // bad-length ones.
    const std::string name("disp_order\0", 11);
    struct Case
    {
        const char *what;
        std::string packet;
        bool accepted;
        std::int32_t records = 0;
    };
    const std::string desc20 = Descriptor(0);
    // Two descriptors of 20 and 21 bytes, whose last byte is dropped below.
    std::string pastEnd = Packet(11, name, 2, desc20 + Descriptor(1));
    pastEnd.pop_back(); // the second descriptor's one extra byte is missing
    // The bytes after the name are the 4-byte count plus the tail, so the minimum is 25: 4 + 20 is
    // refused and 4 + 21 accepted. A count of zero or less reads no descriptors and leaves the
    // whole tail as records. Refused are descriptors whose fixed bytes or extra run past the end,
    // a negative extra, and huge counts or extras.
    const Case cases[] = {
        {"four bytes", std::string("\x05\0\0\0", 4), false},
        {"24 bytes after the name", Packet(11, name, 0, std::string(20, 'e')), false},
        {"25 bytes after the name", Packet(11, name, 0, std::string(21, 'e')), true, 21},
        {"descriptor ends at the packet's end", Packet(11, name, 2, desc20 + desc20), true, 0},
        {"descriptor runs past the end", pastEnd, false},
        {"no count, no descriptors, N <= 0", Packet(11, name, -3, std::string(30, 'e')), true, 30},
        {"zero name length", Packet(0, "", 0, std::string(40, 'e')), false},
        {"negative name length", Packet(-8, "", 0, std::string(40, 'e')), false},
        {"name length past the packet", Packet(1000, name, 0, std::string(40, 'e')), false},
        {"negative descriptor extra",
         Packet(11, name, 1, DescriptorHead(-30) + std::string(30, 'e')), false},
        {"fixed bytes of a descriptor cut off", Packet(11, name, 2, desc20 + std::string(8, 'd')),
         false},
        {"huge descriptor count", Packet(11, name, 0x7FFFFFFF, desc20 + desc20), false},
        {"huge descriptor extra",
         Packet(11, name, 1, DescriptorHead(0x7FFFFFF0) + std::string(30, 'e')), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto set = Decode(c.packet);
        EXPECT_EQ(static_cast<bool>(set), c.accepted);
        if (set) {
            // The name stops at its zero byte, so TableName carries no trailing zero.
            EXPECT_EQ(set->TableName, "disp_order");
            EXPECT_EQ(set->Records.Length, c.records);
            // An empty record area comes back as a null pointer, a non-empty one as a real
            // pointer.
            EXPECT_EQ(set->Records.Data == nullptr, c.records == 0);
        }
    }
    // A null buffer is refused even with a positive size.
    EXPECT_FALSE(DecodeJubSet(nullptr, 100));
}

TEST(JubSet, NameStopsAtItsFirstZero)
{
    // Name length 8, then count 0 and 25 tail bytes gives 29 bytes after the name, enough for the
    // length check.
    const auto set = Decode(Packet(8, std::string("abc\0zzzz", 8), 0, std::string(25, 'e')));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->TableName, "abc");
}

TEST(JubSet, HeaderRoundTripsThroughTheDecoder)
{
    const std::string descriptors = Descriptor(4) + Descriptor(0);
    // The header is the name length, the name with its zero, the count and the copied descriptor
    // bytes; entries are appended straight after it.
    std::string packet = JubSetHeaderBytes("disp_order", 2, descriptors.data(),
                                           static_cast<std::int32_t>(descriptors.size()));
    // 44 descriptor bytes (24 + 20), plus 4 + 11 + 4 = 19 bytes for the length field, the name and
    // the count.
    EXPECT_EQ(packet.size(), descriptors.size() + 10 + 9);
    // The written name length is 11, because "disp_order" has 10 letters plus its zero.
    EXPECT_EQ(ReadInt32(packet.data()), 11);
    AppendJubEntry(packet, 5, 8, "Hold", 5);
    AppendJubEntry(packet, 5, 33, nullptr, 9); // no bytes: V = 0

    const auto set = Decode(packet);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->DescriptorCount, 2);
    EXPECT_EQ(std::string(set->Descriptors.Data, 44), descriptors);
    // Two entries: 12 fixed bytes plus 5 for "Hold" and its zero, then 12 fixed bytes with no
    // value.
    ASSERT_EQ(set->Records.Length, 12 + 5 + 12);
    EXPECT_EQ(ReadInt32(set->Records.Data), 5);
    EXPECT_EQ(ReadInt32(set->Records.Data + 4), 8);
    EXPECT_EQ(ReadInt32(set->Records.Data + 8), 5);
    EXPECT_STREQ(set->Records.Data + 12, "Hold");
    // The second entry starts at 12 + 5 = 17, and its third field, at +8, is the value length, 0.
    EXPECT_EQ(ReadInt32(set->Records.Data + 17 + 8), 0);

    // N = 0: the header carries an empty descriptor area.
    EXPECT_EQ(JubSetHeaderBytes("disp_item", 0, nullptr, 0),
              std::string("\x0a\0\0\0disp_item\0\0\0\0\0", 18));
}

TEST(JubSet, Int32IsLittleEndianAndSigned)
{
    std::string out;
    AppendInt32(out, -2);
    // -2 in two's complement, lowest byte first.
    EXPECT_EQ(out, std::string("\xfe\xff\xff\xff", 4));
    EXPECT_EQ(ReadInt32(out.data()), -2);
}

TEST(JubSet, RecordIdsComeOnceAscendingAndStopAtACutEntry)
{
    std::string entries;
    AppendJubEntry(entries, 9, 0, "a", 2);
    AppendJubEntry(entries, 9, 1, "b", 2);
    AppendJubEntry(entries, 0, 0, "x", 2); // no record
    AppendJubEntry(entries, 4, 0, "c", 2);
    AppendJubEntry(entries, 9, 2, "d", 2); // a record again, later
    std::string cut;
    AppendJubEntry(cut, 7, 0, "long", 5);
    cut.resize(cut.size() - 2); // its value runs past the packet
    // A set points into its packet, which is kept while the set is read.
    const std::string packet =
        Packet(10, std::string("disp_area\0", 10), 1, Descriptor(0) + entries + cut);
    // Decoding still succeeds with the cut last entry; the cut is met only when the entries are
    // walked.
    const auto set = Decode(packet);
    ASSERT_TRUE(set);
    // Ids 9, 9, 4, 9 each appear once and in sorted order; the id-0 entry gives no record and the
    // cut entry's id 7 is not counted.
    EXPECT_EQ(JubSetRecordIds(*set), (std::vector<std::int32_t>{4, 9}));

    // One 21-byte descriptor leaves 4 + 21 = 25 bytes after the name, just enough, and no record
    // bytes at all.
    const std::string bare = Packet(10, std::string("disp_area\0", 10), 1, Descriptor(1));
    const auto empty = Decode(bare);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(JubSetRecordIds(*empty).empty());
}
