// How the records of a grid fall onto pages.
#include "printlib/page/grid_pagination.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vokprint;

TEST(GridPagination, SplitsRecordsOverPages)
{
    struct Case
    {
        bool AllHeaders;
        int Records;
        int Pages;
        std::vector<PageRecords> PerPage; // First is 0-based
    };
    const std::vector<Case> cases{
        // Title row on page 1 only: records 1-9, 10-19, 20-25.
        {false, 25, 3, {{0, 9, true}, {9, 10, false}, {19, 6, false}}},
        // Title row on every page: 1-10, 11-20, 21-25.
        {true, 25, 3, {{0, 10, true}, {10, 10, true}, {20, 5, true}}},
        {true, 0, 1, {{0, 0, true}}},
        {false, 0, 1, {{0, 0, true}}},
        {false, 9, 1, {{0, 9, true}}},
        {false, 10, 2, {{0, 9, true}, {9, 1, false}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GridPagesCount(c.Records, 10, c.AllHeaders), c.Pages) << c.Records;
        for (std::size_t page = 0; page < c.PerPage.size(); ++page) {
            EXPECT_EQ(RecordsOfPage(static_cast<int>(page) + 1, c.Records, 10, c.AllHeaders),
                      c.PerPage[page])
                << c.Records << " records, page " << page + 1 << ", all headers " << c.AllHeaders;
        }
    }
}

TEST(GridPagination, FitsRowsIntoTheContentArea)
{
    // 3 units of top line, then rows of h + 1.
    EXPECT_EQ(RowsPerPage(3 + 10 * 20, 1, 19), 10);
    EXPECT_EQ(RowsPerPage(3 + 10 * 20 - 1, 1, 19), 9);

    PageMargins margins{94, 56, 94, 94, 56, 56};
    const GridRows rows = FitGridRows(margins, 94 + 94 + 3 + 11 * 20, 1, 19, true);
    EXPECT_EQ(rows.Rows, 11);
    EXPECT_EQ(rows.DataRows, 10);
    EXPECT_EQ(margins.Bottom, 94);
}

TEST(GridPagination, ShrinksMarginsUntilADataRowFits)
{
    // Room for no row: the bottom margin gives way by h / 4 until the title
    // and one data row fit (five steps).
    PageMargins margins{94, 56, 94, 94, 56, 56};
    const GridRows rows = FitGridRows(margins, 94 + 94 + 3 + 1 * 20, 1, 20, true);
    EXPECT_EQ(rows.Rows, 2);
    EXPECT_EQ(rows.DataRows, 1);
    EXPECT_EQ(margins.Bottom, 94 - 5 * 5);
    EXPECT_EQ(margins.Top, 94);
}

TEST(GridPagination, GivesATooSmallPageOneRowAndEnds)
{
    PageMargins margins{5, 5, 7, 7, 5, 5};
    const GridRows rows = FitGridRows(margins, 20, 1, 19, true);
    EXPECT_EQ(rows.DataRows, 1);
    EXPECT_EQ(margins.Top, 7);
    EXPECT_EQ(margins.Bottom, 7);
    EXPECT_EQ(GridPagesCount(25, rows.DataRows, true), 25);

    // Margins that may shrink do so only while they stay above h + 5.
    PageMargins big{5, 5, 40, 40, 5, 5};
    EXPECT_EQ(FitGridRows(big, 60, 1, 19, false).DataRows, 1);
    EXPECT_LE(big.Bottom, 24);
    EXPECT_LE(big.Top, 24);
}
