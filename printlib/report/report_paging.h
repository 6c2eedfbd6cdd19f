#pragma once
// Which rows of a report's data table each page holds, from the page height
// and the heights of the template's areas. All heights in page units,
// counted in 64 bits.

#include <cstdint>

namespace vokprint {

struct ReportHeights
{
    std::int64_t PageHeight = 0;
    std::int64_t TopWithTitle = 1;    // 1 + headers + titles
    std::int64_t TopWithoutTitle = 1; // 1 + headers
    std::int64_t BottomWithTotal = 1; // 1 + footers + totals
    std::int64_t BottomWithoutTotal = 1;
    std::int64_t Details = 1; // 1 + details areas
};

struct ReportPage
{
    int PagesCount = 1;
    int Page = 1;     // the page asked for, clamped to the count
    int FirstRow = 1; // 1-based
    int RowCount = 0;
};

// Rows of one page between a top and a bottom; 0 when they do not fit.
std::int64_t ReportRows(const ReportHeights &heights, bool withTitle, bool withTotal);

// The page count and the rows of `page` for `records` rows (`hasTable`
// false: one page of no rows). A middle page holds at most the rows left and
// the last page those after the middle ones, so no row is printed twice; a
// details band taller than a middle page still gets one row a page.
ReportPage PageRows(const ReportHeights &heights, bool hasTable, int records, int page);

} // namespace vokprint
