#include "platform/widgets/steady_scroll_bar.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionSlider>

namespace platform {

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
{}

SteadyScrollBar *SteadyScrollBar::InstallVertical(QAbstractItemView *view)
{
    auto *bar = new SteadyScrollBar(Qt::Vertical);
    view->setVerticalScrollBar(bar);
    // The view hears of its bar's moves through these slots (it fetches more
    // rows at the end, and follows the pointer); the scroll area wires only
    // its own scrolling to a bar put in its place.
    QObject::connect(bar, SIGNAL(actionTriggered(int)), view, SLOT(verticalScrollbarAction(int)));
    QObject::connect(bar, SIGNAL(valueChanged(int)), view,
                     SLOT(verticalScrollbarValueChanged(int)));
    return bar;
}

SteadyScrollBar::Look SteadyScrollBar::LookNow() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() <= minimum(), value() >= maximum()};
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    // A bar that fades in and out shows itself at each move.
    if (change == SliderValueChange && HasPainted && !isSliderDown() &&
        !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) && LookNow() == Painted)
        return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    Painted = LookNow();
    HasPainted = true;
}

} // namespace platform
