#pragma once
// Paints one data-grid cell as its look says (see tessaly/model/grid_cell_rules.h).

#include "tessaly/model/grid_cell_rules.h"

#include <QPixmap>
#include <QRect>

#include <functional>

class QPainter;
class QPalette;

// The picture at an index of one of the image lists; a null pixmap for none.
using TGridImageSource = std::function<QPixmap(TGridCellLook::Icons list, int index)>;

// Fills the cell with its background, then draws the swatch, the text
// (clipped to the cell, its origin 2 below the top) and the icon. The painter
// is left as it was found. `clippedToCell` says that the painter's clip
// already is the cell and nothing else (as the grids' delegate leaves it): the
// cell is then not clipped again, which saves saving and restoring the
// painter for every cell of a repaint.
void NUQ_PaintGridCell(QPainter &painter, const QRect &cell, const TGridCellLook &look,
                       const QPalette &palette, const TGridImageSource &images,
                       bool clippedToCell = false);
