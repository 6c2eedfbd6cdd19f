/*
 * Plain arithmetic for splitting grid records over pages. RowsPerPage gives the rows a content
 * height holds, and FitGridRows shrinks the margins until a data row fits. GridPagesCount and
 * RecordsOfPage turn the data rows per page into a page count and each page's record range. The
 * two must be given the same dataRows and allGridHeaders for their results to agree.
 */
#include "printlib/page/grid_pagination.h"

#include <algorithm>

namespace vokprint {

int RowsPerPage(int contentHeight, int lineWidth, int rowHeight)
{
    return (contentHeight - 3 * lineWidth) / (rowHeight + 1);
}

GridRows FitGridRows(PageMargins &margins, int pageHeight, int lineWidth, int rowHeight,
                     bool allGridHeaders)
{
    const int titleRows = allGridHeaders ? 1 : 0;
    // The step is a quarter row but at least 1, so a row height under 4 still shrinks the margins
    // each turn.
    const int step = std::max(rowHeight / 4, 1);
    int rows = RowsPerPage(pageHeight - margins.Bottom - margins.Top, lineWidth, rowHeight);
    while (rows <= titleRows) {
        if (margins.Bottom > rowHeight + 5)
            margins.Bottom -= step;
        else if (margins.Top > rowHeight + 5)
            margins.Top -= step;
        else
            break;
        rows = RowsPerPage(pageHeight - margins.Bottom - margins.Top, lineWidth, rowHeight);
    }
    GridRows result;
    result.Rows = rows;
    result.DataRows = std::max(rows - titleRows, 1);
    return result;
}

int GridPagesCount(int recordCount, int dataRows, bool allGridHeaders)
{
    const int d = std::max(dataRows, 1);
    const int rows = std::max(recordCount, 0) + (allGridHeaders ? 0 : 1);
    return std::max((rows + d - 1) / d, 1);
}

PageRecords RecordsOfPage(int page, int recordCount, int dataRows, bool allGridHeaders)
{
    const int d = std::max(dataRows, 1);
    PageRecords records;
    records.TitleRow = page == 1 || allGridHeaders;
    // Without repeated titles the title row takes the first page's first row.
    const int skipped = (page - 1) * d + (allGridHeaders ? 1 : 0) - 1;
    records.First = std::max(skipped, 0);
    const int rows = (page == 1 && !allGridHeaders) ? d - 1 : d;
    records.Count = std::clamp(recordCount - records.First, 0, rows);
    return records;
}

} // namespace vokprint
