/*
 * These tests check TIdOrderWalk on a table named walked that has a record of two rows (id 2),
 * gaps between ids and, later, ids near both ends of the 64-bit range. The fixture creates and
 * fills the table. Walk builds one walk and moves it through rising ids. At each step it checks
 * whether the record was found and, if so, the x of the first row. Where a step asks, it also
 * checks LeaveRecord's answer.
 */
#include "tessaly/cache/id_order_walk.h"

#include "platform/local_statement.h"
#include "support/local_cache_fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

class IdOrderWalk : public LocalCacheFixture
{
protected:
    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        Exec("create table walked (JUBNETRECORDID integer, x text)");
        Exec("insert into walked values (1, 'a'), (2, 'b'), (2, 'c'), (5, 'd'), (6, 'e'), "
             "(30, 'f'), (31, 'g')");
    }
    // One expected move. Leaving Left empty means LeaveRecord is not called for that step.
    struct Step
    {
        std::int64_t Id;
        bool Found;
        const char *Text;         // the row's x when found
        std::optional<bool> Left; // LeaveRecord's answer, when asked
    };
    void Walk(const std::vector<Step> &steps)
    {
        TIdOrderWalk walk(*Database, "walked", "JUBNETRECORDID, x");
        for (const Step &step : steps) {
            // A failed ASSERT returns only from Walk, so the rest of the steps are skipped but the
            // test goes on.
            ASSERT_EQ(walk.MoveTo(step.Id), step.Found) << step.Id;
            if (step.Found) {
                EXPECT_EQ(walk.Row().Column(1).toByteArray(), step.Text) << step.Id;
            }
            if (step.Left) {
                EXPECT_EQ(walk.LeaveRecord(), *step.Left) << step.Id;
            }
        }
    }
};

// Near ids are stepped to, far ones looked up; either way a missing record
// is told, and a record of two rows when its row is left.
TEST_F(IdOrderWalk, FindsEachRecordsFirstRowInRisingOrder)
{
    // Id 2 finds its first row, "b". Its LeaveRecord answers false because a second row follows.
    // Single-row records answer true, and missing ids, whether in a gap or past the end, are not
    // found.
    Walk({{1, true, "a", true},
          {2, true, "b", false},
          {3, false, nullptr, {}},
          {5, true, "d", {}},
          {6, true, "e", true},
          {20, false, nullptr, {}},
          {31, true, "g", true},
          {40, false, nullptr, {}}});
    // A new walk may start below the smallest id and then jump straight to 30.
    Walk({{0, false, nullptr, {}}, {30, true, "f", {}}, {31, true, "g", {}}});
    // Ids far apart, their difference beyond the integers.
    Exec("insert into walked values (-9000000000000000000, 'n'), (9000000000000000000, 'p')");
    Walk({{std::numeric_limits<std::int64_t>::min(), false, nullptr, {}},
          {-9000000000000000000, true, "n", {}},
          {9000000000000000000, true, "p", {}}});
}

TEST_F(IdOrderWalk, AUniqueIndexOnTheIdLeavesARecordWithoutAStep)
{
    Exec("delete from walked where x = 'c'");
    // Once the duplicate is gone and a unique index exists, every record leaves with true.
    Exec("create unique index walked_id on walked (JUBNETRECORDID)");
    Walk({{1, true, "a", true}, {2, true, "b", true}, {5, true, "d", true}, {6, true, "e", true}});
}

TEST_F(IdOrderWalk, AnIdThatIsNoIntegerStopsTheWalk)
{
    // SQLite sorts text after every integer. Moving past 31 therefore reaches the row whose id is
    // 'seven', and the walk throws.
    Exec("insert into walked values ('seven', 'h')");
    TIdOrderWalk walk(*Database, "walked", "JUBNETRECORDID, x");
    EXPECT_TRUE(walk.MoveTo(31));
    EXPECT_THROW(walk.MoveTo(32), std::runtime_error);
}

} // namespace
