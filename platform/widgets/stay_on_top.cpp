/*
 * Looks for shown stay-on-top windows and gives other windows the stay-on-top hint so none lies
 * hidden beneath one; visible modal windows get the hint in place, without being shown anew, and
 * are then raised.
 */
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
        // Hidden or minimised windows cover nothing, so they do not count.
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
        SetStaysOnTopInPlace(w, true);
        w->raise();
    }
}

void SetStaysOnTopInPlace(QWidget *window, bool on)
{
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Setting the widget's flags would hide it and end its wait: the
    // widget's record and the shown window are told apart.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    window->overrideWindowFlags(flags);
    // overrideWindowFlags changes only the widget's stored flags, so the shown window, when a
    // handle exists, is given the hint separately.
    if (QWindow *handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
}

} // namespace platform
