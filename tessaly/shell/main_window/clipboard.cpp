// Edit > Copy of the main window and of every window that shows its grids,
// the copies of the main window's grid columns, and the scrolling of the
// schedule map to the selected order.

#include "tessaly/shell/main_window.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/grid_books.h"
#include "tessaly/model/display_format.h"
#include "tessaly/model/grid_columns.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/clipboard.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/property_grid.h"
#include "tessaly/widgets/record_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <exception>

namespace {

// The main window's grid of a table; null for any other table.
QTableView *MainGridOfTable(const TOrvCMainForm &window, const QString &table)
{
    const std::pair<const char *, QTableView *> grids[] = {
        {"disp_order", window.OrdersGrid}, {"disp_cust", window.CustGrid},
        {"disp_staff", window.StaffGrid},  {"disp_owner", window.OwnGrid},
        {"disp_item", window.ItemsGrid},
    };
    for (const auto &[name, grid] : grids)
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return grid;
    return nullptr;
}

// The record editor's property grid when it (or its viewport) has the
// focus; null otherwise.
TNUQCustomDBEditor *RecordEditorGrid(QWidget *focus)
{
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        auto *editor = qobject_cast<TKT_MultiEditor *>(w);
        if (!editor)
            continue;
        TNUQCustomDBEditor *grid = editor->PropertyGrid;
        return focus == editor || focus == grid || focus == grid->viewport() ? grid : nullptr;
    }
    return nullptr;
}

// Deletes the fields from `count` on, last first, through the list's events
// so that the grid lets go of them.
void DeleteFieldsFrom(TNUQEditorFields &fields, int count)
{
    while (fields.Count() > count)
        fields.Delete(fields.Count() - 1);
}

// Fields of the property grid from a column table: the marked columns in
// order rename the existing fields or add new ones, the rest go, and each
// field moves to its column's editor row.
void FillFieldsFromColumns(TNUQCustomDBEditor *grid, const std::vector<TGridColumnDef> &columns)
{
    TNUQEditorFields &fields = grid->Fields;
    try {
        std::vector<const TGridColumnDef *> taken;
        for (const TGridColumnDef &column : columns) {
            if (column.DropDownRows == 0)
                continue;
            const int n = static_cast<int>(taken.size());
            const QString name = QString::fromUtf8(column.Field);
            if (n < fields.Count()) {
                fields[n]->SetName(name);
                fields[n]->SetCaption(column.Title);
            } else {
                fields[fields.Add(name, column.Title)]->SetName(name);
            }
            taken.push_back(&column);
        }
        DeleteFieldsFrom(fields, static_cast<int>(taken.size()));
        for (const TGridColumnDef *column : taken)
            if (TNUQEditorField *field = fields.FindByName(QString::fromUtf8(column->Field)))
                field->SetIndex(column->DropDownRows - 1);
    } catch (const std::exception &) {
        DeleteFieldsFrom(fields, 0);
    }
}

} // namespace

void TOrvCMainForm::mmCopyastextClick()
{
    NUQ_CopyActiveControl();
}

bool TOrvCMainForm::ScrollMapToSelectedOrder()
{
    ASDMGridView *orders = GridAdapterOf(OrdersGrid);
    const TABook *book = orders ? NUQ_GetGridBook(orders) : nullptr;
    if (!ScheduleMap || !OrdMapPages || OrdMapPages->currentWidget() != MapPage || !book ||
        book->Count() == 0)
        return false;
    const TABookItem *order = ScheduleMap->FindOrder(book->Last()->GetValue(1));
    if (!order)
        return false;
    const auto row = static_cast<int>(order->GetValue(11));
    const int top = ScheduleMap->TopRow();
    if (!NUQ_RangesIntersect(row, row, top, top + ScheduleMap->VisibleRowCount()))
        ScheduleMap->SetTopRow(std::max(row, ScheduleMap->GetFixedRows()));
    return true;
}

bool NUQ_CopyGridColumns(ASDMGridView *grid, const QString &tableName)
{
    if (!grid)
        return false;
    try {
        grid->SetColumnTable({});
        const TOrvCMainForm *window = MainFormInstance;
        QTableView *source = window ? MainGridOfTable(*window, tableName) : nullptr;
        const ASDMGridView *columns = source ? window->GridAdapterOf(source) : nullptr;
        if (!columns)
            return false;
        grid->SetColumnTable(columns->ColumnTable());
        // The header's own state carries the widths (of hidden columns too),
        // the hidden columns and the order the user gave them.
        if (QTableView *target = grid->View())
            return target->horizontalHeader()->restoreState(
                source->horizontalHeader()->saveState());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void NUQ_FillEditorFields(TNUQCustomDBEditor *grid, const QString &tableName)
{
    if (!grid)
        return;
    const TOrvCMainForm *window = MainFormInstance;
    QTableView *source = window ? MainGridOfTable(*window, tableName) : nullptr;
    const ASDMGridView *view = source ? window->GridAdapterOf(source) : nullptr;
    TGridKind kind{};
    if (!view && (window || !NUQ_GridKindOfTable(tableName, &kind))) {
        grid->BeginUpdate();
        DeleteFieldsFrom(grid->Fields, 0);
        grid->EndUpdate();
        return;
    }
    grid->BeginUpdate();
    FillFieldsFromColumns(grid, view ? view->ColumnTable() : NUQ_DefaultGridColumns(kind));
    grid->EndUpdate();
}

void NUQ_CopyActiveControl()
{
    try {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return;
        if (auto *strings = qobject_cast<QTableWidget *>(focus)) {
            const int row = strings->currentRow();
            const int column = strings->currentColumn();
            if (row >= 0 && column >= 0) {
                const QTableWidgetItem *cell = strings->item(row, column);
                NUQ_CopyTextToClipboard(cell ? cell->text() : QString());
            }
        } else if (auto *grid = qobject_cast<QTableView *>(focus)) {
            NUQ_CopyGridRecord(grid);
        } else if (TNUQCustomDBEditor *editor = RecordEditorGrid(focus)) {
            editor->CopyValue();
        } else if (dynamic_cast<TKT_ScheduleMap *>(focus)) {
            if (MainFormInstance)
                NUQ_CopyGridRecord(MainFormInstance->OrdersGrid);
        } else if (auto *picker = qobject_cast<QDateTimeEdit *>(focus)) {
            NUQ_CopyTextToClipboard(
                picker->dateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm")));
        } else if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit()) {
            combo->lineEdit()->copy();
        } else {
            // Edit boxes copy their own selection.
            if (focus->metaObject()->indexOfMethod("copy()") >= 0)
                QMetaObject::invokeMethod(focus, "copy");
        }
    } catch (const std::exception &) {
        // Copying reports nothing.
    }
}
