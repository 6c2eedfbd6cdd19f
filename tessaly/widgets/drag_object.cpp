/*
 * Keeps every drag object in a process-wide map by serial, from construction until Finished or
 * destruction. FromMimeData can therefore turn a drop's serial and control name back into the
 * object only while its drag is live. Exec builds the QDrag, marks the object as running and
 * blocks in exec. Finished then clears that mark, removes the serial, posts the work NUQ_AfterDrag
 * queued during the drag, and schedules deletion. TNUQ_WidgetDragHost checks focus, held buttons
 * and any running drag before a start, repaints widget areas, and starts drags through
 * OnStartDrag.
 */
#include "tessaly/widgets/drag_object.h"

#include <QAbstractScrollArea>
#include <QDrag>
#include <QGuiApplication>
#include <QTimer>

#include <map>

namespace {

// The live drag objects by serial; only these can be named by a drop.
std::map<std::uint64_t, TNUQ_DragObject *> &LiveObjects()
{
    static std::map<std::uint64_t, TNUQ_DragObject *> objects;
    return objects;
}

std::uint64_t NextSerial()
{
    // Serials count up from 1, one per object, so a finished drag's serial names no later object.
    static std::uint64_t serial = 0;
    return ++serial;
}

TNUQ_DragObject *RunningObject = nullptr;

void Post(QObject *context, std::function<void()> work)
{
    // A zero-delay single shot with a context runs once control is back in the event loop, and is
    // dropped if the context is destroyed first.
    if (context && work)
        QTimer::singleShot(0, context, std::move(work));
}

} // namespace

TNUQ_DragObject::TNUQ_DragObject(QWidget *control) : Dragged(control), Serial(NextSerial())
{
    LiveObjects()[Serial] = this;
}

TNUQ_DragObject::~TNUQ_DragObject()
{
    LiveObjects().erase(Serial);
    if (RunningObject == this)
        RunningObject = nullptr;
    DragImages = QPixmap();
}

void TNUQ_DragObject::Finished(QObject *, int, int, bool)
{
    // Finished can be reached more than once (through Exec, then again by a caller). The flag
    // makes sure the queued work is posted once and deleteLater is called once.
    if (Done)
        return;
    Done = true;
    Executing = false;
    if (RunningObject == this)
        RunningObject = nullptr;
    // The drag is over: no drop may name this object any more.
    LiveObjects().erase(Serial);
    for (auto &[context, work] : AfterWork)
        Post(context, std::move(work));
    AfterWork.clear();
    // Deletion waits for the event loop. The destructor then erases the serial again, which does
    // nothing for a serial already gone.
    deleteLater();
}

QCursor TNUQ_DragObject::GetDragCursor(bool accepted, int, int)
{
    Current = QCursor(accepted ? Cursor : Qt::ForbiddenCursor);
    return Current;
}

const QPixmap &TNUQ_DragObject::GetDragImages()
{
    Current = QCursor(Cursor);
    return DragImages;
}

QMimeData *TNUQ_DragObject::NewMimeData() const
{
    auto *data = new QMimeData;
    const QString name = Dragged ? Dragged->objectName() : QString();
    data->setData(QLatin1String(NUQ_DragMimeType),
                  QByteArray::number(static_cast<qulonglong>(Serial)) + ' ' + name.toUtf8());
    return data;
}

TNUQ_DragObject *TNUQ_DragObject::FromMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(QLatin1String(NUQ_DragMimeType)))
        return nullptr;
    const QByteArray bytes = data->data(QLatin1String(NUQ_DragMimeType));
    const qsizetype space = bytes.indexOf(' ');
    bool ok = false;
    // With no space the whole data is read as the serial, and the name counts as empty.
    const qulonglong serial = bytes.left(space < 0 ? bytes.size() : space).toULongLong(&ok);
    if (!ok)
        return nullptr;
    const auto found = LiveObjects().find(serial);
    if (found == LiveObjects().end())
        return nullptr;
    // The name must match too: the data is the drag's own, not a guess.
    TNUQ_DragObject *object = found->second;
    const QByteArray name = space < 0 ? QByteArray() : bytes.mid(space + 1);
    const QString own = object->Dragged ? object->Dragged->objectName() : QString();
    // The control's current name must equal the one written at drag time. A control renamed
    // mid-drag, or a gone control against a non-empty name, yields null.
    return own.toUtf8() == name ? object : nullptr;
}

TNUQ_DragObject *TNUQ_DragObject::Running()
{
    return RunningObject;
}

void TNUQ_DragObject::Exec(const std::function<Qt::DropAction(QDrag &drag)> &exec)
{
    // A gone control, or a second drag while one runs, finishes at once. This also frees the
    // object, so the caller must not touch it afterwards.
    if (!Dragged || RunningObject) {
        Finished(nullptr, 0, 0, false);
        return;
    }
    Qt::DropAction action = Qt::IgnoreAction;
    {
        // The QDrag, which owns the MIME data, is destroyed at the end of this block, before
        // Finished posts the queued work.
        QDrag drag(Dragged);
        drag.setMimeData(NewMimeData());
        drag.setPixmap(GetDragImages());
        drag.setHotSpot(QPoint(0, 0));
        Executing = true;
        RunningObject = this;
        action = exec ? exec(drag) : drag.exec(Qt::CopyAction, Qt::CopyAction);
    }
    // Any action other than IgnoreAction counts as accepted.
    Finished(nullptr, 0, 0, action != Qt::IgnoreAction);
}

void NUQ_AfterDrag(QObject *context, std::function<void()> work)
{
    if (!context || !work)
        return;
    // Executing is true only from just before exec until Finished, so work is queued only while
    // the drag loop runs.
    if (TNUQ_DragObject *running = TNUQ_DragObject::Running(); running && running->Executing) {
        running->AfterWork.emplace_back(context, std::move(work));
        return;
    }
    Post(context, std::move(work));
}

TNUQ_WidgetDragHost::TNUQ_WidgetDragHost()
{
    HeldButtons = [] { return QGuiApplication::mouseButtons(); };
}

bool TNUQ_WidgetDragHost::ReadyToDrag(QObject *control) const
{
    const auto *widget = qobject_cast<const QWidget *>(control);
    if (!widget || !widget->hasFocus() || TNUQ_DragObject::Running())
        return false;
    const Qt::MouseButtons held = HeldButtons ? HeldButtons() : Qt::NoButton;
    // A drag starts only from a focused widget, with the left button held and no other drag
    // running.
    return held.testFlag(Qt::LeftButton);
}

void TNUQ_WidgetDragHost::RepaintArea(QObject *control, int left, int top, int right, int bottom)
{
    auto *widget = qobject_cast<QWidget *>(control);
    if (!widget)
        return;
    // Right and bottom are exclusive: (0, 0, 10, 20) gives a 10 × 20 QRect from (0, 0) to (9, 19).
    QRect area(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // A scroll area paints its contents on its viewport.
    if (auto *scroll = qobject_cast<QAbstractScrollArea *>(widget)) {
        QWidget *viewport = scroll->viewport();
        // The area is moved into viewport coordinates: a viewport at (1, 1) turns (5, 5) into (4,
        // 4).
        area.translate(-viewport->pos());
        widget = viewport;
    }
    widget->repaint(area);
}

void TNUQ_WidgetDragHost::StartDrag(QObject *control)
{
    auto *widget = qobject_cast<QWidget *>(control);
    if (!widget || !OnStartDrag)
        return;
    TNUQ_DragObject *object = OnStartDrag(widget);
    if (object)
        object->Exec(ExecDrag);
}
