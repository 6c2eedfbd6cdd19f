#include "tessaly/common/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// [sign] digits [. digits] [(e|E) [sign] digits], with at least one digit
// before the exponent: the numbers the server writes, and nothing else
// (no "inf", no hexadecimal, no blanks inside).
bool isPlainNumber(const std::string &text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto digits = [&] {
        const std::size_t start = i;
        while (i < n && isDigit(text[i]))
            ++i;
        return i - start;
    };
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < n && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

} // namespace

std::string ATrimmed(const std::string &text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

namespace {

// The number AStrToDouble reads from `text`; false when there is none.
bool readNumber(const std::string &text, double &value)
{
    std::string number = ATrimmed(text);
    // The first character that is no digit, sign or blank is the separator,
    // whatever it is: a locale's comma comes in as well as the point.
    for (char &c : number) {
        if (!isDigit(c) && c != '-' && c != '+' && c != ' ') {
            c = '.';
            break;
        }
    }
    if (!isPlainNumber(number))
        return false;
    const char *first = number.data();
    const char *last = first + number.size();
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && std::isfinite(value);
}

} // namespace

double AStrToDouble(const std::string &text)
{
    double value = 0.0;
    return readNumber(text, value) ? value : 0.0;
}

bool AIsNumber(const std::string &text)
{
    double value = 0.0;
    return readNumber(text, value);
}

std::string ADoubleToStr(double value)
{
    if (!std::isfinite(value))
        return "0.0";
    // Fixed notation for every magnitude: an exponent would not read back.
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, 6);
    if (error != std::errc())
        return {};
    std::string text(buffer.data(), end);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    return text;
}

int GetTextLength(const char *text)
{
    constexpr std::size_t MaxCounted = 2'097'153;
    return text ? static_cast<int>(::strnlen(text, MaxCounted)) : 0;
}
