// The selection's id index: it answers as a scan of the book would, whatever
// mix of adds, deletes and emptyings (with and without events) came before.

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/record_book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

TEST(BridgeSelection, SelectedIdsFollowTheBookThroughEveryChange)
{
    ASDMBridge bridge(nullptr);
    TABook &book = bridge.Selection;
    const auto add = [&](std::intptr_t id) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        book.Add(item);
    };
    const auto agrees = [&] {
        for (std::intptr_t id = 0; id <= 12; ++id)
            if (bridge.IsSelected(id) != (book.IndexOfValue(0, id) >= 0))
                return false;
        return true;
    };
    // The single selection moving from record to record: emptied without
    // events, one record added, the count unchanged.
    add(1);
    ASSERT_TRUE(bridge.IsSelected(1));
    book.Clear();
    add(2);
    EXPECT_FALSE(bridge.IsSelected(1));
    EXPECT_TRUE(bridge.IsSelected(2));

    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        const int what = static_cast<int>(random() % 10);
        if (what < 5)
            add(static_cast<std::intptr_t>(random() % 12) + 1); // duplicates too
        else if (what < 8 && book.Count() > 0)
            book.Delete(static_cast<int>(random() % static_cast<unsigned>(book.Count())));
        else if (what == 8)
            book.Clear();
        if (random() % 3 == 0) {
            ASSERT_TRUE(agrees()) << "step " << step;
        }
    }
    EXPECT_TRUE(agrees());
}

// Mostly rising adds (a range, a select-all) and the last taken off again,
// which the index follows in place, mixed with what it cannot follow: a
// delete in the middle, a repeated id, a reorder of the entries, an emptying.
TEST(BridgeSelection, SelectedIdsFollowRisingAddsAndEveryOtherChange)
{
    ASDMBridge bridge(nullptr);
    TABook &book = bridge.Selection;
    std::intptr_t next = 1;
    const auto add = [&](std::intptr_t id) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        book.Add(item);
    };
    const auto agrees = [&] {
        for (std::intptr_t id = 0; id <= next + 1; ++id)
            if (bridge.IsSelected(id) != (book.IndexOfValue(0, id) >= 0))
                return false;
        return true;
    };
    std::mt19937 random(11);
    for (int step = 0; step < 2000; ++step) {
        const int what = static_cast<int>(random() % 20);
        if (what < 10) {
            add(next++);
        } else if (what < 12) {
            add(next - 1); // the same id again
        } else if (what < 16 && book.Count() > 0) {
            book.Delete(book.Count() - 1);
        } else if (what == 16 && book.Count() > 0) {
            book.Delete(static_cast<int>(random() % static_cast<unsigned>(book.Count())));
        } else if (what == 17 && book.Count() > 1) {
            auto &items = book.List(); // the current record moved to the end
            std::rotate(items.begin(), items.begin() + 1, items.end());
        } else if (what == 18) {
            add(static_cast<std::intptr_t>(random() % static_cast<unsigned>(next)));
        } else if (what == 19 && random() % 4 == 0) {
            book.Clear();
        }
        ASSERT_TRUE(agrees()) << "step " << step;
    }
}

} // namespace
