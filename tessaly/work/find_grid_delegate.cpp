#include "tessaly/work/find_grid_delegate.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/model/grid_cell_rules.h"
#include "tessaly/model/grid_columns.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/grid_cell_painter.h"
#include "tessaly/widgets/image_lists.h"

#include <QLocale>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

// One row of the grid as the cell rules read it.
class RowRecord : public TGridRecord
{
public:
    RowRecord(const ASDMGridView &grid, int row) : Grid(grid), Row(row) {}
    QVariant Value(const QByteArray &field) const override { return Grid.RowValue(Row, field); }

private:
    const ASDMGridView &Grid;
    int Row = 0;
};

QPixmap Image(TGridCellLook::Icons list, int index)
{
    switch (list) {
    case TGridCellLook::Icons::Cursors:
        return NUQ_GetCursorImages().Pixmap(index);
    case TGridCellLook::Icons::SmallImages:
        return NUQ_GetSmallImages().Pixmap(index);
    case TGridCellLook::Icons::None:
        break;
    }
    return {};
}

} // namespace

TFindGridDelegate::TFindGridDelegate(const ASDMGridView &grid, const std::string &tableName,
                                     QObject *parent)
    : QObject(parent), Grid(grid), TableName(tableName)
{}

void TFindGridDelegate::DrawCell(QPainter &painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index, const ASDMBridge *bridge,
                                 bool editorHasBook) const
{
    QTableView *view = Grid.View();
    if (!view || !view->isEnabled() || !editorHasBook)
        return;
    const std::vector<TGridColumnDef> &columns = Grid.ColumnTable();
    const int column = index.column();
    if (column < 0 || static_cast<std::size_t>(column) >= columns.size())
        return;
    const RowRecord record(Grid, index.row());
    TGridCellInput input;
    TGridKind kind = TGridKind::Orders;
    NUQ_GridKindOfTable(QString::fromStdString(TableName), &kind);
    input.Grid = kind;
    input.Field = columns[static_cast<std::size_t>(column)].Field;
    input.Record = &record;
    input.CellWidth = option.rect.width();
    input.Focused = view->hasFocus();
    if (bridge) {
        const QVariant id = record.Value(ASDMBridge::RecordIdField);
        input.Selected = !id.isNull() && bridge->IsSelected(id.toLongLong());
    }
    TGridCellLook look = NUQ_GridCellLook(input);
    if (input.Field.compare("item_price", Qt::CaseInsensitive) == 0) {
        const QVariant price = record.Value(input.Field);
        look.Text = price.isNull() ? QString() : QLocale::c().toString(price.toDouble(), 'f', 2);
    }
    NUQ_PaintGridCell(painter, option.rect, look, view->palette(), Image);
}
