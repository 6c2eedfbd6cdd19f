/*
 * Checks the three list templates. AClassesList holds pointers it may own and fires events before
 * and after an add or delete. AObjectsList frees on Clear only the objects whose OwnerList points
 * back to it. ATypesList holds plain values and calls OnAdd after appending. Tracked and Node
 * count their destructions through a shared int, so each test can see exactly which items a list
 * freed and when.
 */
#include "tessaly/common/pointer_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts its destructions so tests can see who freed what.
struct Tracked
{
    explicit Tracked(int *destroyed) : Destroyed(destroyed) {}
    ~Tracked() { ++*Destroyed; }
    int *Destroyed;
};

struct Node
{
    // Stores OwnerList so that AObjectsList can tell its own nodes apart from nodes that belong to
    // another list.
    explicit Node(AObjectsList<Node> *owner, int *destroyed)
        : OwnerList(owner), Destroyed(destroyed)
    {}
    ~Node() { ++*Destroyed; }
    AObjectsList<Node> *OwnerList;
    int *Destroyed;
};

TEST(AClassesList, AddOfNullChangesNothingAndFiresNoEvent)
{
    AClassesList<Tracked> list;
    int events = 0;
    list.OnBeforeAdd = [&](AClassesList<Tracked> &, Tracked *) { ++events; };
    list.OnAfterAdd = [&](AClassesList<Tracked> &, Tracked *) { ++events; };
    // A null item is refused with index -1 before any event fires, so the handlers never receive
    // null.
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(events, 0);
}

TEST(AClassesList, DeleteEventsSeeTheItemAliveThenItIsDestroyed)
{
    int destroyed = 0;
    AClassesList<Tracked> list;
    std::vector<std::string> seen;
    list.OnBeforeDelete = [&](AClassesList<Tracked> &l, Tracked *) {
        seen.push_back("before:" + std::to_string(destroyed) + ":" + std::to_string(l.Count()));
    };
    list.OnAfterDelete = [&](AClassesList<Tracked> &l, Tracked *) {
        seen.push_back("after:" + std::to_string(destroyed) + ":" + std::to_string(l.Count()));
    };
    EXPECT_EQ(list.Add(new Tracked(&destroyed)), 0);
    EXPECT_EQ(list.Add(new Tracked(&destroyed)), 1);
    list.Delete(0);
    // Both events see destroyed still at 0. The item leaves the list between the two events (count
    // 2, then 1) and is destroyed only after OnAfterDelete returns.
    EXPECT_EQ(seen, (std::vector<std::string>{"before:0:2", "after:0:1"}));
    EXPECT_EQ(destroyed, 1);
    // An index past the end throws instead of deleting anything.
    EXPECT_THROW(list.Delete(5), std::out_of_range);
}

TEST(AClassesList, ClearDestroysOwnedItemsOnceWithoutEvents)
{
    int destroyed = 0;
    int events = 0;
    {
        AClassesList<Tracked> owning;
        owning.OnBeforeDelete = [&](AClassesList<Tracked> &, Tracked *) { ++events; };
        owning.Add(new Tracked(&destroyed));
        owning.Add(new Tracked(&destroyed));
        owning.Clear();
        EXPECT_EQ(owning.Count(), 0);
        EXPECT_EQ(destroyed, 2);
        // Destroying a list with a delete event assigned does not call it.
        owning.Add(new Tracked(&destroyed));
    }
    // The list's destructor freed the third item, and neither Clear nor the destructor fired
    // OnBeforeDelete.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(events, 0);

    Tracked kept(&destroyed);
    {
        AClassesList<Tracked> borrowing;
        // With OwnsItems off, Clear only forgets the pointers; kept lives on the stack and must
        // not be deleted.
        borrowing.OwnsItems = false;
        borrowing.Add(&kept);
        borrowing.Clear();
        EXPECT_EQ(borrowing.Count(), 0);
    }
    EXPECT_EQ(destroyed, 3);
}

TEST(AObjectsList, OwningClearLeavesObjectsOfOtherListsAlive)
{
    int destroyed = 0;
    AObjectsList<Node> other(nullptr);
    Node *foreign = new Node(&other, &destroyed);
    {
        AObjectsList<Node> list(nullptr);
        list.OwnsObjects = true;
        list.Add(new Node(&list, &destroyed));
        list.Add(foreign);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        // Only the node whose OwnerList is this list was destroyed; foreign belongs to other and
        // is left for its owner to free.
        EXPECT_EQ(destroyed, 1);
    }
    delete foreign;
    EXPECT_EQ(destroyed, 2);
}

TEST(ATypesList, AddCallsOnAddAfterAppending)
{
    ATypesList<int> ids;
    std::vector<int> counts;
    ids.OnAdd = [&](ATypesList<int> &l) { counts.push_back(l.Count()); };
    ids.Add(7);
    ids.Add(9);
    // OnAdd sees the count after the item is in the list, so the first call reads 1.
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
    EXPECT_EQ(ids.IndexOf(9), 1);
    ids.Clear();
    EXPECT_EQ(ids.Count(), 0);
}

} // namespace
