// The schedule board's drag and drop of the selected orders, and its hint.
#include "tessaly/views/custom_schedule_map.h"

#include "tessaly/common/date_time.h"
#include "tessaly/model/schedule_rows.h"
#include "tessaly/widgets/drag_object.h"

#include <QDate>
#include <QDragMoveEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QToolTip>

using namespace ScheduleSlots;

bool TNUQCustomScheduleMap::DragOver(const QPoint &at, DragPhase phase, const QObject *source)
{
    Q_UNUSED(phase);
    Q_UNUSED(source);
    if (UpdateLocked)
        return false;
    int col = 0;
    int row = 0;
    if (Selection.Count() == 0 || !CellAt(at, col, row) || !IsDataCell(col, row))
        return false;
    const TABook *book = GetRowBook(row);
    const TABookItem *head = book && book->Count() > 0 ? book->Item(0) : nullptr;
    return head && head->GetValue(Staff) != 0 &&
           head->GetNumber(Date) >= ADateToDouble(QDate::currentDate());
}

void TNUQCustomScheduleMap::DragDrop(const QPoint &at)
{
    if (UpdateLocked)
        return;
    DropSelection(at);
}

void TNUQCustomScheduleMap::DropSelection(const QPoint &at)
{
    int col = 0;
    int row = 0;
    const Qt::MouseButtons held = HeldButtons ? HeldButtons() : Qt::NoButton;
    const QPoint moved = at - MouseDownPoint;
    if (!held.testFlag(Qt::LeftButton) && Selection.Count() > 0 && CellAt(at, col, row) &&
        IsDataCell(col, row) &&
        (std::abs(moved.x()) >= DropDistance || std::abs(moved.y()) >= DropDistance)) {
        // The confirmation is modal; it opens once the drag's own event loop
        // has returned, never inside it. The marker stays on the target
        // until the move is done.
        DropQueued = true;
        NUQ_AfterDrag(this, [this, col, row] {
            if (!DropQueued)
                return;
            DropQueued = false;
            MoveSelectionsTo(col, row);
            FSetMouseMarker({0, 0});
        });
        return;
    }
    MouseDownPoint = at;
}

void TNUQCustomScheduleMap::StartDrag()
{
    Dragging = true;
    if (OnStartDrag) {
        OnStartDrag();
    } else {
        auto *object = new TNUQ_DragObject(this);
        object->Exec();
    }
    Dragging = false;
}

namespace {

// Records dragged by any control of the program, this map included.
bool ProgramDrag(const QMimeData *data)
{
    return data && data->hasFormat(QString::fromLatin1(NUQ_DragMimeType));
}

} // namespace

void TNUQCustomScheduleMap::dragEnterEvent(QDragEnterEvent *event)
{
    if (!ProgramDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    DragOver(event->position().toPoint(), DragPhase::Enter, event->source());
    // The enter is taken so that the moves and the drop follow; each move
    // decides on its cell.
    event->acceptProposedAction();
}

void TNUQCustomScheduleMap::dragMoveEvent(QDragMoveEvent *event)
{
    TNUQCustomScheduleGrid::dragMoveEvent(event);
    if (ProgramDrag(event->mimeData()) &&
        DragOver(event->position().toPoint(), DragPhase::Move, event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TNUQCustomScheduleMap::dragLeaveEvent(QDragLeaveEvent *event)
{
    TNUQCustomScheduleGrid::dragLeaveEvent(event);
    DragOver(QPoint(-1, -1), DragPhase::Leave, nullptr);
}

void TNUQCustomScheduleMap::dropEvent(QDropEvent *event)
{
    TNUQCustomScheduleGrid::dropEvent(event);
    if (!ProgramDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DragDrop(event->position().toPoint());
}

bool TNUQCustomScheduleMap::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString hint = GetTripHint(help->pos());
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    return TNUQCustomScheduleGrid::viewportEvent(event);
}
