/*
 * Prepares address searches and reads their replies. NUQ_CityCandidates turns a typed city into
 * longer and longer normalised names to try in turn, and NUQ_AddressSearchBlocks writes one
 * request's text blocks for a candidate. NUQ_DecodeAddressReply walks a reply block's
 * length-prefixed fields into result rows, checking each length against the block's end before
 * reading. NUQ_LikeContains escapes text for the local LIKE look-up. Values are read with memcpy,
 * so fields need no alignment.
 */
#include "tessaly/model/address_search.h"

#include "tessaly/link/message_format.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsSeparator(char c)
{
    return c == ' ' || c == '-';
}

char Upper(char c)
{
    // Only ASCII letters change; every other byte, including non-ASCII ones, passes through
    // unchanged whatever the locale.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

template <typename T>
T Read(const std::uint8_t *at)
{
    T value;
    // memcpy reads the value in host byte order at any address, aligned or not.
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A text field: its bytes up to the first zero byte.
std::string Text(const std::uint8_t *at, std::int64_t length)
{
    const auto *begin = reinterpret_cast<const char *>(at);
    // A field need not end in a zero byte, so the search is bounded by its length.
    const void *zero = std::memchr(begin, 0, static_cast<std::size_t>(length));
    const std::size_t size = zero
                                 ? static_cast<std::size_t>(static_cast<const char *>(zero) - begin)
                                 : static_cast<std::size_t>(length);
    return std::string(begin, size);
}

// A coordinate as the row keeps it: a value that is not a finite float (NaN,
// an infinity, beyond the float's range) is no position, so it never reaches
// a map request.
float Coordinate(double value)
{
    // Example: 1e40 is finite but beyond float range, so it becomes 0.0f rather than an infinity.
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()
               ? static_cast<float>(value)
               : 0.0f;
}

} // namespace

std::vector<std::string> NUQ_CityCandidates(const std::string &cityText)
{
    std::vector<std::string> candidates;
    const auto add = [&candidates](const std::string &text) {
        for (const std::string &known : candidates)
            if (known == text)
                return;
        candidates.push_back(text);
    };
    std::string built;
    // Holds the last separator seen before the next word, so runs collapse to one: "a - b" gives
    // "A" and then "A B".
    char separator = 0;
    bool inWord = false;
    for (const char c : cityText) {
        if (IsSeparator(c)) {
            if (inWord)
                add(built);
            separator = c;
            inWord = false;
        } else if (!inWord) {
            // Separators before the first word add nothing because built is still empty.
            if (!built.empty() && separator)
                built += separator;
            built += Upper(c);
            inWord = true;
        } else {
            built += Lower(c);
        }
    }
    // Duplicates are skipped here, as in "a-", where the text "A" would otherwise be added twice,
    // once at "-" and once at the end.
    if (!built.empty())
        add(built);
    return candidates;
}

void NUQ_AddressSearchBlocks(NetBufferList &blocks, const std::string &state,
                             const std::string &city, const std::string &street,
                             const std::string &zip)
{
    // The blocks are written in the order of this list, with "-1" and "USA" coming before the
    // state.
    for (const std::string *text : {&state, &city, &street, &zip}) {
        if (text == &state) {
            blocks.AddText("-1");
            blocks.AddText("USA");
        }
        blocks.AddText(*text);
    }
}

TAddressReply NUQ_DecodeAddressReply(const std::uint8_t *block, std::int64_t length)
{
    TAddressReply reply;
    if (!block || length < AddressReplyHead) {
        reply.Short = true;
        return reply;
    }
    if (Read<std::int32_t>(block + AddressNotFoundOffset) != 0) {
        reply.NotFound = true;
        return reply;
    }
    // Each field is a 4-byte length followed by that many bytes, and six fields make one result.
    std::int64_t at = AddressReplyHead;
    int field = 0;
    std::size_t row = 0; // index of the result being read
    std::uint32_t best = 0;
    while (at < length) {
        if (length - at < 4) {
            reply.Truncated = true;
            break;
        }
        // The int32 length is widened to 64 bits, so the sign and range checks below see its real
        // value.
        const std::int64_t size = Read<std::int32_t>(block + at);
        at += 4;
        // Comparing against length - at cannot overflow, unlike at + size.
        if (size < 0 || size > length - at) {
            reply.Truncated = true;
            break;
        }
        // Field 1 of each result falls to the default case and is skipped.
        ++field;
        // Quality is a uint32 at byte 0, latitude a double at byte 4 and longitude a double at
        // byte 12, which needs 20 bytes.
        if (field == 6 && size < AddressPositionSize) {
            reply.Truncated = true;
            break;
        }
        // The row is made at a result's first field, so a result cut short still keeps its cells.
        if (reply.Rows.size() <= row)
            reply.Rows.emplace_back();
        TAddressResult &result = reply.Rows[row];
        const std::uint8_t *bytes = block + at;
        switch (field) {
        case 2:
        case 3:
        case 4:
        case 5: {
            if (size == 0)
                break; // the cell stays as it is
            const std::string text = Text(bytes, size);
            if (field == 2)
                result.State = text;
            else if (field == 3)
                result.City = text;
            else if (field == 4)
                result.Address = text;
            else if (text != "-1")
                result.Zip = text;
            break;
        }
        case 6: {
            // Resetting to 0 makes the next field count as field 1 of a new result.
            field = 0;
            result.Quality = Read<std::uint32_t>(bytes);
            result.Latitude = Coordinate(Read<double>(bytes + 4));
            result.Longitude = Coordinate(Read<double>(bytes + 12));
            // The comparison is strict and best starts at 0, so a quality-0 row never moves and
            // ties keep the earlier row on top: qualities 5, 9, 7 end in the order 9, 5, 7.
            if (result.Quality > best) {
                best = result.Quality;
                if (row != 0) {
                    TAddressResult moved = std::move(result);
                    reply.Rows.erase(reply.Rows.begin() + static_cast<std::ptrdiff_t>(row));
                    reply.Rows.insert(reply.Rows.begin(), std::move(moved));
                }
            }
            // After a move the row count is still row + 1, so the next result is always appended
            // at the end.
            ++row;
            break;
        }
        default:
            break;
        }
        at += size;
    }
    return reply;
}

std::string NUQ_LikeContains(const std::string &text)
{
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}
