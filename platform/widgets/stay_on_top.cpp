#include "platform/widgets/stay_on_top.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace platform {

bool StayOnTopWindowShows(const QWidget *except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [except](const QWidget *w) {
        return w != except && w->isVisible() && !w->isMinimized() &&
               w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

void KeepAboveStayOnTopWindows(QWidget *window)
{
    if (window && !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
        StayOnTopWindowShows(window))
        window->setWindowFlag(Qt::WindowStaysOnTopHint);
}

} // namespace platform
