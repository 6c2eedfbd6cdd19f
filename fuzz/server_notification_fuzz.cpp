// The text of a server notification block: its lines never hold a line break
// or a zero byte, they are the text's own bytes in order, and the sender,
// kind and parameters read without fault whatever the block holds.
#include "fuzz_check.h"

#include "tessaly/link/access_rights.h"
#include "tessaly/link/server_notification.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    NUQ_AdminNotify_impl notify;
    const bool loaded = notify.LoadFromBuffer(data, static_cast<std::int64_t>(size)) == S_OK;
    FUZZ_CHECK(notify.Lines.size() >= 2, "a notification always has a sender and a kind line");
    if (!loaded) {
        FUZZ_CHECK(notify.Lines.size() == 2 && notify.Lines[0] == "0" && notify.Lines[1] == "0",
                   "a block that does not load reads as sender 0, kind 0");
        return 0;
    }
    // The text: up to the first zero byte.
    const auto *text = reinterpret_cast<const char *>(data);
    const void *zero = std::memchr(text, 0, size);
    const std::size_t textSize = zero ? static_cast<const char *>(zero) - text : size;
    std::size_t lineBytes = 0;
    for (const std::string &line : notify.Lines) {
        FUZZ_CHECK(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
                   "a line holds no line break and no zero byte");
        FUZZ_CHECK(std::string(text, textSize).find(line) != std::string::npos,
                   "a line is part of the text");
        lineBytes += line.size();
    }
    FUZZ_CHECK(lineBytes <= textSize, "the lines hold no more than the text");

    const std::int32_t count = notify.GetParamCount();
    FUZZ_CHECK(count == static_cast<std::int32_t>(notify.Lines.size()) - 2,
               "the parameters are the lines after the kind");
    for (std::int32_t i = -1; i <= count; ++i) {
        const std::string param = notify.GetParam(i);
        if (i < 0 || i >= count)
            FUZZ_CHECK(param.empty() && notify.GetParamInt(i) == 0,
                       "a parameter out of range is empty");
        else
            FUZZ_CHECK(param == notify.Lines[static_cast<std::size_t>(i) + 2],
                       "a parameter is its line");
        const std::int32_t value = NUQ_TextToInt(param);
        if (value != 0)
            FUZZ_CHECK(NUQ_TextToInt(std::to_string(value)) == value,
                       "a read number reads back from its own text");
    }
    (void)notify.GetSender();
    (void)notify.GetKind();
    return 0;
}
