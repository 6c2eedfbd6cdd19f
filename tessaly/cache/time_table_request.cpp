#include "tessaly/cache/time_table_request.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int OrderIdSlot = 1;
constexpr int OrderTypeSlot = 2;

// The order ids of the last request, in wire form. An optimisation run asks
// for the orders still to plan after each order, the same list less its
// head: the ids of a request that are the tail of the last request's ids
// take the tail of its bytes instead of being encoded again. The ids are
// compared one by one at every request, so bytes of other ids are never
// sent; a request with other ids encodes its own and keeps them instead.
struct EncodedIds
{
    std::vector<std::intptr_t> Ids;
    // Where the block of each id starts in Bytes, and Bytes' size last.
    std::vector<std::size_t> Starts;
    // Shared with the block lists still using them: never changed once made.
    std::shared_ptr<const std::vector<std::uint8_t>> Bytes;
};

EncodedIds &LastIds()
{
    static EncodedIds kept;
    return kept;
}

// Each id as NetBufferList::AddNumber writes it and a packed message carries
// it: the int32 length of its digits and zero byte, then those.
EncodedIds Encode(std::vector<std::intptr_t> ids)
{
    constexpr std::size_t MostChars = std::numeric_limits<long long>::digits10 + 2;
    EncodedIds encoded;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(ids.size() * (4 + MostChars + 1));
    encoded.Starts.reserve(ids.size() + 1);
    std::size_t at = 0;
    for (const std::intptr_t id : ids) {
        encoded.Starts.push_back(at);
        char *text = reinterpret_cast<char *>(bytes->data() + at + 4);
        char *end = std::to_chars(text, text + MostChars, static_cast<long long>(id)).ptr;
        *end = 0;
        const auto length = static_cast<std::uint32_t>(end - text + 1);
        std::uint8_t *prefix = bytes->data() + at;
        prefix[0] = static_cast<std::uint8_t>(length);
        prefix[1] = static_cast<std::uint8_t>(length >> 8);
        prefix[2] = static_cast<std::uint8_t>(length >> 16);
        prefix[3] = static_cast<std::uint8_t>(length >> 24);
        at += 4 + length;
    }
    encoded.Starts.push_back(at);
    bytes->resize(at);
    encoded.Ids = std::move(ids);
    encoded.Bytes = std::move(bytes);
    return encoded;
}

} // namespace

std::unique_ptr<NetBufferList> NUQ_TimeTableBlocks(const TABook &book,
                                                   const NUQ_TimeTableQuery &query)
{
    if (book.Count() == 0)
        return nullptr;
    auto blocks = std::make_unique<NetBufferList>();
    const TABookItem *first = book.Item(0);
    blocks->AddNumber(query.AreaId);
    blocks->AddText(ADoubleToDateText(query.FromDate));
    blocks->AddText(ADoubleToDateText(query.ToDate));
    blocks->AddText(first->GetText(OrderTypeSlot));
    blocks->AddText("( status='" + OrderStatusScheduled + "' or status='" + OrderStatusCompleted +
                    "' )");
    blocks->AddNumber(query.StaffId);
    blocks->AddNumber(query.Options);
    blocks->AddNumber(query.HomePoints);
    blocks->AddNumber(query.StaffCount);

    // Every order still to plan.
    const std::vector<void *> &orders = book.List();
    const std::size_t count = orders.size();
    const auto orderId = [&](std::size_t i) {
        return static_cast<const TABookItem *>(orders[i])->GetValue(OrderIdSlot);
    };
    EncodedIds &kept = LastIds();
    const std::size_t skipped = kept.Ids.size() >= count ? kept.Ids.size() - count : 0;
    bool tail = kept.Bytes && kept.Ids.size() >= count;
    for (std::size_t i = 0; tail && i < count; ++i)
        tail = orderId(i) == kept.Ids[skipped + i];
    if (!tail) {
        std::vector<std::intptr_t> ids(count);
        for (std::size_t i = 0; i < count; ++i)
            ids[i] = orderId(i);
        kept = Encode(std::move(ids));
    }
    const std::size_t from = tail ? kept.Starts[skipped] : 0;
    blocks->AddPacked(kept.Bytes, kept.Bytes->data() + from, kept.Starts.back() - from);
    return blocks;
}
