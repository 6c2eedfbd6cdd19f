#pragma once

// Tab or Shift+Tab pressed in a grid of a shown, active window: whether the
// keyboard went on to another control, the grid's current cell left as it
// was.

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace test_support {

inline bool TabLeavesGrid(QAbstractItemView &grid, Qt::Key key)
{
    grid.window()->activateWindow();
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 0));
    QApplication::processEvents();
    if (!grid.hasFocus())
        return false;
    QKeyEvent press(QEvent::KeyPress, key,
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(&grid, &press);
    QApplication::processEvents();
    return !grid.hasFocus() && grid.currentIndex() == grid.model()->index(0, 0);
}

} // namespace test_support
