/*
 * Converts the printer's paint rectangle into 96-dpi page units, keeps margins and bands
 * consistent with the page size, and derives the content rectangle. After ClampMargins the content
 * rectangle is at least 2 units wide and high.
 */
#include "printlib/page/page_geometry.h"

#include "printlib/page/page_units.h"

#include <QPrinter>

#include <algorithm>

namespace vokprint {

PageSize PrinterPageSize(const QPrinter &printer)
{
    PageSize size;
    const int dpi = printer.resolution();
    size.PrinterScale = static_cast<double>(dpi) / UnitsPerInch;
    const QRect paint = printer.pageLayout().paintRectPixels(dpi);
    // Example: a 600-dpi printer gives a scale of 6.25, so a paint rectangle 4960 px wide becomes
    // 793 units (793.6 truncated).
    size.Width = static_cast<int>(paint.width() / size.PrinterScale);
    size.Height = static_cast<int>(paint.height() / size.PrinterScale);
    return size;
}

void ClampMargins(PageMargins &m, int pageWidth, int pageHeight)
{
    m.Left = std::max(m.Left, 5);
    m.Right = std::max(m.Right, 5);
    // The minimums are applied before the page-size caps, so on a page narrower than 12 units the
    // cap wins and a margin can fall below 5.
    m.Right = std::min(m.Right, pageWidth - 7);
    m.Left = std::min(m.Left, pageWidth - 7);
    m.Top = std::max(m.Top, 7);
    m.Bottom = std::max(m.Bottom, 7);
    m.Top = std::min(m.Top, pageHeight - 9);
    m.Bottom = std::min(m.Bottom, pageHeight - 9);
    // Example: width 100, left 60, right 50 leaves 100 − 50 = 50 < 62, so right becomes 38 and the
    // content spans 60 to 62.
    if (pageWidth - m.Right < m.Left + 2)
        m.Right = pageWidth - (m.Left + 2);
    if (pageHeight - m.Bottom < m.Top + 2)
        m.Bottom = pageHeight - (m.Top + 2);
    // Each band edge stays at least 2 units inside its margin: HeaderTop ≤ Top − 2 and
    // FooterBottom ≤ Bottom − 2.
    m.HeaderTop = std::min(m.HeaderTop, m.Top - 2);
    m.FooterBottom = std::min(m.FooterBottom, m.Bottom - 2);
}

TRect ContentRect(const PageMargins &m, int pageWidth, int pageHeight)
{
    return {m.Left, m.Top, pageWidth - m.Right, pageHeight - m.Bottom};
}

} // namespace vokprint
