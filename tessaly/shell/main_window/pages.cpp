// The page area of the main window: the page control over the orders grid,
// the height each page keeps while it is active, the splitter between them,
// and the Tool windows commands that show and hide the toolbars.

#include "tessaly/shell/main_window.h"

#include "tessaly/link/message_format.h"
#include "tessaly/views/schedule_map.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr const char *PageHeight = "pageHeight";

} // namespace

void TOrvCMainForm::SetPageAreaHeight(int height)
{
    const QList<int> sizes = OrdMapSplitter->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    if (total <= 0)
        total = OrdMapSplitter->height();
    const int pages = std::clamp(std::max(height, OrdMapPages->minimumHeight()), 0, total);
    OrdMapSplitter->setSizes({pages, total - pages});
}

void TOrvCMainForm::OrdMapPagesChange()
{
    if (FirstShowPending)
        return;
    QWidget *page = OrdMapPages->currentWidget();
    // The map picture is kept only while its page is shown.
    if (page != GeoMapPage)
        GeoImage->clear();
    SetPageAreaHeight(page == OrderPage ? 0 : page->property(PageHeight).toInt());
    // The splitter manages its handles' visibility itself: a hidden splitter
    // is one of no width that takes no drag.
    if (SplitterHandleWidth < 0)
        SplitterHandleWidth = OrdMapSplitter->handleWidth();
    OrdMapSplitter->setHandleWidth(page == OrderPage ? 0 : SplitterHandleWidth);
    OrdMapSplitter->handle(1)->setEnabled(page != OrderPage);
    if (!NUQ_IsOnline())
        return;
    // History, dictionary loading and filters of the new page come with the
    // navigation and query commands.
    if (ScheduleMap)
        ScheduleMap->SetShown(page == MapPage);
}

void TOrvCMainForm::OrdMapSplitterMoved()
{
    if (FirstShowPending)
        return;
    QWidget *page = OrdMapPages->currentWidget();
    // The Orders page always keeps only its tab row.
    page->setProperty(PageHeight, page == OrderPage ? 0 : OrdMapPages->height());
}

void TOrvCMainForm::BuildToolWindowCommands()
{
    const struct
    {
        const char *command;
        QWidget *window;
    } items[] = {{"mmViewEditor", TBEditor},  {"mmViewSession", TBSession},
                 {"mmViewNav", TBNavigation}, {"mmViewActions", TBActions},
                 {"mmViewTools", TBTools},    {"mmViewFilters", TBFilters}};
    for (const auto &item : items) {
        QAction *action = Command(item.command);
        QWidget *window = item.window;
        action->setCheckable(true);
        action->setProperty("built", true);
        action->setEnabled(true);
        connect(action, &QAction::triggered, this,
                [window](bool) { window->setVisible(!window->isVisible()); });
    }
    connect(Submenu("mmToolbars"), &QMenu::aboutToShow, this, [this] {
        const struct
        {
            const char *command;
            const QWidget *window;
        } shown[] = {{"mmViewEditor", TBEditor},  {"mmViewSession", TBSession},
                     {"mmViewNav", TBNavigation}, {"mmViewActions", TBActions},
                     {"mmViewTools", TBTools},    {"mmViewFilters", TBFilters}};
        for (const auto &item : shown)
            Command(item.command)->setChecked(item.window->isVisible());
    });
    connect(OrdMapPages, &QTabWidget::currentChanged, this, [this] { OrdMapPagesChange(); });
    connect(OrdMapSplitter, &QSplitter::splitterMoved, this, [this] { OrdMapSplitterMoved(); });
}
