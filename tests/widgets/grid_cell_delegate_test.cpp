// The grids' delegate painting cells whose handler keeps the painter: the
// same pixels as with the painter saved and restored around each cell, and
// the painter left as it was.

#include "tessaly/widgets/grid_cell_delegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

// Three cells of a row painted by the delegate; `viewClip` is a clip the
// view set before (none when empty). A line drawn after every cell with the
// painter as the delegate left it shows a clip or pen left behind.
QImage PaintRow(bool keepsPainter, const QRect &viewClip)
{
    QStandardItemModel model(1, 3);
    TGridCellDelegate delegate;
    delegate.DrawCellKeepsPainter = keepsPainter;
    // Paints past its cell on every side, with a pen and brush of its own,
    // and gives them back.
    delegate.OnDrawCell = [](QPainter &painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) {
        const QPen pen = painter.pen();
        const QBrush brush = painter.brush();
        painter.setPen(QPen(QColor(200, 0, 0), 2));
        painter.setBrush(QColor(0, 0, 40 * (index.column() + 1)));
        painter.drawEllipse(option.rect.adjusted(-6, -6, 6, 6));
        painter.drawText(option.rect.topLeft() + QPoint(2, 12),
                         QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
        painter.setPen(pen);
        painter.setBrush(brush);
    };
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0, 128, 0), 1));
    if (!viewClip.isEmpty())
        painter.setClipRect(viewClip);
    for (int column = 0; column < 3; ++column) {
        QStyleOptionViewItem option;
        option.rect = QRect(5 + 35 * column, 10, 30, 18);
        delegate.paint(&painter, option, model.index(0, column));
        EXPECT_EQ(painter.hasClipping(), !viewClip.isEmpty());
        painter.drawLine(0, 30 + 2 * column, 119, 30 + 2 * column);
    }
    return image;
}

} // namespace

TEST(GridCellDelegate, AHandlerThatKeepsThePainterPaintsAsWithThePainterSaved)
{
    EXPECT_EQ(PaintRow(true, {}), PaintRow(false, {}));
    // A view that clipped the painter itself: the painter is saved as before.
    const QRect viewClip(0, 0, 80, 34);
    EXPECT_EQ(PaintRow(true, viewClip), PaintRow(false, viewClip));
    // The cells are clipped: nothing of the ellipses above the row.
    const QImage row = PaintRow(true, {});
    for (int x = 0; x < 120; ++x)
        EXPECT_EQ(row.pixelColor(x, 8), QColor(Qt::white)) << x;
}
