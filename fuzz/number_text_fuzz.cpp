// Number texts as the server and the cache write them: any text reads as a
// finite number (0 for no number), and what ADoubleToStr writes reads back
// within its six decimals, for read numbers and for any double's bits.
#include "fuzz_check.h"

#include "tessaly/common/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void CheckWritten(double value)
{
    const std::string written = ADoubleToStr(value);
    if (!std::isfinite(value)) {
        FUZZ_CHECK(written == "0.0", "an infinite or NaN value is written as 0.0");
        return;
    }
    FUZZ_CHECK(!written.empty() && written.find_first_not_of("-0123456789.") == std::string::npos,
               "a number is written with digits, a sign and a point only");
    FUZZ_CHECK(written.back() != '.' &&
                   (written.find('.') == std::string::npos || written.back() != '0'),
               "a written number has no trailing zeros or point");
    const double back = AStrToDouble(written);
    // Six decimals, rounded; the read rounds to the nearest double again.
    FUZZ_CHECK(std::fabs(back - value) <= 5.000001e-7 + std::fabs(value) * 4e-16,
               "a written number reads back within its six decimals");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    const double value = AStrToDouble(text);
    FUZZ_CHECK(std::isfinite(value), "a read number is finite");
    CheckWritten(value);

    if (size >= sizeof(double)) {
        double bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        CheckWritten(bits);
    }

    const std::string trimmed = ATrimmed(text);
    FUZZ_CHECK(text.find(trimmed) != std::string::npos, "a trimmed text is part of the text");
    FUZZ_CHECK(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > ' ' &&
                                   static_cast<unsigned char>(trimmed.back()) > ' '),
               "a trimmed text has no blank or control character at either end");

    const std::string terminated = text + '\0';
    FUZZ_CHECK(GetTextLength(terminated.c_str()) ==
                   static_cast<int>(std::strlen(terminated.c_str())),
               "GetTextLength counts up to the zero byte");
    return 0;
}
