// Address search reply blocks as a hostile server could send them: the
// decoder reads only the block (a heap copy of exactly its size), never
// takes more results than fit, and a block it stops early still gives the
// rows before the fault.

#include "fuzz_check.h"

#include "tessaly/model/address_search.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const auto bytes = fuzz::OwnedCopy<std::uint8_t>(data, size);
    const auto length = static_cast<std::int64_t>(size);

    const TAddressReply reply = NUQ_DecodeAddressReply(bytes.get(), length);
    FUZZ_CHECK(reply.Short == (length < AddressReplyHead),
               "only a block without its head is short");
    if (reply.Short || reply.NotFound) {
        FUZZ_CHECK(reply.Rows.empty(), "a short or not-found block gives no rows");
        return 0;
    }
    // Each row takes at least one length (4 bytes) past the head.
    FUZZ_CHECK(static_cast<std::int64_t>(reply.Rows.size()) * 4 <= length - AddressReplyHead,
               "no more rows than lengths in the block");
    for (const TAddressResult &row : reply.Rows) {
        FUZZ_CHECK(row.Zip != "-1", "a ZIP of -1 is shown as none");
        FUZZ_CHECK(row.State.size() + row.City.size() + row.Address.size() + row.Zip.size() <=
                       static_cast<std::size_t>(length),
                   "texts come from the block");
        FUZZ_CHECK(row.Quality <= reply.Rows.front().Quality, "the best quality stands first");
    }
    return 0;
}
