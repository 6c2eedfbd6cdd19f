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
    for (int i = 0; i < book.Count(); ++i)
        blocks->AddNumber(book.Item(i)->GetValue(OrderIdSlot)); // every order still to plan
    return blocks;
}
