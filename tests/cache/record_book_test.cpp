// Record books: slots, updates, copying and sorting.
#include "tessaly/cache/record_book.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads one slot from every item, in book order.
std::vector<std::intptr_t> SlotValues(const TABook &book, int slot)
{
    std::vector<std::intptr_t> values;
    for (int i = 0; i < book.Count(); ++i)
        values.push_back(book.Item(i)->GetValue(slot));
    return values;
}

// Each item is created with new and handed to the book. Only slot 0 is set.
void Fill(TABook &book, const std::vector<std::intptr_t> &values)
{
    for (auto v : values) {
        auto *item = new TABookItem;
        item->SetValue(0, v);
        book.Add(item);
    }
}

// Each item's updates as "field=text", read through a const item (which
// leaves a shared list shared).
std::vector<std::vector<std::string>> UpdateTexts(const TABook &book)
{
    std::vector<std::vector<std::string>> all;
    for (int i = 0; i < book.Count(); ++i) {
        const TAUpdateItems &updates = std::as_const(*book.Item(i)).GetUpdates();
        std::vector<std::string> texts;
        for (int u = 0; u < updates.Count(); ++u)
            texts.push_back(updates[u]->FieldName + "=" + updates[u]->GetBuffer().Data);
        all.push_back(texts);
    }
    return all;
}

using Texts = std::vector<std::vector<std::string>>;

} // namespace

// Setting a slot grows the list up to it. Setting slot 5 makes six texts, and the skipped slots
// read as empty.
TEST(BookItem, SlotsGrowAndReadEmptyOutsideTheirLists)
{
    TABookItem item;
    item.SetText(0, "a");
    item.SetText(1, "b");
    item.SetText(5, "x");
    EXPECT_EQ(item.Texts.size(), 6u);
    for (int slot = 2; slot <= 4; ++slot)
        EXPECT_EQ(item.GetText(slot), "");
    EXPECT_EQ(item.GetText(5), "x");

    // Numbers are optionals. The skipped slots hold no value and read as 0.
    item.SetNumber(3, 1.5);
    for (int slot = 0; slot <= 2; ++slot) {
        EXPECT_EQ(item.GetNumber(slot), 0.0);
        EXPECT_FALSE(item.Numbers[static_cast<std::size_t>(slot)].has_value());
    }
    EXPECT_EQ(item.GetNumber(3), 1.5);

    // A negative slot is ignored when set and reads as 0 or empty, as does any slot past the end.
    item.SetValue(-1, 7);
    EXPECT_TRUE(item.Values.empty());
    EXPECT_EQ(item.GetValue(-1), 0);
    EXPECT_EQ(item.GetValue(9), 0);
    EXPECT_EQ(item.GetText(-1), "");
}

// Assign replaces the slots with the source's but leaves the copy's own updates as they were.
TEST(BookItem, AssignCopiesSlotsButNotUpdates)
{
    TABookItem source;
    source.SetValue(2, 42);
    source.SetNumber(1, 2.5);
    source.SetText(1, "Scheduled");
    source.AddUpdate("status", "Hold");

    TABookItem copy;
    copy.SetText(7, "old");
    copy.AddUpdate("name", "kept");
    copy.Assign(source);
    EXPECT_EQ(copy.GetValue(2), 42);
    EXPECT_EQ(copy.GetText(1), "Scheduled");
    // The copy's slot 7 is gone, so its texts now match the source's exactly.
    EXPECT_EQ(copy.GetText(7), "");
    ASSERT_EQ(copy.Numbers.size(), 2u);
    EXPECT_TRUE(copy.Numbers[0].has_value()); // a slot without a cell becomes a cell of 0
    EXPECT_EQ(copy.GetNumber(1), 2.5);
    ASSERT_EQ(copy.GetUpdates().Count(), 1);
    EXPECT_EQ(copy.GetUpdates()[0]->FieldName, "name");
}

// A text update stores its zero, so an empty text has Length 1 and "Hold" has 5. A binary update
// with length 0 or null data is empty, with null Data.
TEST(UpdateItem, TextsCarryTheirZeroAndEmptyBinaryHasNoData)
{
    TAUpdateItem empty("status", std::string());
    EXPECT_EQ(empty.Length, 1);
    ASSERT_NE(empty.Data, nullptr);
    EXPECT_EQ(empty.Data[0], '\0');

    TAUpdateItem text("status", "Hold");
    EXPECT_EQ(text.GetBuffer().Length, 5);
    EXPECT_STREQ(text.GetBuffer().Data, "Hold");

    TAUpdateItem none("ord_items", 0, "abc");
    EXPECT_EQ(none.Length, 0);
    EXPECT_EQ(none.GetBuffer().Data, nullptr);
    TAUpdateItem nullBytes("ord_items", 4, nullptr);
    EXPECT_EQ(nullBytes.Length, 0);

    // A binary update keeps every byte, including the inner zero.
    const char raw[3] = {'\x01', '\0', '\x02'};
    TAUpdateItem binary("ord_items", 3, raw);
    ASSERT_EQ(binary.Length, 3);
    EXPECT_EQ(binary.Data[2], '\x02');
}

TEST(Book, TableNameEventsAndAssign)
{
    TABook book;
    // The name is trimmed and lowercased.
    book.SetTableName(" Disp_Order ");
    EXPECT_EQ(book.TableName, "disp_order");
    // Without handlers, DoPost and DoDelete answer 0. With a handler, they pass the code along and
    // return the handler's result.
    EXPECT_EQ(book.DoPost(101), 0);
    EXPECT_EQ(book.DoDelete(101), 0);

    int postedCode = 0;
    book.OnPost = [&](TABook &, int code) {
        postedCode = code;
        return 17;
    };
    EXPECT_EQ(book.DoPost(10), 17);
    EXPECT_EQ(postedCode, 10);

    Fill(book, {1, 2});
    // Assign(nullptr) drops the items and the handlers but keeps the table name.
    book.Assign(nullptr);
    EXPECT_EQ(book.Count(), 0);
    EXPECT_FALSE(book.OnPost);
    EXPECT_EQ(book.TableName, "disp_order");

    TABook other;
    other.SetTableName("disp_staff");
    other.OnDelete = [](TABook &, int) { return 3; };
    Fill(other, {7, 8});
    other.Item(0)->AddUpdate("name", "x");
    // Assigning from another book copies its name, its handlers and new copies of its items, but
    // not the items' updates.
    book.Assign(&other);
    EXPECT_EQ(book.TableName, "disp_staff");
    EXPECT_EQ(book.DoDelete(101), 3);
    EXPECT_EQ(SlotValues(book, 0), (std::vector<std::intptr_t>{7, 8}));
    EXPECT_EQ(book.Item(0)->GetUpdates().Count(), 0);
    EXPECT_NE(book.Item(0), other.Item(0));
}

TEST(Book, ItemsWithoutUpdatesReadAsEmptyAndClearWithTheOthers)
{
    TABook book;
    Fill(book, {1, 2, 3});
    book.Item(1)->AddUpdate("status", "Hold");
    const TABook &seen = book;
    // An item that has no updates reads as an empty list through const access.
    EXPECT_EQ(std::as_const(*seen.Item(0)).GetUpdates().Count(), 0);
    EXPECT_EQ(std::as_const(*seen.Item(1)).GetUpdates().Count(), 1);
    book.ClearUpdates();
    for (int i = 0; i < book.Count(); ++i)
        EXPECT_EQ(std::as_const(*book.Item(i)).GetUpdates().Count(), 0);
    // After ClearUpdates, an update added to one item reaches no other.
    book.Item(2)->AddUpdate("name", "x");
    EXPECT_EQ(std::as_const(*book.Item(2)).GetUpdates().Count(), 1);
    EXPECT_EQ(std::as_const(*book.Item(0)).GetUpdates().Count(), 0);
}

TEST(Book, UpdatesToAllAndClear)
{
    TABook book;
    Fill(book, {1, 2, 3});
    int added = 0;
    // The hook sits on item 0's list only. AddUpdateToAll and SetBinaryUpdate each fire it once
    // there, hence 2.
    book.Item(0)->GetUpdates().OnAfterAdd = [&](AClassesList<TAUpdateItem> &, TAUpdateItem *) {
        ++added;
    };
    book.AddUpdateToAll("status", "Hold");
    book.SetBinaryUpdate("ord_items", "\x01\x02", 2);
    EXPECT_EQ(added, 2);
    for (int i = 0; i < book.Count(); ++i) {
        // After SetBinaryUpdate, each item holds a single update, the 2-byte one.
        ASSERT_EQ(book.Item(i)->GetUpdates().Count(), 1);
        EXPECT_EQ(book.Item(i)->GetUpdates()[0]->Length, 2);
    }
    book.ClearUpdates();
    EXPECT_EQ(book.Item(2)->GetUpdates().Count(), 0);
    // IndexOfValue returns the first matching index, or -1 if there is none. SetValueOfAll grows
    // each item's values up to slot 4.
    EXPECT_EQ(book.IndexOfValue(0, 3), 2);
    EXPECT_EQ(book.IndexOfValue(0, 9), -1);
    book.SetValueOfAll(4, 5);
    EXPECT_EQ(book.Item(1)->GetValue(4), 5);
}

TEST(Book, UpdatesToAllOfAnEmptyOrOneItemBook)
{
    TABook empty;
    // On an empty book these calls do nothing and fail nothing.
    empty.AddUpdateToAll("status", "Hold");
    empty.SetBinaryUpdate("ord_items", "\x01", 1);
    empty.ClearUpdates();
    EXPECT_EQ(empty.Count(), 0);

    TABook one;
    Fill(one, {1});
    one.AddUpdateToAll("status", "Hold");
    one.AddUpdateToAll("staff_id", "7");
    EXPECT_EQ(UpdateTexts(one), (Texts{{"status=Hold", "staff_id=7"}}));
    one.ClearUpdates();
    EXPECT_EQ(UpdateTexts(one), (Texts{{}}));
    one.SetUpdate("area_id", "3");
    EXPECT_EQ(UpdateTexts(one), (Texts{{"area_id=3"}}));
}

// The updates a book adds to all its items may be held once for all of them;
// every item still reads, and changes, its own updates alone.
TEST(Book, UpdatesToAllKeepEachItemItsOwn)
{
    TABook book;
    Fill(book, {1, 2, 3});
    book.Item(1)->AddUpdate("notes", "own");
    book.AddUpdateToAll("status", "Hold");
    book.AddUpdateToAll("staff_id", "7");
    EXPECT_EQ(UpdateTexts(book), (Texts{{"status=Hold", "staff_id=7"},
                                        {"notes=own", "status=Hold", "staff_id=7"},
                                        {"status=Hold", "staff_id=7"}}));
    // Changing one item's updates leaves the others as they were.
    book.Item(0)->AddUpdate("xtype", "Sales");
    // Changes made through item 2's own update list, a delete and then a new text on what was its
    // second update, leave items 0 and 1 untouched.
    book.Item(2)->GetUpdates().Delete(0);
    book.Item(2)->GetUpdates()[0]->SetText("9");
    book.AddUpdateToAll("area_id", "4");
    EXPECT_EQ(UpdateTexts(book), (Texts{{"status=Hold", "staff_id=7", "xtype=Sales", "area_id=4"},
                                        {"notes=own", "status=Hold", "staff_id=7", "area_id=4"},
                                        {"staff_id=9", "area_id=4"}}));
    // Emptied and filled again, nothing of before comes back.
    book.ClearUpdates();
    EXPECT_EQ(UpdateTexts(book), (Texts{{}, {}, {}}));
    book.AddUpdateToAll("status", "Done");
    // An item added later gets only the updates made to all after it joined.
    book.Add(new TABookItem);
    book.AddUpdateToAll("staff_id", "8");
    EXPECT_EQ(UpdateTexts(book), (Texts{{"status=Done", "staff_id=8"},
                                        {"status=Done", "staff_id=8"},
                                        {"status=Done", "staff_id=8"},
                                        {"staff_id=8"}}));
}

// An item taken over by another book keeps its updates, and neither book's
// later updates reach the items of the other.
TEST(Book, UpdatesToAllStayInTheirBookWhenItemsMove)
{
    TABook first;
    Fill(first, {1, 2, 3});
    first.AddUpdateToAll("status", "Hold");
    TABook second;
    // OwnsItems is turned off around Delete so the item is not freed when it leaves the first
    // book, then turned back on.
    first.OwnsItems = false;
    TABookItem *moved = first.Item(2);
    first.Delete(2);
    first.OwnsItems = true;
    // The moved item keeps the "status=Hold" it got in the first book.
    second.Add(moved);

    first.AddUpdateToAll("staff_id", "7");
    second.AddUpdateToAll("area_id", "4");
    EXPECT_EQ(UpdateTexts(first),
              (Texts{{"status=Hold", "staff_id=7"}, {"status=Hold", "staff_id=7"}}));
    EXPECT_EQ(UpdateTexts(second), (Texts{{"status=Hold", "area_id=4"}}));
    // Clearing the second book leaves the first book's items as they were.
    second.ClearUpdates();
    EXPECT_EQ(UpdateTexts(second), (Texts{{}}));
    EXPECT_EQ(UpdateTexts(first),
              (Texts{{"status=Hold", "staff_id=7"}, {"status=Hold", "staff_id=7"}}));

    // Cleared while the other book's item still shares the list.
    TABook third;
    Fill(third, {4, 5});
    third.AddUpdateToAll("status", "Done");
    third.OwnsItems = false;
    TABookItem *lent = third.Item(1);
    third.Delete(1);
    third.OwnsItems = true;
    second.Add(lent);
    // The third book clears after lending an item whose updates came from its own AddUpdateToAll.
    // The lent item keeps "status=Done".
    third.ClearUpdates();
    EXPECT_EQ(UpdateTexts(third), (Texts{{}}));
    EXPECT_EQ(UpdateTexts(second), (Texts{{}, {"status=Done"}}));
}

// Destroying a book frees its items without firing OnBeforeDelete.
TEST(Book, DestroyingFiresNoDeleteEvent)
{
    bool called = false;
    {
        TABook book;
        Fill(book, {1});
        book.OnBeforeDelete = [&](AClassesList<TABookItem> &, TABookItem *) { called = true; };
    }
    EXPECT_FALSE(called);
}

// SortByValue(slot, start) sorts the items from start to the end in rising order and leaves
// earlier items in place.
TEST(Book, SortByValue)
{
    struct Case
    {
        std::vector<std::intptr_t> values;
        int start;
        std::vector<std::intptr_t> expected;
    };
    // A start of -1, or one equal to the count, leaves the book unchanged.
    const Case cases[] = {
        {{5, 4, 3, 2, 1}, 0, {1, 2, 3, 4, 5}},
        {{9, 3, 1, 2}, 1, {9, 1, 2, 3}},
        {{3, 1, 2}, -1, {3, 1, 2}},
        {{3, 1, 2}, 3, {3, 1, 2}},
        {{2, -1, 0}, 0, {-1, 0, 2}},
        // Compared as signed 32-bit numbers.
        {{1, 0xFFFFFFFF}, 0, {0xFFFFFFFF, 1}},
    };
    for (const auto &c : cases) {
        TABook book;
        Fill(book, c.values);
        book.SortByValue(0, c.start);
        EXPECT_EQ(SlotValues(book, 0), c.expected);
    }
}

TEST(Book, SortByValueOfAThousandItemsIsQuick)
{
    // The restart-from-the-front scan took exponential time on such input;
    // a test that finishes at all shows the sort is not that scan.
    TABook book;
    // The fixed seed makes the 1000 values, each below 100, the same on every run.
    std::mt19937 random(7);
    std::vector<std::intptr_t> values(1000);
    for (auto &v : values)
        v = static_cast<std::intptr_t>(random() % 100);
    Fill(book, values);
    book.SortByValue(0, 0);
    // The result must match std::sort: rising, and with every value kept.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(SlotValues(book, 0), values);
}
