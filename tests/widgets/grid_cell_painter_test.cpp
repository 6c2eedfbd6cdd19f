#include "tessaly/widgets/grid_cell_painter.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Paints one look into a 60 × 20 cell of a white image.
QImage Paint(const TGridCellLook &look, const TGridImageSource &images = {})
{
    QImage image(80, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    QPainter painter(&image);
    NUQ_PaintGridCell(painter, QRect(10, 5, 60, 20), look, palette, images);
    return image;
}

TEST(GridCellPainter, FillsTheCellOnlyAndDrawsTheSwatch)
{
    TGridCellLook look;
    look.Background = TGridCellLook::Fill::ButtonFace;
    look.HasSwatch = true;
    look.Swatch = 0x00FF00;
    look.SwatchWidth = 18;
    const QImage image = Paint(look);
    EXPECT_EQ(image.pixelColor(9, 10), QColor(Qt::white));      // outside the cell
    EXPECT_EQ(image.pixelColor(10, 5), QColor(0, 255, 0));      // swatch
    EXPECT_EQ(image.pixelColor(27, 24), QColor(0, 255, 0));     // swatch, last column
    EXPECT_EQ(image.pixelColor(28, 10), QColor(200, 200, 200)); // button face
    EXPECT_EQ(image.pixelColor(69, 24), QColor(200, 200, 200)); // cell's last pixel
    EXPECT_EQ(image.pixelColor(70, 24), QColor(Qt::white));
}

TEST(GridCellPainter, TextInItsColourAndTheMarkAtTheRightEdge)
{
    TGridCellLook look;
    look.Text = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWW"); // longer than the cell
    look.Font = TGridCellLook::Pen::Custom;
    look.FontColour = 0xFF0000;
    const QImage text = Paint(look);
    bool red = false;
    for (int x = 12; x < 70; ++x)
        for (int y = 7; y < 25; ++y)
            red = red || (text.pixelColor(x, y).red() > 200 && text.pixelColor(x, y).green() < 80);
    EXPECT_TRUE(red);
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(text.pixelColor(75, y), QColor(Qt::white)) << y; // clipped to the cell

    TGridCellLook mark;
    mark.IconList = TGridCellLook::Icons::Cursors;
    mark.IconIndex = 5;
    mark.IconAtRight = true;
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    int asked = -1;
    const QImage marked = Paint(mark, [&](TGridCellLook::Icons, int index) {
        asked = index;
        return blue;
    });
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(marked.pixelColor(54, 5), QColor(Qt::blue));
    EXPECT_EQ(marked.pixelColor(53, 5), QColor(250, 250, 250));
}

} // namespace
