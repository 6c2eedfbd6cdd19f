#pragma once
// The drag starter: turns a mouse movement with the left button held into a
// drag of records only once the mouse has moved beyond a threshold from the
// check point. One global instance, `DragBeginer`. Main thread only.
//
// This holds the starter's state; the main window's drag handling adds the
// operations that take check points on its controls.

#include <cstdint>

class QObject;

class TNUQ_DragBeginer
{
public:
    TNUQ_DragBeginer() = default;
    virtual ~TNUQ_DragBeginer() = default;

    // A negative threshold is stored as 0.
    void FSetDragThreshold(std::int32_t value) { DragThreshold = value < 0 ? 0 : value; }

    QObject *CheckControl = nullptr; // not owned; the control the check point was taken on
    std::int32_t CheckX = 0;
    std::int32_t CheckY = 0;
    std::int32_t DragThreshold = 5; // pixels beyond which the mouse starts a drag
};
