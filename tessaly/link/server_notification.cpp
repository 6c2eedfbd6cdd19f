#include "tessaly/link/server_notification.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>

// Trims blanks and tabs at both ends, then requires the rest to be one whole int32: " +42 " gives
// 42, while "12a" (ptr stops before last), "" and "3000000000" (out of range) all give 0.
std::int32_t NUQ_TextToInt(const std::string &text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    // std::from_chars takes a leading '-' but not '+', so one '+' is skipped here.
    if (begin < end && text[begin] == '+')
        ++begin;
    std::int32_t value = 0;
    const char *first = text.data() + begin;
    const char *last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || first == last)
        return 0;
    return value;
}

std::int32_t NUQ_AdminNotify_impl::Clear()
{
    // Two lines means a parameter count of 0.
    Lines.assign({"0", "0"});
    return S_OK;
}

std::int32_t NUQ_AdminNotify_impl::AddRef()
{
    // fetch_add returns the old count, so adding 1 gives the new one.
    return RefCount.fetch_add(1) + 1;
}

std::int32_t NUQ_AdminNotify_impl::Release()
{
    const std::int32_t count = RefCount.fetch_sub(1) - 1;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

std::int32_t NUQ_AdminNotify_impl::SetSender(std::int32_t sender)
{
    Lines[0] = std::to_string(sender);
    return S_OK;
}

std::int32_t NUQ_AdminNotify_impl::SetKind(std::int32_t kind)
{
    Lines[1] = std::to_string(kind);
    return S_OK;
}

std::int32_t NUQ_AdminNotify_impl::SetParam(std::int32_t i, const char *text)
{
    if (!text || !HasParam(i))
        return -1;
    // Parameter i is line i + 2, after the sender and kind lines.
    Lines[static_cast<std::size_t>(i) + 2] = text;
    return i;
}

std::int32_t NUQ_AdminNotify_impl::SetParamInt(std::int32_t i, std::int32_t value)
{
    if (!HasParam(i))
        return -1;
    Lines[static_cast<std::size_t>(i) + 2] = std::to_string(value);
    return i;
}

std::int32_t NUQ_AdminNotify_impl::AddParam(const char *text)
{
    if (!text)
        return -1;
    Lines.emplace_back(text);
    // The new line is the last parameter: with sender, kind and one added line the count is 1, so
    // the index is 0.
    return GetParamCount() - 1;
}

std::int32_t NUQ_AdminNotify_impl::AddParamInt(std::int32_t value)
{
    Lines.push_back(std::to_string(value));
    return GetParamCount() - 1;
}

std::int32_t NUQ_AdminNotify_impl::MoveParam(std::int32_t from, std::int32_t to)
{
    if (!HasParam(from) || !HasParam(to))
        return -1;
    const auto a = Lines.begin() + from + 2;
    const auto b = Lines.begin() + to + 2;
    // Example with parameters A B C D: from 0 to 2 rotates A B C to B C A, giving B C A D; from 2
    // to 0 rotates A B C with C first, giving C A B D; from equal to to rotates an empty range and
    // changes nothing.
    if (a < b)
        std::rotate(a, a + 1, b + 1);
    else
        std::rotate(b, a, a + 1);
    return to;
}

std::int32_t NUQ_AdminNotify_impl::DeleteParam(std::int32_t i)
{
    if (!HasParam(i))
        return -1;
    Lines.erase(Lines.begin() + i + 2);
    // The count after the erase, one less than before.
    return GetParamCount();
}

std::int64_t NUQ_AdminNotify_impl::GetBufferSize() const
{
    // Starts at 1 for the zero byte and adds 2 per line for CR LF: lines "5", "3", "x" give 1 + 3
    // + 3 + 3 = 10.
    std::int64_t size = 1;
    for (const std::string &line : Lines)
        size += static_cast<std::int64_t>(line.size()) + 2;
    return size;
}

std::int32_t NUQ_AdminNotify_impl::SaveToBuffer(std::uint8_t *buffer, std::int64_t length) const
{
    // Only the exact size is accepted, so the copy below can neither stop short nor run past the
    // buffer.
    if (!buffer || length != GetBufferSize())
        return E_INVALIDARG;
    try {
        auto *out = reinterpret_cast<char *>(buffer);
        for (const std::string &line : Lines) {
            // std::copy returns the position just after the copied text, where the CR LF goes.
            out = std::copy(line.begin(), line.end(), out);
            *out++ = '\r';
            *out++ = '\n';
        }
        *out = '\0';
        return S_OK;
    } catch (const std::exception &) {
        return E_FAIL;
    }
}

std::int32_t NUQ_AdminNotify_impl::Assign(const NUQ_UserNotify *other)
{
    if (!other)
        return E_INVALIDARG;
    // Returning early matters because Clear would wipe the very lines this call is about to read.
    if (other == this)
        return S_OK;
    try {
        Clear();
        SetSender(other->GetSender());
        SetKind(other->GetKind());
        const std::int32_t count = other->GetParamCount();
        // Parameters are copied as text through GetParam, so the object's lines match the other's
        // texts.
        for (std::int32_t i = 0; i < count; ++i)
            Lines.push_back(other->GetParam(i));
        return S_OK;
    } catch (const std::exception &) {
        // A failure leaves the object cleared rather than holding part of a copy.
        Clear();
        return E_FAIL;
    }
}

std::int32_t NUQ_AdminNotify_impl::LineInt(std::size_t index) const
{
    return index < Lines.size() ? NUQ_TextToInt(Lines[index]) : 0;
}

std::string NUQ_AdminNotify_impl::GetParam(std::int32_t i) const
{
    if (i < 0 || i >= GetParamCount())
        return {};
    return Lines[static_cast<std::size_t>(i) + 2];
}

std::int32_t NUQ_AdminNotify_impl::GetParamInt(std::int32_t i) const
{
    if (i < 0 || i >= GetParamCount())
        return 0;
    return NUQ_TextToInt(Lines[static_cast<std::size_t>(i) + 2]);
}

std::int32_t NUQ_AdminNotify_impl::LoadFromBuffer(const std::uint8_t *bytes, std::int64_t length)
{
    if (!bytes || length <= 0) {
        Clear();
        return E_INVALIDARG;
    }
    // Up to the first zero byte; a block without one ends at its end.
    const auto *text = reinterpret_cast<const char *>(bytes);
    const void *zero = std::memchr(text, 0, static_cast<std::size_t>(length));
    const std::size_t size = zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - text)
                                  : static_cast<std::size_t>(length);
    try {
        // The old lines go first so a new block never mixes with them.
        Lines.clear();
        std::size_t start = 0;
        std::size_t i = 0;
        while (i < size) {
            // CR LF counts as one break; a lone CR or LF each end a line, so "a\r\rb" gives "a",
            // "" and "b".
            if (text[i] == '\r' || text[i] == '\n') {
                Lines.emplace_back(text + start, i - start);
                if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')
                    ++i;
                start = ++i;
            } else {
                ++i;
            }
        }
        // Text after the last break becomes the final line; a break at the very end leaves start
        // equal to size and adds nothing.
        if (start < size)
            Lines.emplace_back(text + start, size - start);
        // "1\r\n2\r\n" passes with no parameters, while "7" alone fails.
        if (Lines.size() < 2) {
            Clear();
            return E_FAIL;
        }
        return S_OK;
    } catch (const std::exception &) {
        Clear();
        return E_FAIL;
    }
}
