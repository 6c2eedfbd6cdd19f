// The back/next history as the window keeps it: states recorded or refused,
// the Back and Next commands, the page a state brings back, and the map
// views freed with the states that used them.

#include "main_window_fixture.h"

#include "tessaly/link/session_globals.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/geo_maps_list.h"

#include <QAction>
#include <QTabWidget>

namespace {

// The loading stage for one test, put back afterwards.
class StageGuard
{
public:
    // Sets the global loading stage for the guard's lifetime; the destructor puts the saved value
    // back, so a stage chosen by one test or case never leaks into the next.
    explicit StageGuard(std::int32_t stage) : Saved(LoadingStage) { LoadingStage = stage; }
    ~StageGuard() { LoadingStage = Saved; }

private:
    std::int32_t Saved;
};

// Builds a candidate state that copies every value of the current history entry and changes only
// the active page, the map view index and the status of that page's item. Tests can then tell
// entries apart by status alone.
std::unique_ptr<_BNValues> State(TOrvCMainForm &w, const std::string &status, int page = 0,
                                 int view = 0)
{
    // Sized by the history's page count, so the state has one item per page like the entries it
    // joins.
    auto state = std::make_unique<_BNValues>(w.History->PageCount());
    BackNextList::CopyValues(*state, *w.History->Current());
    state->ActivePage = page;
    state->GeoMapIndex = view;
    state->Item(page)->Status = status;
    return state;
}

bool Enabled(TOrvCMainForm &w, const char *command)
{
    // Reads the enabled state of the named command's action; the command must exist, because a
    // null result is dereferenced.
    return w.Command(command)->isEnabled();
}

} // namespace

TEST_F(MainWindowTest, NavigationStatesAreRefusedWhileApplyingOrLoading)
{
    TOrvCMainForm &w = Build();
    const struct
    {
        const char *name;
        bool applying;
        std::int32_t stage;
        bool taken;
    } cases[] = {
        {"loaded", false, 0, true},
        {"applying a state", true, 0, false},
        {"loading the dictionaries", false, 3, false},
    };
    // Each case starts from the history as the previous case left it, so the expected count is
    // relative to "before" and not absolute.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StageGuard stage(c.stage);
        w.ApplyingNavigation = c.applying;
        const int before = w.History->Count();
        auto state = State(w, "Hold");
        EXPECT_EQ(w.PushNavigation(state), c.taken);
        // A refused state stays with the caller; a taken one is current.
        EXPECT_EQ(state == nullptr, c.taken);
        EXPECT_EQ(w.History->Count(), before + (c.taken ? 1 : 0));
        // Cleared after each case so that the flag set for "applying a state" cannot refuse the
        // later cases.
        w.ApplyingNavigation = false;
    }
}

TEST_F(MainWindowTest, BackAndNextMoveThroughTheStatesAndAPushDropsTheForwardOnes)
{
    TOrvCMainForm &w = Build();
    StageGuard stage(0);
    EXPECT_FALSE(Enabled(w, "mmBack"));
    for (const char *status : {"Ordered", "Hold", "Scheduled"}) {
        auto state = State(w, status);
        ASSERT_TRUE(w.PushNavigation(state));
    }
    EXPECT_TRUE(Enabled(w, "mmBack"));
    EXPECT_FALSE(Enabled(w, "mmNext"));

    w.Command("mmBack")->trigger();
    w.Command("mmBack")->trigger();
    // Three pushes after the defaults entry make indices 0 to 3; two steps back from 3 land on 1,
    // the "Ordered" entry.
    EXPECT_EQ(w.History->CurrentIndex(), 1);
    EXPECT_EQ(w.History->CurrentItem()->Status, "Ordered");
    EXPECT_TRUE(Enabled(w, "mmNext"));
    EXPECT_FALSE(w.ApplyingNavigation);

    w.Command("mmNext")->trigger();
    EXPECT_EQ(w.History->CurrentItem()->Status, "Hold");

    auto state = State(w, "Completed");
    ASSERT_TRUE(w.PushNavigation(state));
    // Pushing from index 2 drops "Scheduled" at index 3, so the count stays 4: the defaults entry,
    // "Ordered", "Hold" and "Completed".
    EXPECT_EQ(w.History->Count(), 4);
    EXPECT_EQ(w.History->CurrentIndex(), 3);
    EXPECT_FALSE(Enabled(w, "mmNext"));
    EXPECT_TRUE(Enabled(w, "mmBack"));

    // Back to the defaults entry: nothing further back.
    for (int i = 0; i < 5; ++i)
        w.mmBackClick();
    // Only three steps back are possible from index 3, so the extra clicks stop at the defaults
    // entry.
    EXPECT_EQ(w.History->CurrentIndex(), 0);
    EXPECT_FALSE(Enabled(w, "mmBack"));
}

TEST_F(MainWindowTest, HistoryKeepsAtMost101States)
{
    TOrvCMainForm &w = Build();
    StageGuard stage(0);
    for (int i = 0; i < 150; ++i) {
        auto state = State(w, std::to_string(i));
        ASSERT_TRUE(w.PushNavigation(state));
    }
    // 101 is the defaults entry plus the last 100 pushes, so pushes 0 to 49 are gone and index 1
    // holds "50".
    EXPECT_EQ(w.History->Count(), 101);
    EXPECT_EQ(w.History->CurrentItem()->Status, "149");
    EXPECT_EQ(w.History->Items(1)->Item(0)->Status, "50");
    EXPECT_EQ(w.History->DefaultItem()->Status, "All");
}

TEST_F(MainWindowTest, GoingBackToAStateOfAnotherPageShowsThatPage)
{
    TOrvCMainForm &w = Build();
    StageGuard stage(0);
    const int schedule = w.OrdMapPages->indexOf(w.MapPage);
    auto onSchedule = State(w, "Hold", schedule);
    ASSERT_TRUE(w.PushNavigation(onSchedule));
    auto onOrders = State(w, "Ordered", 0);
    ASSERT_TRUE(w.PushNavigation(onOrders));
    // The current page is moved away by hand so that the Back step has to restore the schedule
    // page from the recorded state.
    w.OrdMapPages->setCurrentIndex(0);

    w.mmBackClick();
    EXPECT_EQ(w.OrdMapPages->currentIndex(), schedule);
    w.mmNextClick();
    EXPECT_EQ(w.OrdMapPages->currentIndex(), 0);
}

TEST_F(MainWindowTest, MapViewsOfDroppedStatesAreFreed)
{
    TOrvCMainForm &w = Build();
    StageGuard stage(0);
    for (int view = 1; view <= 3; ++view) {
        ASSERT_EQ(w.GeoMaps->Add(std::make_unique<OrvCGeoMapItem>()), view);
        auto state = State(w, "Hold", 0, view);
        ASSERT_TRUE(w.PushNavigation(state));
    }
    // One view already exists before the loop, and the three added views get indices 1, 2 and 3,
    // giving four.
    ASSERT_EQ(w.GeoMaps->GetCount(), 4);
    // Back to the state of view 1, then a new state on view 3's slot: the
    // dropped states' views 2 and 3 go, the new state's view is lowered.
    w.mmBackClick();
    w.mmBackClick();
    auto state = State(w, "Ordered", 0, 3);
    ASSERT_TRUE(w.PushNavigation(state));
    EXPECT_EQ(w.History->Count(), 3);
    EXPECT_EQ(w.GeoMaps->GetCount(), 3);
    EXPECT_EQ(w.History->Items(1)->GeoMapIndex, 1);
    EXPECT_EQ(w.History->Items(2)->GeoMapIndex, 2);
}
