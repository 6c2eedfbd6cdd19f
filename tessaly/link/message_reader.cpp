/*
 * Assembles one server message from a byte stream in two stages. Header bytes collect in
 * HeaderBytes until MessHeaderSize have arrived. TakeHeader then validates the announced sizes,
 * and only after that does the body grow toward Header.BodyLength. Both NUQ_ReadNetMessage
 * overloads and NUQ_TakeNetBody share the _NetMess state, so repeated calls may feed a message in
 * any split, and each ends in NUQ_CheckNetBody once the body is whole. NUQ_SplitNetBuffers walks
 * the same length-prefixed blocks to build non-owning views.
 */
#include "tessaly/link/message_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The body grows by at most this much per read, so a promise of many bytes
// costs memory only as they arrive.
constexpr std::int64_t BodyReadChunk = std::int64_t{1} << 20;

// Decodes four bytes as a little-endian value, built unsigned so no shift reaches the sign bit.
// For example, 10 00 00 00 gives 16 and FF FF FF FF gives -1, which the block checks reject as
// negative.
std::int32_t ReadInt32(const std::uint8_t *p)
{
    const std::uint32_t v = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) |
                            (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    return static_cast<std::int32_t>(v);
}

void SetError(std::string *error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// Reads the complete header bytes into the header and checks its sizes.
bool TakeHeader(_NetMess &message, std::string *error)
{
    message.Header = _MessHeader::ReadFrom(message.HeaderBytes);
    const std::int64_t length = message.Header.BodyLength;
    if (length < 0) {
        SetError(error, "The server sent a message of code " + std::to_string(message.Header.Code) +
                            " with a negative body length (" + std::to_string(length) + ").");
        return false;
    }
    if (length > MaxNetBodyLength) {
        SetError(error, "The server sent a message of code " + std::to_string(message.Header.Code) +
                            " announcing " + std::to_string(length) + " bytes, more than the " +
                            std::to_string(MaxNetBodyLength) + " accepted.");
        return false;
    }
    // A zero-byte body cannot hold even one block prefix, so it must announce no blocks; a
    // zero-length body with zero blocks passes.
    if (message.Header.BlockCount < 0 || (length == 0 && message.Header.BlockCount != 0)) {
        SetError(error, "The server sent a message of code " + std::to_string(message.Header.Code) +
                            " with " + std::to_string(message.Header.BlockCount) + " blocks in " +
                            std::to_string(length) + " bytes.");
        return false;
    }
    return true;
}

} // namespace

NetReadResult NUQ_ReadNetMessage(_NetMess &message, std::int64_t available,
                                 const std::function<int(void *buffer, int count)> &read,
                                 std::string *error)
{
    if (available < 0)
        available = 0;

    // The header.
    if (message.Received < MessHeaderSize) {
        // Asks for no more than the header still lacks, so the first body bytes stay unread for
        // the body step.
        const int want =
            static_cast<int>(std::min<std::int64_t>(available, MessHeaderSize - message.Received));
        if (want <= 0)
            return NetReadResult::Incomplete;
        const int got = read(message.HeaderBytes + message.Received, want);
        if (got <= 0)
            return NetReadResult::Incomplete;
        message.Received += got;
        available -= got;
        if (message.Received < MessHeaderSize)
            return NetReadResult::Incomplete;
        // Runs once, when the last header byte arrives; later calls skip this block because
        // Received is then at least MessHeaderSize.
        if (!TakeHeader(message, error))
            return NetReadResult::Malformed;
    }

    // The body.
    const std::int64_t length = message.Header.BodyLength;
    std::int64_t have = static_cast<std::int64_t>(message.Body.size());
    // Only one read happens per call. With a 3 MiB body and 5 MiB available, a call reads 1 MiB
    // and still returns Incomplete, so the caller must call again while bytes remain.
    if (have < length && available > 0) {
        const std::int64_t want = std::min({available, length - have, BodyReadChunk});
        // The body is widened before the read so that read writes straight into its storage; the
        // new bytes are not zeroed first.
        message.Body.resize(static_cast<std::size_t>(have + want));
        const int got = read(message.Body.data() + have, static_cast<int>(want));
        message.Body.resize(static_cast<std::size_t>(have + std::max(got, 0)));
        if (got > 0) {
            message.Received += got;
            have += got;
        }
    }
    if (have < length)
        return NetReadResult::Incomplete;
    if (!NUQ_CheckNetBody(message, error))
        return NetReadResult::Malformed;
    return NetReadResult::Complete;
}

NetReadResult NUQ_ReadNetMessage(_NetMess &message, const std::uint8_t *bytes, std::int64_t count,
                                 std::int64_t *used, std::string *error)
{
    // taken counts the bytes consumed across both steps and used mirrors it after each step, so a
    // Malformed result still reports the header bytes taken.
    std::int64_t taken = 0;
    if (used)
        *used = 0;
    if (!bytes || count < 0)
        count = 0;

    // The header.
    if (message.Received < MessHeaderSize) {
        const std::int64_t want = std::min<std::int64_t>(count, MessHeaderSize - message.Received);
        if (want <= 0)
            return NetReadResult::Incomplete;
        std::memcpy(message.HeaderBytes + message.Received, bytes, static_cast<std::size_t>(want));
        message.Received += static_cast<std::int32_t>(want);
        taken = want;
        if (used)
            *used = taken;
        if (message.Received < MessHeaderSize)
            return NetReadResult::Incomplete;
        if (!TakeHeader(message, error))
            return NetReadResult::Malformed;
    }

    // The body: appended as it is, with no filling first.
    const std::int64_t length = message.Header.BodyLength;
    const std::int64_t have = static_cast<std::int64_t>(message.Body.size());
    // Never takes past the body. With a 10-byte body of which 4 arrived and 20 bytes offered after
    // the header, 6 are taken and 14 are left for the next message.
    const std::int64_t want = std::min(count - taken, length - have);
    if (want > 0) {
        message.Body.resize(static_cast<std::size_t>(have + want));
        std::memcpy(message.Body.data() + have, bytes + taken, static_cast<std::size_t>(want));
        message.Received += static_cast<std::int32_t>(want);
        taken += want;
        if (used)
            *used = taken;
    }
    if (static_cast<std::int64_t>(message.Body.size()) < length)
        return NetReadResult::Incomplete;
    if (!NUQ_CheckNetBody(message, error))
        return NetReadResult::Malformed;
    return NetReadResult::Complete;
}

NetReadResult NUQ_TakeNetBody(_NetMess &message, NetBytes &&bytes, std::string *error)
{
    const std::int64_t length = message.Header.BodyLength;
    const auto count = static_cast<std::int64_t>(bytes.size());
    // The header must be complete and the body still empty, and the buffer must not exceed the
    // announced length.
    if (message.Received < MessHeaderSize || !message.Body.empty() || count > length) {
        SetError(error, "A message body was handed over before its header or with " +
                            std::to_string(count) + " bytes for " + std::to_string(length) + ".");
        return NetReadResult::Malformed;
    }
    message.Body = std::move(bytes);
    message.Received += static_cast<std::int32_t>(count);
    // A shorter buffer becomes the start of the body; its remaining bytes must then come through
    // NUQ_ReadNetMessage, because this function refuses a non-empty body.
    if (count < length)
        return NetReadResult::Incomplete;
    if (!NUQ_CheckNetBody(message, error))
        return NetReadResult::Malformed;
    return NetReadResult::Complete;
}

bool NUQ_CheckNetBody(const _NetMess &message, std::string *error)
{
    const std::int64_t length = static_cast<std::int64_t>(message.Body.size());
    const std::int32_t count = message.Header.BlockCount;
    // The text is made only for a message that fails: every message passes here.
    const auto what = [&message] {
        return "The server sent a message of code " + std::to_string(message.Header.Code) +
               " whose block ";
    };
    if (count < 0) {
        const std::string start = what();
        SetError(error, start.substr(0, start.size() - 7) + "with a negative block count.");
        return false;
    }
    std::int64_t offset = 0;
    // Each block is a 4-byte length followed by that many bytes, and bytes after the last counted
    // block are allowed. For a 10-byte body with two blocks, prefixes 2 then 0 pass. A second
    // prefix of 1 fails, since 1 exceeds 10 - 6 - 4 = 0.
    for (std::int32_t i = 0; i < count; ++i) {
        if (length - offset < 4) {
            SetError(error, what() + std::to_string(i + 1) + " of " + std::to_string(count) +
                                " lies past the end of its body.");
            return false;
        }
        const std::int64_t block = ReadInt32(message.Body.data() + offset);
        // Compared in 64 bits against the bytes after the prefix, so neither side can overflow.
        if (block < 0 || block > length - offset - 4) {
            SetError(error, what() + std::to_string(i + 1) + " has a length of " +
                                std::to_string(block) + " bytes, which its body cannot hold.");
            return false;
        }
        offset += 4 + block;
    }
    return true;
}

std::unique_ptr<NetBufferList> NUQ_SplitNetBuffers(const std::uint8_t *body,
                                                   std::int64_t bodyLength, std::int32_t count)
{
    auto list = std::make_unique<NetBufferList>();
    if (!body || bodyLength <= 0 || count <= 0)
        return list;
    std::int64_t offset = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (bodyLength - offset < 4)
            break;
        const std::int32_t block = ReadInt32(body + offset);
        if (block < 0 || block > bodyLength - offset - 4)
            break;
        // The view never writes or frees through the pointer.
        list->Add(_NetBufItem::View(const_cast<std::uint8_t *>(body + offset + 4), block));
        offset += 4 + std::int64_t{block};
    }
    return list;
}

std::unique_ptr<NetBufferList> NUQ_SplitNetBuffers(const _NetMess &message)
{
    return NUQ_SplitNetBuffers(message.Body.data(), static_cast<std::int64_t>(message.Body.size()),
                               message.Header.BlockCount);
}

NetBufferList *NUQ_ClearNetBuffers(NetBufferList *list)
{
    if (!list)
        return list;
    // Detaches every item, owning or not, so destroying the list frees no bytes; a null list is
    // returned as it is.
    for (const auto &item : *list) {
        item->Length = 0;
        item->Data = nullptr;
        item->OwnsData = false;
    }
    return list;
}
