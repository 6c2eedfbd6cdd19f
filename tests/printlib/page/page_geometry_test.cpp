// The page's size from the printer and the clamping of its margins.
#include "printlib/page/page_geometry.h"

#include <gtest/gtest.h>

#include <QPrinter>

#include <vector>

using namespace vokprint;

TEST(PageGeometry, TakesThePrintableSizeFromThePrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // 600 dpi against 96 page units per inch gives PrinterScale 600 / 96 = 6.25.
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setPageOrientation(QPageLayout::Portrait);
    PageSize size = PrinterPageSize(printer);
    EXPECT_DOUBLE_EQ(size.PrinterScale, 6.25);
    // 210 mm / 25.4 × 96 = 793.7, which is truncated to 793; 297 mm gives 1122.5, truncated to
    // 1122.
    EXPECT_EQ(size.Width, 793);   // 210 mm at 96 dpi
    EXPECT_EQ(size.Height, 1122); // 297 mm
    // Turning to landscape swaps width and height.
    printer.setPageOrientation(QPageLayout::Landscape);
    size = PrinterPageSize(printer);
    EXPECT_EQ(size.Width, 1122);
    EXPECT_EQ(size.Height, 793);
}

TEST(PageGeometry, ClampsMarginsIntoThePage)
{
    struct Case
    {
        const char *What;
        PageMargins Given;
        int Width;
        int Height;
        PageMargins Expected;
    };
    // `ContentRect` below shows the first four values as left, right, top and bottom margins. Left
    // and right are raised to at least 5 and top and bottom to at least 7. The last two values are
    // cut to 2 below top and bottom (20 → 18, 30 → 28). When margins overrun the page, the right
    // and bottom margins yield first: left 400 leaves right 793 - 400 - 2 = 391, and left 900
    // becomes 793 - 5 - 2 = 786.
    const std::vector<Case> cases{
        {"defaults stay", {94, 56, 94, 94, 56, 56}, 793, 1122, {94, 56, 94, 94, 56, 56}},
        {"0.1 cm margins grow", {3, 3, 3, 3, 0, 0}, 793, 1122, {5, 5, 7, 7, 0, 0}},
        {"bands inside the margins", {94, 56, 20, 30, 56, 56}, 793, 1122, {94, 56, 20, 30, 18, 28}},
        {"margins beyond the page",
         {900, 900, 2000, 2000, 5, 5},
         793,
         1122,
         {786, 5, 1113, 7, 5, 5}},
        {"content kept two units wide",
         {400, 400, 600, 600, 5, 5},
         793,
         1122,
         {400, 391, 600, 520, 5, 5}},
    };
    for (const Case &c : cases) {
        PageMargins m = c.Given;
        ClampMargins(m, c.Width, c.Height);
        EXPECT_EQ(m, c.Expected) << c.What;
    }
    const PageMargins m{94, 56, 94, 94, 56, 56};
    // The rectangle is {left, top, width - right, height - bottom}: 793 - 56 = 737 and 1122 - 94 =
    // 1028.
    EXPECT_EQ(ContentRect(m, 793, 1122), (TRect{94, 94, 737, 1028}));
}
