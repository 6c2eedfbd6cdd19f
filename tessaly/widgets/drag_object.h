#pragma once
// Dragging records between the program's controls: the drag object that
// carries the drag picture and names the dragged control, the private MIME
// type every drag of the program uses, and the drag starter's host on
// widgets. Main thread only.

#include "tessaly/model/drag_beginer.h"

#include <QCursor>
#include <QMimeData>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QDrag;

// The MIME type of every drag of the program. Its data names the drag object
// ("<serial> <object name of the dragged control>"); a drop of this type
// that names no live drag object of this process is refused.
inline constexpr const char *NUQ_DragMimeType = "application/x-tessaly-records";

// One drag of records. Created with `new` for the dragged control; lives as
// long as the drag: Finished frees it (later, once control is back in the
// event loop).
class TNUQ_DragObject : public QObject
{
public:
    explicit TNUQ_DragObject(QWidget *control);
    ~TNUQ_DragObject() override;

    // The dragged control; null once it is gone.
    QWidget *Control() const { return Dragged; }

    // The end of the drag: runs the work queued for after the drag (see
    // NUQ_AfterDrag) once control is back in the event loop, then frees the
    // object the same way.
    void Finished(QObject *target, int x, int y, bool accepted);
    // The cursor while over a target: Cursor when accepted, the no-drop
    // cursor (Qt::ForbiddenCursor) when refused. It becomes the current one.
    QCursor GetDragCursor(bool accepted, int x, int y);
    // The drag picture; the current cursor becomes Cursor.
    const QPixmap &GetDragImages();
    // The cursor the last call above chose.
    const QCursor &CurrentCursor() const { return Current; }

    // The MIME data of this drag (the caller owns it).
    QMimeData *NewMimeData() const;
    // The live drag object the data names, or null (other data, another
    // process's drag, a finished drag).
    static TNUQ_DragObject *FromMimeData(const QMimeData *data);
    // The drag object whose drag is running (Exec has not returned), or null.
    static TNUQ_DragObject *Running();

    // Runs the drag: the picture with the mouse at (0, 0) of it, the MIME
    // data, until the user drops or cancels; `exec` replaces QDrag::exec
    // (tests). Then Finished. The object must not be used afterwards.
    void Exec(const std::function<Qt::DropAction(QDrag &drag)> &exec = {});

    QPixmap DragImages;                          // the drag picture
    Qt::CursorShape Cursor = Qt::DragMoveCursor; // shown while accepted

private:
    friend void NUQ_AfterDrag(QObject *context, std::function<void()> work);

    QPointer<QWidget> Dragged;
    std::uint64_t Serial = 0;
    QCursor Current{Qt::DragMoveCursor};
    bool Executing = false;
    bool Done = false;
    // Work queued while the drag runs; posted once it ends.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> AfterWork;
};

// Queues work for after the running drag: posted once QDrag::exec has
// returned, so no box opens inside the drag's own loop; with no drag running
// it is posted at once. Dropped when `context` is gone by then.
void NUQ_AfterDrag(QObject *context, std::function<void()> work);

// The drag starter's host on widgets (see TNUQ_DragBeginer).
class TNUQ_WidgetDragHost : public TNUQ_DragHost
{
public:
    TNUQ_WidgetDragHost();

    bool ReadyToDrag(QObject *control) const override;
    void RepaintArea(QObject *control, int left, int top, int right, int bottom) override;
    // Asks OnStartDrag for the drag object and runs it (ExecDrag in place of
    // QDrag::exec when set).
    void StartDrag(QObject *control) override;

    // The start-drag event: the drag object for the sender, or null for none.
    std::function<TNUQ_DragObject *(QWidget *sender)> OnStartDrag;
    // The mouse buttons held now; QGuiApplication::mouseButtons by default.
    std::function<Qt::MouseButtons()> HeldButtons;
    // Replaces QDrag::exec when set (tests).
    std::function<Qt::DropAction(QDrag &drag)> ExecDrag;
};
