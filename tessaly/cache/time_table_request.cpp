#include "tessaly/cache/time_table_request.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"

#include <charconv>
#include <string>

namespace {

constexpr int OrderIdSlot = 1;
constexpr int OrderTypeSlot = 2;

// Adds a number's decimal text, as std::to_string writes it, without a string
// of its own: a request carries the ids of every order still to plan.
void AddNumber(NetBufferList &blocks, long long value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    blocks.AddText(std::string_view(text, static_cast<std::size_t>(end - text)));
}

} // namespace

std::unique_ptr<NetBufferList> NUQ_TimeTableBlocks(const TABook &book,
                                                   const NUQ_TimeTableQuery &query)
{
    if (book.Count() == 0)
        return nullptr;
    auto blocks = std::make_unique<NetBufferList>();
    const TABookItem *first = book.Item(0);
    AddNumber(*blocks, query.AreaId);
    blocks->AddText(ADoubleToDateText(query.FromDate));
    blocks->AddText(ADoubleToDateText(query.ToDate));
    blocks->AddText(first->GetText(OrderTypeSlot));
    blocks->AddText("( status='" + OrderStatusScheduled + "' or status='" + OrderStatusCompleted +
                    "' )");
    AddNumber(*blocks, query.StaffId);
    AddNumber(*blocks, query.Options);
    AddNumber(*blocks, query.HomePoints);
    AddNumber(*blocks, query.StaffCount);
    for (int i = 0; i < book.Count(); ++i)
        AddNumber(*blocks, book.Item(i)->GetValue(OrderIdSlot));
    return blocks;
}
