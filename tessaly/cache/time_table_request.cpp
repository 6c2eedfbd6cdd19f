#include "tessaly/cache/time_table_request.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"

#include <string>

namespace {

constexpr int OrderIdSlot = 1;
constexpr int OrderTypeSlot = 2;

} // namespace

std::unique_ptr<NetBufferList> NUQ_TimeTableBlocks(const TABook &book,
                                                   const NUQ_TimeTableQuery &query)
{
    if (book.Count() == 0)
        return nullptr;
    auto blocks = std::make_unique<NetBufferList>();
    const TABookItem *first = book.Item(0);
    blocks->AddText(std::to_string(query.AreaId));
    blocks->AddText(ADoubleToDateText(query.FromDate));
    blocks->AddText(ADoubleToDateText(query.ToDate));
    blocks->AddText(first->GetText(OrderTypeSlot));
    blocks->AddText("( status='" + OrderStatusScheduled + "' or status='" + OrderStatusCompleted +
                    "' )");
    blocks->AddText(std::to_string(query.StaffId));
    blocks->AddText(std::to_string(query.Options));
    blocks->AddText(std::to_string(query.HomePoints));
    blocks->AddText(std::to_string(query.StaffCount));
    for (int i = 0; i < book.Count(); ++i)
        blocks->AddText(std::to_string(book.Item(i)->GetValue(OrderIdSlot)));
    return blocks;
}
