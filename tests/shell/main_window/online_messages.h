/*
 * Builds test messages in the shape the reader expects. AppendInt32 writes an integer as four
 * little-endian bytes. MakeMessage uses it to give every block a size prefix, then fills the
 * header's counts from the blocks and the body, and marks the whole message as already received.
 */
#pragma once
// Received messages built in memory for the handlers' unit tests: a header
// and a body of length-prefixed blocks, as the framing hands them over.

#include "tessaly/link/message_reader.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

inline void AppendInt32(QByteArray &out, std::int32_t value)
{
    // Lowest byte first. The cast to unsigned keeps the shift free of sign extension: 258 gives 02
    // 01 00 00 and -1 gives FF FF FF FF.
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
}

inline std::unique_ptr<_NetMess> MakeMessage(std::int32_t code, std::int32_t param,
                                             const std::vector<QByteArray> &blocks,
                                             std::int32_t clientId = 0,
                                             std::int32_t requestNumber = 0)
{
    auto message = std::make_unique<_NetMess>();
    QByteArray body;
    for (const QByteArray &block : blocks) {
        // Each block becomes its 4-byte size followed by its bytes, so the blocks "ab" and "" make
        // a 10-byte body (4 + 2 + 4 + 0).
        AppendInt32(body, static_cast<std::int32_t>(block.size()));
        body.append(block);
    }
    message->Header.Code = code;
    message->Header.Param = param;
    message->Header.ClientId = clientId;
    message->Header.RequestNumber = requestNumber;
    message->Header.BlockCount = static_cast<std::int32_t>(blocks.size());
    message->Header.BodyLength = static_cast<std::int32_t>(body.size());
    message->Body.assign(body.begin(), body.end());
    // Received counts the header plus the body, so the message reads as complete; for the two
    // blocks above that is MessHeaderSize + 10.
    message->Received = MessHeaderSize + message->Header.BodyLength;
    return message;
}
