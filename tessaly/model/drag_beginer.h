#pragma once
// The drag starter: turns a mouse movement with the left button held into a
// drag of records only once the mouse has moved beyond a threshold from the
// check point. One global instance, `DragBeginer`. Main thread only.
//
// The starter knows controls only as objects; what it asks of them (focus,
// buttons, repainting, the drag itself) goes through its host, which the
// widget layer supplies. Without a host no drag starts.

#include <QPointer>

#include <cstdint>

class QObject;

// What the drag starter needs of the controls it watches.
class TNUQ_DragHost
{
public:
    virtual ~TNUQ_DragHost() = default;
    // True when the control has the keyboard focus, is not dragging already
    // and the left mouse button is down at this moment.
    virtual bool ReadyToDrag(QObject *control) const = 0;
    // Repaints at once the control's area from (left, top) to (right,
    // bottom), where the drag picture first appears.
    virtual void RepaintArea(QObject *control, int left, int top, int right, int bottom) = 0;
    // Starts the control's drag at once (no threshold of its own).
    virtual void StartDrag(QObject *control) = 0;
};

class TNUQ_DragBeginer
{
public:
    TNUQ_DragBeginer() = default;
    virtual ~TNUQ_DragBeginer() = default;

    // A negative threshold is stored as 0.
    void FSetDragThreshold(std::int32_t value) { DragThreshold = value < 0 ? 0 : value; }

    // Takes the check point.
    void SetCheckPoint(QObject *control, std::int32_t x, std::int32_t y);
    // Starts the control's drag when it is the check control, is ready (see
    // TNUQ_DragHost::ReadyToDrag) and the mouse has moved more than the
    // threshold in x or in y from the check point; true when it started one.
    // A ready control within the threshold keeps the check point; in every
    // other case the point becomes the new check point.
    bool BeginDrag(QObject *control, std::int32_t x, std::int32_t y);

    QPointer<QObject> CheckControl; // the control the check point was taken on
    std::int32_t CheckX = 0;
    std::int32_t CheckY = 0;
    std::int32_t DragThreshold = 5; // pixels beyond which the mouse starts a drag
    TNUQ_DragHost *Host = nullptr;  // not owned; set by whoever owns the controls
};
