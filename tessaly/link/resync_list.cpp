/*
 * Provides the queue's duplicate look-up, the millisecond tick used to time requests, and the
 * builders of re-query texts. A table name selects a base query, and the ids become an OR filter
 * appended to it. The plural forms split long id lists into several such texts, and the Own
 * variants differ only in the customers' base.
 */
#include "tessaly/link/resync_list.h"

#include "tessaly/common/vocabulary.h"

#include <algorithm>
#include <chrono>

// Scans forward from the entry after index, skipping null entries, and returns the first match, so
// calling again with each result walks all duplicates in order.
std::int32_t FindLaterDuplicate(const TKT_SyncRequests &requests, std::int32_t index)
{
    if (index < 0 || index >= requests.Count())
        return -1;
    const TKT_SyncRequest *given = requests.Item(index);
    if (!given)
        return -1;
    for (std::int32_t i = index + 1; i < requests.Count(); ++i) {
        const TKT_SyncRequest *other = requests.Item(i);
        if (other && other->Operation == given->Operation && other->Command == given->Command)
            return i;
    }
    return -1;
}

std::uint32_t NUQ_SyncTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {

// The text that queries a table's records again; none for tables that are
// not re-queried.
const std::string *RequeryBase(const std::string &table)
{
    if (table == "disp_order")
        return &OrdersBaseQuery;
    if (table == "disp_item")
        return &ItemsBaseQuery;
    if (table == "disp_staff")
        return &StaffBaseQuery;
    if (table == "disp_owner")
        return NUQ_USE_OWNERS ? &OwnersBaseQuery : nullptr;
    if (table == "disp_area")
        return &AreasBaseQuery;
    if (table == "disp_cust")
        return &CustomersLoadQuery;
    if (table == "disp_time")
        return &TimeBaseQuery;
    if (table == "disp_serv")
        return &ServiceBaseQuery;
    return nullptr;
}

// The base text and " and ( JUBNETRECORDID='<id>' or ... )".
std::string WithIds(const std::string *base, const std::vector<std::int32_t> &ids)
{
    if (!base || ids.empty())
        return {};
    // The ids go in as integers, so the filter is only digits.
    std::string filter;
    // For ids {7, 12}, the appended text is " and ( JUBNETRECORDID='7' or JUBNETRECORDID='12' )"
    // once the closing " )" is added.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        filter += i == 0 ? " and (" : " or";
        filter += " JUBNETRECORDID='" + std::to_string(ids[i]) + "'";
    }
    return *base + filter + " )";
}

// The base text with the ids, `perQuery` of them to each text.
std::vector<std::string> InPieces(const std::string *base, const std::vector<std::int32_t> &ids,
                                  std::size_t perQuery)
{
    std::vector<std::string> texts;
    // A perQuery of 0 yields no texts, because the loop could not advance; an empty id list also
    // yields none.
    if (!base || perQuery == 0)
        return texts;
    // For 1,201 ids at 500 per query, the pieces hold 500, 500 and 201 ids, in the order given.
    for (std::size_t first = 0; first < ids.size(); first += perQuery) {
        const std::size_t end = std::min(ids.size(), first + perQuery);
        texts.push_back(WithIds(base, {ids.begin() + static_cast<std::ptrdiff_t>(first),
                                       ids.begin() + static_cast<std::ptrdiff_t>(end)}));
    }
    return texts;
}

// The customers' base text without the filter that leaves out records still
// being created; the other tables' texts take them already.
const std::string *OwnRequeryBase(const std::string &table)
{
    // Every table other than disp_cust uses the same base as NUQ_RequeryText.
    return table == "disp_cust" ? &CustomersBaseQuery : RequeryBase(table);
}

} // namespace

std::string NUQ_RequeryText(const std::string &table, const std::vector<std::int32_t> &ids)
{
    return WithIds(RequeryBase(table), ids);
}

std::string NUQ_OwnRequeryText(const std::string &table, const std::vector<std::int32_t> &ids)
{
    return WithIds(OwnRequeryBase(table), ids);
}

std::vector<std::string> NUQ_RequeryTexts(const std::string &table,
                                          const std::vector<std::int32_t> &ids,
                                          std::size_t perQuery)
{
    return InPieces(RequeryBase(table), ids, perQuery);
}

std::vector<std::string> NUQ_OwnRequeryTexts(const std::string &table,
                                             const std::vector<std::int32_t> &ids,
                                             std::size_t perQuery)
{
    return InPieces(OwnRequeryBase(table), ids, perQuery);
}
