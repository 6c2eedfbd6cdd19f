#include "tessaly/widgets/form_helpers.h"

#include <QDockWidget>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

QWidget *NUQ_GetParentForm(const QWidget *control)
{
    if (!control)
        return nullptr;
    QWidget *widget = control->parentWidget();
    while (widget) {
        if (qobject_cast<QDockWidget *>(widget)) {
            // A floating dock is a window of its own; its owner is the form.
            widget = widget->parentWidget();
            if (!widget)
                return nullptr;
            continue;
        }
        if (widget->isWindow())
            return widget;
        widget = widget->parentWidget();
    }
    return nullptr;
}

void NUQ_DrawFrame(QPainter &painter, const QRect &rect)
{
    const QPoint corners[] = {rect.topLeft(), rect.topRight(), rect.bottomRight(),
                              rect.bottomLeft(), rect.topLeft()};
    painter.drawPolyline(corners, 5);
}
