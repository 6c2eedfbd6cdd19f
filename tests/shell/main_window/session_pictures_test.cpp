// The session pictures: menus, page tabs, filters and status texts while the
// session is closed and once it is open; the status bar's request texts; the
// page tab modes; a screenshot of the real window.

#include "main_window_fixture.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/message_list_window.h"

#include "platform/client_socket.h"
#include "platform/widgets/colored_splitter.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

// Collects the objectName of each page whose tab is visible, in tab order, so that a set of pages
// can be compared as one list; hidden tabs are skipped, not reported as empty entries.
QStringList VisibleTabs(const QTabWidget &pages)
{
    QStringList tabs;
    for (int i = 0; i < pages.count(); ++i)
        if (pages.isTabVisible(i))
            tabs << pages.widget(i)->objectName();
    return tabs;
}

} // namespace

// The setup first dirties the counters, the status panels and a filter edit, so the first close
// has something to reset and the second close shows that the reset can be repeated from an already
// closed state.
TEST_F(MainWindowTest, ClosedSessionPictureIsTheSameEveryTime)
{
    TOrvCMainForm &w = Build();
    QWidget *panel = w.TBFilters->widget();
    QRect countryAt(0, 0, 80, 20);
    QRect status(90, 0, 80, 20);
    QRect name(180, 0, 80, 20);
    // Three filters are placed 90 pixels apart (x at 0, 90 and 180) and are later read back as
    // Object(0), Object(1) and Object(2), in the order they were created.
    w.FilterTool->CreateObject(panel, countryAt, _VokObjectItem::LabelledComboBox,
                               QStringLiteral("Country"), QStringLiteral("filtcountry"));
    w.FilterTool->CreateObject(panel, status, _VokObjectItem::LabelledComboBox,
                               QStringLiteral("Status"), QStringLiteral("filtstatus"));
    // The name edit is given stale text so the test can check that closing the session empties it.
    w.FilterTool
        ->CreateObject(panel, name, _VokObjectItem::Edit, QString(), QStringLiteral("filtname"))
        ->edit->setText(QStringLiteral("left over"));
    // These nonzero values are the ones the close is expected to turn into 0, 0 and 7 below.
    CurrentUserId = 5;
    PendingQueriesCount = 2;
    LoadingStage = 0;
    w.SetStatusText(5, QStringLiteral("3 selected"));
    w.SetStatusText(6, QStringLiteral("free"));

    // In the second round the close starts from an already closed state, so a step that only works
    // once fails in round 1, which SCOPED_TRACE labels.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w.SetSessionState(0, false);
        EXPECT_EQ(CurrentUserId, 0);
        EXPECT_EQ(PendingQueriesCount, 0);
        EXPECT_EQ(LoadingStage, 7);
        // The client socket's Tag is expected to be back at -1 after each close.
        EXPECT_EQ(w.ClntSocket->Tag(), -1);
        EXPECT_EQ(w.StatusText(4), QStringLiteral("Session is closed"));
        EXPECT_EQ(w.StatusText(3), QString());
        EXPECT_EQ(w.StatusText(5), QString());
        EXPECT_EQ(w.StatusText(6), QString());
        // Only the order page keeps a visible tab, and it becomes the current page at index 0.
        EXPECT_EQ(VisibleTabs(*w.OrdMapPages), QStringList{QStringLiteral("OrderPage")});
        EXPECT_EQ(w.OrdMapPages->currentIndex(), 0);

        // Each row pairs a menu command with whether it must be enabled while the session is
        // closed; the name is streamed into a failure so that the wrong row can be identified.
        const struct
        {
            const char *name;
            bool enabled;
        } commands[] = {{"mmBegin", true},      {"mmClose", true},       {"mmAbout", true},
                        {"mmImageonly2", true}, {"mmEnd", false},        {"mmStop", false},
                        {"mmGet", false},       {"mmNavigation", false}, {"mmGeography", false},
                        {"mmSchedule", false},  {"mmClearCache", false}, {"mmDelete", false},
                        {"mmView", true},       {"mmHelp", true}};
        for (const auto &c : commands)
            EXPECT_EQ(w.Command(c.name)->isEnabled(), c.enabled) << c.name;
        EXPECT_FALSE(w.Command("mmTrips")->isChecked());

        // The country filter keeps two entries with USA current, the status filter keeps only All,
        // and the name edit is emptied.
        const _VokObjectItem &country = *w.FilterTool->Object(0);
        EXPECT_EQ(country.combo->count(), 2);
        EXPECT_EQ(country.combo->currentText(), QStringLiteral("USA"));
        EXPECT_EQ(w.FilterTool->Object(1)->combo->currentText(), QStringLiteral("All"));
        EXPECT_EQ(w.FilterTool->Object(1)->combo->count(), 1);
        EXPECT_EQ(w.FilterTool->Object(2)->edit->text(), QString());
        // The editors of all three filters are expected to be disabled.
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(w.FilterTool->Object(i)->Editor()->isEnabled());
        // A minimum width of 30 is what the test takes as the grid's not-loaded mark.
        EXPECT_EQ(w.StaffGrid->minimumWidth(), 30) << "the grid is marked not loaded";
    }
}

TEST_F(MainWindowTest, OpenSessionPictureShowsPagesByRights)
{
    TOrvCMainForm &w = Build();
    // Closing first gives a known picture before the connect starts.
    w.SetSessionState(0, false);
    w.SetSessionState(1, true);
    EXPECT_TRUE(w.Command("mmEnd")->isEnabled()) << "a session can be ended";
    EXPECT_FALSE(w.Command("mmBegin")->isEnabled()) << "connecting disables Connect";
    // While the connect is pending the orders grid shows the busy cursor, and SessionStarted is
    // expected to remove it, as the last check shows.
    EXPECT_EQ(w.OrdersGrid->cursor().shape(), Qt::BusyCursor);

    // SessionStarted builds the logged-in picture after the state call has marked the connect as
    // under way.
    w.SessionStarted();
    // No rights are loaded: Personnel stays hidden; Vendors and Customers are
    // switched off in this build.
    EXPECT_EQ(VisibleTabs(*w.OrdMapPages),
              (QStringList{QStringLiteral("OrderPage"), QStringLiteral("MapPage"),
                           QStringLiteral("GeoMapPage")}));
    EXPECT_FALSE(w.Command("mmBegin")->isEnabled());
    EXPECT_TRUE(w.Command("mmClose")->isEnabled());
    EXPECT_TRUE(w.Command("mmTrips")->isChecked()) << "the map shows trips at start";
    EXPECT_TRUE(w.ScheduleMap->IsActive());
    EXPECT_NE(w.OrdersGrid->cursor().shape(), Qt::BusyCursor);
}

// Each request kind marks its own widget with the busy cursor. Kind 7 marks both the orders grid
// and the schedule map, so it appears in two rows.
TEST_F(MainWindowTest, BusyMarksFollowTheRequestKind)
{
    TOrvCMainForm &w = Build();
    const struct
    {
        int kind;
        QWidget *widget;
    } rows[] = {
        {4, w.OwnGrid}, {6, w.StaffGrid}, {7, w.OrdersGrid}, {7, w.ScheduleMap}, {8, w.CustGrid}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.kind);
        // true sets the mark and false clears it back to the arrow, so each row checks both
        // directions on the same widget.
        w.SetSessionState(r.kind, true);
        EXPECT_EQ(r.widget->cursor().shape(), Qt::BusyCursor);
        w.SetSessionState(r.kind, false);
        EXPECT_EQ(r.widget->cursor().shape(), Qt::ArrowCursor);
    }
}

// UpdateStatusBar reads the pending count and the user id from globals. With 3 pending, panel 3
// shows "Total : 3". With 0 pending it is emptied, and panel 4 becomes READY only once a user id
// (9 here) is set.
TEST_F(MainWindowTest, StatusBarCountsPendingRequests)
{
    TOrvCMainForm &w = Build();
    CurrentUserId = 0;
    PendingQueriesCount = 3;
    LoadingStage = 2;
    w.SetStatusText(4, QStringLiteral("Loading personnel"));
    w.UpdateStatusBar();
    EXPECT_EQ(w.StatusText(3), QStringLiteral("Total : 3"));
    EXPECT_EQ(w.StatusText(4), QStringLiteral("Loading personnel")) << "offline: text kept";
    // Three requests are pending but no user is logged in, so Stop stays disabled.
    EXPECT_FALSE(w.Command("mmStop")->isEnabled());

    PendingQueriesCount = 0;
    CurrentUserId = 9;
    w.UpdateStatusBar();
    EXPECT_EQ(w.StatusText(3), QString());
    EXPECT_EQ(w.StatusText(4), QStringLiteral("READY"));

    PendingQueriesCount = 1;
    // RefreshStatusBar is a function pointer the window is expected to set; calling it must update
    // panel 3 the same way, here to "Total : 1".
    ASSERT_TRUE(RefreshStatusBar);
    RefreshStatusBar();
    EXPECT_EQ(w.StatusText(3), QStringLiteral("Total : 1"));
    // The globals are put back to their closed-session values so that later tests start from them.
    CurrentUserId = 0;
    PendingQueriesCount = 0;
    LoadingStage = 7;
}

// In icon-only mode each tab must be 22 pixels wide and must draw its whole 16 by 16 picture.
TEST_F(MainWindowTest, ImageOnlyTabsShowTheirWholePictureInTheirOwnTab)
{
    TOrvCMainForm &w = Build();
    w.resize(1000, 760);
    w.show();
    // Plain pictures, so that what is drawn of each can be counted.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // Every tab is made visible and enabled, and its page is given the red icon through the icon
    // property that ApplyPagesViewMode reads.
    for (int i = 0; i < w.OrdMapPages->count(); ++i) {
        w.OrdMapPages->setTabVisible(i, true);
        w.OrdMapPages->setTabEnabled(i, true);
        w.OrdMapPages->widget(i)->setProperty("icon", QIcon(red));
    }
    w.PagesViewMode = 1;
    w.ApplyPagesViewMode();
    QApplication::processEvents();
    QTabBar &tabs = *w.OrdMapPages->tabBar();
    const QImage drawn = tabs.grab().toImage();
    // The colour the picture has as drawn (greyed while the window is off).
    const QColor shown =
        QIcon(red)
            .pixmap(QSize(16, 16), tabs.isEnabled() ? QIcon::Normal : QIcon::Disabled)
            .toImage()
            .pixelColor(8, 8);
    for (int i = 0; i < tabs.count(); ++i) {
        SCOPED_TRACE(i);
        const QRect tab = tabs.tabRect(i);
        EXPECT_EQ(tab.width(), 22);
        int pictured = 0;
        for (int y = tab.top(); y <= tab.bottom(); ++y)
            for (int x = tab.left(); x <= tab.right(); ++x)
                pictured += drawn.pixelColor(x, y) == shown ? 1 : 0;
        // 16 * 16 = 256 matching pixels. Fewer means the tab clipped the picture; more means the
        // same colour was drawn elsewhere in the tab.
        EXPECT_EQ(pictured, 16 * 16);
    }
}

TEST_F(MainWindowTest, PageTabModesAndSelectPageBounds)
{
    TOrvCMainForm &w = Build();
    w.PagesViewMode = 1;
    w.ApplyPagesViewMode();
    // Mode 1 leaves each tab with an icon and no text, and the page name moves to the tooltip.
    for (int i = 0; i < w.OrdMapPages->count(); ++i) {
        EXPECT_EQ(w.OrdMapPages->tabText(i), QString());
        EXPECT_FALSE(w.OrdMapPages->tabIcon(i).isNull());
    }
    EXPECT_EQ(w.OrdMapPages->tabToolTip(1), QStringLiteral("Schedule"));
    // Mode 2 reverses this: the text comes back, and the tooltip and the icon are cleared.
    w.PagesViewMode = 2;
    w.ApplyPagesViewMode();
    EXPECT_EQ(w.OrdMapPages->tabText(1), QStringLiteral("Schedule"));
    EXPECT_EQ(w.OrdMapPages->tabToolTip(1), QString());
    EXPECT_TRUE(w.OrdMapPages->tabIcon(1).isNull());

    // After page 2 is selected, the out-of-range indexes -1 and count must leave page 2 current.
    w.SelectPage(w.OrdMapPages, 2);
    for (int bad : {-1, w.OrdMapPages->count()}) {
        w.SelectPage(w.OrdMapPages, bad);
        EXPECT_EQ(w.OrdMapPages->currentIndex(), 2);
    }

    // An empty widget gives a content size of 20 by 50, and a null widget gives a height of 0.
    QWidget empty;
    EXPECT_EQ(w.ToolWindowContentHeight(&empty), 20);
    EXPECT_EQ(w.ToolWindowContentWidth(&empty), 50);
    EXPECT_EQ(w.ToolWindowContentHeight(nullptr), 0);
}

TEST_F(MainWindowTest, RealWindowStartsShowsAndClosesWithAScreenshot)
{
    TOrvCMainForm &w = Build();
    w.resize(1200, 800);
    w.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(w.StatusText(4), QStringLiteral("Session is closed")) << "the first showing";
    // The first showing must set the closed-session text and clear the pending first-show flag.
    EXPECT_FALSE(w.FirstShowPending);

    const QString shot = QDir::current().filePath(QStringLiteral("mainwindow_screenshot.png"));
    EXPECT_TRUE(w.grab().save(shot));

    // The close is scheduled before exec, so it runs inside the event loop that exec starts.
    QTimer::singleShot(100, &w, &QWidget::close);
    QApplication::exec();
    EXPECT_FALSE(w.isVisible());
    // Destroying the window is expected to write both .dat files, which are checked only after the
    // reset.
    window.reset();
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("nuq_iface6.dat"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("nuq_setup6.dat"))));
}

TEST_F(MainWindowTest, PagesKeepTheirHeightsAndOrdersShowsOnlyItsTabRow)
{
    TOrvCMainForm &w = Build();
    w.resize(1000, 760);
    w.showNormal();
    QApplication::processEvents();
    // In the closed picture only the order tab is visible, so tab 1 is shown first to make it
    // selectable.
    w.OrdMapPages->setTabVisible(1, true);

    w.SelectPage(w.OrdMapPages, 1);
    QApplication::processEvents();
    // The page gets its remembered height (the first showing lays the page
    // area out from scratch at two thirds of the panel).
    const int remembered = w.OrdMapPages->widget(1)->property("pageHeight").toInt();
    EXPECT_GT(remembered, 0);
    EXPECT_EQ(w.OrdMapPages->height(), remembered);
    EXPECT_GT(w.OrdMapSplitter->handleWidth(), 0);
    const QImage bar = w.OrdMapSplitter->handle(1)->grab().toImage();
    ASSERT_FALSE(bar.isNull());
    // Handle 1 is sampled at its centre so that the check does not depend on any border the handle
    // draws.
    EXPECT_EQ(bar.pixelColor(bar.width() / 2, bar.height() / 2), QColor(192, 201, 224))
        << "the splitter bar has its own colour";

    w.SelectPage(w.OrdMapPages, 0);
    QApplication::processEvents();
    // Selecting the orders page shrinks the page area to its minimum height, and a handle width of
    // 0 hides the splitter.
    EXPECT_EQ(w.OrdMapPages->height(), w.OrdMapPages->minimumHeight());
    EXPECT_EQ(w.OrdMapSplitter->handleWidth(), 0) << "the splitter is hidden";
}

TEST_F(MainWindowTest, ClosingTheSessionClosesOtherWindowsButNotFloatingToolWindows)
{
    TOrvCMainForm &w = Build();
    w.show();
    QApplication::processEvents();
    // TBEditor is cast so that both docks share one initializer-list type; each is shown before it
    // is floated.
    for (QDockWidget *dock : {w.TBFilters, static_cast<QDockWidget *>(w.TBEditor)}) {
        dock->show();
        dock->setFloating(true);
    }
    QWidget dialog;
    dialog.show();
    QApplication::processEvents();
    // setFloating must have made the filter dock a window of its own, or the test would not be
    // about floating tool windows.
    ASSERT_TRUE(w.TBFilters->isWindow());

    // Events are processed after the close so that any deferred closes run before visibility is
    // checked.
    w.SetSessionState(0, false);
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible()) << "other windows are closed";
    EXPECT_TRUE(w.TBFilters->isVisible()) << "the floating filter panel stays";
    EXPECT_TRUE(w.TBEditor->isVisible()) << "the floating property editor stays";
}

TEST_F(MainWindowTest, ClosingTheSessionLeavesWhatIsStillBeingReadOrSaved)
{
    // A box that tells why the session ends (a refused log-in's reason, say)
    // is open when the server drops the connection, and so may be the save
    // dialog of the notifications list, which stays; the close must take
    // neither away.
    TOrvCMainForm &w = Build();
    w.show();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                    QStringLiteral("Unexpected error on the server"));
    box.show();
    // The notification call is expected to create NotificationsWindow. The save dialog is parented
    // to it, so the close has to recognise it as belonging to that window.
    NUQ_ShowServerNotification(&w, QStringLiteral("a notice"));
    ASSERT_TRUE(NotificationsWindow);
    auto *save = new QDialog(NotificationsWindow);
    save->show();
    QWidget dialog;
    dialog.show();
    QApplication::processEvents();

    // Besides the plain widget, the box, the notifications window and its dialog are all open when
    // the close comes.
    w.SetSessionState(0, false);
    QApplication::processEvents();
    EXPECT_TRUE(box.isVisible()) << "the message box stays for its reader";
    ASSERT_TRUE(NotificationsWindow);
    EXPECT_TRUE(NotificationsWindow->isVisible());
    EXPECT_TRUE(save->isVisible()) << "the list's own dialog stays with it";
    EXPECT_FALSE(dialog.isVisible()) << "other windows are closed";
}

TEST_F(MainWindowTest, ThePrintWindowHidesTheFloatingToolWindowsUntilItCloses)
{
    TOrvCMainForm &w = Build();
    w.show();
    QApplication::processEvents();
    w.TBFilters->show();
    w.TBFilters->setFloating(true);
    // The editor dock is hidden before printing, so the test can show that PrintMasterClose brings
    // back only the tool windows that were visible.
    w.TBEditor->hide();
    QWidget dialog;
    QWidget printWindow;
    dialog.show();
    printWindow.show();
    QApplication::processEvents();

    // PrintMasterShow closes the other windows and hides the floating filter dock together with
    // the main window; PrintMasterClose shows it again.
    w.PrintMasterShow(&printWindow);
    EXPECT_FALSE(dialog.isVisible()) << "other windows are closed";
    EXPECT_TRUE(printWindow.isVisible());
    EXPECT_FALSE(w.TBFilters->isVisible()) << "hidden with the main window";

    w.PrintMasterClose(&printWindow);
    EXPECT_TRUE(w.TBFilters->isVisible()) << "back with the main window";
    EXPECT_FALSE(w.TBEditor->isVisible()) << "a tool window the user had closed stays closed";
}
