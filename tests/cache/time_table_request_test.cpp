// The free-time request's blocks: order and exact texts, one more order id
// per further order.

#include "tessaly/cache/time_table_request.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/link/message_format.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Returns a block's text without its last byte, after checking that the last byte is the zero.
std::string BlockText(const _NetBufItem *block)
{
    // Every block is a text and its one zero byte.
    EXPECT_GE(block->Length, 1);
    EXPECT_EQ(block->Data[block->Length - 1], 0);
    return std::string(reinterpret_cast<const char *>(block->Data),
                       static_cast<std::size_t>(block->Length - 1));
}

TEST(TimeTableRequest, ThreeOrdersCarryTwelveBlocks)
{
    TABook book;
    for (const int orderId : {301, 302, 303}) {
        auto *item = new TABookItem;
        // Field 1 is the order id that goes into a trailing block. Field 2 gives the fourth block,
        // which uses only the first order's text, so "Delivery" never appears.
        item->SetValue(1, orderId);
        item->SetText(2, orderId == 301 ? "Sales" : "Delivery");
        book.Add(item);
    }
    NUQ_TimeTableQuery query;
    query.AreaId = 7;
    // The dates go in as day-count doubles and come back as yyyy-MM-dd texts in the second and
    // third blocks.
    query.FromDate = ADateToDouble(QDate(2026, 3, 2));
    query.ToDate = ADateToDouble(QDate(2026, 3, 6));
    query.StaffId = 0;
    query.Options = 3;
    query.HomePoints = 1;
    query.StaffCount = -1;
    const std::unique_ptr<NetBufferList> blocks = NUQ_TimeTableBlocks(book, query);
    ASSERT_TRUE(blocks);
    std::vector<std::string> texts;
    for (int i = 0; i < blocks->Count(); ++i)
        texts.push_back(BlockText(blocks->Item(i)));
    // Nine fixed blocks come first: area, from date, to date, first order's text, a fixed status
    // condition, staff, options, home points and staff count. One order id block per order
    // follows, in book order.
    const std::vector<std::string> expected = {
        "7",   "2026-03-02", "2026-03-06", "Sales", "( status='Scheduled' or status='Completed' )",
        "0",   "3",          "1",          "-1",    "301",
        "302", "303"};
    EXPECT_EQ(texts, expected);
    TABook empty;
    // A book with no orders gives no list at all, not a list of only the nine fixed blocks.
    EXPECT_FALSE(NUQ_TimeTableBlocks(empty, query));
}

TEST(TimeTableRequest, OrderIdsFollowTheBookFromOneRequestToTheNext)
{
    // Each request lists exactly the ids of its book, whatever the requests
    // before it listed: the same list, its tail, a changed id, other orders,
    // a longer list. A list made before stays as it was.
    NUQ_TimeTableQuery query;
    // Builds a fresh book from the values and returns only the id blocks, which start at index 9
    // after the nine fixed ones.
    const auto ids = [&](const std::vector<std::intptr_t> &values) {
        TABook book;
        for (const std::intptr_t value : values) {
            auto *item = new TABookItem;
            item->SetValue(1, value);
            book.Add(item);
        }
        const std::unique_ptr<NetBufferList> blocks = NUQ_TimeTableBlocks(book, query);
        std::vector<std::string> texts;
        for (int i = 9; i < blocks->Count(); ++i)
            texts.push_back(BlockText(blocks->Item(i)));
        return texts;
    };
    TABook kept;
    for (const int orderId : {11, 12, 13}) {
        auto *item = new TABookItem;
        item->SetValue(1, orderId);
        kept.Add(item);
    }
    // Built before the other requests and read only at the end, to show that later requests leave
    // it unchanged.
    const std::unique_ptr<NetBufferList> early = NUQ_TimeTableBlocks(kept, query);
    // Same, shorter, changed, replaced, longer and negative lists follow one another;
    // 1234567890123 needs more than 32 bits and must come out in full.
    const std::vector<std::pair<std::vector<std::intptr_t>, std::vector<std::string>>> cases = {
        {{11, 12, 13}, {"11", "12", "13"}},
        {{12, 13}, {"12", "13"}},
        {{13}, {"13"}},
        {{12, 14}, {"12", "14"}},
        {{14}, {"14"}},
        {{1, 2, 14}, {"1", "2", "14"}},
        {{-5, 1234567890123}, {"-5", "1234567890123"}},
        {{1234567890123}, {"1234567890123"}},
        {{2, 14}, {"2", "14"}},
    };
    for (const auto &[values, expected] : cases)
        EXPECT_EQ(ids(values), expected) << expected.size();
    std::vector<std::string> earlyIds;
    for (int i = 9; i < early->Count(); ++i)
        earlyIds.push_back(BlockText(early->Item(i)));
    EXPECT_EQ(earlyIds, (std::vector<std::string>{"11", "12", "13"}));
}

} // namespace
