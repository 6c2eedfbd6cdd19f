/*
 * Hands the paint and mouse events of a see-through overlay to the owner's handlers; an event
 * whose handler is empty is dropped, and double clicks are swallowed.
 */
#include "tessaly/views/geo_paint_box.h"

#include <QMouseEvent>
#include <QPainter>

TGeoPaintBox::TGeoPaintBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GeoPaintBox"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Tracking lets OnMouseMove see moves made with no button held.
    setMouseTracking(true);
}

void TGeoPaintBox::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    if (!OnPaint)
        return;
    QPainter painter(this);
    OnPaint(painter);
}

void TGeoPaintBox::mousePressEvent(QMouseEvent *event)
{
    if (OnMouseDown)
        OnMouseDown(event);
}

// Overriding stops QWidget's default, which would pass the double click on to mousePressEvent and
// so to OnMouseDown.
void TGeoPaintBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is a press the tools leave alone.
    Q_UNUSED(event);
}

void TGeoPaintBox::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(event);
}

void TGeoPaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (OnMouseUp)
        OnMouseUp(event);
}
