/*
 * Works out how one data grid cell should look, and maps an image list and index from a look to a
 * picture. It wraps the grid's row in a record that the cell rules can read. It fills a
 * TGridCellInput from the grid's column table, the view's focus and the bridge's selection, then
 * hands that input to NUQ_GridCellLook.
 */
#include "tessaly/widgets/data_grid_cell.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/image_lists.h"

#include <QTableView>

namespace {

// One row of the grid as the cell rules read it.
class GridRowRecord : public TGridRecord
{
public:
    GridRowRecord(const ASDMGridView &grid, int row) : Grid(grid), Row(row) {}
    // Any field of the row can be read through the grid, not only the shown columns.
    QVariant Value(const QByteArray &field) const override { return Grid.RowValue(Row, field); }

private:
    const ASDMGridView &Grid;
    int Row;
};

} // namespace

bool NUQ_DataGridCellLook(const ASDMGridView &grid, TGridKind kind, int row, int column,
                          int cellWidth, const ASDMBridge *bridge, TGridCellLook &look)
{
    const std::vector<TGridColumnDef> &columns = grid.ColumnTable();
    // With three columns, a column of 3 or -1 returns false before anything is read.
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size())
        return false;
    // The record lives on the stack, so input.Record points at it only for the length of this
    // call.
    const GridRowRecord record(grid, row);
    TGridCellInput input;
    input.Grid = kind;
    input.Field = columns[static_cast<std::size_t>(column)].Field;
    input.Record = &record;
    input.CellWidth = cellWidth;
    input.Focused = grid.View() && grid.View()->hasFocus();
    if (bridge) {
        static const QByteArray idField(ASDMBridge::RecordIdField);
        const QVariant id = record.Value(idField);
        // A row with no id value is never marked selected, and with no bridge Selected keeps its
        // default.
        input.Selected = !id.isNull() && bridge->IsSelected(id.toLongLong());
    }
    look = NUQ_GridCellLook(input);
    return true;
}

QPixmap NUQ_DataGridImage(TGridCellLook::Icons list, int index)
{
    switch (list) {
    case TGridCellLook::Icons::Cursors:
        return NUQ_GetCursorImages().Pixmap(index);
    case TGridCellLook::Icons::SmallImages:
        return NUQ_GetSmallImages().Pixmap(index);
    case TGridCellLook::Icons::None:
        break;
    }
    // None, or any other value, gives a null pixmap.
    return {};
}
