#include "platform/widgets/stay_on_top.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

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

void KeepModalWindowsAbove()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (!w->isModal() || !w->isVisible())
            continue;
        if (!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            // Setting the widget's flags would hide it and end its wait: the
            // widget's record and the shown window are told apart.
            w->overrideWindowFlags(w->windowFlags() | Qt::WindowStaysOnTopHint);
            if (QWindow *handle = w->windowHandle())
                handle->setFlag(Qt::WindowStaysOnTopHint);
        }
        w->raise();
    }
}

} // namespace platform
