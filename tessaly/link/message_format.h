#pragma once
// The message format shared with the dispatch server and the one way every
// part of the client sends a request. A message is a 32-byte header followed
// by a body of blocks, each an int32 length and that many bytes; all integers
// are 32-bit little-endian. Requests are built on the main thread and handed
// to the send thread (send_thread.h), which writes them.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {
class ClientSocket;
}

inline constexpr int MessHeaderSize = 32;
// Characters of ProtocolSignature copied into a header; the rest of its 8
// bytes stay zero.
inline constexpr int MessSignatureChars = 5;

// The header of every message in both directions.
struct _MessHeader
{
    std::array<char, 8> Signature{}; // the receiver ignores it
    std::int32_t BodyLength = 0;     // bytes after the header: sum of (4 + block length)
    std::int32_t BlockCount = 0;
    std::int32_t RequestNumber =
        0; // outgoing: this request's number; incoming: the one reported on
    std::int32_t ClientId = 0;
    std::int32_t Code = 0;
    std::int32_t Param = 0;

    // The 32 wire bytes, little-endian whatever the machine.
    void WriteTo(std::uint8_t *out) const;
    static _MessHeader ReadFrom(const std::uint8_t *in);
};

// One block: Length bytes at Data. Owns its bytes unless it is a view into a
// received body (OwnsData false), which is never freed through the item.
struct _NetBufItem
{
    _NetBufItem() = default;
    _NetBufItem(std::unique_ptr<std::uint8_t[]> data, std::int32_t length);
    // A block that points into bytes owned elsewhere.
    static std::unique_ptr<_NetBufItem> View(std::uint8_t *data, std::int32_t length);
    _NetBufItem(const _NetBufItem &) = delete;
    _NetBufItem &operator=(const _NetBufItem &) = delete;
    ~_NetBufItem();

    std::int32_t Length = 0;
    std::uint8_t *Data = nullptr;
    bool OwnsData = true;
};

// The blocks of a request body, or a view of a received body, in block order.
// Owns its items.
class NetBufferList
{
public:
    NetBufferList();
    NetBufferList(const NetBufferList &) = delete;
    NetBufferList &operator=(const NetBufferList &) = delete;
    ~NetBufferList();

    // Destroys every item (and the bytes each owns), then empties the list.
    void Clear();

    int Count() const { return static_cast<int>(Items.size()); }
    // The item at `index`; throws std::out_of_range past the end.
    _NetBufItem *Item(int index) const;

    void Add(std::unique_ptr<_NetBufItem> item);
    // A text block: the text's bytes and a terminating zero byte.
    void AddText(std::string_view text);
    // A block holding a copy of `length` bytes.
    void AddData(const void *data, std::int32_t length);
    // A text block of the number's decimal digits, as std::to_string writes
    // them, written in place: a request may carry thousands of ids.
    void AddNumber(long long value);
    // Blocks already in wire form, as a packed message carries them: each an
    // int32 length and that many bytes, `length` bytes in all at `bytes`,
    // which `owner` keeps alive as long as the list needs them. Each block
    // is listed like any other, as a view of its bytes, and a packed message
    // takes the run in one copy: a request that sends the same long list of
    // blocks again and again encodes it once. Throws std::invalid_argument,
    // with nothing listed, when the lengths do not add up to `length`.
    void AddPacked(std::shared_ptr<const void> owner, const std::uint8_t *bytes,
                   std::size_t length);

    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

    // A run of blocks added with AddPacked: Items[First, First + Count).
    struct PackedRun
    {
        std::size_t First = 0;
        std::size_t Count = 0;
        const std::uint8_t *Bytes = nullptr;
        std::size_t Length = 0;
    };
    const std::vector<PackedRun> &PackedRuns() const { return Runs; }

private:
    // Room for `length` bytes that live as long as the list: a request of
    // thousands of small blocks takes a few allocations, not two per block.
    std::uint8_t *Reserve(std::size_t length);
    // Starts a chunk to fill; the room left in the last one is given up.
    void NewChunk();
    void AddBlock(const void *data, std::size_t length, bool terminate);

    static constexpr std::size_t ChunkSize = 4096;

    std::vector<_NetBufItem *> Items;                  // in block order
    std::deque<_NetBufItem> Blocks;                    // those built here
    std::vector<std::unique_ptr<_NetBufItem>> Adopted; // those handed to Add
    std::vector<std::unique_ptr<std::uint8_t[]>> Chunks;
    std::vector<PackedRun> Runs;                          // in block order
    std::vector<std::unique_ptr<_NetBufItem[]>> RunViews; // the runs' blocks
    std::vector<std::shared_ptr<const void>> Owners;      // of the runs' bytes
    std::uint8_t *ChunkEnd = nullptr;                     // the end of the chunk being filled
    std::size_t ChunkFree = 0;                            // the bytes left before ChunkEnd
};

// A zeroed header with the signature, CurrentUserId, the next request number
// and the code and param.
_MessHeader NUQ_NewMessHeader(std::int32_t code, std::int32_t param);

// Fills the header's body length and block count and returns the packed
// message (header then blocks), its size in `length`. Null, with nothing
// changed, when the header or `length` is missing, or when a block is
// malformed or the message would exceed 2147483647 bytes.
std::unique_ptr<std::uint8_t[]> NUQ_PackNetMessage(_MessHeader *header, const NetBufferList *blocks,
                                                   std::int32_t *length);

// Hands a packed message to the send thread, counts it as pending and
// refreshes the status bar. False, with the message freed and nothing
// counted, when there is no send thread.
bool NUQ_QueueNetMessage(std::unique_ptr<std::uint8_t[]> buffer, std::int32_t length);

// Builds, numbers, packs and queues one request; returns its request number,
// or 0 when anything failed (a number already drawn is not given back). The
// caller keeps the blocks. Main thread only; never throws.
std::int32_t NUQ_SendNetMessage(std::int32_t code, std::int32_t param, const NetBufferList *blocks);

// Sends a cancel (code 8) for a request kind; the cancel and the cancelled
// request both leave the pending count, which never goes below 0. Returns the
// cancel's request number.
std::int32_t NUQ_SendCancelRequest(std::int32_t kind);

// True when the send thread exists, its socket is active, the client is
// logged in and the start-up loading has finished.
bool NUQ_IsOnline();

// Lets the socket's pending events run while the caller waits: at most 1000
// passes of the event loop, ending early when a pass finds nothing to do.
// User input is held back (Qt cannot pick one socket's events alone, so
// timers and posted events of the main thread run too). Returns the passes
// that did something; exceptions end the call quietly.
int NUQ_PumpSocketMessages(platform::ClientSocket *socket);
