// Which rows of a report each page holds.
#include "printlib/report/report_paging.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vokprint;

namespace {

// Rows of a page: 7 with title and total, 12 with the title, 10 with the
// total, 15 with neither (details 10 high).
ReportHeights heights()
{
    return {152, 31, 1, 51, 1, 10};
}

struct Rows
{
    int First;
    int Count;
};

} // namespace

TEST(ReportPaging, PagesHoldEveryRowOnce)
{
    struct Case
    {
        int Records;
        int Pages;
        std::vector<Rows> PerPage;
    };
    const std::vector<Case> cases{
        {0, 1, {{1, 0}}},
        {7, 1, {{1, 7}}},
        // Two pages: 12 with the title, the rest with the total.
        {20, 2, {{1, 12}, {13, 8}}},
        {30, 3, {{1, 12}, {13, 15}, {28, 3}}},
        // The last page holds what the middle ones left: the total stands
        // alone on page 4, no row is printed twice.
        {40, 4, {{1, 12}, {13, 15}, {28, 13}, {41, 0}}},
    };
    for (const Case &c : cases) {
        for (std::size_t p = 0; p < c.PerPage.size(); ++p) {
            const ReportPage page = PageRows(heights(), true, c.Records, static_cast<int>(p) + 1);
            EXPECT_EQ(page.PagesCount, c.Pages) << c.Records;
            EXPECT_EQ(page.FirstRow, c.PerPage[p].First) << c.Records << " page " << p + 1;
            EXPECT_EQ(page.RowCount, c.PerPage[p].Count) << c.Records << " page " << p + 1;
        }
    }
}

TEST(ReportPaging, EdgesOfThePageModel)
{
    // No table: one page without rows.
    const ReportPage none = PageRows(heights(), false, 100, 3);
    EXPECT_EQ(none.PagesCount, 1);
    EXPECT_EQ(none.RowCount, 0);
    // A page number above the count is clamped.
    EXPECT_EQ(PageRows(heights(), true, 30, 9).Page, 3);
    // Details taller than a middle page: one row a page instead of a
    // division by zero.
    ReportHeights tall = heights();
    tall.Details = 500;
    const ReportPage middle = PageRows(tall, true, 5, 2);
    EXPECT_EQ(middle.PagesCount, 7);
    EXPECT_EQ(middle.RowCount, 1);
    // Heights larger than the page give no rows, never a negative count.
    ReportHeights huge = heights();
    huge.TopWithTitle = huge.TopWithoutTitle = 1LL << 40;
    EXPECT_EQ(ReportRows(huge, true, true), 0);
}
