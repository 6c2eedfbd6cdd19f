#pragma once
// Where a view's cell has ink: the rightmost pixel column of the cell, in the
// viewport's coordinates, that holds a dark pixel as the cell is painted now;
// -1 when the cell is blank.

#include <QAbstractItemView>
#include <QImage>

#include <algorithm>

namespace test_support {

inline int CellInkRight(QAbstractItemView &view, const QModelIndex &cell)
{
    const QRect rect = view.visualRect(cell);
    const QImage image = view.viewport()->grab().toImage();
    int right = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                right = std::max(right, x);
    return right;
}

} // namespace test_support
