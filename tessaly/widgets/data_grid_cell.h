#pragma once
// One cell of a data grid as the cell rules see it: the row's record read
// through the grid, the selection from its bridge, and the program's pictures
// the looks name. The main window's grids and the find window's grid draw
// their cells through it.

#include "tessaly/model/grid_cell_rules.h"
#include "tessaly/model/grid_columns.h"

#include <QPixmap>

class ASDMBridge;
class ASDMGridView;

// The look of cell (row, column) of `grid` as a grid of `kind` draws it,
// `cellWidth` pixels wide; selected when `bridge` holds the row's record.
// False, and `look` untouched, for a column the grid's table does not have.
bool NUQ_DataGridCellLook(const ASDMGridView &grid, TGridKind kind, int row, int column,
                          int cellWidth, const ASDMBridge *bridge, TGridCellLook &look);

// The picture at an index of the image list a look names; null for none.
QPixmap NUQ_DataGridImage(TGridCellLook::Icons list, int index);
