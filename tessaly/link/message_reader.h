#pragma once
// One message received from the dispatch server on its way from the socket to
// the dispatcher, the framing that assembles it from any split of the byte
// stream, and the read-only view of its body as a list of blocks.
//
// Everything the server says about sizes is checked before it is used: a
// negative or oversized body length, a negative block count, or a block that
// runs past the body makes the message malformed, and nothing is allocated for
// more bytes than have really arrived.

#include "tessaly/link/message_format.h"
#include "tessaly/link/net_bytes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The largest body the client accepts (256 MiB); a longer promise closes the
// session instead of allocating.
inline constexpr std::int64_t MaxNetBodyLength = std::int64_t{256} * 1024 * 1024;

// One received message. Owned by the main window while it is being received,
// then by the dispatcher, which destroys it after its handler returned.
// Handlers must not keep pointers into it.
struct _NetMess
{
    // Bytes of this message read so far, header included.
    std::int32_t Received = 0;
    _MessHeader Header;
    // The body bytes that arrived so far; all Header.BodyLength of them once
    // the message is complete. Grows as bytes arrive.
    NetBytes Body;
    // The raw header while it is incomplete.
    std::uint8_t HeaderBytes[MessHeaderSize] = {};
};

// What one framing step made of the bytes it was offered.
enum class NetReadResult {
    Incomplete, // more bytes are needed
    Complete,   // the message is whole and its blocks lie inside its body
    Malformed,  // the server's sizes cannot be right; `error` says why
};

// Reads what `message` still needs: at most `available` bytes through `read`
// (which returns the bytes read, 0 for none, -1 on error). A read error
// leaves the message as it was (Incomplete). Never reads past the message.
NetReadResult NUQ_ReadNetMessage(_NetMess &message, std::int64_t available,
                                 const std::function<int(void *buffer, int count)> &read,
                                 std::string *error);

// The same framing over bytes already in memory: takes what `message` still
// needs from the `count` bytes at `bytes`, appending them to the body without
// filling it first, and sets `used` to how many it took.
NetReadResult NUQ_ReadNetMessage(_NetMess &message, const std::uint8_t *bytes, std::int64_t count,
                                 std::int64_t *used, std::string *error);

// Hands the body bytes that followed a complete header over to the message
// instead of copying them: `bytes` (no more than the body still needs) become
// its body, which must be empty until then. Incomplete when the body needs
// more; Malformed (with the reason) when its blocks do not fit it.
NetReadResult NUQ_TakeNetBody(_NetMess &message, NetBytes &&bytes, std::string *error);

// True when the header's block count and every block length fit the body
// exactly as far as the blocks go; otherwise false with the reason.
bool NUQ_CheckNetBody(const _NetMess &message, std::string *error);

// A view of the first `count` blocks of a body of `bodyLength` bytes: items
// that point into the body and never free it. Stops at the first block that
// would run past the body or has a negative length; empty without a body or
// with a count of 0 or less.
std::unique_ptr<NetBufferList> NUQ_SplitNetBuffers(const std::uint8_t *body,
                                                   std::int64_t bodyLength, std::int32_t count);
// The blocks of a received message (its header's block count).
std::unique_ptr<NetBufferList> NUQ_SplitNetBuffers(const _NetMess &message);

// Sets every item's length and data address to 0, so that destroying the
// list leaves the body alone; returns the same list.
NetBufferList *NUQ_ClearNetBuffers(NetBufferList *list);
