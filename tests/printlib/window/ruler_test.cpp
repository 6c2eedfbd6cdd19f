/*
 * Checks where a TRuler puts its ticks and numbers for a given size and zero position. The default
 * tests walk Ticks() and relate each tick's position to the zero. The numbering test reads
 * positions through Numbers, a map from pixel to the number written there. Other tests switch
 * numbers off, turn the ruler vertical, and check how SetIndexedValue adjusts the settings it
 * stores.
 */
#include "printlib/ruler.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The numbers a ruler writes, by pixel.
std::map<int, int> Numbers(const TRuler &ruler)
{
    // Only numbered ticks get an entry, keyed by pixel, so a test can use at() for a number that
    // must be there and count() for one that must be absent.
    std::map<int, int> numbers;
    for (const TRuler::Tick &tick : ruler.Ticks())
        if (tick.Number)
            numbers[tick.Position] = *tick.Number;
    return numbers;
}

} // namespace

TEST(Ruler, DefaultsTickEveryEighthPixelWithHalvesAndUnits)
{
    TRuler ruler;
    ruler.resize(200, 24);
    ruler.SetZeroPozition(40);
    const std::vector<TRuler::Tick> ticks = ruler.Ticks();
    // At least four ticks give several spacings to compare and reach past the first unit tick.
    ASSERT_GE(ticks.size(), 4u);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].Position - ticks[i - 1].Position, 8);
    for (const TRuler::Tick &tick : ticks) {
        // Step counts 8-pixel ticks from the zero at 40. Position 72 gives step 4, a unit tick
        // numbered 1. Position 56 gives step 2, a half tick of length 5. Position 48 gives step 1,
        // length 3. Left of zero, position 8 gives step -4, a unit numbered -1.
        const int step = (tick.Position - 40) / 8;
        SCOPED_TRACE(tick.Position);
        if (step % 4 == 0) {
            EXPECT_TRUE(tick.Unit);
            EXPECT_EQ(tick.Length, 2);
            // Number is optional. Comparing it with step / 4 checks that a number is set and what
            // it holds.
            EXPECT_EQ(tick.Number, step / 4);
        } else {
            EXPECT_EQ(tick.Length, step % 2 == 0 ? 5 : 3);
            EXPECT_FALSE(tick.Number);
        }
    }
}

TEST(Ruler, NumbersFollowTheZeroAndSkipTheFreeSquares)
{
    TRuler ruler;
    ruler.resize(300, 24);
    ruler.SetZeroPozition(100);
    const std::map<int, int> numbers = Numbers(ruler);
    // At 32 pixels per unit, -3 would sit at 100 - 96 = 4. That falls inside the 24-pixel square
    // at the start, as wide as the ruler is high, so no number is written there.
    EXPECT_EQ(numbers.count(4), 0u) << "-3 lies inside the free square";
    EXPECT_EQ(numbers.at(36), -2);
    EXPECT_EQ(numbers.at(68), -1);
    EXPECT_EQ(numbers.at(100), 0);
    EXPECT_EQ(numbers.at(132), 1);
    // Nothing is drawn in the free square at the far end.
    for (const TRuler::Tick &tick : ruler.Ticks())
        EXPECT_LT(tick.Position, 300 - 24);

    ruler.SetPaintNumbers(false);
    EXPECT_TRUE(Numbers(ruler).empty());
    // A vertical ruler runs its whole length.
    TRuler vertical;
    // On the vertical ruler, 6 is written at 100 + 6 * 32 = 292. That is past the 276 cut-off the
    // horizontal ruler keeps at its far end.
    vertical.SetRulerType(rtVert);
    vertical.resize(24, 300);
    vertical.SetZeroPozition(100);
    EXPECT_EQ(Numbers(vertical).at(292), 6);
    EXPECT_EQ(Numbers(vertical).at(36), -2);
}

TEST(Ruler, KeepsItsSubdivisionsEven)
{
    TRuler ruler;
    // An odd subdivision count of 5 is stored as 6. Index 0 sets the pixels per unit, which then
    // reads back as 40.
    ruler.SetIndexedValue(1, 5);
    EXPECT_EQ(ruler.RulerDetails(), 6);
    ruler.SetIndexedValue(0, 40);
    EXPECT_EQ(ruler.PixelsByUnit(), 40);
    EXPECT_EQ(ruler.IndexedValue(5), 1);
    EXPECT_EQ(ruler.EndPozition(), -1);
}
