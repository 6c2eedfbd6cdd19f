#include "tessaly/widgets/grid_cell_delegate.h"

#include <QPainter>

void TGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    if (!painter)
        return;
    if (GridLineColour.isValid() && painter->device() == GridDevice)
        FillGridLines(*painter, option);
    if (OnDrawCell && DrawCellKeepsPainter && !painter->hasClipping()) {
        painter->setClipRect(option.rect);
        OnDrawCell(*painter, option, index);
        painter->setClipping(false);
        return;
    }
    painter->save();
    painter->setClipRect(option.rect);
    if (OnDrawCell)
        OnDrawCell(*painter, option, index);
    else
        painter->fillRect(option.rect, option.palette.base());
    painter->restore();
}

void TGridCellDelegate::SetGridLines(const QColor &colour, const QPaintDevice *device)
{
    GridLineColour = colour;
    GridDevice = device;
}

void TGridCellDelegate::FillGridLines(QPainter &painter, const QStyleOptionViewItem &option) const
{
    // QTableView hands the delegate the cell less its grid pixels: one column
    // at the right (at the left in a right-to-left view) and the bottom row.
    const QRect &cell = option.rect;
    const bool rightToLeft = option.direction == Qt::RightToLeft;
    const int lineX = rightToLeft ? cell.left() - 1 : cell.right() + 1;
    const int left = rightToLeft ? lineX : cell.left();
    painter.fillRect(QRect(left, cell.bottom() + 1, cell.width() + 1, 1), GridLineColour);
    painter.fillRect(QRect(lineX, cell.top(), 1, cell.height() + 1), GridLineColour);
}
