#pragma once
// The map picture messages: the request carries a view's description as its
// one block; each reply block repeats the description, one byte the client
// does not read, and the picture as a whole GIF file.

#include <QByteArray>

#include <cstdint>

class OrvCGeoMapsList;

// Message codes and the request's parameter.
constexpr std::int32_t GeoMapRequestCode = 106;
constexpr std::int32_t GeoMapRequestParam = 100;
constexpr std::int32_t GeoMapReplyCode = 107;

// The shortest reply block that carries a picture (description, the unread
// byte and at least one picture byte).
constexpr std::int64_t GeoMapReplyMinBlock = 31;
// Where the picture starts in a reply block.
constexpr std::int64_t GeoMapReplyPictureOffset = 30;

// Stores the picture of one reply block in the view whose description it
// repeats (the kind byte does not count): the view is no longer requested
// and its picture becomes a copy of the block's bytes from offset 30 on. The
// view's index, or -1 when the block is shorter than 31 bytes or no view
// matches (a view the history dropped meanwhile just loses its picture).
int NUQ_StoreGeoMapReply(OrvCGeoMapsList &maps, const char *block, std::int64_t length);
