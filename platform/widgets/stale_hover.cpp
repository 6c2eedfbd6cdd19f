/*
 * Finds the widgets of a window that are still marked as under the mouse where the pointer is not,
 * clears the mark and sends each a Leave event.
 */
#include "platform/widgets/stale_hover.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform {

void ForgetHoverAwayFromPointer(QWidget *window)
{
    if (!window)
        return;
    const QPoint pointer = QCursor::pos();
    std::vector<QPointer<QWidget>> stale;
    // A widget is stale when it carries the under-mouse mark but is hidden, or the pointer, mapped
    // into its own coordinates, falls outside its rectangle.
    const auto check = [&](QWidget *w) {
        if (w->testAttribute(Qt::WA_UnderMouse) &&
            !(w->isVisible() && w->rect().contains(w->mapFromGlobal(pointer))))
            stale.emplace_back(w);
    };
    check(window);
    for (QWidget *w : window->findChildren<QWidget *>())
        check(w);
    // Innermost first, as the mouse would have left them.
    for (auto it = stale.rbegin(); it != stale.rend(); ++it) {
        if (!*it)
            continue; // a leave handler took it down
        (*it)->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(it->data(), &leave);
        if (*it)
            (*it)->update();
    }
}

} // namespace platform
