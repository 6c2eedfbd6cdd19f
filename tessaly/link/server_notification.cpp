#include "tessaly/link/server_notification.h"

#include <charconv>
#include <cstring>

std::int32_t NUQ_TextToInt(const std::string &text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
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

void NUQ_AdminNotify_impl::Clear()
{
    Lines.assign({"0", "0"});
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

bool NUQ_AdminNotify_impl::LoadFromBuffer(const std::uint8_t *bytes, std::int64_t length)
{
    if (!bytes || length <= 0) {
        Clear();
        return false;
    }
    // Up to the first zero byte; a block without one ends at its end.
    const auto *text = reinterpret_cast<const char *>(bytes);
    const void *zero = std::memchr(text, 0, static_cast<std::size_t>(length));
    const std::size_t size = zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - text)
                                  : static_cast<std::size_t>(length);
    Lines.clear();
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < size) {
        if (text[i] == '\r' || text[i] == '\n') {
            Lines.emplace_back(text + start, i - start);
            if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < size)
        Lines.emplace_back(text + start, size - start);
    if (Lines.size() < 2) {
        Clear();
        return false;
    }
    return true;
}
