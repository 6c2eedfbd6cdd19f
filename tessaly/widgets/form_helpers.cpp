/*
 * Free helpers for forms, grids and drawing. They find a control's window or a named child, draw
 * outlines and hatch patterns, and flash a control's background. They also fit a grid's last
 * column and escape tooltip text that looks like markup.
 */
#include "tessaly/widgets/form_helpers.h"

#include <QDockWidget>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QTableView>
#include <QTextDocument>
#include <QThread>
#include <QWidget>

#include <algorithm>

QWidget *NUQ_GetParentForm(const QWidget *control)
{
    if (!control)
        return nullptr;
    QWidget *widget = control->parentWidget();
    while (widget) {
        // A dock widget is skipped without the window test, so even a floating dock is never
        // returned; the walk goes on to its parent.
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
    // The fifth point repeats the first, which closes the outline.
    painter.drawPolyline(corners, 5);
}

QWidget *NUQ_FindControlByName(QWidget *parent, const QString &name)
{
    if (!parent)
        return nullptr;
    const QList<QWidget *> children =
        parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Searching only direct children per level, then recursing, gives depth-first order: a
        // child's subtree is searched before its next sibling.
        if (child->objectName() == name)
            return child;
        if (QWidget *found = NUQ_FindControlByName(child, name))
            return found;
    }
    return nullptr;
}

void NUQ_FlashControl(QWidget *control, const QColor &colour, int times)
{
    if (!control || !control->isVisible() || times < 1)
        return;
    const QPalette own = control->palette();
    const bool ownFill = control->autoFillBackground();
    // Without auto-fill, the palette's background colour would not be painted.
    control->setAutoFillBackground(true);
    for (int i = 0; i < 2 * std::min(times, 10); ++i) {
        QPalette palette = own;
        // Even steps show the colour and odd steps the own palette; times 3 gives 6 steps of 100
        // ms, blocking the thread for 600 ms.
        if (i % 2 == 0)
            palette.setColor(control->backgroundRole(), colour);
        control->setPalette(palette);
        control->repaint();
        QThread::msleep(100);
    }
    control->setPalette(own);
    control->setAutoFillBackground(ownFill);
    control->repaint();
}

QPixmap NUQ_MakeHatchBitmap(const QColor &background, const QColor &dot)
{
    QImage image(8, 8, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(background);
    // The steps give (0,0) and (7,0), (2,2) and (5,2), (4,4) and (3,4), (6,6) and (1,6), which
    // form two crossing diagonals.
    for (int i = 0; i <= 6; i += 2) {
        image.setPixelColor(i, i, dot);
        image.setPixelColor(7 - i, i, dot);
    }
    return QPixmap::fromImage(image);
}

void NUQ_FitLastColumn(QTableView *grid, int minWidth)
{
    if (!grid || !grid->model() || grid->model()->columnCount() == 0)
        return;
    const int last = grid->model()->columnCount() - 1;
    int others = 0;
    for (int c = 0; c < last; ++c)
        others += grid->columnWidth(c);
    // With a viewport 500 wide and other columns 350, the last column gets 150; with minWidth 200
    // it gets 200.
    grid->setColumnWidth(last, std::max(grid->viewport()->width() - others, minWidth));
}

QString NUQ_PlainHint(const QString &text)
{
    return Qt::mightBeRichText(text) ? text.toHtmlEscaped() : text;
}
