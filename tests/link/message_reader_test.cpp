// Framing received bytes into messages and viewing bodies as blocks, without
// a socket: the bytes come from a buffer offered in pieces.

#include "tessaly/link/message_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Serializes a header through _MessHeader::WriteTo into MessHeaderSize bytes. The tests below
// treat that size as 32, which is why the body starts at offset 32. ClientId is fixed at 5, and
// the first test checks that value to prove the header fields come through framing unchanged.
std::vector<std::uint8_t> Header(std::int32_t bodyLength, std::int32_t blocks, std::int32_t code)
{
    _MessHeader h;
    h.BodyLength = bodyLength;
    h.BlockCount = blocks;
    h.Code = code;
    h.ClientId = 5;
    std::vector<std::uint8_t> out(MessHeaderSize);
    h.WriteTo(out.data());
    return out;
}

// Writes the block length as four little-endian bytes, followed by the block's bytes. For example,
// "abc" becomes 03 00 00 00 'a' 'b' 'c', so each block takes 4 plus its length in the body.
void AppendBlock(std::vector<std::uint8_t> &out, const std::string &bytes)
{
    const auto n = static_cast<std::int32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(n) >> (8 * i)) & 0xFF));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The header's body length is the sum of 4 plus each block's length, and its block count is the
// number of strings. For example, {"0\r\n7\r\nx", "\0"} gives a 7-byte block (11 bytes) and a
// 1-byte block (5 bytes). That makes a body of 16 and a message of 48 bytes.
std::vector<std::uint8_t> Message(const std::vector<std::string> &blocks, std::int32_t code = 15)
{
    std::vector<std::uint8_t> body;
    for (const std::string &b : blocks)
        AppendBlock(body, b);
    std::vector<std::uint8_t> out = Header(static_cast<std::int32_t>(body.size()),
                                           static_cast<std::int32_t>(blocks.size()), code);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Offers `stream` in pieces of the given sizes (the last repeated) and
// collects the messages framed from it: through a read callback, or as bytes
// in memory when `inMemory`.
struct Framer
{
    Framer(std::vector<std::uint8_t> bytes, bool memory = false)
        : stream(std::move(bytes)), inMemory(memory)
    {}

    std::vector<std::uint8_t> stream;
    bool inMemory = false;
    // Read position in stream, shared by Feed's loop and the read callback. The callback advances
    // it, so both paths update it in the same way.
    std::size_t pos = 0;
    // Messages framed so far, in arrival order.
    std::vector<_NetMess> done;
    // Filled by NUQ_ReadNetMessage when it reports Malformed.
    std::string error;

    // Returns Malformed as soon as any message is malformed. Otherwise it returns the result of
    // the last read, which is Incomplete if the stream ended inside a message.
    NetReadResult Feed(const std::vector<int> &pieces)
    {
        std::size_t piece = 0;
        _NetMess message;
        NetReadResult last = NetReadResult::Incomplete;
        while (pos < stream.size()) {
            // The piece index is clamped so the last size in pieces repeats. The piece is also
            // capped at the bytes left. With {31, 2}, the first piece is 31 bytes and every later
            // one is 2.
            const std::int64_t available =
                std::min<std::int64_t>(pieces[std::min(piece, pieces.size() - 1)],
                                       static_cast<std::int64_t>(stream.size() - pos));
            ++piece;
            // Each piece may hold the end of one message and the start of
            // the next; the framing never reads past its message.
            std::int64_t left = available;
            while (left > 0) {
                // Both paths advance pos, so pos minus before is the number of bytes consumed in
                // this step.
                const std::size_t before = pos;
                if (inMemory) {
                    std::int64_t used = 0;
                    // The in-memory form reports the bytes it took through used.
                    last = NUQ_ReadNetMessage(message, stream.data() + pos, left, &used, &error);
                    pos += static_cast<std::size_t>(used);
                } else {
                    // The callback form asks for count bytes, and the lambda copies them from
                    // stream at pos.
                    last = NUQ_ReadNetMessage(
                        message, left,
                        [this](void *buffer, int count) {
                            std::memcpy(buffer, stream.data() + pos,
                                        static_cast<std::size_t>(count));
                            pos += static_cast<std::size_t>(count);
                            return count;
                        },
                        &error);
                }
                left -= static_cast<std::int64_t>(pos - before);
                if (last == NetReadResult::Malformed)
                    return last;
                if (last == NetReadResult::Complete) {
                    done.push_back(std::move(message));
                    // A fresh message object is needed so the next message does not start from the
                    // finished one's state.
                    message = _NetMess{};
                }
                // Stops the inner loop when a read consumed nothing, so it cannot spin on the same
                // bytes.
                if (pos == before)
                    break;
            }
        }
        return last;
    }
};

} // namespace

TEST(NetMessFraming, WholeMessagesFromAnySplit)
{
    // The stream is a 32-byte header-only message with code 14, a 48-byte two-block message, and a
    // 32-byte message with code 12: 112 bytes in all. The splits cut it inside headers, inside
    // block lengths and across message boundaries, and {1000} delivers it all at once.
    std::vector<std::uint8_t> stream = Header(0, 0, 14);
    const std::vector<std::uint8_t> second = Message({"0\r\n7\r\nx", std::string("\0", 1)});
    const std::vector<std::uint8_t> third = Header(0, 0, 12);
    stream.insert(stream.end(), second.begin(), second.end());
    stream.insert(stream.end(), third.begin(), third.end());

    for (const bool inMemory : {false, true})
        for (const std::vector<int> &pieces :
             std::vector<std::vector<int>>{{10, 10, 12}, {1}, {3}, {7}, {1000}, {31, 2}}) {
            Framer f{stream, inMemory};
            EXPECT_NE(f.Feed(pieces), NetReadResult::Malformed) << f.error;
            ASSERT_EQ(f.done.size(), 3u)
                << "pieces of " << pieces[0] << (inMemory ? " in memory" : "");
            EXPECT_EQ(f.done[0].Header.Code, 14);
            // For a header-only message, Received counts exactly the 32 header bytes.
            EXPECT_EQ(f.done[0].Received, 32);
            EXPECT_EQ(f.done[1].Header.Code, 15);
            EXPECT_EQ(f.done[1].Header.ClientId, 5);
            // Body excludes the header, so it holds the 16 body bytes of the second message.
            EXPECT_EQ(f.done[1].Body.size(), second.size() - 32);
            EXPECT_EQ(f.done[2].Header.Code, 12);
            EXPECT_TRUE(
                std::equal(f.done[1].Body.begin(), f.done[1].Body.end(), second.begin() + 32));
        }
}

TEST(NetMessFraming, LengthsTheServerCannotMeanAreMalformed)
{
    struct Case
    {
        const char *name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> overrun = Header(12, 1, 15);
    AppendBlock(overrun, "abcdefgh");
    // Rewrites the low two length bytes: 0xE8 + 0x03 * 256 = 1000.
    overrun[32] = 0xE8; // block length 1000 in a body of 12
    overrun[33] = 0x03;
    // The 7-byte body holds one block, "abc" (4 + 3), but the header claims 3 blocks.
    std::vector<std::uint8_t> count = Header(7, 3, 15);
    AppendBlock(count, "abc");
    std::vector<std::uint8_t> negativeBlock = Header(8, 1, 15);
    AppendBlock(negativeBlock, "abcd");
    // All four bytes set to 0xFF read as -1 for a little-endian int32.
    negativeBlock[32] = negativeBlock[33] = negativeBlock[34] = negativeBlock[35] = 0xFF;
    const std::vector<Case> cases = {
        {"negative body", Header(-5, 0, 14)},
        {"over 256 MiB", Header(0x7FFFFFFF, 1, 15)},
        {"negative block count", Header(8, -1, 15)},
        {"blocks without body", Header(0, 2, 15)},
        {"block past the body", overrun},
        {"more blocks than the body holds", count},
        {"negative block length", negativeBlock},
    };
    for (const bool inMemory : {false, true})
        for (const Case &c : cases) {
            std::vector<std::uint8_t> padded = c.bytes;
            // Because of the padding, bytes keep arriving after the header. Malformed must
            // therefore come from checking the lengths, not from running out of input.
            padded.resize(padded.size() + 16, 0); // what a lying server sends after
            Framer f{padded, inMemory};
            EXPECT_EQ(f.Feed({1000}), NetReadResult::Malformed) << c.name << inMemory;
            EXPECT_FALSE(f.error.empty()) << c.name;
            EXPECT_TRUE(f.done.empty()) << c.name;
        }
}

TEST(NetMessFraming, ABigPromiseCostsOnlyWhatArrived)
{
    // 200 MiB promised, 16 bytes sent: the body holds 16 bytes, not 200 MiB.
    std::vector<std::uint8_t> bytes = Header(200 * 1024 * 1024, 1, 15);
    bytes.resize(bytes.size() + 16, 0);
    for (const bool inMemory : {false, true}) {
        Framer f{bytes, inMemory};
        // Only 16 of the promised body bytes exist, so no message completes and the result stays
        // Incomplete.
        EXPECT_EQ(f.Feed({1000}), NetReadResult::Incomplete);
        EXPECT_TRUE(f.done.empty());
    }
}

TEST(NetMessFraming, AReadErrorLeavesTheMessageAsItWas)
{
    _NetMess message;
    std::string error;
    // The callback fails on its first call. The read reports Incomplete, and Received staying 0
    // shows that nothing was counted.
    EXPECT_EQ(NUQ_ReadNetMessage(
                  message, 32, [](void *, int) { return -1; }, &error),
              NetReadResult::Incomplete);
    EXPECT_EQ(message.Received, 0);
}

TEST(NetMessView, SplitStopsAtTheEndOfTheBodyAndClearLeavesItAlone)
{
    // The body is "one" (7 bytes), an empty block (4 bytes) and "three" (9 bytes): 20 bytes.
    std::vector<std::uint8_t> body;
    AppendBlock(body, "one");
    AppendBlock(body, "");
    AppendBlock(body, "three");
    const std::vector<std::uint8_t> copy = body;

    {
        auto list = NUQ_SplitNetBuffers(body.data(), static_cast<std::int64_t>(body.size()), 3);
        ASSERT_EQ(list->Count(), 3);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(list->Item(0)->Data), 3), "one");
        EXPECT_EQ(list->Item(1)->Length, 0);
        EXPECT_EQ(list->Item(2)->Length, 5);
        // Clear returns the list it was given and nulls each item's Data. The later comparison
        // with copy shows the body bytes are untouched.
        EXPECT_EQ(NUQ_ClearNetBuffers(list.get()), list.get());
        EXPECT_EQ(list->Item(0)->Data, nullptr);
    }
    EXPECT_EQ(body, copy);

    // More blocks asked than there are: only the whole ones.
    EXPECT_EQ(NUQ_SplitNetBuffers(body.data(), static_cast<std::int64_t>(body.size()), 9)->Count(),
              3);
    // A body cut inside the third block.
    EXPECT_EQ(
        NUQ_SplitNetBuffers(body.data(), static_cast<std::int64_t>(body.size()) - 1, 3)->Count(),
        2);
    // Zero blocks requested yields an empty list even though the body is complete.
    EXPECT_EQ(NUQ_SplitNetBuffers(body.data(), static_cast<std::int64_t>(body.size()), 0)->Count(),
              0);
    // Null data yields an empty list, whatever length is given.
    EXPECT_EQ(NUQ_SplitNetBuffers(nullptr, 10, 2)->Count(), 0);
}
