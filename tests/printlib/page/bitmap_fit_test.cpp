// Where a picture lands on the page.
#include "printlib/page/bitmap_fit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vokprint;

TEST(BitmapFit, ScalesDownKeepingTheAspectAndAligns)
{
    const TRect area{100, 100, 700, 1000}; // 600 × 900
    struct Case
    {
        const char *What;
        QSize Source;
        TAlignment Alignment;
        TRect Expected;
    };
    // 1200 × 600 scales by a half to 600 × 300 at the area's top, so the bottom is 100 + 300 =
    // 400. Right alignment shifts the picture by the whole (600 - 225 + 2) = 377, so it runs from
    // 477 to 702. A source smaller than the area, or an empty one, gets the area unchanged.
    const std::vector<Case> cases{
        {"wider than the page", {1200, 600}, taCenter, {100, 100, 700, 400}},
        {"smaller keeps the area", {300, 200}, taCenter, {100, 100, 700, 1000}},
        // 225 wide; the shift is (600 - 225 + 2), halved for centre.
        {"taller, centred", {450, 1800}, taCenter, {288, 100, 513, 1000}},
        {"taller, right", {450, 1800}, taRightJustify, {477, 100, 702, 1000}},
        {"taller, left", {450, 1800}, taLeftJustify, {100, 100, 325, 1000}},
        {"wide and tall", {1200, 4800}, taLeftJustify, {100, 100, 325, 1000}},
        {"empty source", {0, 0}, taCenter, {100, 100, 700, 1000}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitBitmap(area, c.Source, c.Alignment), c.Expected) << c.What;
}
