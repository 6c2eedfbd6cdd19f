// Mouse and keys common to the five data grids: the column chooser on the
// title row, the Selection popup on the rows, Delete; and the generated list
// items (columns) that the column chooser is built from.

#include "tessaly/shell/main_window.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/model/drag_beginer.h"
#include "tessaly/widgets/clipboard.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/popup_menu.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace {

// Group indexes of generated list items (their data): columns from 1001,
// pages from 501.
constexpr int ColumnItems = 1001;
constexpr int PageItems = 501;
// The rows between the title row and the first data row take no click.
constexpr int TitleBorder = 2;
// Where the keyboard opens the Selection popup, in grid coordinates.
const QPoint KeyboardPopupAt(1, 20);

} // namespace

QAction *NUQ_NewListMenuItem(TOrvCMainForm *form, QMenu *owner, const QString &caption,
                             const QString &name)
{
    if (!owner)
        return nullptr;
    auto *item = new QAction(caption, owner);
    if (!name.isEmpty())
        item->setObjectName(name);
    if (form)
        QObject::connect(item, &QAction::triggered, form,
                         [form, item] { form->ListItemClick(item); });
    owner->addAction(item);
    return item;
}

void TOrvCMainForm::BindGridInput()
{
    for (const std::unique_ptr<ASDMGridView> &adapter : GridAdapters) {
        QTableView *view = adapter->View();
        const auto mouseUp = [this, view](ASDMMouseButton button, const ASDMInputState &, int x,
                                          int y) {
            // The adapter counts from the rows' top left; the title row is
            // above, the row numbers to the left.
            OrdersGridMouseUp(view, button, x + view->viewport()->x(), y + view->viewport()->y());
        };
        const auto keyDown = [this, view](int &key, const ASDMInputState &state) {
            Qt::KeyboardModifiers modifiers;
            if (state.Ctrl)
                modifiers |= Qt::ControlModifier;
            if (state.Shift)
                modifiers |= Qt::ShiftModifier;
            if (OrdersGridKeyDown(view, key, modifiers))
                key = 0;
        };
        // The bridge hands the grid's events on to these after its own.
        ASDMBridge *bridge = DataModule ? DataModule->BridgeByGrid(adapter.get()) : nullptr;
        if (bridge) {
            bridge->PrevMouseUp = mouseUp;
            bridge->PrevKeyDown = keyDown;
        } else {
            adapter->OnMouseUp = mouseUp;
            adapter->OnKeyDown = keyDown;
        }
        // A click on the title row, or on the row numbers left of the rows:
        // both are part of the grid, as the rows are.
        for (QHeaderView *header : {view->horizontalHeader(), view->verticalHeader()}) {
            header->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(header, &QWidget::customContextMenuRequested, this,
                    [this, view, header](const QPoint &at) {
                        const QPoint inGrid = header->mapTo(view, at);
                        OrdersGridMouseUp(view, ASDMMouseButton::Right, inGrid.x(), inGrid.y());
                    });
        }
    }
    if (GeoObjectsMenu)
        GeoObjectsMenu->OnItemClick = [this](QAction *item) { DrawGeoOrdedMenuClick(item); };
}

void TOrvCMainForm::OrdersGridMouseUp(QTableView *grid, ASDMMouseButton button, int x, int y)
{
    if (!grid || button != ASDMMouseButton::Right)
        return;
    if (DragBeginer) {
        DragBeginer->CheckControl = nullptr;
        DragBeginer->CheckX = x;
        DragBeginer->CheckY = y;
    }
    const QPoint at = grid->mapToGlobal(QPoint(x, y));
    const int titleBottom = grid->viewport()->y() - TitleBorder;
    if (y < titleBottom) {
        FillColumnsMenu(pmGridFields, grid);
        pmGridFields->popup(at);
    } else if (y >= titleBottom + TitleBorder) {
        pmSelection->setProperty("popupComponent", QVariant::fromValue<QObject *>(grid));
        pmSelection->popup(at);
    }
}

bool TOrvCMainForm::OrdersGridKeyDown(QTableView *grid, int key, Qt::KeyboardModifiers modifiers)
{
    if (!grid)
        return false;
    if (key == Qt::Key_Menu || key == Qt::Key_Space) {
        pmSelection->setProperty("popupComponent", QVariant::fromValue<QObject *>(grid));
        pmSelection->popup(grid->mapToGlobal(KeyboardPopupAt));
        return true;
    }
    if (key == Qt::Key_C && modifiers.testFlag(Qt::ControlModifier)) {
        NUQ_CopyGridRecord(grid);
        return true;
    }
    if (key == Qt::Key_Delete && !modifiers.testFlag(Qt::ControlModifier)) {
        ASDMGridView *adapter = GridAdapterOf(grid);
        ASDMBridge *bridge = DataModule && adapter ? DataModule->BridgeByGrid(adapter) : nullptr;
        if (bridge)
            bridge->Selection.DoDelete(101);
        return bridge != nullptr;
    }
    return false;
}

void TOrvCMainForm::FillColumnsMenu(QMenu *menu, QTableView *grid)
{
    if (!menu || !grid || !grid->model())
        return;
    FieldsMenuGrid = grid;
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        old->deleteLater();
    }
    const QAbstractItemModel *model = grid->model();
    const QHeaderView &header = *grid->horizontalHeader();
    int k = 0;
    // In the order the columns are shown, which the user may have changed.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        if (caption == QLatin1String("!")) // the edit mark
            continue;
        QAction *item = NUQ_NewListMenuItem(this, menu, caption, {});
        item->setData(ColumnItems + k);
        item->setCheckable(true);
        item->setChecked(!grid->isColumnHidden(column));
        ++k;
    }
}

void TOrvCMainForm::ListItemClick(QAction *item)
{
    if (!item)
        return;
    const int group = item->data().toInt();
    if (group >= ColumnItems && FieldsMenuGrid && FieldsMenuGrid->model()) {
        const QAbstractItemModel *model = FieldsMenuGrid->model();
        const QHeaderView &header = *FieldsMenuGrid->horizontalHeader();
        for (int visual = 0; visual < header.count(); ++visual) {
            const int column = header.logicalIndex(visual);
            if (model->headerData(column, Qt::Horizontal).toString() == item->text()) {
                FieldsMenuGrid->setColumnHidden(column, !FieldsMenuGrid->isColumnHidden(column));
                break;
            }
        }
    } else if (group >= PageItems && OrdMapPages) {
        for (int i = 0; i < OrdMapPages->count(); ++i) {
            if (PageName(i) == item->text()) {
                SelectPage(OrdMapPages, i);
                break;
            }
        }
    }
    // The list is built again when it next opens. The clicked item is still
    // running its click: the items go once control is back in the loop.
    if (auto *menu = qobject_cast<QMenu *>(item->parent())) {
        for (QAction *old : menu->actions()) {
            menu->removeAction(old);
            old->deleteLater();
        }
        NUQ_NewListMenuItem(this, menu, QStringLiteral("Empty"), {});
    }
}
