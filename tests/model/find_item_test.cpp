/*
 * These tests cover TKT_FindItem's expression history, its paging over found ids, and how it takes
 * in result sets decoded from byte packets. Packet and Entries build a record set of disp_order
 * from the given ids, and Take decodes it and passes it to SetResult with a request number. Sets
 * that share a nonzero request number are joined with repeats dropped. A different number, or 0,
 * replaces the ids, and AwaitResult refuses sets of other requests until ClearResult. Events
 * counts the OnChange, OnResult and OnPage calls each step makes.
 */
#include "tessaly/model/find_item.h"

#include "tessaly/cache/record_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::int32_t> Ids(const TKT_FindRecords &list)
{
    return list.List();
}

// Counts the item's events.
struct Events
{
    // Events takes over the item's three handlers, so tests that create it after a first Take
    // count only the later events.
    explicit Events(TKT_FindItem &item)
    {
        item.OnChange = [this](TKT_FindItem &) { ++change; };
        item.OnResult = [this](TKT_FindItem &) { ++result; };
        item.OnPage = [this](TKT_FindItem &) { ++page; };
    }
    int change = 0;
    int result = 0;
    int page = 0;
};

// A record set of disp_order whose entry area is `entries` as given.
std::string Packet(const std::string &entries)
{
    // Two field descriptors of 20 bytes, as the server sends before entries.
    const std::string descriptors(40, '\0');
    return JubSetHeaderBytes("disp_order", 2, descriptors.data(), 40) + entries;
}

// Entries writes one entry per id, each with the same two-byte value.
std::string Entries(const std::vector<std::int32_t> &ids)
{
    std::string area;
    for (std::int32_t id : ids)
        AppendJubEntry(area, id, 1, "ab", 2);
    return area;
}

bool Take(TKT_FindItem &item, const std::string &packet, std::int32_t request = 0)
{
    // The EXPECT_NE fails the test when the packet itself does not decode, separating that failure
    // from a SetResult refusal.
    const auto set = DecodeJubSet(packet.data(), static_cast<std::int64_t>(packet.size()));
    EXPECT_NE(set, nullptr);
    return item.SetResult(set.get(), request);
}

TEST(FindItemExpression, TrimsKeepsTwentyAndMovesAMatchForward)
{
    TKT_FindItem item;
    Events events(item);
    // Text of only blanks and tabs is trimmed to nothing: no history entry is added and no change
    // event fires.
    item.SetExpression("  \t ");
    EXPECT_EQ(item.Expression, "");
    EXPECT_TRUE(item.History.isEmpty());
    EXPECT_EQ(events.change, 0);

    // Twenty-one distinct texts fire 21 change events. The history keeps the newest 20, so "text
    // 1" is gone and "text 2" is last.
    for (int i = 1; i <= 21; ++i)
        item.SetExpression(QStringLiteral(" text %1 ").arg(i));
    ASSERT_EQ(item.History.size(), 20);
    EXPECT_EQ(item.History.first(), "text 21");
    EXPECT_EQ(item.History.last(), "text 2"); // the oldest went
    EXPECT_EQ(events.change, 21);

    item.SetExpression("Smith");
    item.SetExpression("Jones");
    // "SMITH" matches "Smith" ignoring case. Expression takes the new spelling, while the history
    // moves the old "Smith" entry to the front instead of adding "SMITH".
    item.SetExpression("SMITH");
    EXPECT_EQ(item.Expression, "SMITH");
    EXPECT_EQ(item.History.mid(0, 2), (QStringList{"Smith", "Jones"}));
    EXPECT_EQ(item.History.count("SMITH"), 0);
    // The same text again changes nothing.
    const int before = events.change;
    item.SetExpression("SMITH");
    EXPECT_EQ(events.change, before);
}

TEST(FindItemExpression, LineBreaksBecomeBlanks)
{
    TKT_FindItem item;
    // Each break character becomes a blank before trimming, so the middle "\r\n" leaves two blanks
    // between the words.
    item.SetExpression("\r\nJohn\r\nSmith\n");
    EXPECT_EQ(item.Expression, "John  Smith");
    EXPECT_EQ(item.History.first(), "John  Smith");
}

TEST(FindItemPages, PageArithmeticAndClamps)
{
    TKT_FindItem item;
    std::vector<std::int32_t> all;
    for (int i = 1; i <= 250; ++i)
        all.push_back(i);
    // With 250 ids and the default page size of 100, there are 3 pages, the last holding 50.
    ASSERT_TRUE(Take(item, Packet(Entries(all))));
    EXPECT_EQ(item.GetPageCount(), 3);
    EXPECT_EQ(item.Page, 0);
    EXPECT_EQ(item.GetPageIds().Count(), 100);
    EXPECT_TRUE(item.IsFirstPage());

    Events events(item);
    // SetPage clamps: 7 becomes the last page, 2, whose first id is 201, and -3 becomes page 0.
    // Each of these moves fires one page event.
    item.SetPage(7);
    EXPECT_EQ(item.Page, 2);
    EXPECT_EQ(item.GetPageIds().Count(), 50);
    EXPECT_EQ(item.GetPageIds()[0], 201);
    EXPECT_TRUE(item.IsLastPage());
    item.SetPage(-3);
    EXPECT_EQ(item.Page, 0);
    EXPECT_EQ(item.GetPageIds()[99], 100);
    EXPECT_EQ(events.page, 2);

    struct Case
    {
        std::int32_t size, page, wantSize, wantPage, wantOnPage;
    };
    // Size 5 is raised to 10, giving 25 pages, so page 2 stays with 10 ids. Size 1000 is cut to
    // 200, giving 2 pages, so page 20 becomes 1 with the remaining 50 ids. Size 100 gives page 1
    // the full 100 ids, 101 to 200.
    const Case cases[] = {
        {5, 2, 10, 2, 10},      // under 10 gives 10; page 2 still exists
        {1000, 20, 200, 1, 50}, // 200 at most; page 20 of 2 becomes the last
        {200, 1, 200, 1, 50},   // the same size: nothing
        {100, 1, 100, 1, 100},
    };
    for (const Case &c : cases) {
        item.SetPage(c.page);
        item.SetPageSize(c.size);
        EXPECT_EQ(item.PageSize, c.wantSize) << c.size;
        EXPECT_EQ(item.Page, c.wantPage) << c.size;
        EXPECT_EQ(item.GetPageIds().Count(), c.wantOnPage) << c.size;
    }
}

TEST(FindItemPages, NoIdsNoPages)
{
    TKT_FindItem item;
    Events events(item);
    // With no ids, the page count is 0, both first and last page report true, and SetPage leaves
    // Page at -1 without a page event. SetPageSize still stores the size and fires one change
    // event.
    EXPECT_EQ(item.GetPageCount(), 0);
    EXPECT_TRUE(item.IsFirstPage());
    EXPECT_TRUE(item.IsLastPage());
    item.SetPage(2);
    EXPECT_EQ(item.Page, -1);
    EXPECT_EQ(events.page, 0);
    item.SetPageSize(50);
    EXPECT_EQ(item.PageSize, 50);
    EXPECT_EQ(events.change, 1);
    EXPECT_EQ(events.page, 0);
}

TEST(FindItemResult, IdsOnceInServerOrder)
{
    struct Case
    {
        const char *name;
        std::vector<std::int32_t> ids;
        std::vector<std::int32_t> want;
    };
    // Ids are kept once each, id 0 is skipped, and the first-seen order is kept. Even an empty
    // reply fires one result event.
    const Case cases[] = {
        {"repeats", {5, 5, 5, 9, 5}, {5, 9}},
        {"id 0 skipped", {0, 7, 0, 3}, {7, 3}},
        {"server order kept", {30, 10, 20, 10}, {30, 10, 20}},
        {"empty reply", {}, {}},
    };
    for (const Case &c : cases) {
        TKT_FindItem item;
        Events events(item);
        EXPECT_TRUE(Take(item, Packet(Entries(c.ids)))) << c.name;
        EXPECT_EQ(Ids(item.Records), c.want) << c.name;
        EXPECT_EQ(item.Page, c.want.empty() ? -1 : 0) << c.name;
        EXPECT_EQ(events.result, 1) << c.name;
    }
}

TEST(FindItemResult, EntriesThatDoNotFitLeaveNoIds)
{
    // After a valid entry for id 4, `negative` gives a length of -1, and `overrun` claims 50 bytes
    // but supplies 3. `cutHead` ends with five bytes, too few for a whole entry.
    std::string negative = Entries({4});
    AppendInt32(negative, 6);
    AppendInt32(negative, 1);
    AppendInt32(negative, -1);
    std::string overrun = Entries({4});
    AppendInt32(overrun, 6);
    AppendInt32(overrun, 1);
    AppendInt32(overrun, 50);
    overrun += "abc";
    const std::string cutHead = Entries({4, 5}) + std::string("\x06\x00\x00\x00\x01", 5);
    for (const std::string &area : {negative, overrun, cutHead}) {
        TKT_FindItem item;
        ASSERT_TRUE(Take(item, Packet(Entries({1, 2}))));
        Events events(item);
        // A broken area is refused, and the ids of the earlier set are dropped too. The item is
        // left empty at Page -1, with one result event and one page event.
        EXPECT_FALSE(Take(item, Packet(area)));
        EXPECT_EQ(item.GetCount(), 0);
        EXPECT_EQ(item.GetPageIds().Count(), 0);
        EXPECT_EQ(item.Page, -1);
        EXPECT_EQ(events.result, 1);
        EXPECT_EQ(events.page, 1);
    }
    TKT_FindItem item;
    EXPECT_FALSE(item.SetResult(nullptr));
}

TEST(FindItemResult, SetsOfOneRequestJoinOthersReplace)
{
    TKT_FindItem item;
    // Two sets of request 40 join: {1,2,3} plus {3,4,1,5} gives {1,2,3,4,5}. A set of request 41
    // then replaces them.
    ASSERT_TRUE(Take(item, Packet(Entries({1, 2, 3})), 40));
    ASSERT_TRUE(Take(item, Packet(Entries({3, 4, 1, 5})), 40));
    EXPECT_EQ(Ids(item.Records), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(item.Page, 0);

    ASSERT_TRUE(Take(item, Packet(Entries({9, 8})), 41));
    EXPECT_EQ(Ids(item.Records), (std::vector<std::int32_t>{9, 8}));
    // Without a request number each set stands alone.
    ASSERT_TRUE(Take(item, Packet(Entries({7})), 0));
    ASSERT_TRUE(Take(item, Packet(Entries({6})), 0));
    EXPECT_EQ(Ids(item.Records), (std::vector<std::int32_t>{6}));

    // A broken set of a reply drops that reply's later sets too.
    ASSERT_TRUE(Take(item, Packet(Entries({1})), 42));
    std::string bad = Entries({2});
    bad += "xyz";
    // Once a set of request 42 fails, later sets of 42 are refused too and the item stays empty,
    // until ClearResult starts afresh.
    EXPECT_FALSE(Take(item, Packet(bad), 42));
    EXPECT_FALSE(Take(item, Packet(Entries({3})), 42));
    EXPECT_EQ(item.GetCount(), 0);
    // The next search starts afresh.
    item.ClearResult();
    EXPECT_TRUE(Take(item, Packet(Entries({3})), 42));
    EXPECT_EQ(Ids(item.Records), (std::vector<std::int32_t>{3}));
}

TEST(FindItemResult, AnAwaitedSearchDropsTheSetsOfOthers)
{
    TKT_FindItem item;
    // While search 51 is awaited, sets of request 50 and of request 0 are both refused, and only
    // the set of 51 is taken.
    item.AwaitResult(51);
    EXPECT_FALSE(Take(item, Packet(Entries({1, 2})), 50));
    EXPECT_FALSE(Take(item, Packet(Entries({3})), 0));
    EXPECT_EQ(item.GetCount(), 0);
    ASSERT_TRUE(Take(item, Packet(Entries({4})), 51));
    EXPECT_FALSE(Take(item, Packet(Entries({5})), 50));
    EXPECT_EQ(Ids(item.Records), (std::vector<std::int32_t>{4}));
    // Clearing forgets the awaited search.
    item.ClearResult();
    EXPECT_TRUE(Take(item, Packet(Entries({6})), 50));
    EXPECT_EQ(Ids(item.Records), (std::vector<std::int32_t>{6}));
}

TEST(FindItemResult, ClearResultEmptiesAndTells)
{
    TKT_FindItem item;
    ASSERT_TRUE(Take(item, Packet(Entries({1, 2}))));
    Events events(item);
    // ClearResult fires one result event and one page event, so views bound to either event see
    // the empty list.
    item.ClearResult();
    EXPECT_EQ(item.GetCount(), 0);
    EXPECT_EQ(item.GetPageIds().Count(), 0);
    EXPECT_EQ(item.Page, -1);
    EXPECT_EQ(events.result, 1);
    EXPECT_EQ(events.page, 1);
}

} // namespace
