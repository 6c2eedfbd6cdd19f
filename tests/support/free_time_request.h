#pragma once
// The free-time request (message 108, reply kind 10) as the main window
// sends it, for the optimisation dialog's request seam until the shell
// offers the request to the dialogs: area, days, the first order's type, the
// statuses that occupy time, person, options, home points, staff count, then
// the order ids.

#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/link/message_format.h"
#include "tessaly/work/optimize_form.h"

#include <cstring>
#include <memory>
#include <string>

namespace test_support {

inline std::unique_ptr<_NetBufItem> TextBlock(const std::string &text)
{
    auto bytes = std::make_unique<std::uint8_t[]>(text.size() + 1);
    std::memcpy(bytes.get(), text.c_str(), text.size() + 1);
    return std::make_unique<_NetBufItem>(std::move(bytes),
                                         static_cast<std::int32_t>(text.size() + 1));
}

inline std::int32_t SendFreeTimeRequest(TABook &orders, const OptimizeFreeTimeQuery &query)
{
    if (orders.Count() == 0)
        return 0;
    NetBufferList blocks;
    blocks.Add(TextBlock(std::to_string(query.AreaId)));
    blocks.Add(TextBlock(ADoubleToDateText(query.FromDate)));
    blocks.Add(TextBlock(ADoubleToDateText(query.ToDate)));
    blocks.Add(TextBlock(orders[0]->GetText(2)));
    blocks.Add(TextBlock("( status='Scheduled' or status='Completed' )"));
    blocks.Add(TextBlock(std::to_string(query.StaffId)));
    blocks.Add(TextBlock(std::to_string(query.Flags)));
    blocks.Add(TextBlock(query.HomePoints ? "1" : "0"));
    blocks.Add(TextBlock(std::to_string(query.StaffCount)));
    for (int i = 0; i < orders.Count(); ++i)
        blocks.Add(TextBlock(std::to_string(orders[i]->GetValue(1))));
    return NUQ_SendNetMessage(108, 10, &blocks);
}

} // namespace test_support
