/*
 * Tests how network messages are packed and sent. A message is a 32-byte header followed by its
 * blocks, each with an int32 length prefix. The header holds eight signature bytes, then six
 * little-endian int32 fields: body length, block count, request number, client id, code and param.
 * NetBufferList gathers the blocks from texts, numbers, raw data, handed-in items or runs already
 * in wire form, and NUQ_PackNetMessage joins them with the header. The LinkGlobals fixture resets
 * the shared globals around each test. Later tests drive a send thread on a closed socket to check
 * request numbering, the pending-query count and status-bar refreshes, then check the online test
 * and the socket pump's pass limit.
 */
#include "tessaly/link/message_format.h"

#include "support/loopback_peer.h"
#include "tessaly/link/send_thread.h"
#include "tessaly/link/session_globals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns an empty vector when packing fails. Otherwise it copies exactly the length that packing
// reports.
Bytes packed(_MessHeader header, const NetBufferList *blocks)
{
    std::int32_t length = -1;
    auto buffer = NUQ_PackNetMessage(&header, blocks, &length);
    if (!buffer)
        return {};
    return Bytes(buffer.get(), buffer.get() + length);
}

// Writes the low byte first, to match the header's field order.
void appendInt32(Bytes &bytes, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// Saves and restores the link's globals around a test.
class LinkGlobals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProtocolSignature = "1QR40";
        CurrentUserId = 0;
        PendingQueriesCount = 0;
        LoadingStage = 7;
        SendThread = nullptr;
        // After a reset to 0, the next header is numbered 1.
        RequestIdGenerator.Reset(0);
        // Counts refreshes, so tests can see when sending or cancelling updates the status bar.
        RefreshStatusBar = [this] { ++StatusBarRefreshes; };
    }
    void TearDown() override
    {
        SendThread = nullptr;
        RefreshStatusBar = nullptr;
        ProtocolSignature = "1QR40";
        CurrentUserId = 0;
        PendingQueriesCount = 0;
        LoadingStage = 7;
        RequestIdGenerator.Reset(0);
    }

    int StatusBarRefreshes = 0;
};

using NetMessage = LinkGlobals;

} // namespace

TEST_F(NetMessage, QueryAbcOfClient5IsHeaderAndOneLengthPrefixedTextBlock)
{
    CurrentUserId = 5;
    const _MessHeader header = NUQ_NewMessHeader(1, 7);
    EXPECT_EQ(header.RequestNumber, 1);
    NetBufferList blocks;
    blocks.AddText("abc");

    // The header is the signature, body length 8, 1 block, request 1, client 5, code 1 and param
    // 7. The last 4 is the block's length prefix for "abc" plus its zero.
    Bytes expected = {'1', 'Q', 'R', '4', '0', 0, 0, 0};
    for (std::int32_t value : {8, 1, 1, 5, 1, 7, 4})
        appendInt32(expected, value);
    expected.insert(expected.end(), {'a', 'b', 'c', 0});
    ASSERT_EQ(expected.size(), 40u); // 32 + 4 + 4: body length 8
    EXPECT_EQ(packed(header, &blocks), expected);
}

TEST_F(NetMessage, MessageWithoutBlocksIsTheHeaderAlone)
{
    const Bytes bytes = packed(NUQ_NewMessHeader(0, 100), nullptr);
    ASSERT_EQ(bytes.size(), 32u);
    const _MessHeader header = _MessHeader::ReadFrom(bytes.data());
    EXPECT_EQ(header.BodyLength, 0);
    EXPECT_EQ(header.BlockCount, 0);
    EXPECT_EQ(header.Code, 0);
    EXPECT_EQ(header.Param, 100);

    NetBufferList empty;
    // An empty block list packs the same as a null one.
    EXPECT_EQ(packed(NUQ_NewMessHeader(0, 100), &empty).size(), 32u);
}

TEST_F(NetMessage, BlocksAreLengthPrefixedInListOrder)
{
    NetBufferList blocks;
    blocks.AddText("");
    const std::uint8_t raw[] = {0xFF, 0x00, 0x7F};
    blocks.AddData(raw, 3);
    EXPECT_EQ(blocks.Item(0)->Length, 1); // an empty text is its zero byte

    const Bytes bytes = packed(NUQ_NewMessHeader(2, 101), &blocks);
    // The expected body is (4 + 1) + (4 + 3) = 12 bytes, which matches the header's body length.
    Bytes body;
    appendInt32(body, 1);
    body.push_back(0);
    appendInt32(body, 3);
    body.insert(body.end(), std::begin(raw), std::end(raw));
    ASSERT_EQ(bytes.size(), 32u + body.size());
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.end()), body);
    const _MessHeader header = _MessHeader::ReadFrom(bytes.data());
    EXPECT_EQ(header.BodyLength, 12);
    EXPECT_EQ(header.BlockCount, 2);
}

TEST_F(NetMessage, ManyMixedBlocksKeepTheirBytesAcrossClear)
{
    // Thousands of small texts with large and empty blocks and a handed-in
    // item between them: no block's bytes may overlap another's.
    NetBufferList blocks;
    // The second round refills the list after Clear, so reused storage must also keep each block's
    // bytes apart.
    for (int round = 0; round < 2; ++round) {
        blocks.Clear();
        Bytes body;
        const auto expect = [&](const std::string &bytes) {
            appendInt32(body, static_cast<std::int32_t>(bytes.size()));
            body.insert(body.end(), bytes.begin(), bytes.end());
        };
        for (int i = 0; i < 3000; ++i) {
            const std::string text = std::to_string(i * 7919 + round);
            blocks.AddText(text);
            expect(text + '\0');
            if (i % 3 == 0) {
                // Numbers in place, of every length up to the extremes.
                const long long number =
                    i == 0   ? std::numeric_limits<long long>::min()
                    : i == 3 ? std::numeric_limits<long long>::max()
                             : (i % 2 ? -1 : 1) * (static_cast<long long>(i) << (i % 50));
                blocks.AddNumber(number);
                expect(std::to_string(number) + '\0');
            }
            if (i % 500 == 250) {
                const std::string big(1500 + i, static_cast<char>('a' + i % 26));
                blocks.AddData(big.data(), static_cast<std::int32_t>(big.size()));
                expect(big);
                // A null pointer with zero length is an empty block, written as just its zero
                // length prefix.
                blocks.AddData(nullptr, 0);
                expect({});
                auto bytes = std::make_unique<std::uint8_t[]>(2);
                bytes[0] = 'x';
                bytes[1] = static_cast<std::uint8_t>(i);
                // The list takes ownership of the two bytes handed in.
                blocks.Add(std::make_unique<_NetBufItem>(std::move(bytes), 2));
                expect(std::string{'x', static_cast<char>(static_cast<std::uint8_t>(i))});
            }
        }
        const Bytes bytes = packed(NUQ_NewMessHeader(2, 101), &blocks);
        ASSERT_EQ(bytes.size(), 32u + body.size());
        EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.end()), body) << round;
        // The parts are 3000 texts, 1000 numbers (every i divisible by 3), and 6 passes of i % 500
        // == 250 adding three blocks each.
        EXPECT_EQ(blocks.Count(), 3000 + 1000 + 6 * 3); // texts, numbers, the rest
    }
}

TEST_F(NetMessage, PackedRunsPackAsTheBlocksTheyHold)
{
    // Blocks in wire form between ordinary ones: listed block by block, and
    // packed to the bytes the same blocks added one by one give.
    auto run = std::make_shared<Bytes>();
    NetBufferList expected;
    for (const long long number : {7LL, -12LL, 1234567890123LL}) {
        const std::string text = std::to_string(number);
        appendInt32(*run, static_cast<std::int32_t>(text.size() + 1));
        run->insert(run->end(), text.begin(), text.end());
        run->push_back(0);
    }
    appendInt32(*run, 0); // an empty block
    NetBufferList blocks;
    blocks.AddText("head");
    // The whole run is split into its four blocks, three numbers and the empty one.
    blocks.AddPacked(run, run->data(), run->size());
    blocks.AddNumber(5);
    // The first block, "7" and its zero, takes 4 + 2 = 6 bytes, so offset 6 begins the 8-byte
    // block for -12.
    blocks.AddPacked(run, run->data() + 6, 8); // the second block alone
    const std::uint8_t *where = run->data();
    run.reset(); // the list keeps the bytes
    expected.AddText("head");
    for (const long long number : {7LL, -12LL, 1234567890123LL})
        expected.AddNumber(number);
    expected.AddData(nullptr, 0);
    expected.AddNumber(5);
    expected.AddNumber(-12);
    ASSERT_EQ(blocks.Count(), expected.Count());
    for (int i = 0; i < blocks.Count(); ++i) {
        ASSERT_EQ(blocks.Item(i)->Length, expected.Item(i)->Length) << i;
        EXPECT_EQ(std::memcmp(blocks.Item(i)->Data, expected.Item(i)->Data,
                              static_cast<std::size_t>(expected.Item(i)->Length)),
                  0)
            << i;
    }
    EXPECT_EQ(blocks.Item(1)->Data, where + 4); // a view, not a copy
    // Resetting before each pack gives both headers the same request number, so the byte
    // comparison depends only on the blocks.
    RequestIdGenerator.Reset(0);
    const Bytes bytes = packed(NUQ_NewMessHeader(108, 10), &blocks);
    RequestIdGenerator.Reset(0);
    EXPECT_EQ(bytes, packed(NUQ_NewMessHeader(108, 10), &expected));
    // The blocks are "head" (5 bytes with its zero), "7" (2), "-12" (4), a 13-digit number (14),
    // the empty block, "5" (2) and "-12" (4), each with a 4-byte prefix.
    EXPECT_EQ(bytes.size(), 32u + (4 + 5) + (4 + 2) + (4 + 4) + (4 + 14) + 4 + (4 + 2) + (4 + 4));

    // Lengths that do not add up list nothing; a run of none lists nothing.
    const Bytes bad[] = {{1, 0, 0}, {5, 0, 0, 0, 'a'}, {0xff, 0xff, 0xff, 0xff}};
    for (const Bytes &malformed : bad) {
        auto owner = std::make_shared<Bytes>(malformed);
        EXPECT_THROW(blocks.AddPacked(owner, owner->data(), owner->size()), std::invalid_argument);
    }
    blocks.AddPacked(nullptr, nullptr, 0);
    // The refused runs and the empty one added nothing to the list.
    EXPECT_EQ(blocks.Count(), expected.Count());
    blocks.Clear();
    EXPECT_EQ(blocks.Count(), 0);
    // Clear also drops the runs that the list kept alive.
    EXPECT_TRUE(blocks.PackedRuns().empty());
}

TEST_F(NetMessage, SignatureTakesAtMostFiveCharacters)
{
    struct Case
    {
        std::string signature;
        std::string expected; // all 8 bytes
    };
    // The signature is cut to five characters and padded with zeros to eight bytes.
    const Case cases[] = {
        {"1QR40", std::string("1QR40\0\0\0", 8)},
        {"ABCDEFGHIJ", std::string("ABCDE\0\0\0", 8)},
        {"AB", std::string("AB\0\0\0\0\0\0", 8)},
        {"", std::string(8, '\0')},
    };
    for (const Case &c : cases) {
        ProtocolSignature = c.signature;
        const Bytes bytes = packed(NUQ_NewMessHeader(1, 2), nullptr);
        ASSERT_EQ(bytes.size(), 32u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), c.expected) << c.signature;
    }
}

TEST_F(NetMessage, HeaderFieldsAreLittleEndianBothWays)
{
    _MessHeader header;
    header.BodyLength = 0x01020304;
    header.BlockCount = -1;
    header.RequestNumber = std::numeric_limits<std::int32_t>::min();
    header.ClientId = 0x7F000001;
    header.Code = 109;
    header.Param = -2;
    std::uint8_t bytes[32] = {};
    header.WriteTo(bytes);
    // 0x01020304 is written 04 03 02 01, and -1 as four 0xFF bytes.
    EXPECT_EQ(Bytes(bytes + 8, bytes + 16), (Bytes{4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(bytes + 16, bytes + 20), (Bytes{0, 0, 0, 0x80}));

    const _MessHeader back = _MessHeader::ReadFrom(bytes);
    EXPECT_EQ(back.BodyLength, header.BodyLength);
    EXPECT_EQ(back.BlockCount, header.BlockCount);
    EXPECT_EQ(back.RequestNumber, header.RequestNumber);
    EXPECT_EQ(back.ClientId, header.ClientId);
    EXPECT_EQ(back.Code, header.Code);
    EXPECT_EQ(back.Param, header.Param);
}

TEST_F(NetMessage, PackRefusesMissingArgumentsAndMalformedBlocks)
{
    _MessHeader header = NUQ_NewMessHeader(1, 1);
    std::int32_t length = -7;
    // A null header or a null length pointer gives no buffer, and the caller's length stays as it
    // was.
    EXPECT_EQ(NUQ_PackNetMessage(nullptr, nullptr, &length), nullptr);
    EXPECT_EQ(length, -7);
    EXPECT_EQ(NUQ_PackNetMessage(&header, nullptr, nullptr), nullptr);

    NetBufferList blocks;
    auto bad = std::make_unique<_NetBufItem>();
    bad->Length = 10; // claims bytes it does not have
    blocks.Add(std::move(bad));
    EXPECT_EQ(NUQ_PackNetMessage(&header, &blocks, &length), nullptr);
    EXPECT_EQ(header.BodyLength, 0); // left as it was
    EXPECT_EQ(length, -7);
}

TEST_F(NetMessage, ConsecutiveRequestsCarryConsecutiveNumbersFromOne)
{
    EXPECT_EQ(NUQ_NewMessHeader(1, 7).RequestNumber, 1);
    EXPECT_EQ(NUQ_NewMessHeader(1, 7).RequestNumber, 2);
}

TEST_F(NetMessage, SendingWithoutASendThreadFailsWithZeroAndCountsNothing)
{
    // With no send thread, nothing is queued and 0 is returned instead of a request number.
    EXPECT_EQ(NUQ_SendNetMessage(1, 7, nullptr), 0);
    EXPECT_EQ(PendingQueriesCount, 0);
    EXPECT_EQ(StatusBarRefreshes, 0);
}

TEST_F(NetMessage, PendingCountRisesPerRequestAndACancelNeverTakesItBelowZero)
{
    platform::ClientSocket closed; // messages are given up; nobody is told
    OrvClientSendTh thread(nullptr, 1224, &closed);
    thread.Resume();
    SendThread = &thread;

    // The return value is the new request's number.
    const std::int32_t first = NUQ_SendNetMessage(1, 7, nullptr);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(PendingQueriesCount, 1);
    EXPECT_EQ(StatusBarRefreshes, 1);

    // The cancel and the cancelled request leave the count: 1 + 1 - 2.
    EXPECT_EQ(NUQ_SendCancelRequest(104), 2);
    EXPECT_EQ(PendingQueriesCount, 0);
    // The cancel adds two refreshes to the one from the first send.
    EXPECT_EQ(StatusBarRefreshes, 3);

    // With nothing pending the count stays at 0, not -1.
    NUQ_SendCancelRequest(108);
    EXPECT_EQ(PendingQueriesCount, 0);

    for (int i = 0; i < 3; ++i)
        NUQ_SendNetMessage(1, 7, nullptr);
    NUQ_SendCancelRequest(102);
    // Three sends bring the count to 3; the cancel then gives 3 + 1 - 2 = 2.
    EXPECT_EQ(PendingQueriesCount, 2);
    // The global is cleared before the thread goes out of scope, so it never points at a destroyed
    // thread.
    SendThread = nullptr;
}

TEST_F(NetMessage, AQueuedMessageKeepsItsNumberWhenTheStatusBarFails)
{
    platform::ClientSocket closed;
    OrvClientSendTh thread(nullptr, 1224, &closed);
    thread.Resume();
    SendThread = &thread;
    RefreshStatusBar = [] { throw std::runtime_error("status bar gone"); };

    EXPECT_EQ(NUQ_SendNetMessage(1, 7, nullptr), 1) << "queued and counted: it was sent";
    EXPECT_EQ(PendingQueriesCount, 1);
    EXPECT_EQ(NUQ_SendNetMessage(1, 7, nullptr), 2);
    EXPECT_EQ(PendingQueriesCount, 2);
    // The cancel is numbered 3, and the count falls from 2 to 2 + 1 - 2 = 1.
    EXPECT_EQ(NUQ_SendCancelRequest(104), 3);
    EXPECT_EQ(PendingQueriesCount, 1);
    SendThread = nullptr;
}

TEST_F(NetMessage, IsOnlineOnlyWithThreadActiveSocketClientIdAndLoadingDone)
{
    link_test::ConnectedSocket open;
    ASSERT_TRUE(open.Ok());
    platform::ClientSocket closed;
    OrvClientSendTh onOpen(nullptr, 1224, &open.Socket);
    OrvClientSendTh onClosed(nullptr, 1224, &closed);

    struct Case
    {
        OrvClientSendTh *thread;
        std::int32_t clientId;
        std::int32_t stage;
        bool online;
    };
    // Only the first case is online. A missing thread, a closed socket, client id 0, or any
    // loading stage other than 0 makes the check fail.
    const Case cases[] = {
        {&onOpen, 5, 0, true},  {nullptr, 5, 0, false}, {&onClosed, 5, 0, false},
        {&onOpen, 0, 0, false}, {&onOpen, 5, 1, false}, {&onOpen, 5, 7, false},
    };
    for (const Case &c : cases) {
        SendThread = c.thread;
        CurrentUserId = c.clientId;
        LoadingStage = c.stage;
        EXPECT_EQ(NUQ_IsOnline(), c.online) << "thread "
                                            << (c.thread == &onOpen ? "open"
                                                : c.thread          ? "closed"
                                                                    : "none")
                                            << ", client " << c.clientId << ", stage " << c.stage;
    }
    SendThread = nullptr;
}

TEST_F(NetMessage, SocketPumpReturnsAfterAThousandPassesWhileDataKeepsWaiting)
{
    link_test::ConnectedSocket open;
    ASSERT_TRUE(open.Ok());
    int reads = 0;
    // The handler never consumes the byte, so the socket stays readable and each pass calls the
    // handler again.
    open.Socket.OnRead = [&reads](platform::ClientSocket &) { ++reads; }; // never reads
    const char byte = 'x';
    ASSERT_EQ(::send(open.Peer.get(), &byte, 1, 0), 1);
    // Waiting for the first read makes sure the byte has arrived before the counted pump starts.
    ASSERT_TRUE(link_test::PumpUntil([&reads] { return reads > 0; }));

    reads = 0;
    EXPECT_EQ(NUQ_PumpSocketMessages(&open.Socket), 1000);
    EXPECT_GE(reads, 1000);
    EXPECT_LE(reads, 1001);
    // A null socket returns 0 without pumping.
    EXPECT_EQ(NUQ_PumpSocketMessages(nullptr), 0);
    open.Socket.OnRead = nullptr;
}
