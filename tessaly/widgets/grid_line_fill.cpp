#include "tessaly/widgets/grid_line_fill.h"

#include <QPainter>
#include <QStyleOptionViewItem>

void TGridLineFill::SetGridLines(const QColor &colour, const QPaintDevice *device)
{
    GridLineColour = colour;
    GridDevice = device;
}

void TGridLineFill::FillGridLines(QPainter &painter, const QStyleOptionViewItem &option) const
{
    if (!GridLineColour.isValid() || painter.device() != GridDevice)
        return;
    // QTableView hands the delegate the cell less its grid pixels: one column
    // at the right (at the left in a right-to-left view) and the bottom row.
    const QRect &cell = option.rect;
    const bool rightToLeft = option.direction == Qt::RightToLeft;
    const int lineX = rightToLeft ? cell.left() - 1 : cell.right() + 1;
    const int left = rightToLeft ? lineX : cell.left();
    painter.fillRect(QRect(left, cell.bottom() + 1, cell.width() + 1, 1), GridLineColour);
    painter.fillRect(QRect(lineX, cell.top(), 1, cell.height() + 1), GridLineColour);
}
