/*
 * Splits a report's detail rows over pages. ReportRows counts the rows that fit between a page's
 * top bands (with or without title) and its bottom bands (with or without total). PageRows uses it
 * to choose the layout: one page with title and total, two pages, or a first page, middle pages
 * and a last page. For the requested page, clamped into range, it gives the page count, the
 * 1-based first row and the row count.
 */
#include "printlib/report/report_paging.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vokprint {

std::int64_t ReportRows(const ReportHeights &heights, bool withTitle, bool withTotal)
{
    const std::int64_t top = withTitle ? heights.TopWithTitle : heights.TopWithoutTitle;
    const std::int64_t bottom = withTotal ? heights.BottomWithTotal : heights.BottomWithoutTotal;
    // A details height below 1 counts as 1, so there is never a division by zero; too little space
    // gives 0 rows.
    const std::int64_t rows =
        (heights.PageHeight - top - bottom) / std::max<std::int64_t>(heights.Details, 1);
    return std::max<std::int64_t>(rows, 0);
}

ReportPage PageRows(const ReportHeights &heights, bool hasTable, int records, int page)
{
    ReportPage result;
    const std::int64_t n = std::max(records, 0);
    if (!hasTable) {
        result.RowCount = 0;
        return result;
    }
    // Everything fits on one page carrying both title and total; for example 10 rows fit and there
    // are 10 records.
    if (n <= ReportRows(heights, true, true)) {
        result.RowCount = static_cast<int>(n);
        return result;
    }
    const std::int64_t first = ReportRows(heights, true, false);
    const std::int64_t last = ReportRows(heights, false, true);
    // Page 1 has the title and no total; page 2 has the total and no title. For example, first 8,
    // last 7 and 12 records: page 1 holds rows 1–8, page 2 starts at row 9 with 4 rows.
    if (first + last >= n) {
        result.PagesCount = 2;
        result.Page = std::clamp(page, 1, 2);
        if (result.Page == 1) {
            result.RowCount = static_cast<int>(std::min(n, first));
        } else {
            result.FirstRow = static_cast<int>(std::min(first + 1, n));
            result.RowCount = static_cast<int>(std::max<std::int64_t>(n - first, 0));
        }
        return result;
    }
    // A details band taller than a middle page still gets a row a page.
    const std::int64_t mid = std::max<std::int64_t>(ReportRows(heights, false, false), 1);
    // The +2 counts the first and last pages. For example, 30 records, first 8, last 7, mid 10:
    // 15/10 + 2 = 3.5, rounded up to 4 pages. Rows 1–8 go on page 1, 9–18 and 19–28 on the middle
    // pages, and 29–30 on page 4.
    const double pages =
        std::ceil(static_cast<double>(n - first - last) / static_cast<double>(mid) + 2);
    result.PagesCount =
        static_cast<int>(std::min(pages, static_cast<double>(std::numeric_limits<int>::max())));
    result.Page = std::clamp(page, 1, result.PagesCount);
    if (result.Page == 1) {
        result.RowCount = static_cast<int>(first);
    } else if (result.Page == result.PagesCount) {
        const std::int64_t r = first + (result.PagesCount - 2) * mid + 1;
        // An empty last page starts just past the final record.
        result.FirstRow = static_cast<int>(std::min(r, n + 1));
        result.RowCount = static_cast<int>(std::clamp<std::int64_t>(n - r + 1, 0, last));
    } else {
        const std::int64_t r = (result.Page - 2) * mid + first + 1;
        result.FirstRow = static_cast<int>(r);
        result.RowCount = static_cast<int>(std::clamp<std::int64_t>(n - r + 1, 0, mid));
    }
    return result;
}

} // namespace vokprint
