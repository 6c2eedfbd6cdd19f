/*
 * Maps the draggable guides between page units and preview image pixels. Sx and Sy are page units
 * per image pixel: page positions are divided by them to place guides, and image positions are
 * multiplied by them when a drag ends. HitGuide builds the column and margin guides afresh on each
 * call and tests them in order. EndDrag turns a released pointer into new margins or a column
 * width and then reapplies the band limits.
 */
#include "printlib/page/preview_guides.h"

#include <algorithm>
#include <cmath>

namespace vokprint {

namespace {

int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

std::vector<Guide> MarginGuides(const GuidePage &page)
{
    const double sx = page.Sx();
    const double sy = page.Sy();
    const PageMargins &m = page.Margins;
    // The right, bottom and footer guides sit at the page size minus their distance, since those
    // settings are measured from the far edge.
    return {
        {gkLeftMargin, Trunc(m.Left / sx)},
        {gkBottomMargin, Trunc((page.PageHeight - m.Bottom) / sy)},
        {gkTopMargin, Trunc(m.Top / sy)},
        {gkHeaderTop, Trunc(m.HeaderTop / sy)},
        {gkFooterBottom, Trunc((page.PageHeight - m.FooterBottom) / sy)},
        {gkRightMargin, Trunc((page.PageWidth - m.Right) / sx)},
    };
}

std::vector<Guide> ColumnGuides(const GuidePage &page)
{
    std::vector<Guide> guides;
    const int right = page.PageWidth - page.Margins.Right;
    const int w = page.LineWidth;
    int x = page.Margins.Left + w;
    for (std::size_t i = 0; i < page.ColumnWidths.size(); ++i) {
        // x advances by each width plus one line width. The loop stops at the first border at or
        // past the content's right edge, so later columns get no guide.
        x += page.ColumnWidths[i] + w;
        if (x >= right)
            break;
        // When ColumnIndexes is shorter, the position in ColumnWidths is used as the column index.
        const int column =
            i < page.ColumnIndexes.size() ? page.ColumnIndexes[i] : static_cast<int>(i);
        guides.push_back({gkColumnBorder, Trunc(x / page.Sx()), column});
    }
    return guides;
}

std::optional<Guide> HitGuide(const GuidePage &page, int x, int y)
{
    const int w = page.LineWidth;
    const auto near = [w](int pointer, int position) {
        // The bounds are strict: with line width 1, a guide at 100 is hit by pointers at 99, 100
        // and 101 only.
        return pointer - w - 1 < position && position < pointer + w + 1;
    };
    for (const Guide &guide : ColumnGuides(page))
        if (near(x, guide.Position))
            return guide;
    for (const Guide &guide : MarginGuides(page))
        if (near(IsVerticalGuide(guide.Kind) ? x : y, guide.Position))
            return guide;
    return std::nullopt;
}

bool DragPositionAllowed(const GuidePage &page, int x, int y)
{
    const double sx = page.Sx();
    const double sy = page.Sy();
    // The 5-unit edge limit is converted to image pixels by dividing by units per pixel.
    return !(x < 5 / sx || y < 5 / sy || x > (page.PageWidth - 5) / sx ||
             y > (page.PageHeight - 5) / sy);
}

DragResult EndDrag(const GuidePage &page, const Guide &guide, int start, int x, int y)
{
    DragResult result;
    PageMargins &m = result.Margins;
    m = page.Margins;
    const double sx = page.Sx();
    const double sy = page.Sy();
    const int width = page.PageWidth;
    const int height = page.PageHeight;
    switch (guide.Kind) {
    case gkColumnBorder: {
        const auto it =
            std::find(page.ColumnIndexes.begin(), page.ColumnIndexes.end(), guide.Column);
        const std::size_t i = static_cast<std::size_t>(it - page.ColumnIndexes.begin());
        if (i < page.ColumnWidths.size())
            result.ColumnWidth = std::max(2, Trunc(page.ColumnWidths[i] + (x - start) * sx));
        break;
    }
    case gkLeftMargin:
        // Each margin is capped so that 5 units (7 vertically) remain beside the opposite margin.
        // Example: width 800 and right 50 allow a left margin of at most 745.
        m.Left = std::min(Trunc(x * sx), width - m.Right - 5);
        break;
    case gkRightMargin:
        m.Right = std::min(Trunc(width - x * sx), width - (m.Left + 5));
        break;
    case gkTopMargin:
        m.Top = std::min(Trunc(y * sy), height - m.Bottom - 7);
        break;
    case gkBottomMargin:
        m.Bottom = std::min(Trunc(height - y * sy), height - (m.Top + 7));
        break;
    case gkHeaderTop:
        m.HeaderTop = Trunc(y * sy);
        break;
    case gkFooterBottom:
        m.FooterBottom = Trunc(height - y * sy);
        break;
    }
    // After any drag, the top and bottom minimums and the band limits are applied again, as
    // ClampMargins does for these four values.
    m.Top = std::max(m.Top, 7);
    m.Bottom = std::max(m.Bottom, 7);
    m.HeaderTop = std::min(m.HeaderTop, m.Top - 2);
    m.FooterBottom = std::min(m.FooterBottom, m.Bottom - 2);
    // Moved compares image pixels along the guide's axis, so a release on the pick-up pixel needs
    // no redraw.
    result.Moved = (IsVerticalGuide(guide.Kind) ? x : y) != start;
    return result;
}

} // namespace vokprint
