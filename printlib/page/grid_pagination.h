#pragma once
// How the records of a data grid fall onto pages: rows per page, the page
// count and which records each page shows.

#include "printlib/page/page_geometry.h"

namespace vokprint {

// Rows of height `rowHeight` (plus one unit of gap) that fit into a content
// area `contentHeight` high, below a top line of 3 × `lineWidth`.
int RowsPerPage(int contentHeight, int lineWidth, int rowHeight);

// Rows per page for the margins; while no data row fits, the bottom margin
// and then the top margin shrink by a quarter row (the margins keep the new
// values). A page so small that neither margin can shrink any more still
// gets one data row, so that pagination always ends.
struct GridRows
{
    int Rows = 0;     // n: title row and data rows
    int DataRows = 0; // d: data rows per page, at least 1
};
GridRows FitGridRows(PageMargins &margins, int pageHeight, int lineWidth, int rowHeight,
                     bool allGridHeaders);

// ⌈(records + 1 without repeated titles) / d⌉; at least 1.
int GridPagesCount(int recordCount, int dataRows, bool allGridHeaders);

// The records one page shows: the 0-based index of the first and how many.
struct PageRecords
{
    int First = 0;
    int Count = 0;
    bool TitleRow = false;
    friend bool operator==(const PageRecords &, const PageRecords &) = default;
};
PageRecords RecordsOfPage(int page, int recordCount, int dataRows, bool allGridHeaders);

} // namespace vokprint
