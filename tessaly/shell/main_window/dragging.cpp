// Dragging records: the drag starter's host on the window, the drag objects
// with their pictures, and the grids' handlers that start a drag, accept it,
// follow it with the current row and apply the dropped record.

#include "tessaly/shell/main_window.h"

#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/grid_books.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/global_error.h"
#include "tessaly/model/drag_beginer.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/apply_information.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/drag_image.h"
#include "tessaly/widgets/drag_object.h"

#include "platform/local_table.h"
#include "tessaly/link/message_format.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTableView>

namespace {

// Backgrounds of the drag picture.
constexpr int OneRecordPicture = 0;
constexpr int SeveralRecordsPicture = 1;
constexpr int IconSize = 16;

// The flags of the question asked on a drop: Yes and No, no icon.
constexpr unsigned DropQuestionFlags = 4;

QPixmap PageIcon(const QWidget *page)
{
    return page ? page->property("icon").value<QIcon>().pixmap(IconSize, IconSize) : QPixmap();
}

// The height of a grid's title row, counted from the grid's top edge.
int TitleBottom(const QTableView *grid)
{
    return grid->viewport()->y();
}

// Hands the mouse moves over a grid's rows and title row, and the drags over
// and drops on its rows, to the window's handlers, in the grid's own
// coordinates. Owned by the grid.
class TGridDragFilter : public QObject
{
public:
    TGridDragFilter(TOrvCMainForm *form, QTableView *grid, bool dropTarget)
        : QObject(grid), Form(form), Grid(grid), DropTarget(dropTarget)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::DragEnter && type != QEvent::DragMove &&
            type != QEvent::Drop)
            return false; // the window may be going: nothing else is looked at
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!Form || !Grid || !widget)
            return false;
        switch (type) {
        case QEvent::MouseMove: {
            const auto *move = static_cast<QMouseEvent *>(event);
            const QPoint at = widget->mapTo(Grid, move->position().toPoint());
            // The move that started a drag was the drag's: the grid would
            // take it, after the drop, as the button held over another row
            // and make that row, not the dragged one, the current record.
            return Form->BeginDragFromDBGrid(Grid, move->buttons(), at.x(), at.y());
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            if (!DropTarget)
                return false;
            auto *over = static_cast<QDragMoveEvent *>(event);
            TNUQ_DragObject *source = TNUQ_DragObject::FromMimeData(over->mimeData());
            const QPoint at = widget->mapTo(Grid, over->position().toPoint());
            bool accept = false;
            Form->DragOrdersAnything(Grid, source, at.x(), at.y(), accept);
            if (accept)
                over->acceptProposedAction();
            else
                over->ignore();
            return true;
        }
        case QEvent::Drop: {
            if (!DropTarget)
                return false;
            auto *drop = static_cast<QDropEvent *>(event);
            TNUQ_DragObject *source = TNUQ_DragObject::FromMimeData(drop->mimeData());
            if (!source) {
                drop->ignore();
                return true;
            }
            const QPoint at = widget->mapTo(Grid, drop->position().toPoint());
            Form->DropOrdersAnything(Grid, source, at.x(), at.y());
            drop->acceptProposedAction();
            return true;
        }
        default:
            return false;
        }
    }

private:
    QPointer<TOrvCMainForm> Form;
    QPointer<QTableView> Grid;
    bool DropTarget = false;
};

} // namespace

void TOrvCMainForm::InitDragging()
{
    DragHost = std::make_unique<TNUQ_WidgetDragHost>();
    const QPointer<TOrvCMainForm> alive(this);
    DragHost->OnStartDrag = [alive](QWidget *sender) {
        return alive ? alive->StartDragOrdersAnything(sender) : nullptr;
    };
    DragHost->ExecDrag = Options.ExecDrag;
    if (DragBeginer)
        DragBeginer->Host = DragHost.get();
    // The customers grid only lends its start-drag event (which no move of
    // its own calls); the other grids watch the mouse and take drops.
    for (QTableView *grid : {OrdersGrid, StaffGrid, OwnGrid, ItemsGrid}) {
        if (!grid)
            continue;
        auto *filter = new TGridDragFilter(this, grid, true);
        // Plain moves take the check point too, so the grids track the mouse.
        grid->viewport()->setMouseTracking(true);
        grid->viewport()->installEventFilter(filter);
        grid->viewport()->setAcceptDrops(true);
        grid->horizontalHeader()->viewport()->installEventFilter(filter);
        grid->horizontalHeader()->installEventFilter(filter);
    }
    if (CustGrid)
        CustGrid->viewport()->setAcceptDrops(false);
}

bool TOrvCMainForm::BeginDragFromDBGrid(QObject *sender, Qt::MouseButtons buttons, int x, int y)
{
    auto *grid = qobject_cast<QTableView *>(sender);
    if (!grid || !DragBeginer)
        return false;
    const int titleBottom = TitleBottom(grid);
    if (y >= titleBottom && buttons.testFlag(Qt::LeftButton) && DragBeginer->CheckControl == grid) {
        // A point taken in the title row (a column being sized) never drags,
        // and it stays while the button is held.
        return DragBeginer->CheckY >= titleBottom && DragBeginer->BeginDrag(grid, x, y);
    }
    DragBeginer->SetCheckPoint(grid, x, y);
    return false;
}

void TOrvCMainForm::DragOrdersAnything(QObject *sender, TNUQ_DragObject *source, int x, int y,
                                       bool &accept)
{
    auto *grid = qobject_cast<QTableView *>(sender);
    // Data of another program, or of a drag that has ended, is refused.
    if (!grid || !source) {
        accept = false;
        return;
    }
    QWidget *dragged = source->Control();
    accept = dragged && dragged != grid &&
             !(grid == OrdersGrid && dynamic_cast<TKT_ScheduleMap *>(dragged));
    source->GetDragCursor(accept, x, y);
    if (!accept)
        return;
    const int titleBottom = TitleBottom(grid);
    if (y < titleBottom)
        return;
    const int target = grid->rowAt(y - titleBottom);
    if (target < 0 || !grid->currentIndex().isValid() || target == grid->currentIndex().row())
        return;
    // The row moves one record at a time, as the arrow keys move it, so the
    // grid's bridge and book follow it the way they follow the user's keys.
    // The keys themselves cannot be sent: a running drag swallows them. The
    // drag's button is held all the while, so a multi-selection of the grid
    // stays as it is and receives the drop.
    ASDMGridView *adapter = GridAdapterOf(grid);
    if (adapter)
        adapter->SetDragButtonHeld(true);
    const auto release = qScopeGuard([adapter] {
        if (adapter)
            adapter->SetDragButtonHeld(false);
    });
    int current = grid->currentIndex().row();
    while (current != target) {
        const QModelIndex next = grid->model()->index(target < current ? current - 1 : current + 1,
                                                      grid->currentIndex().column());
        grid->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
        grid->scrollTo(next);
        const QModelIndex moved = grid->currentIndex();
        if (!moved.isValid() || moved.row() == current)
            break;
        const QModelIndex previous = grid->model()->index(current, qMax(0, grid->columnAt(x)));
        grid->viewport()->repaint(grid->visualRect(previous));
        current = moved.row();
    }
}

void TOrvCMainForm::DropOrdersAnything(QObject *sender, TNUQ_DragObject *source, int, int)
{
    auto *target = qobject_cast<QWidget *>(sender);
    if (!target || !source)
        return;
    // The question is asked once the drag's own loop has returned.
    const QPointer<QWidget> to(target);
    const QPointer<QWidget> from(source->Control());
    const QPointer<TOrvCMainForm> alive(this);
    NUQ_AfterDrag(this, [alive, to, from] {
        if (alive && to && from)
            alive->ApplyDroppedRecords(to, from);
    });
}

int TOrvCMainForm::ApplyDroppedRecords(QWidget *target, QWidget *dragged)
{
    if (!NUQ_IsOnline() || !target || !dragged || target == dragged)
        return 0;
    const auto bookOf = [this](QWidget *control) -> TABook * {
        auto *grid = qobject_cast<QTableView *>(control);
        ASDMGridView *adapter = grid ? GridAdapterOf(grid) : nullptr;
        return adapter ? NUQ_GetGridBook(adapter) : nullptr;
    };
    TABook *targetBook = bookOf(target);
    TABook *draggedBook = bookOf(dragged);
    if (!targetBook || !draggedBook)
        return 0; // a drag from the schedule map does nothing here
    try {
        // Records another client deleted meanwhile stay selected until the
        // grid's next refresh; a save that named them would be refused whole
        // by the server.
        NUQ_RefreshBookItems(dragged == OrdersGrid ? draggedBook : targetBook);
        if (dragged == OrdersGrid)
            return NUQ_ApplyInformation(draggedBook, targetBook, DropQuestionFlags);
        return NUQ_ApplyInformation(targetBook, draggedBook, DropQuestionFlags);
    } catch (const std::exception &) {
        AReportCaught("TOrvCMainForm::ApplyDroppedRecords");
        return 0;
    }
}

TNUQ_DragObject *TOrvCMainForm::StartDragOrdersAnything(QObject *sender)
{
    auto *control = qobject_cast<QWidget *>(sender);
    if (!control)
        return nullptr;
    auto *object = new TNUQ_DragObject(control);
    object->Cursor = Qt::ArrowCursor;
    try {
        QPixmap icon;
        QString caption;
        int picture = OneRecordPicture;
        bool hasPicture = true;
        const auto selectedOrders = [&](int count) {
            icon = PageIcon(OrderPage);
            caption = QStringLiteral("Selected orders : ") + QString::number(count);
            picture = count > 1 ? SeveralRecordsPicture : OneRecordPicture;
        };
        if (control == StaffGrid || control == OwnGrid || control == CustGrid) {
            icon = PageIcon(control == StaffGrid ? StaffPage
                            : control == OwnGrid ? OwnerPage
                                                 : CustPage);
            ASDMGridView *adapter = GridAdapterOf(static_cast<QTableView *>(control));
            ASDMBridge *bridge =
                DataModule && adapter ? DataModule->BridgeByGrid(adapter) : nullptr;
            if (bridge && bridge->GridTable && bridge->GridTable->Active())
                caption = QString::fromStdString(
                    NUQ_FormatRecordText(bridge->GridTable.get(), "company", "name"));
        } else if (control == OrdersGrid) {
            ASDMGridView *adapter = GridAdapterOf(OrdersGrid);
            ASDMBridge *bridge =
                DataModule && adapter ? DataModule->BridgeByGrid(adapter) : nullptr;
            selectedOrders(bridge ? bridge->Selection.Count() : 0);
        } else if (dynamic_cast<TKT_ScheduleMap *>(control)) {
            selectedOrders(ScheduleMap ? ScheduleMap->GetSelection().Count() : 0);
        } else {
            hasPicture = false; // the items grid and anything else: no picture
        }
        if (hasPicture)
            NUQ_MakeDragImage(&object->DragImages, icon, caption, picture);
    } catch (...) {
        AReportCaught("TOrvCMainForm::StartDragOrdersAnything");
    }
    return object;
}
