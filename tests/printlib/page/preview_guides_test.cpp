#include "printlib/page/preview_guides.h"

#include <gtest/gtest.h>

using namespace vokprint;

namespace {

// A page of 800 x 1000 units shown at half size, with two grid columns.
GuidePage HalfSizePage()
{
    GuidePage page;
    page.PageWidth = 800;
    page.PageHeight = 1000;
    page.ImageWidth = 400;
    page.ImageHeight = 500;
    page.Margins = {100, 60, 120, 80, 50, 40};
    page.ColumnWidths = {99, 199};
    page.ColumnIndexes = {0, 2};
    return page;
}

} // namespace

TEST(PreviewGuides, LieWhereTheSettingsSay)
{
    const GuidePage page = HalfSizePage();
    const std::vector<Guide> margins = MarginGuides(page);
    const std::vector<std::pair<GuideKind, int>> expected = {
        {gkLeftMargin, 50}, {gkBottomMargin, 460}, {gkTopMargin, 60},
        {gkHeaderTop, 25},  {gkFooterBottom, 480}, {gkRightMargin, 370}};
    ASSERT_EQ(margins.size(), expected.size());
    for (std::size_t i = 0; i < margins.size(); ++i) {
        EXPECT_EQ(margins[i].Kind, expected[i].first);
        EXPECT_EQ(margins[i].Position, expected[i].second);
    }
    // Borders after each column: 100 + 1 + 100 = 201, + 200 = 401.
    const std::vector<Guide> columns = ColumnGuides(page);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].Position, 100);
    EXPECT_EQ(columns[1].Position, 200);
    EXPECT_EQ(columns[1].Column, 2);
}

TEST(PreviewGuides, HitTestPrefersColumnsThenTheMarginOrder)
{
    GuidePage page = HalfSizePage();
    // Within the line width and a pixel: 48..52 miss and hit at 49..51.
    EXPECT_FALSE(HitGuide(page, 48, 300));
    ASSERT_TRUE(HitGuide(page, 49, 300));
    EXPECT_EQ(HitGuide(page, 51, 300)->Kind, gkLeftMargin);
    EXPECT_EQ(HitGuide(page, 100, 300)->Kind, gkColumnBorder);
    // The left margin wins over the top margin where they cross.
    EXPECT_EQ(HitGuide(page, 50, 60)->Kind, gkLeftMargin);
    EXPECT_EQ(HitGuide(page, 300, 60)->Kind, gkTopMargin);
    // A column border on the left margin is tried first.
    page.ColumnWidths = {-2};
    EXPECT_EQ(HitGuide(page, 50, 300)->Kind, gkColumnBorder);
}

TEST(PreviewGuides, DragsStopShortOfTheOppositeGuideAndKeepTheBandsInside)
{
    const GuidePage page = HalfSizePage();
    // Left margin dragged past the right margin: 5 units before it.
    DragResult r = EndDrag(page, {gkLeftMargin, 50}, 50, 395, 0);
    EXPECT_EQ(r.Margins.Left, 800 - 60 - 5);
    EXPECT_TRUE(r.Moved);
    // A column dragged far left keeps a width of 2.
    r = EndDrag(page, {gkColumnBorder, 100, 0}, 100, 10, 0);
    EXPECT_EQ(r.ColumnWidth, 2);
    r = EndDrag(page, {gkColumnBorder, 200, 2}, 200, 203, 0);
    EXPECT_EQ(r.ColumnWidth, 205);
    // The top margin dragged up to 2 units: at least 7, the header above it.
    r = EndDrag(page, {gkTopMargin, 60}, 60, 0, 1);
    EXPECT_EQ(r.Margins.Top, 7);
    EXPECT_EQ(r.Margins.HeaderTop, 5);
    // Released where it was picked up: nothing moved, the value recomputed
    // from the pixel.
    r = EndDrag(page, {gkRightMargin, 370}, 370, 370, 0);
    EXPECT_FALSE(r.Moved);
    EXPECT_EQ(r.Margins.Right, 60);
    r = EndDrag(page, {gkFooterBottom, 480}, 480, 0, 470);
    EXPECT_EQ(r.Margins.FooterBottom, 60);
    EXPECT_TRUE(r.Moved);
    // The drag line ignores the 5 units next to an edge.
    EXPECT_FALSE(DragPositionAllowed(page, 2, 100));
    EXPECT_FALSE(DragPositionAllowed(page, 100, 498));
    EXPECT_TRUE(DragPositionAllowed(page, 3, 3));
}
