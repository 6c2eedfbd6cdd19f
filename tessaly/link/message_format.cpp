/*
 * Encodes requests to the dispatch server and queues them for sending. NetBufferList collects a
 * body's blocks: small copies are carved from shared 4096-byte chunks, large ones get their own
 * allocation, numbers are written as text in place, and pre-packed runs are listed as views whose
 * bytes stay alive through shared owners. NUQ_SendNetMessage ties the path together:
 * NUQ_NewMessHeader numbers the request, NUQ_PackNetMessage sizes the body and lays header and
 * blocks into one buffer, copying packed runs whole, and NUQ_QueueNetMessage hands it to the send
 * thread and raises PendingQueriesCount. Cancels and the online check read the same session state.
 */
#include "tessaly/link/message_format.h"

#include "platform/window_messages.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/send_thread.h"
#include "tessaly/link/session_globals.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// How many event loop passes one call of the socket pump may run.
constexpr int MaxPumpPasses = 1000;
// A cancel takes two requests off the pending count: the cancel itself and
// the request it cancels.
constexpr std::int32_t CancelLeavesPending = 2;

// Little-endian whatever the host: 0x01020304 is written as 04 03 02 01; a negative value goes out
// as its two's-complement bits.
void putInt32(std::uint8_t *out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(bits);
    out[1] = static_cast<std::uint8_t>(bits >> 8);
    out[2] = static_cast<std::uint8_t>(bits >> 16);
    out[3] = static_cast<std::uint8_t>(bits >> 24);
}

// Inverse of putInt32: the bytes FF FF FF FF read back as -1.
std::int32_t getInt32(const std::uint8_t *in)
{
    const std::uint32_t bits = std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) |
                               (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[3]} << 24);
    return static_cast<std::int32_t>(bits);
}

// A status bar that cannot be refreshed is reported, and what was queued or
// counted stays so: a sent message must never look unsent to its caller.
void refreshStatusBar(const char *caller)
{
    try {
        if (RefreshStatusBar)
            RefreshStatusBar();
    } catch (...) {
        AReportCaught(caller);
    }
}

} // namespace

// Signature in bytes 0-7, then six int32 fields at offsets 8 to 28, ending at 32 = MessHeaderSize;
// `out` must have room for all 32 bytes.
void _MessHeader::WriteTo(std::uint8_t *out) const
{
    std::memcpy(out, Signature.data(), Signature.size());
    putInt32(out + 8, BodyLength);
    putInt32(out + 12, BlockCount);
    putInt32(out + 16, RequestNumber);
    putInt32(out + 20, ClientId);
    putInt32(out + 24, Code);
    putInt32(out + 28, Param);
}

_MessHeader _MessHeader::ReadFrom(const std::uint8_t *in)
{
    _MessHeader header;
    std::memcpy(header.Signature.data(), in, header.Signature.size());
    header.BodyLength = getInt32(in + 8);
    header.BlockCount = getInt32(in + 12);
    header.RequestNumber = getInt32(in + 16);
    header.ClientId = getInt32(in + 20);
    header.Code = getInt32(in + 24);
    header.Param = getInt32(in + 28);
    return header;
}

// Takes the array from the unique_ptr; OwnsData stays true, so the destructor frees it with
// delete[].
_NetBufItem::_NetBufItem(std::unique_ptr<std::uint8_t[]> data, std::int32_t length)
    : Length(length), Data(data.release())
{}

std::unique_ptr<_NetBufItem> _NetBufItem::View(std::uint8_t *data, std::int32_t length)
{
    auto item = std::make_unique<_NetBufItem>();
    item->Length = length;
    item->Data = data;
    item->OwnsData = false;
    return item;
}

_NetBufItem::~_NetBufItem()
{
    if (OwnsData)
        delete[] Data;
}

NetBufferList::NetBufferList()
{
    // Room for the first 100 pointers without regrowing.
    Items.reserve(100);
}

NetBufferList::~NetBufferList()
{
    Clear();
}

// Items holds raw pointers into Blocks, Adopted and RunViews, so it is emptied with them; the
// reset chunk state makes the next small block start a new chunk.
void NetBufferList::Clear()
{
    Items.clear();
    Blocks.clear();
    Adopted.clear();
    Chunks.clear();
    Runs.clear();
    RunViews.clear();
    Owners.clear();
    ChunkEnd = nullptr;
    ChunkFree = 0;
}

_NetBufItem *NetBufferList::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return Items[static_cast<std::size_t>(index)];
}

// A null item is ignored; Items keeps the raw pointer while Adopted keeps the item alive.
void NetBufferList::Add(std::unique_ptr<_NetBufItem> item)
{
    if (!item)
        return;
    Items.push_back(item.get());
    Adopted.push_back(std::move(item));
}

std::uint8_t *NetBufferList::Reserve(std::size_t length)
{
    // Above ChunkSize/4 (1024 bytes): a 2000-byte block gets its own array. The arrays never move
    // when the vector regrows, so ChunkEnd and earlier block pointers stay valid.
    if (length > ChunkSize / 4) {
        // A large block gets bytes of its own, kept in front of the chunk
        // being filled so that the room left there stays usable.
        auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(length);
        std::uint8_t *data = bytes.get();
        Chunks.insert(Chunks.empty() ? Chunks.end() : Chunks.end() - 1, std::move(bytes));
        return data;
    }
    // ChunkFree is 0 before the first chunk, when ChunkEnd is still null. Asking 1000 bytes with
    // 600 free starts a new chunk and gives up the 600.
    if (ChunkFree == 0 || length > ChunkFree)
        NewChunk();
    // The first free byte; the free room is the tail [ChunkEnd - ChunkFree, ChunkEnd).
    std::uint8_t *data = ChunkEnd - ChunkFree;
    ChunkFree -= length;
    return data;
}

void NetBufferList::NewChunk()
{
    Chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(ChunkSize));
    ChunkEnd = Chunks.back().get() + ChunkSize;
    ChunkFree = ChunkSize;
}

void NetBufferList::AddBlock(const void *data, std::size_t length, bool terminate)
{
    // The terminator counts in the block's length: AddText("abc") yields Length 4.
    const std::size_t total = length + (terminate ? 1 : 0);
    std::uint8_t *bytes = Reserve(total);
    if (length > 0)
        std::memcpy(bytes, data, length);
    if (terminate)
        bytes[length] = 0;
    // A deque never moves existing elements on emplace_back, so the pointers already in Items stay
    // valid.
    _NetBufItem &item = Blocks.emplace_back();
    item.Length = static_cast<std::int32_t>(total);
    item.Data = bytes;
    item.OwnsData = false; // the list's chunks hold the bytes
    Items.push_back(&item);
}

void NetBufferList::AddNumber(long long value)
{
    // Room for the longest, "-9223372036854775808", and the zero byte, at
    // the tail of the chunk being filled; what the digits leave of it stays
    // the chunk's.
    constexpr std::size_t MostChars = std::numeric_limits<long long>::digits10 + 2;
    // MostChars is 18 + 2 = 20, nineteen digits and a sign; with the zero byte 21 are needed.
    // Writing 42 takes "42" plus zero, Length 3, and ChunkFree drops by 3.
    if (ChunkFree < MostChars + 1)
        NewChunk();
    std::uint8_t *bytes = ChunkEnd - ChunkFree;
    char *text = reinterpret_cast<char *>(bytes);
    char *end = std::to_chars(text, text + MostChars, value).ptr;
    *end = 0;
    const std::size_t total = static_cast<std::size_t>(end - text) + 1;
    ChunkFree -= total;
    _NetBufItem &item = Blocks.emplace_back();
    item.Length = static_cast<std::int32_t>(total);
    item.Data = bytes;
    item.OwnsData = false; // the list's chunks hold the bytes
    Items.push_back(&item);
}

void NetBufferList::AddPacked(std::shared_ptr<const void> owner, const std::uint8_t *bytes,
                              std::size_t length)
{
    if (length > 0 && !bytes)
        throw std::invalid_argument("Invalid packed blocks");
    // Counted and checked whole before anything is listed.
    std::size_t count = 0;
    // Bytes 03 00 00 00 'a' 'b' 'c' give one block of length 3, ending at 7 = length. Under 4
    // bytes left reads as -1 and throws.
    for (std::size_t at = 0; at < length; ++count) {
        const std::int32_t block = length - at >= 4 ? getInt32(bytes + at) : -1;
        if (block < 0 || static_cast<std::size_t>(block) > length - at - 4)
            throw std::invalid_argument("Invalid packed blocks");
        at += 4 + static_cast<std::size_t>(block);
    }
    // Empty input lists nothing and keeps no owner.
    if (count == 0)
        return;
    // One array of views for the run: each block's bytes stay the owner's.
    auto views = std::make_unique<_NetBufItem[]>(count);
    const std::size_t first = Items.size();
    Items.resize(first + count);
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        _NetBufItem &item = views[i];
        item.Length = getInt32(bytes + at);
        item.Data = const_cast<std::uint8_t *>(bytes + at + 4);
        item.OwnsData = false;
        Items[first + i] = &item;
        at += 4 + static_cast<std::size_t>(item.Length);
    }
    // Runs are appended with increasing First, which NUQ_PackNetMessage relies on to meet them in
    // block order.
    Runs.push_back({first, count, bytes, length});
    RunViews.push_back(std::move(views));
    Owners.push_back(std::move(owner));
}

void NetBufferList::AddText(std::string_view text)
{
    // Rejected at INT32_MAX because the terminator's extra byte must still fit an int32 Length.
    if (text.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("Text block too long");
    AddBlock(text.data(), text.size(), true);
}

void NetBufferList::AddData(const void *data, std::int32_t length)
{
    if (length < 0 || (length > 0 && !data))
        throw std::invalid_argument("Invalid data block");
    AddBlock(data, static_cast<std::size_t>(length), false);
}

_MessHeader NUQ_NewMessHeader(std::int32_t code, std::int32_t param)
{
    _MessHeader header;
    // Bytes past the copied characters keep the zeros of the value-initialised array.
    const std::size_t chars =
        std::min(ProtocolSignature.size(), static_cast<std::size_t>(MessSignatureChars));
    std::memcpy(header.Signature.data(), ProtocolSignature.data(), chars);
    header.ClientId = CurrentUserId;
    // A number is drawn on every call, whether or not the message is later sent.
    header.RequestNumber = RequestIdGenerator.Next();
    header.Code = code;
    header.Param = param;
    return header;
}

std::unique_ptr<std::uint8_t[]> NUQ_PackNetMessage(_MessHeader *header, const NetBufferList *blocks,
                                                   std::int32_t *length)
{
    if (!header || !length)
        return nullptr;
    // Summed in 64 bits so an oversized body is caught, not wrapped. Blocks of lengths 4 and 0
    // give 4+4 + 4+0 = 12, total 44; the header is untouched on any failure.
    std::int64_t bodyLength = 0;
    std::int64_t blockCount = 0;
    if (blocks) {
        for (const auto &item : *blocks) {
            if (item->Length < 0 || (item->Length > 0 && !item->Data))
                return nullptr;
            bodyLength += 4 + std::int64_t{item->Length};
            ++blockCount;
        }
    }
    const std::int64_t total = MessHeaderSize + bodyLength;
    if (total > std::numeric_limits<std::int32_t>::max())
        return nullptr;

    header->BodyLength = static_cast<std::int32_t>(bodyLength);
    header->BlockCount = static_cast<std::int32_t>(blockCount);
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(total));
    header->WriteTo(buffer.get());
    std::uint8_t *out = buffer.get() + MessHeaderSize;
    if (blocks) {
        // A run of blocks in wire form is copied whole.
        const std::vector<NetBufferList::PackedRun> &runs = blocks->PackedRuns();
        auto run = runs.begin();
        const std::size_t count = static_cast<std::size_t>(blocks->Count());
        for (std::size_t i = 0; i < count;) {
            // A run's bytes already hold each block's length prefix and AddPacked checked they add
            // up, so one memcpy writes exactly what the per-block path would, and i skips its
            // Count items.
            if (run != runs.end() && run->First == i) {
                std::memcpy(out, run->Bytes, run->Length);
                out += run->Length;
                i += run->Count;
                ++run;
                continue;
            }
            const _NetBufItem *item = *(blocks->begin() + static_cast<std::ptrdiff_t>(i++));
            putInt32(out, item->Length);
            out += 4;
            if (item->Length > 0)
                std::memcpy(out, item->Data, static_cast<std::size_t>(item->Length));
            out += item->Length;
        }
    }
    *length = static_cast<std::int32_t>(total);
    return buffer;
}

bool NUQ_QueueNetMessage(std::unique_ptr<std::uint8_t[]> buffer, std::int32_t length)
{
    if (!SendThread || !buffer || length <= 0)
        return false;
    // The item owns the buffer from here; on a false return the buffer is freed as `buffer` goes
    // out of scope.
    SendThread->Push(std::make_unique<_NetBufItem>(std::move(buffer), length));
    ++PendingQueriesCount;
    refreshStatusBar("NUQ_QueueNetMessage");
    return true;
}

std::int32_t NUQ_SendNetMessage(std::int32_t code, std::int32_t param, const NetBufferList *blocks)
{
    // Any failure, thrown here or by the calls, is reported through AReportCaught and turned into
    // 0.
    try {
        _MessHeader header = NUQ_NewMessHeader(code, param);
        std::int32_t length = 0;
        auto buffer = NUQ_PackNetMessage(&header, blocks, &length);
        if (!buffer)
            throw std::runtime_error("The message cannot be packed");
        if (!NUQ_QueueNetMessage(std::move(buffer), length))
            throw std::runtime_error("The send thread is not running");
        return header.RequestNumber;
    } catch (...) {
        AReportCaught("NUQ_SendNetMessage");
    }
    return 0;
}

std::int32_t NUQ_SendCancelRequest(std::int32_t kind)
{
    const std::int32_t number = NUQ_SendNetMessage(8, kind, nullptr);
    // With 1 pending before, the cancel raises it to 2 and this brings it to 0; the max keeps it
    // from going negative.
    PendingQueriesCount = std::max(PendingQueriesCount - CancelLeavesPending, 0);
    refreshStatusBar("NUQ_SendCancelRequest");
    return number;
}

bool NUQ_IsOnline()
{
    return SendThread && SendThread->Socket() && SendThread->Socket()->Active() &&
           CurrentUserId != 0 && LoadingStage == 0;
}

int NUQ_PumpSocketMessages(platform::ClientSocket *socket)
{
    // Without a socket no events run; with one, events of the whole thread run, up to
    // MaxPumpPasses passes, user input excluded.
    if (!socket)
        return 0;
    return platform::ProcessPendingEvents(MaxPumpPasses, QEventLoop::ExcludeUserInputEvents);
}
