// The main window's commands: what they offer in each session picture, Stop,
// End while a server holds the session up, the double click on the orders
// grid, the Trips switch, and a work dialog moved by the server's
// request-done.

#include "online_fixture.h"

#include "platform/local_table.h"
#include "support/artefacts.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/dialog_form.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/progress_window.h"
#include "tessaly/work/items_form.h"
#include "tessaly/work/optimize_form.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

class CommandsTest : public OnlineTest
{
protected:
    QAction *Cmd(const char *name) const { return window->Command(name); }
    void AnswerYes()
    {
        answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
    }
};

TEST_F(CommandsTest, MenusInBothSessionPictures)
{
    Build();
    TOrvCMainForm &w = *window;
    // Closed: Connect, Exit and Help; nothing of the session's work.
    for (const char *name : {"mmBegin", "mmClose", "mmUsertutorial", "mmQelSite", "mmAbout"})
        EXPECT_TRUE(Cmd(name)->isEnabled()) << name;
    for (const char *name : {"mmStop", "mmEnd", "mmGet", "mmCreateorder", "mmFindorder", "mmItems",
                             "mmOptVisible", "mmTrips", "mmClearCache"})
        EXPECT_FALSE(Cmd(name)->isEnabled()) << name;
    // Every command of the program is built: none says it is not there yet.
    for (const QAction *action : w.findChildren<QAction *>())
        EXPECT_FALSE(action->toolTip().endsWith(QLatin1String(" (not available yet)")))
            << action->objectName().toStdString();
    EXPECT_EQ(Cmd("mmSetup")->toolTip(), QStringLiteral("Setup program"));
    EXPECT_EQ(Cmd("mmFindorder")->toolTip(), QStringLiteral("Find order"));

    // Open: the session's commands, never the ones not built.
    w.SessionStarted();
    for (const char *name : {"mmEnd", "mmGet", "mmCreateorder", "mmCreatecustomer", "mmCreateitem",
                             "mmFindorder", "mFindcustomer", "mmFindpersonnel", "mmFindItem",
                             "mmOptVisible", "mmCleareditlabels2", "mmTrips"})
        EXPECT_TRUE(Cmd(name)->isEnabled()) << name;
    EXPECT_FALSE(Cmd("mmBegin")->isEnabled());

    // The Geography submenu away from its page: every item disabled.
    w.Submenu("mmGeography")->aboutToShow();
    EXPECT_FALSE(Cmd("mmCleartripinfo")->isEnabled());
    EXPECT_FALSE(Cmd("mmClearlabel")->isEnabled());
    // View and Selection offer Geography and Schedule only on their pages.
    w.SelectPage(w.OrdMapPages, w.OrdMapPages->indexOf(w.MapPage));
    w.pmSelection->aboutToShow();
    EXPECT_TRUE(w.Submenu("mmSchedule2")->menuAction()->isVisible());
    EXPECT_FALSE(w.Submenu("mmGeography2")->menuAction()->isVisible());
    w.Submenu("mmSchedule")->aboutToShow();
    EXPECT_TRUE(w.Submenu("mmScheduleView")->menuAction()->isEnabled());
    EXPECT_EQ(Cmd("mmFullschedule")->text(), QStringLiteral("Full schedule"));
    w.SetSessionState(0, false);
}

// Every command of the menu tree reaches a handler of the window: its
// triggered or toggled signal is really connected to the window or one of
// its parts. The links Qt makes itself (menus, the menu bar, toolbars and
// their buttons, action groups) do not count. The check takes the links
// apart, so the window is not used afterwards.
TEST_F(CommandsTest, EveryCommandIsConnectedToAHandler)
{
    Build();
    TOrvCMainForm &w = *window;
    QList<QObject *> receivers = w.findChildren<QObject *>();
    receivers.append(&w);
    const auto connected = [&](QAction *action) {
        bool found = false;
        for (QObject *receiver : receivers) {
            if (qobject_cast<QActionGroup *>(receiver) || qobject_cast<QMenu *>(receiver) ||
                qobject_cast<QMenuBar *>(receiver) || qobject_cast<QToolBar *>(receiver) ||
                qobject_cast<QToolButton *>(receiver))
                continue;
            for (const char *signal : {SIGNAL(triggered(bool)), SIGNAL(toggled(bool))})
                found = QObject::disconnect(action, signal, receiver, nullptr) || found;
        }
        return found;
    };
    int commands = 0;
    for (QAction *action : w.findChildren<QAction *>()) {
        // The named items of the tree; submenu entries open by themselves,
        // and the "Empty" fillers of the generated lists are no commands.
        const QString name = action->objectName();
        if (!action->property("built").isValid() || action->menu() || name.isEmpty() ||
            name.endsWith(QLatin1String("Empty")))
            continue;
        ++commands;
        EXPECT_TRUE(connected(action)) << name.toStdString();
    }
    EXPECT_GT(commands, 0);
    window.reset();
}

TEST_F(CommandsTest, TripsSwitchSendsItsRequestOnceWhenSwitchedOn)
{
    std::vector<std::pair<int, int>> sent;
    options.SendNetMessage = [&](std::int32_t code, std::int32_t param, const NetBufferList *) {
        sent.emplace_back(code, param);
        return 1;
    };
    Build();
    TOrvCMainForm &w = *window;
    w.SessionStarted();
    const bool was = w.ScheduleMap->GetShowTrips();
    if (was)
        Cmd("mmTrips")->trigger(); // off first
    sent.clear();
    Cmd("mmTrips")->trigger();
    EXPECT_TRUE(w.ScheduleMap->GetShowTrips());
    EXPECT_TRUE(Cmd("mmTrips")->isChecked());
    EXPECT_TRUE(Cmd("mmClearCache")->isEnabled());
    Cmd("mmTrips")->trigger();
    EXPECT_FALSE(w.ScheduleMap->GetShowTrips());
    EXPECT_FALSE(Cmd("mmClearCache")->isEnabled());
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{18, 100}})) << "only the switch on sends";
    w.SetSessionState(0, false);
}

TEST_F(CommandsTest, WebSiteOpensOnlyAWebAddress)
{
    std::vector<QUrl> opened;
    options.OpenUrl = [&](const QUrl &url) {
        opened.push_back(url);
        return true;
    };
    Build();
    QDir(dir.path()).mkpath(QStringLiteral("Help"));
    const auto writeLink = [this](const QByteArray &url) {
        QFile file(Path(QStringLiteral("Help/qel_site.url")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[InternetShortcut]\r\nURL=" + url + "\r\n");
    };
    struct Case
    {
        QByteArray url;
        bool opens;
    };
    for (const Case &c :
         {Case{"https://example.com/", true}, Case{"file:///bin/sh", false}, Case{"", false}}) {
        boxes.clear();
        opened.clear();
        writeLink(c.url);
        window->mmQelSiteClick();
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url.constData();
        EXPECT_EQ(boxes.size(), c.opens ? 0 : 1) << c.url.constData();
        if (!c.opens) {
            EXPECT_EQ(boxes.at(0), QStringLiteral("NETWORK ERROR|Sorry. Can't launch browser|16"));
        }
    }
}

TEST_F(CommandsTest, StopDuringAWithheldLoad)
{
    StartPeer({QStringLiteral("--fault"), QStringLiteral("withhold=7")});
    Build();
    window->show();
    ASSERT_TRUE(ConnectAndLoad());
    TOrvCMainForm &w = *window;
    // Two orders queries: one loaded, one held back by the server.
    LoadedOrderQueries->Add("loaded", 0);
    ASSERT_NE(w.SendQuery(OrdersBaseQuery + " and JUBNETRECORDID='1'", 7), 0);
    LoadedOrderQueries->Add("pending", PendingQueriesCount > 0 ? 999 : 0);
    w.SetSessionState(7, true);
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount > 0; }));
    w.UpdateStatusBar();
    ASSERT_TRUE(Cmd("mmStop")->isEnabled());
    EXPECT_EQ(w.OrdersGrid->cursor().shape(), Qt::BusyCursor);

    const int stops = CountReceived(11);
    Cmd("mmStop")->trigger();
    EXPECT_EQ(PendingQueriesCount, 0);
    EXPECT_EQ(w.OrdersGrid->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(Cmd("mmStop")->isEnabled());
    EXPECT_EQ(LoadedOrderQueries->IndexOf("pending"), -1);
    EXPECT_GE(LoadedOrderQueries->IndexOf("loaded"), 0);
    EXPECT_EQ(w.OrdMapPages->currentWidget(), w.OrderPage);
    ASSERT_TRUE(WaitFor([&] { return CountReceived(11) == stops + 1; }));
}

TEST_F(CommandsTest, StopLeavesThePersonnelPageOnlyWhileItsGridShowsTheBusyCursor)
{
    StartPeer();
    Build();
    window->show();
    ASSERT_TRUE(ConnectAndLoad());
    TOrvCMainForm &w = *window;
    struct Case
    {
        int minimumWidth; // 0: the loaded mark
        bool busy;
        bool leaves;
    };
    // The loaded mark does not tell whether a load is on its way; the
    // busy cursor does.
    const Case cases[] = {{1, false, false}, {0, true, true}};
    for (const Case &c : cases) {
        w.SelectPage(w.OrdMapPages, w.OrdMapPages->indexOf(w.StaffPage));
        ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
        ASSERT_EQ(w.OrdMapPages->currentWidget(), w.StaffPage);
        w.StaffGrid->setMinimumWidth(c.minimumWidth);
        if (c.busy)
            w.StaffGrid->setCursor(Qt::BusyCursor);
        else
            w.StaffGrid->unsetCursor();
        w.mmStopClick();
        EXPECT_EQ(w.OrdMapPages->currentWidget() != w.StaffPage, c.leaves)
            << c.minimumWidth << " " << c.busy;
        EXPECT_EQ(w.StaffGrid->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(CommandsTest, EndClosesASessionTheServerHoldsUp)
{
    struct Case
    {
        const char *name;
        QStringList faults;
    };
    const Case cases[] = {
        {"no hello", {QStringLiteral("--fault"), QStringLiteral("no_hello=on")}},
        {"a loading stage never ends", {QStringLiteral("--fault"), QStringLiteral("withhold=2")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartPeer(c.faults);
        Build();
        window->show();
        window->Connect();
        // Connected (and, for the held stage, logged in), but never online.
        ASSERT_TRUE(WaitFor([&] {
            return c.faults.last().startsWith(QLatin1String("no_hello"))
                       ? window->Command("mmEnd")->isEnabled()
                       : CurrentUserId != 0 && PendingQueriesCount > 0;
        }));
        WaitFor([] { return false; }, 300);
        EXPECT_FALSE(NUQ_IsOnline());
        ASSERT_TRUE(Cmd("mmEnd")->isEnabled());
        AnswerYes();
        Cmd("mmEnd")->trigger();
        // A close that waits for the held requests is cancelled by the user.
        if (window->CloseWaitForm)
            window->CloseWaitForm->btCancel->click();
        ASSERT_TRUE(WaitFor([&] { return Cmd("mmBegin")->isEnabled(); }))
            << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(CurrentUserId, 0);
        EXPECT_FALSE(Cmd("mmEnd")->isEnabled());
        window.reset();
        peer.Stop();
    }
}

// A work dialog that waits for one request and records its phases.
class WaitingDialog : public TNUQDialogForm
{
public:
    explicit WaitingDialog(QWidget *owner) : TNUQDialogForm(owner) {}
    bool ProcessStep() override
    {
        RequestKey = ProcessPhase == 1 ? Key : 0;
        phases.push_back(ProcessPhase);
        return true;
    }
    std::int32_t Key = 0;
    std::vector<int> phases;
};

TEST_F(CommandsTest, AServerRequestDoneMovesTheTopDialogAndWaitsForACoveredOne)
{
    StartPeer();
    Build();
    window->show();
    ASSERT_TRUE(ConnectAndLoad());
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    const auto done = [&](int kind, int request) {
        return peer.Command(
            QStringLiteral("done %1 %2 %3").arg(CurrentUserId).arg(kind).arg(request));
    };

    auto *search = new WaitingDialog(window.get());
    search->setWindowTitle(QStringLiteral("Search"));
    search->Key = 900001;
    search->show();
    search->StartProcess(1);
    ASSERT_TRUE(done(15, 900001).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitFor([&] { return search->phases.size() == 2; }));
    EXPECT_EQ(search->phases, (std::vector<int>{1, 2}));

    // Covered by another dialog: the reply waits until the cover closes.
    search->EndProcess();
    search->Key = 900002;
    search->StartProcess(1);
    auto *cover = new WaitingDialog(search);
    cover->show();
    ASSERT_TRUE(done(10, 900002).startsWith(QLatin1String("OK")));
    ASSERT_TRUE(WaitFor([&] { return search->HeldOutcomeCount() == 1; }));
    EXPECT_EQ(search->phases, (std::vector<int>{1, 2, 1}));
    cover->close();
    EXPECT_EQ(search->phases, (std::vector<int>{1, 2, 1, 2}));

    // How a work dialog looks over the main window while it works.
    search->SetInfoImage(NUQ_GetDialogBitmap(8));
    search->SetMessage(QStringLiteral(
        "Searching the orders of every served area for the customer number typed below. The "
        "server pages the result; the first page shows as soon as it arrives."));
    search->Key = 900003;
    search->EndProcess();
    search->StartProcess(1);
    WaitFor([] { return false; }, 1200);
    EXPECT_TRUE(search->IsBusyBarRunning());
    QPixmap scene = window->grab();
    {
        QPainter painter(&scene);
        const QRect frame((scene.width() - search->width()) / 2, 80, search->width() + 8,
                          search->height() + 30);
        painter.fillRect(frame, QColor(60, 90, 140));
        painter.setPen(Qt::white);
        painter.drawText(frame.topLeft() + QPoint(8, 18), search->windowTitle());
        painter.drawPixmap(frame.left() + 4, frame.top() + 26, search->grab());
    }
    QLabel picture;
    picture.setPixmap(scene);
    picture.resize(scene.size());
    EXPECT_FALSE(
        test_support::SaveArtefact(&picture, QStringLiteral("work_dialog_over_main_window"))
            .isEmpty());
    delete search;
}

TEST_F(CommandsTest, VisibleOrdersGoToTheOptimisationAndADoubleClickOpensTheItems)
{
    StartPeer();
    OnlineWithOrders();
    TOrvCMainForm &w = *window;
    ASDMBridge *bridge = DataModule->BridgeByGrid(w.GridAdapterOf(w.OrdersGrid));
    ASSERT_TRUE(bridge && bridge->GridTable);
    // The grid takes the cached orders now, not at the data module's next
    // refresh five seconds on.
    DataModule->ProcessRefreshQueue();
    ASSERT_TRUE(WaitFor([&] { return bridge->GridTable->RecordCount() >= 1; }));
    Cmd("mmOptVisible")->trigger();
    auto *optimize = qobject_cast<TKT_OptimizeForm *>(ModalForms->Top());
    ASSERT_TRUE(optimize) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(optimize->GetOrders().Count(), bridge->GridTable->RecordCount())
        << "every order the grid's filter admits";
    EXPECT_GE(optimize->GetOrders().Count(), 1);
    EXPECT_EQ(optimize->GetOrders().TableName, "disp_order");
    delete optimize;

    // The title row opens nothing; a record row the items editor of the
    // selected order.
    ASSERT_TRUE(w.OrdersSelection() && w.OrdersSelection()->Count() >= 1);
    Cmd("mmItems")->setEnabled(true);
    boxes.clear();
    w.OrdersGridDblClick(10);
    EXPECT_EQ(ModalForms->Count(), 0);
    w.OrdersGridDblClick(40);
    auto *items = qobject_cast<TKT_ItemsForm *>(ModalForms->Top());
    ASSERT_TRUE(items) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(items->GetOrder().Count(), w.OrdersSelection()->Count());
    delete items;

    // Neither Items nor Optimize offered: nothing.
    Cmd("mmItems")->setEnabled(false);
    w.Submenu("mmOptimize")->menuAction()->setEnabled(false);
    w.OrdersGridDblClick(40);
    EXPECT_EQ(ModalForms->Count(), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
