/*
 * Paints one cell of a find window's grid. It asks the shared data-grid cell rules for the cell's
 * look, then replaces the text of an item_price column with a two-decimal number, and passes the
 * result to the common cell painter. The grid adapter given at construction supplies the view, the
 * column table and the row values; the table name picks the grid kind.
 */
#include "tessaly/work/find_grid_delegate.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/model/grid_cell_rules.h"
#include "tessaly/model/grid_columns.h"
#include "tessaly/widgets/data_grid_cell.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/grid_cell_painter.h"
#include "tessaly/widgets/image_lists.h"

#include <QLocale>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableView>

TFindGridDelegate::TFindGridDelegate(const ASDMGridView &grid, const std::string &tableName,
                                     QObject *parent)
    : QObject(parent), Grid(grid), TableName(tableName)
{}

void TFindGridDelegate::DrawCell(QPainter &painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index, const ASDMBridge *bridge,
                                 bool editorHasBook) const
{
    QTableView *view = Grid.View();
    // A missing or disabled view, or an editor without a book, leaves the cell blank.
    if (!view || !view->isEnabledTo(view->window()) || !editorHasBook)
        return;
    TGridKind kind = TGridKind::Orders;
    NUQ_GridKindOfTable(QString::fromStdString(TableName), &kind);
    TGridCellLook look;
    // When the rules give no look, nothing is painted.
    if (!NUQ_DataGridCellLook(Grid, kind, index.row(), index.column(), option.rect.width(), bridge,
                              look))
        return;
    // The view's column number indexes the grid's column table directly.
    const QByteArray &field = Grid.ColumnTable()[static_cast<std::size_t>(index.column())].Field;
    if (field.compare("item_price", Qt::CaseInsensitive) == 0) {
        const QVariant price = Grid.RowValue(index.row(), field);
        // The C locale always uses "." as the separator, so 3.456 shows as "3.46"; a null price
        // shows empty.
        look.Text = price.isNull() ? QString() : QLocale::c().toString(price.toDouble(), 'f', 2);
    }
    NUQ_PaintGridCell(painter, option.rect, look, view->palette(), NUQ_DataGridImage);
}
