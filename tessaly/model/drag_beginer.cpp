/*
 * Decides on each mouse move whether a drag starts, comparing the position with the check point
 * left by SetCheckPoint or the last BeginDrag. The host does the readiness test, the repaint and
 * the drag itself.
 */
#include "tessaly/model/drag_beginer.h"

#include <QObject>

#include <cstdlib>

namespace {

// Where the drag picture first appears, around the mouse.
constexpr std::int32_t PictureLeft = 2;
constexpr std::int32_t PictureTop = 2;
constexpr std::int32_t PictureWidth = 100;
constexpr std::int32_t PictureHeight = 24;

} // namespace

void TNUQ_DragBeginer::SetCheckPoint(QObject *control, std::int32_t x, std::int32_t y)
{
    CheckControl = control;
    CheckX = x;
    CheckY = y;
}

bool TNUQ_DragBeginer::BeginDrag(QObject *control, std::int32_t x, std::int32_t y)
{
    bool started = false;
    if (control && control == CheckControl && Host && Host->ReadyToDrag(control)) {
        // With threshold 5 and check point (10,10), a move to (14,15) returns here and keeps the
        // point; a move to (16,10) starts the drag.
        if (std::abs(CheckX - x) <= DragThreshold && std::abs(CheckY - y) <= DragThreshold)
            return false;
        Host->RepaintArea(control, x - PictureLeft, y - PictureTop, x + PictureWidth,
                          y + PictureHeight);
        // The drag may end with the control gone.
        const QPointer<QObject> alive(control);
        Host->StartDrag(control);
        started = true;
        if (!alive)
            control = nullptr;
    }
    SetCheckPoint(control, x, y);
    return started;
}
