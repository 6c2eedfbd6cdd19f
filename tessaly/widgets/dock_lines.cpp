/*
 * Draws thin lines along the long edges of each occupied toolbar band and dock area of a main
 * window, on a transparent child layer that covers the whole window. The constructor sizes and
 * raises the layer and filters the window's events. When the window is resized, requests a layout,
 * gains a child or is shown, the filter covers the window again, raises the layer, installs itself
 * on every direct toolbar and dock child, and schedules a repaint. Events from those children only
 * schedule a repaint. paintEvent asks Lines for the present geometry on each paint, so no layout
 * is kept between paints.
 */
#include "tessaly/widgets/dock_lines.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QToolBar>

#include <array>

namespace {

// The index of an area among the four: top, bottom, left, right; -1 none.
int AreaIndex(Qt::ToolBarArea area)
{
    // Top and bottom come first, so Lines can treat indices 0 and 1 as horizontal bands and 2 and
    // 3 as vertical ones. Any other area gives -1 and is skipped.
    switch (area) {
    case Qt::TopToolBarArea:
        return 0;
    case Qt::BottomToolBarArea:
        return 1;
    case Qt::LeftToolBarArea:
        return 2;
    case Qt::RightToolBarArea:
        return 3;
    default:
        return -1;
    }
}

// Uses the same indices as the toolbar overload, so the bar and dock arrays line up band by band.
int AreaIndex(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::TopDockWidgetArea:
        return 0;
    case Qt::BottomDockWidgetArea:
        return 1;
    case Qt::LeftDockWidgetArea:
        return 2;
    case Qt::RightDockWidgetArea:
        return 3;
    default:
        return -1;
    }
}

} // namespace

TDockLines::TDockLines(QMainWindow *window) : QWidget(window), Window(window)
{
    setObjectName(QStringLiteral("TDockLines"));
    // Clicks pass through to the bars and docks underneath, and no background is painted over
    // them, so only the lines show.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    // The filter on the window keeps the layer sized. The filters on bars and docks are added
    // later, in eventFilter.
    window->installEventFilter(this);
    // Raised above the children that exist now. Children added later are handled by raising the
    // layer again on ChildAdded.
    raise();
}

TDockLines *TDockLines::Of(const QMainWindow *window)
{
    // Only direct children are searched, so a layer belonging to a main window nested inside this
    // one is not returned.
    return window ? window->findChild<TDockLines *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QList<QLine> TDockLines::Lines() const
{
    // Toolbar rows and dock widget areas count separately: they are different
    // bands of the window.
    std::array<QRect, 4> bars;
    std::array<QRect, 4> docks;
    // A band's rectangle is the union of its visible docked members. A null QRect united with a
    // rectangle gives that rectangle, so a band with one bar is that bar's geometry.
    for (QToolBar *bar : Window->findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        const int i = AreaIndex(Window->toolBarArea(bar));
        if (i >= 0 && bar->isVisible() && !bar->isFloating())
            bars[i] |= bar->geometry();
    }
    for (QDockWidget *dock :
         Window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const int i = AreaIndex(Window->dockWidgetArea(dock));
        if (i >= 0 && dock->isVisible() && !dock->isFloating())
            docks[i] |= dock->geometry();
    }
    QList<QLine> lines;
    for (const std::array<QRect, 4> *areas : {&bars, &docks}) {
        for (int i = 0; i < 4; ++i) {
            const QRect &r = (*areas)[i];
            if (r.isEmpty())
                continue;
            // Example: a top band QRect(0, 20, 800, 30) has right 799 and bottom 49, so it gives
            // lines at y 20 and y 49 from x 0 to 799. Side bands give vertical lines at their left
            // and right x instead.
            if (i < 2) {
                lines.append(QLine(r.left(), r.top(), r.right(), r.top()));
                lines.append(QLine(r.left(), r.bottom(), r.right(), r.bottom()));
            } else {
                lines.append(QLine(r.left(), r.top(), r.left(), r.bottom()));
                lines.append(QLine(r.right(), r.top(), r.right(), r.bottom()));
            }
        }
    }
    return lines;
}

void TDockLines::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The palette's Dark colour is read on every paint, so a palette change shows at the next
    // repaint.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLines(Lines());
}

bool TDockLines::eventFilter(QObject *watched, QEvent *event)
{
    // These events come from the bars and docks that the window branch hooked.
    if (watched != Window) {
        // A bar or dock moved, resized, shown or hidden.
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            update();
            break;
        default:
            break;
        }
    } else {
        switch (event->type()) {
        case QEvent::Resize:
        // LayoutRequest and ChildAdded can move bars or bring new ones. A child added after the
        // layer would cover it, so the layer is raised again.
        case QEvent::LayoutRequest:
        case QEvent::ChildAdded:
        case QEvent::Show:
            setGeometry(Window->rect());
            raise();
            for (QWidget *child :
                 Window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (qobject_cast<QToolBar *>(child) || qobject_cast<QDockWidget *>(child))
                    child->installEventFilter(this);
            update();
            break;
        default:
            break;
        }
    }
    // The base filter is returned, so no event is consumed here.
    return QWidget::eventFilter(watched, event);
}
