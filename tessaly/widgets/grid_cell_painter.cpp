/*
 * Paints one grid cell from its look. The look's fill and pen choices become palette colours or
 * packed RGB values, and the background, swatch, text and icon are drawn in that order. When the
 * caller has already clipped the painter to the cell, only the pen is kept and put back by hand.
 * Otherwise the whole painter is saved, clipped to the cell and restored.
 */
#include "tessaly/widgets/grid_cell_painter.h"

#include "tessaly/widgets/grid_cell_text.h"

#include <QPainter>
#include <QPalette>
#include <QPen>

#include <optional>

namespace {

QColor Rgb(std::uint32_t rgb)
{
    // Unpacks 0xRRGGBB: for example 0x336699 gives red 0x33, green 0x66 and blue 0x99, and any
    // bits above the lowest 24 are ignored.
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QColor FillColour(TGridCellLook::Fill fill, const QPalette &palette)
{
    switch (fill) {
    case TGridCellLook::Fill::Highlight:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case TGridCellLook::Fill::ButtonFace:
        return palette.color(QPalette::Button);
    case TGridCellLook::Fill::Grid:
        break;
    }
    // Grid, and any value outside the listed ones, falls through to the base colour.
    return palette.color(QPalette::Base);
}

QColor PenColour(const TGridCellLook &look, const QPalette &palette)
{
    switch (look.Font) {
    case TGridCellLook::Pen::HighlightText:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case TGridCellLook::Pen::ButtonText:
        return palette.color(QPalette::ButtonText);
    case TGridCellLook::Pen::Custom:
        return Rgb(look.FontColour);
    case TGridCellLook::Pen::Grid:
        break;
    }
    return palette.color(QPalette::Text);
}

} // namespace

void NUQ_PaintGridCell(QPainter &painter, const QRect &cell, const TGridCellLook &look,
                       const QPalette &palette, const TGridImageSource &images, bool clippedToCell)
{
    // The pen is the only state the drawing below changes.
    std::optional<QPen> pen;
    if (clippedToCell) {
        // The pen only changes when there is text, so it is only kept then.
        if (!look.Text.isEmpty())
            pen = painter.pen();
    } else {
        painter.save();
        painter.setClipRect(cell);
    }
    painter.fillRect(cell, FillColour(look.Background, palette));
    if (look.HasSwatch && look.SwatchWidth > 0)
        painter.fillRect(QRect(cell.left(), cell.top(), look.SwatchWidth, cell.height()),
                         Rgb(look.Swatch));
    if (!look.Text.isEmpty()) {
        painter.setPen(PenColour(look, palette));
        const QRect textRect = cell.adjusted(look.TextLeft, 2, 0, 0);
        NUQ_DrawGridCellText(painter, textRect, look.Text);
    }
    if (look.IconList != TGridCellLook::Icons::None && images) {
        const QPixmap icon = images(look.IconList, look.IconIndex);
        if (!icon.isNull()) {
            // The icon is taken as 16 pixels wide: at the right, a cell spanning x 0..99 puts its
            // left edge at 99 + 1 - 16 = 84.
            const int x = look.IconAtRight ? cell.right() + 1 - 16 : cell.left();
            painter.drawPixmap(x, cell.top(), icon);
        }
    }
    if (!clippedToCell)
        painter.restore();
    else if (pen)
        painter.setPen(*pen);
}
