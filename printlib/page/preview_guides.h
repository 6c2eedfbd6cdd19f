#pragma once
// The margin guides of the preview: where the margin, band and grid column
// guides lie on the preview image, which one the pointer is over, and what a
// drag of one does to the page's settings. Positions are image pixels; the
// settings are page units.

#include "printlib/page/page_geometry.h"

#include <optional>
#include <vector>

namespace vokprint {

enum GuideKind : std::uint8_t {
    gkLeftMargin = 0,
    gkRightMargin = 1,
    gkTopMargin = 2,
    gkBottomMargin = 3,
    gkColumnBorder = 4,
    gkHeaderTop = 5,
    gkFooterBottom = 6,
};

// Vertical guides move along x, the others along y.
constexpr bool IsVerticalGuide(GuideKind kind)
{
    return kind == gkLeftMargin || kind == gkRightMargin || kind == gkColumnBorder;
}

struct GuidePage
{
    int PageWidth = 0;
    int PageHeight = 0;
    int ImageWidth = 1;
    int ImageHeight = 1;
    PageMargins Margins;
    // Widths of the printed grid columns, in order (none for other pages).
    std::vector<int> ColumnWidths;
    // Their indexes in the grid's column collection.
    std::vector<int> ColumnIndexes;
    int LineWidth = 1;

    double Sx() const { return static_cast<double>(PageWidth) / ImageWidth; }
    double Sy() const { return static_cast<double>(PageHeight) / ImageHeight; }
};

struct Guide
{
    GuideKind Kind = gkLeftMargin;
    int Position = 0; // image pixel across the guide's axis
    int Column = -1;  // for column borders: index in the grid's collection
};

// The margin and band guides, in the order the hit test tries them: left,
// bottom, top, header top, footer bottom, right.
std::vector<Guide> MarginGuides(const GuidePage &page);
// The column borders: from the left margin + line width on, one border
// after each printed column, up to the content's right edge.
std::vector<Guide> ColumnGuides(const GuidePage &page);

// The guide under the pointer (column borders first, first hit wins), none
// when no guide is within the line width and one pixel.
std::optional<Guide> HitGuide(const GuidePage &page, int x, int y);

// A drag position nearer than 5 page units to the page's edge is ignored.
bool DragPositionAllowed(const GuidePage &page, int x, int y);

// The end of a drag of `guide` picked up at `start` and released at (x, y):
// the new margins, or the new width of the dragged column.
struct DragResult
{
    PageMargins Margins;
    int ColumnWidth = -1; // -1: no column changed
    bool Moved = false;   // the guide left its pixel: the page needs drawing
};
DragResult EndDrag(const GuidePage &page, const Guide &guide, int start, int x, int y);

} // namespace vokprint
