// Message framing and block splitting. The input is a byte stream from the
// server. It is framed as one read, and cut into pieces of varying sizes with
// short reads, as bytes in memory, and with each body handed over as it
// starts (as the window reads a long reply): all must give the same messages.
// A complete message splits into exactly its block count, every block inside
// its body; the splitter never reads past a body whatever count it is given.
#include "fuzz_check.h"

#include "tessaly/link/message_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the framing made of one message.
struct Frame
{
    NetReadResult result = NetReadResult::Incomplete;
    std::int32_t received = 0;
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> body;
    std::string error;

    bool operator==(const Frame &) const = default;
};

// A small deterministic generator for the cuts, seeded from the input.
struct Cuts
{
    std::uint64_t state = 0;
    std::uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state);
    }
};

void CheckBlocks(const std::uint8_t *body, std::int64_t length, const NetBufferList &blocks)
{
    std::int64_t offset = 0;
    for (const auto &item : blocks) {
        FUZZ_CHECK(!item->OwnsData, "a block of a received body is a view");
        FUZZ_CHECK(item->Length >= 0, "a block has no negative length");
        FUZZ_CHECK(item->Data == body + offset + 4, "blocks follow one another in the body");
        offset += 4 + std::int64_t{item->Length};
        FUZZ_CHECK(offset <= length, "a block lies inside its body");
    }
}

void CheckComplete(const _NetMess &message)
{
    FUZZ_CHECK(static_cast<std::int64_t>(message.Body.size()) == message.Header.BodyLength,
               "a complete message holds its whole body");
    FUZZ_CHECK(message.Received == MessHeaderSize + message.Header.BodyLength,
               "a complete message counts its header and body");
    FUZZ_CHECK(NUQ_CheckNetBody(message, nullptr), "a complete message's blocks fit its body");
    const std::unique_ptr<NetBufferList> blocks = NUQ_SplitNetBuffers(message);
    FUZZ_CHECK(blocks && blocks->Count() == message.Header.BlockCount,
               "a complete message splits into exactly its block count");
    CheckBlocks(message.Body.data(), static_cast<std::int64_t>(message.Body.size()), *blocks);
    NUQ_ClearNetBuffers(blocks.get());
}

// Frames the stream; `cut` gives the size of each piece the socket offers
// (0 for all at once) and `shortRead` whether a read returns fewer bytes.
// `inMemory` frames each piece as bytes in memory instead of through reads;
// `takeBodies` hands each body over as it starts, as much as the piece holds.
std::vector<Frame> ReadStream(const std::uint8_t *data, std::size_t size, Cuts *cuts,
                              bool inMemory = false, bool takeBodies = false)
{
    std::vector<Frame> frames;
    std::size_t position = 0;
    std::size_t pieceEnd = 0;
    auto message = std::make_unique<_NetMess>();
    const auto read = [&](void *buffer, int count) -> int {
        int n = std::min<int>(count, static_cast<int>(pieceEnd - position));
        if (cuts && n > 1 && cuts->Next() % 4 == 0)
            n = 1 + static_cast<int>(cuts->Next() % static_cast<std::uint32_t>(n));
        std::memcpy(buffer, data + position, static_cast<std::size_t>(n));
        position += static_cast<std::size_t>(n);
        return n;
    };
    const auto keep = [&](NetReadResult result, const std::string &error) {
        Frame frame;
        frame.result = result;
        frame.received = message->Received;
        frame.header.assign(message->HeaderBytes, message->HeaderBytes + MessHeaderSize);
        frame.body.assign(message->Body.begin(), message->Body.end());
        frame.error = error;
        frames.push_back(std::move(frame));
    };
    while (position < size) {
        if (position == pieceEnd) {
            std::size_t piece = size - position;
            if (cuts) {
                const std::uint32_t r = cuts->Next();
                piece = std::min<std::size_t>(piece, r % 8 == 0 ? 1 + r % 4096 : 1 + r % 48);
            }
            pieceEnd = position + piece;
        }
        const std::size_t before = position;
        std::string error;
        NetReadResult result = NetReadResult::Incomplete;
        if (takeBodies && message->Received == MessHeaderSize && message->Body.empty() &&
            message->Header.BodyLength > 0) {
            // A body handed over as it starts, as the window does for a long
            // reply: as much of it as the piece holds.
            const std::size_t n = std::min<std::size_t>(
                pieceEnd - position, static_cast<std::size_t>(message->Header.BodyLength));
            NetBytes body(n);
            std::memcpy(body.data(), data + position, n);
            position += n;
            result = NUQ_TakeNetBody(*message, std::move(body), &error);
        } else if (inMemory) {
            std::int64_t used = 0;
            result =
                NUQ_ReadNetMessage(*message, data + position,
                                   static_cast<std::int64_t>(pieceEnd - position), &used, &error);
            FUZZ_CHECK(used >= 0, "the framing takes no negative count");
            position += static_cast<std::size_t>(used);
        } else {
            result = NUQ_ReadNetMessage(*message, static_cast<std::int64_t>(pieceEnd - position),
                                        read, &error);
        }
        FUZZ_CHECK(position <= pieceEnd, "the framing never reads more than is offered");
        if (result == NetReadResult::Complete) {
            CheckComplete(*message);
            keep(result, error);
            message = std::make_unique<_NetMess>();
        } else if (result == NetReadResult::Malformed) {
            FUZZ_CHECK(!error.empty(), "a malformed message says why");
            keep(result, error);
            return frames; // the session closes
        } else {
            FUZZ_CHECK(position > before || position == pieceEnd,
                       "an incomplete message takes what is offered");
        }
    }
    // The stream may end inside a message.
    if (message->Received > 0)
        keep(NetReadResult::Incomplete, std::string());
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<Frame> whole = ReadStream(data, size, nullptr);

    Cuts cuts;
    cuts.state = 0x9E3779B97F4A7C15ull ^ size;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 64); ++i)
        cuts.state = (cuts.state ^ data[i]) * 0x100000001B3ull;
    if (cuts.state == 0)
        cuts.state = 1;
    for (int round = 0; round < 2; ++round) {
        const std::vector<Frame> pieces = ReadStream(data, size, &cuts, round == 1);
        FUZZ_CHECK(pieces == whole, "any split of the byte stream gives the same messages");
    }
    FUZZ_CHECK(ReadStream(data, size, nullptr, true) == whole,
               "bytes in memory frame as the socket's do");
    FUZZ_CHECK(ReadStream(data, size, &cuts, true, true) == whole,
               "a body handed over as it starts frames as one copied in");

    // The splitter alone, on the input as a body with a count from its head.
    if (size >= 4) {
        std::int32_t count = 0;
        std::memcpy(&count, data, sizeof count);
        const std::unique_ptr<NetBufferList> blocks =
            NUQ_SplitNetBuffers(data + 4, static_cast<std::int64_t>(size - 4), count);
        FUZZ_CHECK(blocks && blocks->Count() <= std::max(count, 0),
                   "the splitter gives at most the blocks asked for");
        CheckBlocks(data + 4, static_cast<std::int64_t>(size - 4), *blocks);
        NUQ_ClearNetBuffers(blocks.get());
    }
    return 0;
}
