// Edit > Copy of the main window and of every window that shows its grids,
// the copies of the main window's grid columns, and the scrolling of the
// schedule map to the selected order.

#include "tessaly/shell/main_window.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/grid_books.h"
#include "tessaly/model/display_format.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/clipboard.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/main_window_services.h"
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

// The record editor's property grid (or the editor itself) has the focus.
bool InRecordEditor(const QWidget *focus)
{
    const auto *editor = dynamic_cast<const TKT_MultiEditor *>(focus);
    if (!editor && focus)
        editor = dynamic_cast<const TKT_MultiEditor *>(focus->parentWidget());
    return editor && (focus == editor || focus == editor->PropertyGrid());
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
    const int top = ScheduleMap->GetTopRow();
    if (!NUQ_RangesIntersect(row, row, top, top + ScheduleMap->GetVisibleRowCount()))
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
        } else if (InRecordEditor(focus)) {
            // The current field's value comes with the editor's property grid.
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
