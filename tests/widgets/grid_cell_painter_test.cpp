/*
 * Paints `TGridCellLook` values with `NUQ_PaintGridCell` into a cell of a white image and checks
 * chosen pixels: the fill and swatch stay inside the cell, text is cut at the cell's edge, and a
 * mark is fetched from the image source by its index and placed at the right edge. `Paint` and
 * `PaintClipped` both fix the palette's Base and Button colours, so the expected colours do not
 * depend on the platform style. `PaintClipped` also compares everything the painter holds before
 * and after the call. The last test checks that a painter already clipped to the cell gives the
 * same pixels whether or not the cell is clipped again.
 */
#include "tessaly/widgets/grid_cell_painter.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Paints one look into a 60 × 20 cell of a white image.
QImage Paint(const TGridCellLook &look, const TGridImageSource &images = {})
{
    // The image is larger than the cell at (10, 5, 60, 20), which spans x 10..69 and y 5..24, so
    // the white border around it shows any paint that spills out.
    QImage image(80, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPalette palette;
    // (250, 250, 250) is what a look with the default `Background` shows, as the mark test checks
    // beside the mark.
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
    // With a `SwatchWidth` of 18 starting at the cell's left edge x = 10, the swatch covers
    // columns 10..27, so 28 is the first button-face column; 69 = 10 + 60 − 1 is the cell's last
    // column and 70 lies outside it.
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
    // The text is wider than the cell, so it must reach the cell's right edge and be cut there.
    look.Text = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWW"); // longer than the cell
    look.Font = TGridCellLook::Pen::Custom;
    look.FontColour = 0xFF0000;
    const QImage text = Paint(look);
    bool red = false;
    // The test counts any strongly red, weakly green pixel, because antialiased glyph edges blend
    // the red with the background.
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
    // The source hands back a 16 × 16 blue square and records which index it was asked for, so the
    // test can check that `IconIndex` is passed through.
    const QImage marked = Paint(mark, [&](TGridCellLook::Icons, int index) {
        asked = index;
        return blue;
    });
    EXPECT_EQ(asked, 5);
    // A 16-wide mark at the right edge ends at column 69 and so starts at 70 − 16 = 54; column 53
    // keeps the Base colour, and row 5 is the cell's top row.
    EXPECT_EQ(marked.pixelColor(54, 5), QColor(Qt::blue));
    EXPECT_EQ(marked.pixelColor(53, 5), QColor(250, 250, 250));
}

// A cell painted on a painter already clipped to it, as the grids' delegate
// hands it over, with the pen the delegate had; a line drawn afterwards with
// whatever pen the painter is left with shows a pen not given back.
QImage PaintClipped(const TGridCellLook &look, const QRect &cell, bool clippedToCell)
{
    QImage image(90, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    // Only the Active group's Highlight and HighlightedText are set; the selected look reads them
    // here.
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(40, 60, 200));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(255, 255, 0));
    QPixmap icon(16, 16);
    // The icon is half transparent, so its pixels depend on what lies beneath it.
    icon.fill(QColor(0, 0, 255, 128));
    const TGridImageSource images = [&icon](TGridCellLook::Icons, int) { return icon; };
    QPainter painter(&image);
    // The pen, brush and 11-point font differ from the defaults, so any of them left changed by
    // the cell painter shows up in the state comparison.
    painter.setPen(QPen(QColor(0, 128, 0), 3));
    painter.setBrush(QColor(1, 2, 3));
    QFont font = painter.font();
    font.setPointSize(11);
    painter.setFont(font);
    painter.setClipRect(cell);
    // What the painter holds besides its clip, before and after.
    const auto state = [&painter] {
        // The tuple compares every listed setting at once, including the clip region, so the clip
        // must also come back unchanged.
        return std::make_tuple(painter.pen(), painter.brush(), painter.font(),
                               painter.brushOrigin(), painter.transform(), painter.opacity(),
                               painter.compositionMode(), painter.renderHints(),
                               painter.background(), painter.backgroundMode(),
                               painter.layoutDirection(), painter.clipRegion());
    };
    const auto before = state();
    NUQ_PaintGridCell(painter, cell, look, palette, images, clippedToCell);
    EXPECT_TRUE(state() == before) << "the painter is left as it was";
    // Clipping is turned off so the line at y = 38, below every cell, is drawn across the image
    // with whatever pen the painter was left holding.
    painter.setClipping(false);
    painter.drawLine(0, 38, 89, 38);
    return image;
}

TEST(GridCellPainter, ACellAlreadyClippedToItselfLooksTheSameWithoutClippingAgain)
{
    // Builds a look that shows `shown` with the given pen kind, colour 0xC00000, and its text
    // starting `left` pixels into the cell.
    const auto text = [](const QString &shown, TGridCellLook::Pen pen, int left = 0) {
        TGridCellLook look;
        look.Text = shown;
        look.Font = pen;
        look.FontColour = 0xC00000;
        look.TextLeft = left;
        return look;
    };
    TGridCellLook swatch = text(QStringLiteral("Ordered"), TGridCellLook::Pen::Grid, 20);
    swatch.HasSwatch = true;
    swatch.Swatch = 0x00FF00;
    swatch.SwatchWidth = 18;
    TGridCellLook selected = text(QStringLiteral("Sales"), TGridCellLook::Pen::HighlightText);
    selected.Background = TGridCellLook::Fill::Highlight;
    TGridCellLook markRight;
    markRight.Background = TGridCellLook::Fill::ButtonFace;
    markRight.IconList = TGridCellLook::Icons::Cursors;
    markRight.IconAtRight = true;
    TGridCellLook markLeft = text(QStringLiteral("jjj"), TGridCellLook::Pen::ButtonText);
    markLeft.IconList = TGridCellLook::Icons::SmallImages;
    const struct
    {
        const char *name;
        TGridCellLook look;
    } looks[] = {
        {"plain", TGridCellLook()},
        {"long text in colour",
         text(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), TGridCellLook::Pen::Custom)},
        {"text drawText handles", text(QStringLiteral("A&B C "), TGridCellLook::Pen::Custom)},
        {"swatch and text", swatch},
        {"selected", selected},
        {"mark at the right", markRight},
        {"mark at the left with text", markLeft},
    };
    // A roomy cell, one narrower than a mark and the swatch, one lower than
    // a mark and the text.
    const QRect cells[] = {QRect(10, 5, 60, 20), QRect(30, 5, 10, 20), QRect(10, 12, 60, 9)};
    // Every look is painted into every cell size, both with the cell painter clipping and with it
    // told that the painter is already clipped, and the two images must match.
    for (const auto &[name, look] : looks) {
        for (const QRect &cell : cells) {
            const QImage plain = PaintClipped(look, cell, false);
            EXPECT_EQ(PaintClipped(look, cell, true), plain)
                << name << " in " << cell.width() << " x " << cell.height();
            // The line's pixel at x = 5 lies outside every cell, so it must have the delegate's
            // green pen.
            EXPECT_EQ(plain.pixelColor(5, 38), QColor(0, 128, 0)) << name; // the pen given back
        }
    }
}

} // namespace
