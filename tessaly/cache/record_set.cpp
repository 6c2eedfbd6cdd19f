/*
 * Decodes and builds the record-set packet laid out in the header. DecodeJubSet checks the name,
 * the descriptor count and each descriptor against the packet size, then returns a structure whose
 * two areas point into the caller's buffer. JubSetRecordIds walks the entry area of such a
 * structure. On the sending side, JubSetHeaderBytes writes everything up to the first entry and
 * AppendJubEntry adds entries after it; all of them go through the little-endian int32 helpers.
 */
#include "tessaly/cache/record_set.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A set needs a descriptor count and at least one 20-byte descriptor or a
// 12-byte entry after its name: more than 24 bytes.
constexpr std::int64_t MinBytesAfterName = 25;
constexpr std::int64_t DescriptorFixedBytes = 20;
constexpr std::int64_t DescriptorExtraOffset = 12;

} // namespace

// Writes the value's two's-complement bits lowest byte first, whatever the host's byte order, so
// -1 becomes FF FF FF FF.
void AppendInt32(std::string &out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF),
                           static_cast<char>((u >> 24) & 0xFF)};
    out.append(bytes, 4);
}

// Reads four bytes lowest first with no alignment needed, and the caller must make sure all four
// exist: 01 00 00 80 gives -2147483647.
std::int32_t ReadInt32(const char *at)
{
    const auto *b = reinterpret_cast<const unsigned char *>(at);
    const std::uint32_t u =
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return static_cast<std::int32_t>(u);
}

std::unique_ptr<IntJUBSetStruct> DecodeJubSet(const char *bytes, std::int64_t size)
{
    // Areas are described by int32 lengths, so a larger packet cannot be one.
    if (!bytes || size < 5 || size > INT32_MAX)
        return nullptr;
    // Held in 64 bits so that the sums below cannot overflow, even for a huge or negative length.
    const std::int64_t nameLength = ReadInt32(bytes);
    // The name holds at least its terminating zero and lies inside the packet.
    if (nameLength < 1 || nameLength > size - 4)
        return nullptr;
    std::int64_t p = 4 + nameLength;
    // With size 40 and a name length of 5, p is 9 and 33 < 40 passes; with size 33 only 24 bytes
    // follow the name and the packet is rejected.
    if (p + MinBytesAfterName - 1 >= size)
        return nullptr;

    auto set = std::make_unique<IntJUBSetStruct>();
    const char *name = bytes + 4;
    // The name ends at its first zero; with no zero in its bytes, all nameLength bytes are kept.
    const void *zero = std::memchr(name, 0, static_cast<std::size_t>(nameLength));
    const auto textLength =
        zero ? static_cast<const char *>(zero) - name : static_cast<std::ptrdiff_t>(nameLength);
    set->TableName.assign(name, static_cast<std::size_t>(textLength));

    // A zero or negative count skips the loop, leaves the descriptor area empty and is stored as
    // read.
    const std::int32_t count = ReadInt32(bytes + p);
    p += 4;
    const std::int64_t descriptorStart = p;
    for (std::int32_t i = 0; i < count; ++i) {
        // The check covers the whole fixed part, so the extra-length field at offset 12 is inside
        // the packet before it is read.
        if (p + DescriptorFixedBytes > size)
            return nullptr;
        const std::int64_t extra = ReadInt32(bytes + p + DescriptorExtraOffset);
        if (extra < 0)
            return nullptr;
        // p was at most size before this step, and both terms fit in int32, so the 64-bit sum
        // cannot overflow before the bounds check.
        p += DescriptorFixedBytes + extra;
        if (p > size)
            return nullptr;
    }
    set->DescriptorCount = count;
    // Both area lengths fit in int32 because size was limited to INT32_MAX above.
    set->Descriptors.Length = static_cast<std::int32_t>(p - descriptorStart);
    set->Descriptors.Data = set->Descriptors.Length > 0 ? bytes + descriptorStart : nullptr;
    // Every byte after the descriptors is the entry area; it is not checked here, and
    // JubSetRecordIds stops at the first entry that does not fit.
    set->Records.Length = static_cast<std::int32_t>(size - p);
    set->Records.Data = set->Records.Length > 0 ? bytes + p : nullptr;
    return set;
}

std::vector<std::int32_t> JubSetRecordIds(const IntJUBSetStruct &set)
{
    constexpr std::int64_t EntryHeadBytes = 12;
    std::vector<std::int32_t> ids;
    const char *area = set.Records.Data;
    // An area with null data is walked as empty, whatever its length says.
    const std::int64_t size = area ? set.Records.Length : 0;
    std::int64_t at = 0;
    while (size - at >= EntryHeadBytes) {
        const std::int32_t id = ReadInt32(area + at);
        const std::int64_t length = ReadInt32(area + at + 8);
        // A negative length, or one that runs past the area, ends the walk; ids found before it
        // are still returned.
        if (length < 0 || length > size - at - EntryHeadBytes)
            break;
        at += EntryHeadBytes + length;
        // A record's values come one after the other.
        if (id != 0 && (ids.empty() || ids.back() != id))
            ids.push_back(id);
    }
    // Skipping only adjacent repeats above does not catch ids that come back later, so sorting and
    // unique make each id appear once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::string JubSetHeaderBytes(const std::string &tableName, std::int32_t descriptorCount,
                              const char *descriptors, std::int32_t descriptorsLength)
{
    std::string out;
    // The 9 bytes are the name length, the name's zero and the descriptor count.
    out.reserve(tableName.size() + 9 + static_cast<std::size_t>(std::max(descriptorsLength, 0)));
    AppendInt32(out, static_cast<std::int32_t>(tableName.size() + 1));
    out.append(tableName);
    out.push_back('\0');
    AppendInt32(out, descriptorCount);
    if (descriptors && descriptorsLength > 0)
        out.append(descriptors, static_cast<std::size_t>(descriptorsLength));
    return out;
}

void AppendJubEntry(std::string &packet, std::int32_t recordId, std::int32_t fieldIndex,
                    const char *value, std::int32_t valueLength)
{
    AppendInt32(packet, recordId);
    AppendInt32(packet, fieldIndex);
    // A null value or a negative length writes length 0 and no value bytes.
    const std::int32_t length = value ? std::max(valueLength, 0) : 0;
    AppendInt32(packet, length);
    if (length > 0)
        packet.append(value, static_cast<std::size_t>(length));
}
