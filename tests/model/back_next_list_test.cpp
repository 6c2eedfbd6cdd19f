// The back/next history: its defaults entry, moving, the forward entries an
// add drops, the 101-entry limit and copying between states.
#include "tessaly/model/back_next_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Every state here has three filter pages, so an active page of 3 has no item.
constexpr int Pages = 3;

// A state marked by its map index, so a test can tell which states remain.
std::unique_ptr<_BNValues> State(int mark)
{
    // make_unique hands ownership to the caller, and Add later takes the state over through the
    // unique_ptr.
    auto state = std::make_unique<_BNValues>(Pages);
    state->GeoMapIndex = mark;
    return state;
}

// The marks of the entries after the defaults entry.
std::vector<int> Marks(const BackNextList &history)
{
    std::vector<int> marks;
    // Starting at 1 skips the defaults entry at index 0, so an empty result means only the
    // defaults remain.
    for (int i = 1; i < history.Count(); ++i)
        marks.push_back(history.Items(i)->GeoMapIndex);
    return marks;
}

void ExpectDefaults(const _BNValues &entry)
{
    // The filled-in defaults differ from a fresh item, which has blank texts and Overdue 0. Seeing
    // "All" and -1 therefore proves the defaults entry was initialised, not merely constructed.
    EXPECT_EQ(entry.ActivePage, 0);
    EXPECT_EQ(entry.GeoMapIndex, 0);
    ASSERT_EQ(entry.Count(), Pages);
    for (int i = 0; i < entry.Count(); ++i) {
        const _DBFiltersItem &item = *entry.Item(i);
        for (const std::string &text :
             {item.Country, item.Status, item.VendorName, item.StaffName, item.AreaName,
              item.AppointmentDate, item.State, item.OrderType})
            EXPECT_EQ(text, "All");
        EXPECT_EQ(item.Overdue, -1);
        EXPECT_EQ(item.StaffId, 0);
        EXPECT_EQ(item.AreaId, 0);
        EXPECT_EQ(item.VendorId, 0);
        EXPECT_EQ(item.OrderId, 0);
    }
}

TEST(BackNextList, FreshHistoryHoldsOnlyItsDefaults)
{
    BackNextList history(Pages);
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(history.CurrentIndex(), 0);
    EXPECT_EQ(history.PageCount(), Pages);
    // The defaults entry is itself the current entry, so both pointers are the same.
    EXPECT_EQ(history.Current(), history.Defaults());
    ExpectDefaults(*history.Defaults());
    EXPECT_EQ(history.DefaultItem(), history.Defaults()->Item(0));
    // The defaults' active page is 0, so the current item is the defaults' first item.
    EXPECT_EQ(history.CurrentItem(), history.DefaultItem());

    bool back = true, next = true;
    history.CanGo(back, next);
    EXPECT_FALSE(back);
    EXPECT_FALSE(next);
    // At either end Back and Next stay put instead of moving past the list.
    history.Back();
    EXPECT_EQ(history.CurrentIndex(), 0);
    history.Next();
    EXPECT_EQ(history.CurrentIndex(), 0);
}

TEST(BackNextList, NewItemsAreBlankUntilTheDefaultsFillThem)
{
    const _DBFiltersItem item;
    EXPECT_EQ(item.Overdue, 0);
    EXPECT_TRUE(item.Country.empty());
    EXPECT_TRUE(item.OrderType.empty());
    // A negative page count yields zero items rather than an error.
    EXPECT_EQ(_BNValues(-2).Count(), 0);
}

// Steps: 'A' adds a state marked with the next number (1, 2, ...), 'B' back,
// 'N' next, 'F' first, 'L' last, a digit deletes that entry.
struct Sequence
{
    const char *steps;
    // current is the expected CurrentIndex, where 0 means the defaults entry. back and next are
    // the CanGo flags expected, and marks are those listed by Marks.
    int current;
    bool back;
    bool next;
    std::vector<int> marks;
};

TEST(BackNextList, NavigationSequences)
{
    // Trace of "AAABBA2": three adds reach index 3, and two Backs reach 1. The add then drops
    // marks 2 and 3 and appends 4 at index 2. Deleting index 2 removes 4, and the current index
    // falls to 1. "AAA0" shows index 0 cannot be deleted.
    const Sequence cases[] = {
        {"AAA", 3, true, false, {1, 2, 3}},
        {"AAAB", 2, true, true, {1, 2, 3}},
        {"AAABB", 1, true, true, {1, 2, 3}},
        // An add after Back drops every state after the current one.
        {"AAABBA", 2, true, false, {1, 4}},
        {"AAABBBBBB", 0, false, true, {1, 2, 3}},
        {"AAAFA", 1, true, false, {4}},
        {"AAABBNNNNN", 3, true, false, {1, 2, 3}},
        {"AAABBL", 3, true, false, {1, 2, 3}},
        {"AAA0", 3, true, false, {1, 2, 3}},
        {"AAA3", 2, true, false, {1, 2}},
        // Deleting an entry before the current one leaves the position alone.
        {"AAAB1", 2, true, false, {2, 3}},
        {"AAABBA2", 1, true, false, {1}},
    };
    for (const Sequence &c : cases) {
        SCOPED_TRACE(c.steps);
        BackNextList history(Pages);
        // Marks count adds only, so a deletion never reuses a marker.
        int mark = 0;
        for (const char *s = c.steps; *s; ++s) {
            switch (*s) {
            case 'A':
                history.Add(State(++mark));
                break;
            case 'B':
                history.Back();
                break;
            case 'N':
                history.Next();
                break;
            case 'F':
                history.First();
                break;
            case 'L':
                history.Last();
                break;
            default:
                // Every other character is a digit, and its value is the index to delete.
                history.Delete(*s - '0');
                break;
            }
        }
        bool back = false, next = false;
        history.CanGo(back, next);
        EXPECT_EQ(history.CurrentIndex(), c.current);
        EXPECT_EQ(back, c.back);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(Marks(history), c.marks);
        // No sequence, even one that deletes index 0, may change the defaults entry.
        ExpectDefaults(*history.Defaults());
    }
}

TEST(BackNextList, KeepsAtMost101EntriesAndDropsTheOldestVisitedFirst)
{
    BackNextList history(Pages);
    // 100 states plus the defaults entry reach the 101-entry limit.
    for (int mark = 1; mark <= 100; ++mark)
        history.Add(State(mark));
    ASSERT_EQ(history.Count(), 101);

    history.Add(State(101));
    EXPECT_EQ(history.Count(), 101);
    // The oldest state after the defaults (mark 1) was dropped, so the count stays 101 and the new
    // state sits at index 100.
    EXPECT_EQ(history.CurrentIndex(), 100);
    EXPECT_EQ(history.Items(1)->GeoMapIndex, 2);
    EXPECT_EQ(history.Current()->GeoMapIndex, 101);
    ExpectDefaults(*history.Defaults());

    // Forward states go first, so after Back the limit costs no visited one.
    history.Back();
    history.Back();
    // Two Backs leave current at 98. The add drops the two forward entries, leaving 99, and
    // appends one to make 100. That is under the limit, so mark 2 stays first.
    history.Add(State(102));
    EXPECT_EQ(history.Count(), 100);
    EXPECT_EQ(history.Items(1)->GeoMapIndex, 2);
    EXPECT_EQ(history.Current()->GeoMapIndex, 102);
}

TEST(BackNextList, ResetLeavesANewDefaultsEntry)
{
    BackNextList history(Pages);
    history.Add(State(1));
    history.Defaults()->Item(0)->Status = "Hold";
    // Reset also rebuilds the defaults, so the "Hold" written through Defaults() is gone.
    history.Reset();
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(history.CurrentIndex(), 0);
    ExpectDefaults(*history.Defaults());
}

TEST(BackNextList, IndexesOutsideTheListAreErrorsButCurrentIsNull)
{
    BackNextList history(Pages);
    // Items and Delete throw out_of_range for any index outside 0..Count()-1.
    EXPECT_THROW(history.Items(1), std::out_of_range);
    EXPECT_THROW(history.Items(-1), std::out_of_range);
    EXPECT_THROW(history.Delete(1), std::out_of_range);
    // Adding a null state is ignored rather than stored.
    history.Add(nullptr);
    EXPECT_EQ(history.Count(), 1);

    history.Add(State(1));
    history.Current()->ActivePage = Pages; // no item for that page
    // CurrentItem returns null rather than throwing when the active page has no item.
    EXPECT_EQ(history.CurrentItem(), nullptr);
}

TEST(BackNextList, CurrentItemFollowsTheActivePage)
{
    BackNextList history(Pages);
    auto state = State(1);
    state->ActivePage = 2;
    // The pointer taken before the move still matches afterwards, which shows Add stores the same
    // state object.
    _DBFiltersItem *item = state->Item(2);
    history.Add(std::move(state));
    EXPECT_EQ(history.CurrentItem(), item);
    EXPECT_EQ(history.DefaultItem(), history.Defaults()->Item(0));
}

TEST(BackNextList, CopyValuesCopiesTheCommonItemsAndBothNumbers)
{
    _BNValues source(5), target(3);
    for (int i = 0; i < source.Count(); ++i) {
        _DBFiltersItem &item = *source.Item(i);
        item.StaffId = 10 + i;
        item.AreaId = 20 + i;
        item.Overdue = 3;
        item.Country = "USA";
        item.Status = "Hold";
        item.VendorName = "Vendor";
        item.StaffName = "Staff";
        item.AreaName = "Area";
        item.AppointmentDate = "2004.02.28";
        item.VendorId = 30 + i;
        item.State = "TX";
        item.OrderType = "Sales";
        item.OrderId = 40 + i;
    }
    source.ActivePage = 4;
    source.GeoMapIndex = 7;

    // Items are copied index by index up to the target's count; the source's extra two are
    // ignored. The two page numbers are copied too.
    BackNextList::CopyValues(target, source);
    ASSERT_EQ(target.Count(), 3);
    for (int i = 0; i < target.Count(); ++i) {
        const _DBFiltersItem &a = *target.Item(i), &b = *source.Item(i);
        EXPECT_EQ(std::tie(a.StaffId, a.AreaId, a.Overdue, a.VendorId, a.OrderId),
                  std::tie(b.StaffId, b.AreaId, b.Overdue, b.VendorId, b.OrderId));
        EXPECT_EQ(std::tie(a.Country, a.Status, a.VendorName, a.StaffName, a.AreaName,
                           a.AppointmentDate, a.State, a.OrderType),
                  std::tie(b.Country, b.Status, b.VendorName, b.StaffName, b.AreaName,
                           b.AppointmentDate, b.State, b.OrderType));
    }
    EXPECT_EQ(target.ActivePage, 4);
    EXPECT_EQ(target.GeoMapIndex, 7);

    // The other way the target's extra items keep their values.
    _BNValues small(2);
    source.Item(3)->StaffId = 99;
    // Copying 2 items into 5 overwrites items 0 and 1, so StaffId 10 becomes 0, and leaves items 2
    // to 4 as they were.
    BackNextList::CopyValues(source, small);
    EXPECT_EQ(source.Item(0)->StaffId, 0);
    EXPECT_EQ(source.Item(3)->StaffId, 99);
}

} // namespace
