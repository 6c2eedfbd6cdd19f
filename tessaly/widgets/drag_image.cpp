/*
 * Builds the drag picture on a transparent pixmap. The drag image of `kind` is stretched over the
 * whole pixmap, then the icon and the text are drawn on top, and the result is copied into the
 * caller's pixmap.
 */
#include "tessaly/widgets/drag_image.h"

#include "tessaly/widgets/image_lists.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

bool NUQ_MakeDragImage(QPixmap *dragImage, const QPixmap &icon, const QString &text, int kind)
{
    if (!dragImage)
        return false;
    const QImage background = NUQ_GetDragImages().Image(kind);
    const QFont font;
    const QFontMetrics metrics(font);
    // Example: text 80 wide, icon 16 wide and background 90 wide give max(80 + 16 + 16, 90) = 112.
    const int width =
        std::max(metrics.horizontalAdvance(text) + icon.width() + 16, background.width());
    // Example: an icon 16 high with kind 1 needs 16 + 2 + 4 = 22.
    const int height =
        std::max({metrics.height() + 2, icon.height() + 2 * kind + 4, background.height()});
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (!background.isNull())
        painter.drawImage(picture.rect(), background);
    if (!icon.isNull())
        painter.drawPixmap(2, 2, icon);
    painter.setFont(font);
    painter.setPen(QApplication::palette().color(QPalette::WindowText));
    painter.drawText(QRect(icon.width() + 6, 1, width - icon.width() - 6, height - 1),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.end();
    *dragImage = picture;
    return true;
}
