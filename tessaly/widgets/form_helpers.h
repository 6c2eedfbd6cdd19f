#pragma once
// Small helpers about forms and drawing shared by the grids, the maps and the
// dialogs. Main thread only.

#include <QRect>

class QPainter;
class QWidget;

// The window that holds the control: the walk goes up from its parent; a dock
// window (also a floating one) leads to the window that owns it. Null when
// the control has no parent or a dock window has no owner.
QWidget *NUQ_GetParentForm(const QWidget *control);

// Draws the outline of the rectangle (left, top, right, bottom, all
// included) with the painter's pen.
void NUQ_DrawFrame(QPainter &painter, const QRect &rect);
