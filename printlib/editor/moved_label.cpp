/*
 * Shows a picture or word-wrapped text inside a frame, and lets the user drag the widget within
 * its parent or resize it by its right, bottom or corner zone. The Qt mouse events are passed as
 * plain coordinates to MousePress, MouseMove and MouseRelease. A press records the start point and
 * zone, moves change position or size while Dragging holds, and the release ends the drag and
 * calls OnChange. Each of these then forwards the event to its host callback when one is set.
 */
#include "printlib/editor/moved_label.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

AMovedLabel::AMovedLabel(QWidget *parent) : QWidget(parent)
{
    // Matches the smallest size MouseMove will resize to.
    setMinimumSize(2, 2);
    // Tracking reports moves without a pressed button, so the resize cursor can follow the
    // pointer.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle first, so Qt need not clear it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void AMovedLabel::SetFrameColor(const QColor &color)
{
    if (FrameColor == color)
        return;
    FrameColor = color;
    repaint();
}

void AMovedLabel::SetFrameStyle(Qt::PenStyle style)
{
    if (FrameStyle == style)
        return;
    FrameStyle = style;
    repaint();
}

void AMovedLabel::SetPicture(const QImage &picture)
{
    Picture = picture;
    update();
}

void AMovedLabel::ClearPicture()
{
    Picture = QImage();
    update();
}

void AMovedLabel::SetText(const QString &text)
{
    LabelText = text;
    update();
}

void AMovedLabel::SetBackground(const QColor &color)
{
    Background = color;
    update();
}

AMovedLabel::Zone AMovedLabel::ZoneAt(int x, int y) const
{
    // The last ZoneWidth pixels of each side form a zone; where both meet is the corner.
    const bool right = x >= width() - ZoneWidth;
    const bool bottom = y >= height() - ZoneWidth;
    if (right && bottom)
        return Zone::Corner;
    if (right)
        return Zone::Right;
    if (bottom)
        return Zone::Bottom;
    return Zone::None;
}

void AMovedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    // A picture wins over the text, except while dragging, when only the background and frame are
    // drawn.
    if (!Picture.isNull() && !PictureHidden) {
        painter.drawImage(rect(), Picture);
    } else if (!LabelText.isEmpty()) {
        const int flags = (Alignment == 1   ? Qt::AlignRight
                           : Alignment == 2 ? Qt::AlignHCenter
                                            : Qt::AlignLeft) |
                          Qt::AlignTop | Qt::TextWordWrap;
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(2, 1, -2, -1), flags, LabelText);
    }
    QPen pen(FrameColor);
    pen.setStyle(FrameStyle);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by one pixel so the right and bottom frame lines fall inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    if (Resizable)
        painter.fillRect(width() - ZoneWidth, height() - ZoneWidth, ZoneWidth, ZoneWidth,
                         FrameColor);
}

void AMovedLabel::MousePress(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (button == Qt::LeftButton) {
        raise();
        Dragging = true;
        StartX = x;
        StartY = y;
        // When resizing is off, every press counts as a move.
        DragZone = Resizable ? ZoneAt(x, y) : Zone::None;
    }
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void AMovedLabel::MouseMove(Qt::MouseButtons held, Qt::KeyboardModifiers shift, int x, int y)
{
    if (Dragging && (Movable || Resizable)) {
        // A move event at the press point changes nothing.
        if (x == StartX && y == StartY)
            return;
        PictureHidden = true;
        const QWidget *area = parentWidget();
        const int areaWidth = area ? area->width() : width();
        const int areaHeight = area ? area->height() : height();
        int w = width();
        int h = height();
        int left = this->x();
        int top = this->y();
        bool rightEdge = false;
        if (DragZone == Zone::Corner) {
            // The pointer becomes the far edge plus 2 px: a corner drag to (48, 30) gives a 50 x
            // 32 label.
            w = x + 2;
            h = y + 2;
        } else if (DragZone == Zone::Right) {
            w = x + 2;
            rightEdge = true;
        } else if (DragZone == Zone::Bottom) {
            h = y + 2;
        } else if (Movable) {
            left = std::clamp(x + left - StartX, 0, std::max(areaWidth - width(), 0));
            top = std::clamp(y + top - StartY, 0, std::max(areaHeight - height(), 0));
            move(left, top);
        }
        // The size is capped at the parent's far edge.
        w = std::min(w, areaWidth - left);
        h = std::min(h, areaHeight - top);
        if (!Picture.isNull()) {
            // Pictures keep their aspect. A 200 x 100 picture dragged by its right edge to width
            // 80 gets height 40; other drags take the height as the lead.
            if (rightEdge)
                h = Picture.height() * w / std::max(1, Picture.width());
            else
                w = Picture.width() * h / std::max(1, Picture.height());
        }
        // Sizes under 2 px or past the parent are dropped, leaving the widget as it was.
        if (w >= 2 && h >= 2 && left + w <= areaWidth && top + h <= areaHeight)
            resize(w, h);
    } else if (held != Qt::NoButton || !Resizable) {
        unsetCursor();
    } else {
        switch (ZoneAt(x, y)) {
        case Zone::Corner:
            setCursor(Qt::SizeFDiagCursor);
            break;
        case Zone::Right:
            setCursor(Qt::SizeHorCursor);
            break;
        case Zone::Bottom:
            setCursor(Qt::SizeVerCursor);
            break;
        case Zone::None:
            unsetCursor();
            break;
        }
    }
    if (OnMouseMove)
        OnMouseMove(this, Qt::NoButton, shift, x, y);
}

void AMovedLabel::MouseRelease(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (button == Qt::LeftButton && Dragging) {
        Dragging = false;
        PictureHidden = false;
        update();
        if (parentWidget())
            parentWidget()->update(geometry());
        if (OnChange)
            OnChange(this);
    }
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void AMovedLabel::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    MousePress(event->button(), event->modifiers(), p.x(), p.y());
}

void AMovedLabel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void AMovedLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    MouseRelease(event->button(), event->modifiers(), p.x(), p.y());
}

void AMovedLabel::mouseDoubleClickEvent(QMouseEvent *)
{
    if (OnDblClick)
        OnDblClick(this);
}
