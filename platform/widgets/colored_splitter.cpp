/*
 * Paints each splitter handle as a flat fill in the splitter's colour: createHandle makes every
 * handle a ColoredHandle that reads the colour from its owner at each paint, falling back to the
 * base painting for an invalid colour.
 */
#include "platform/widgets/colored_splitter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace platform {

namespace {

class ColoredHandle : public QSplitterHandle
{
public:
    ColoredHandle(Qt::Orientation orientation, ColoredSplitter *parent)
        : QSplitterHandle(orientation, parent), Owner(parent)
    {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QColor color = Owner->HandleColor();
        if (!color.isValid()) {
            QSplitterHandle::paintEvent(event);
            return;
        }
        QPainter(this).fillRect(event->rect(), color);
    }

private:
    ColoredSplitter *Owner;
};

} // namespace

ColoredSplitter::ColoredSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{}

void ColoredSplitter::SetHandleColor(const QColor &color)
{
    Color = color;
    // The colour is read only at paint time, so existing handles must be repainted.
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

QSplitterHandle *ColoredSplitter::createHandle()
{
    return new ColoredHandle(orientation(), this);
}

} // namespace platform
