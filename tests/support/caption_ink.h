#pragma once
// How a grid's caption row paints one caption now: the cell's pixels, the
// colour just inside its top left corner, and where the caption has ink (dark
// pixels), from that corner; the ink fields are -1 for a blank caption. The
// last pixel column and row of the cell (the grid's lines) are left out.

#include "tessaly/common/vocabulary.h"

#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace test_support {

struct CaptionInk
{
    QImage Cell;
    QColor Corner;
    int Left = -1;
    int Top = -1;
    int Right = -1;
};

// The light button face made from a face of the test's own while this lives.
class ScopedButtonFaceLight
{
public:
    explicit ScopedButtonFaceLight(std::uint32_t face) : Saved(ButtonFaceLightColor)
    {
        ButtonFaceLightColor = ALightenColor(face);
    }
    ~ScopedButtonFaceLight() { ButtonFaceLightColor = Saved; }
    ScopedButtonFaceLight(const ScopedButtonFaceLight &) = delete;
    ScopedButtonFaceLight &operator=(const ScopedButtonFaceLight &) = delete;

private:
    std::uint32_t Saved;
};

inline CaptionInk PaintedCaption(QHeaderView &header, int section)
{
    const QImage image = header.grab().toImage();
    const int left = header.sectionViewportPosition(section);
    const int right = std::min(left + header.sectionSize(section) - 1, image.width());
    CaptionInk ink;
    ink.Cell = image.copy(left, 0, right - left, image.height() - 1);
    ink.Corner = image.pixelColor(left + 1, 1);
    for (int y = 0; y < image.height() - 1; ++y)
        for (int x = std::max(left, 0); x < right; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ink.Left = ink.Left < 0 ? x - left : std::min(ink.Left, x - left);
                ink.Top = ink.Top < 0 ? y : std::min(ink.Top, y);
                ink.Right = std::max(ink.Right, x - left);
            }
    return ink;
}

// A caption as the caption row draws it: on the light button face, its
// text 2 to 4 pixels from the cell's left and at least 2 from its top.
inline void ExpectCaptionInTheCorner(QHeaderView &header, int section)
{
    const CaptionInk ink = PaintedCaption(header, section);
    EXPECT_EQ(ink.Corner, QColor::fromRgb(ButtonFaceLightColor));
    EXPECT_GE(ink.Left, 2);
    EXPECT_LE(ink.Left, 4);
    EXPECT_GE(ink.Top, 2);
}

// A column of `grid` made narrower than its caption (40 pixels) shows the
// caption's start as it stood.
inline void ExpectANarrowColumnShowsItsCaptionsStart(QTableView &grid, int column)
{
    QHeaderView &header = *grid.horizontalHeader();
    const QImage whole = PaintedCaption(header, column).Cell;
    grid.setColumnWidth(column, 40);
    ASSERT_EQ(header.sectionSize(column), 40);
    const QImage cut = PaintedCaption(header, column).Cell;
    EXPECT_EQ(cut.copy(0, 0, 30, cut.height()), whole.copy(0, 0, 30, whole.height()));
}

} // namespace test_support
