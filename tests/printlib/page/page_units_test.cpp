// Page units: centimetres, device pixels and preview zooms.
#include "printlib/page/page_units.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vokprint;

TEST(PageUnits, ConvertCentimetresByTruncation)
{
    struct Case
    {
        double Cm;
        int Set;    // through a setter
        int Stored; // read back from a file
    };
    const std::vector<Case> cases{
        {2.5, 94, 94}, {1.5, 56, 56}, {2.487083, 93, 94}, {1.481666, 55, 56},
        {0.1, 3, 3},   {0.0, 0, 0},   {-1.0, 0, 0},       {1e12, 2147483647, 2147483647},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PixByCM(c.Cm), c.Set) << c.Cm;
        EXPECT_EQ(PixByStoredCM(c.Cm), c.Stored) << c.Cm;
    }
    EXPECT_NEAR(static_cast<double>(CMByPix(94)), 2.4870833, 1e-7);
    EXPECT_EQ(ToDevice(737, 6.25), 4606);
    EXPECT_EQ(ToDevice(3, 1.0), 3);
}

TEST(PageUnits, SnapZoomToTheOffer)
{
    // Each pair is an asked zoom and the step it snaps to: 11 to 49 give 25, and anything up to 10
    // gives 10.
    const std::vector<std::pair<int, int>> cases{
        {-5, 10},   {0, 10},    {10, 10},   {11, 25},   {25, 25},   {26, 25},   {49, 25},
        {50, 50},   {74, 50},   {75, 75},   {99, 75},   {100, 100}, {149, 100}, {150, 150},
        {175, 150}, {199, 150}, {200, 200}, {201, 200}, {500, 200}};
    for (const auto &[zoom, snapped] : cases)
        EXPECT_EQ(SnapZoom(zoom), snapped) << zoom;
}
