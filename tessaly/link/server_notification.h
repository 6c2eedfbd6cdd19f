#pragma once
// One server notification, read from a block of a code-15 message. The text
// (the block's bytes up to its first zero byte, or the whole block when it has
// none) is a list of lines ending at CR LF, CR or LF (a break at the very end
// adds no empty line): line 0 the sender's client id, line 1 the kind, then
// the parameters. A text of fewer than two lines reads as sender 0, kind 0.
// Main thread only.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class NUQ_AdminNotify_impl
{
public:
    NUQ_AdminNotify_impl() { Clear(); }

    std::int32_t GetSender() const { return LineInt(0); }
    std::int32_t GetKind() const { return LineInt(1); }
    std::int32_t GetParamCount() const { return static_cast<std::int32_t>(Lines.size()) - 2; }
    // Parameter i's text; empty when i is out of range.
    std::string GetParam(std::int32_t i) const;
    // Parameter i as an integer; 0 when out of range or not a number.
    std::int32_t GetParamInt(std::int32_t i) const;

    // Reads a block; false (and cleared) for no bytes, a length of 0 or less
    // or fewer than two lines. Never reads past `length` bytes.
    bool LoadFromBuffer(const std::uint8_t *bytes, std::int64_t length);
    // Two lines, "0" and "0".
    void Clear();

    std::vector<std::string> Lines;

private:
    std::int32_t LineInt(std::size_t index) const;
};

// A decimal int32 (blanks around allowed); 0 when the text is not one.
std::int32_t NUQ_TextToInt(const std::string &text);
