// The setup and interface files: defaults, every key both ways, trimming,
// bad numbers, the password kept out of the file, atomic private writes.

#include "main_window_fixture.h"
#include "support/wait_for.h"
#include "support/x_server.h"

#include "platform/ini_file.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/form_placement.h"
#include "tessaly/widgets/record_editor.h"
#include "tessaly/widgets/skin_control.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QWindow>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Counts the stacking changes of a window (QWidget::raise).
class ZOrderCounter : public QObject
{
public:
    explicit ZOrderCounter(int &count) : Count(count) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++Count;
        return false;
    }

private:
    int &Count;
};

const QString Auth = QStringLiteral("Lumo_Client_Atorization");
const QString Conn = QStringLiteral("Lumo_Client_Connection");
const QString Opt = QStringLiteral("Lumo_Client_Options");
const QString Iface = QStringLiteral("MAINFRM_IFACE_");

void WriteIni(const QString &file, const QString &section, const QString &key, const QString &value)
{
    platform::IniFile ini(file);
    ini.WriteString(section, key, value);
    ini.UpdateFile();
}

// An offline start: no connection, so no setup dialog holds the window.
void NoConnectionAtStart(const QString &setupFile)
{
    WriteIni(setupFile, Conn, QStringLiteral("Auto_Connect"), QStringLiteral("0"));
}

// Shows the window with its filter panel floating beside it.
void ShowWithFloatingFilters(TOrvCMainForm &w)
{
    w.show();
    w.TBFilters->setFloating(true);
    w.TBFilters->show();
}

QString ReadIni(const QString &file, const QString &section, const QString &key)
{
    return platform::IniFile(file).ReadString(section, key, QStringLiteral("<missing>"));
}

TEST_F(MainWindowTest, NoSetupFileGivesTheDefaults)
{
    TOrvCMainForm &w = Build();
    EXPECT_EQ(w.ServerHost, "is_empty");
    EXPECT_EQ(w.ServerPort, 8025);
    EXPECT_TRUE(w.AutoConnect);
    EXPECT_TRUE(w.AutoLoading);
    EXPECT_FALSE(w.IdenticalFilters);
    EXPECT_EQ(w.TimeTableModeMask, 268435455);
    EXPECT_EQ(w.ScheduleMap->GetDays(), 5);
    EXPECT_TRUE(w.LoginName.empty());
    EXPECT_TRUE(w.LoginPassword.empty());
}

TEST_F(MainWindowTest, SetupKeysAreReadTrimmedAndBadNumbersKeepTheDefault)
{
    const QString file = Path(QStringLiteral("nuq_setup6.dat"));
    struct Row
    {
        QString section, key, value;
    };
    const Row rows[] = {
        {Auth, QStringLiteral("Default_Login"), QStringLiteral("  ann  ")},
        {Auth, QStringLiteral("Default_Database"), QStringLiteral(" main ")},
        {Conn, QStringLiteral("Socket_Port"), QStringLiteral("80x")},
        {Conn, QStringLiteral("Socket_Host"), QStringLiteral("  dispatch.example  ")},
        {Conn, QStringLiteral("Auto_Loading"), QStringLiteral("0")},
        {Conn, QStringLiteral("Auto_Connect"), QStringLiteral("0")},
        {Opt, QStringLiteral("Filters_Mode"), QStringLiteral("1")},
        {Opt, QStringLiteral("TimeTableMode_Mask"), QStringLiteral("12")},
        {Opt, QStringLiteral("SM_Days"), QStringLiteral("45")},
    };
    for (const Row &r : rows)
        WriteIni(file, r.section, r.key, r.value);

    TOrvCMainForm &w = Build();
    EXPECT_EQ(w.LoginName, "ann");
    EXPECT_EQ(w.DatabaseKey, "main");
    EXPECT_EQ(w.ServerPort, 8025) << "a bad number keeps the default";
    EXPECT_EQ(w.ServerHost, "dispatch.example");
    EXPECT_FALSE(w.AutoLoading);
    EXPECT_FALSE(w.AutoConnect);
    EXPECT_TRUE(w.IdenticalFilters);
    EXPECT_EQ(w.TimeTableModeMask, 12);
    EXPECT_EQ(w.ScheduleMap->GetDays(), 30) << "the map clamps the days";
}

TEST_F(MainWindowTest, ClosingKeepsTheStoredLoginAndWritesTheOptions)
{
    const QString file = Path(QStringLiteral("nuq_setup6.dat"));
    WriteIni(file, Conn, QStringLiteral("Socket_Host"), QStringLiteral("stored.host"));
    TOrvCMainForm &w = Build();
    w.ServerHost = "edited.in.memory";
    w.ServerPort = 9000;
    w.AutoLoading = false;
    w.IdenticalFilters = true;
    w.TimeTableModeMask = 7;
    w.ScheduleMap->SetDays(3);
    window.reset();

    EXPECT_EQ(ReadIni(file, Conn, QStringLiteral("Socket_Host")), QStringLiteral("stored.host"));
    EXPECT_EQ(ReadIni(file, Conn, QStringLiteral("Socket_Port")), QStringLiteral("<missing>"));
    EXPECT_EQ(ReadIni(file, Conn, QStringLiteral("Auto_Loading")), QStringLiteral("0"));
    EXPECT_EQ(ReadIni(file, Conn, QStringLiteral("Auto_Connect")), QStringLiteral("1"));
    EXPECT_EQ(ReadIni(file, Opt, QStringLiteral("Filters_Mode")), QStringLiteral("1"));
    EXPECT_EQ(ReadIni(file, Opt, QStringLiteral("TimeTableMode_Mask")), QStringLiteral("7"));
    EXPECT_EQ(ReadIni(file, Opt, QStringLiteral("SM_Days")), QStringLiteral("3"));

    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MainWindowTest, SavingWithLoginKeepsThePasswordOutOfTheFile)
{
    const QString file = Path(QStringLiteral("nuq_setup6.dat"));
    TOrvCMainForm &w = Build();
    w.LoginName = "ann";
    w.LoginPassword = "s3cret=;[x]";
    w.DatabaseKey = "db1";
    w.ServerHost = "host.example";
    w.ServerPort = 8100;
    w.SaveSetup(true);

    EXPECT_EQ(ReadIni(file, Auth, QStringLiteral("Default_Password")), QString());
    EXPECT_EQ(ReadIni(file, Auth, QStringLiteral("Default_Login")), QStringLiteral("ann"));
    EXPECT_EQ(ReadIni(file, Conn, QStringLiteral("Socket_Port")), QStringLiteral("8100"));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("s3cret"));
    EXPECT_EQ(passwords->passwords[QStringLiteral("ann@host.example:8100")],
              QStringLiteral("s3cret=;[x]"));

    TOrvCMainForm &again = Restart();
    EXPECT_EQ(again.LoginPassword, "s3cret=;[x]");
    EXPECT_EQ(again.ServerHost, "host.example");
}

TEST_F(MainWindowTest, PasswordOfAnOlderFileIsUsedAndMovedToTheStore)
{
    const QString file = Path(QStringLiteral("nuq_setup6.dat"));
    WriteIni(file, Auth, QStringLiteral("Default_Login"), QStringLiteral("bob"));
    WriteIni(file, Auth, QStringLiteral("Default_Password"), QStringLiteral(" old "));

    TOrvCMainForm &w = Build();
    EXPECT_EQ(w.LoginPassword, "old");
    EXPECT_EQ(ReadIni(file, Auth, QStringLiteral("Default_Password")), QString());
    EXPECT_EQ(passwords->passwords[QStringLiteral("bob@is_empty:8025")], QStringLiteral("old"));
}

TEST_F(MainWindowTest, WithoutAStoreThePasswordIsNotKeptButAnOldOneStillWorks)
{
    passwords->reachable = false;
    const QString file = Path(QStringLiteral("nuq_setup6.dat"));
    WriteIni(file, Auth, QStringLiteral("Default_Login"), QStringLiteral("bob"));
    WriteIni(file, Auth, QStringLiteral("Default_Password"), QStringLiteral("old"));

    TOrvCMainForm &w = Build();
    EXPECT_EQ(w.LoginPassword, "old");
    EXPECT_EQ(ReadIni(file, Auth, QStringLiteral("Default_Password")), QStringLiteral("old"))
        << "nothing is lost while the store cannot take it";

    w.LoginPassword = "new";
    w.SaveSetup(true);
    EXPECT_EQ(ReadIni(file, Auth, QStringLiteral("Default_Password")), QString());
    EXPECT_TRUE(passwords->passwords.empty());
}

TEST_F(MainWindowTest, InterfaceFileWithoutSkinGivesSkinOneAndModeZero)
{
    WriteIni(Path(QStringLiteral("nuq_iface6.dat")), Iface, QStringLiteral("Pages_view_mode"),
             QStringLiteral("2"));
    TOrvCMainForm &w = Build();
    EXPECT_EQ(NUQ_SkinControl()->GetSkin(), 1);
    EXPECT_EQ(NUQ_SkinControl()->GetDisplayMode(), 0);
    EXPECT_EQ(w.PagesViewMode, 2);
    EXPECT_FALSE(w.isMaximized() || w.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(MainWindowTest, MissingInterfaceFileMaximisesTheWindow)
{
    TOrvCMainForm &w = Build();
    EXPECT_TRUE(w.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(MainWindowTest, InterfaceSurvivesARestart)
{
    TOrvCMainForm &w = Build();
    w.PagesViewMode = 1;
    NUQ_SetSkinOptions(2, 2);
    w.Command("mmHand")->setChecked(true);
    w.Command("mmShoworders")->setChecked(true);
    w.ScheduleMap->FSetTreeWidth(222);
    w.ScheduleMap->SetShowTrips(false);
    w.TBSession->setVisible(false);
    window.reset();

    const QString file = Path(QStringLiteral("nuq_iface6.dat"));
    platform::IniFile ini(file);
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("MAINFRM_Docks"), QStringLiteral("Window_State")));
    EXPECT_TRUE(ini.ValueExists(Iface, QStringLiteral("Geo_Tool_Down_16")));
    EXPECT_FALSE(ini.ValueExists(Iface, QStringLiteral("Geo_Tool_Down_17")))
        << "the Geography menu has 17 entries, separators included";
    EXPECT_EQ(ini.ReadInteger(Iface, QStringLiteral("Editor_Right"), -1), 200);

    NUQ_SetSkinOptions(0, 0); // what the file says must come back
    TOrvCMainForm &again = Build();
    EXPECT_EQ(NUQ_SkinControl()->GetDisplayMode(), 2);
    EXPECT_EQ(NUQ_SkinControl()->GetSkin(), 2);
    EXPECT_EQ(again.TBSession->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(again.TBGeoTools->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(again.PagesViewMode, 1);
    EXPECT_TRUE(again.Command("mmHand")->isChecked());
    EXPECT_FALSE(again.Command("mmZoomIn")->isChecked());
    EXPECT_TRUE(again.Command("mmShoworders")->isChecked());
    EXPECT_EQ(again.ScheduleMap->FGetTreeWidth(), 222);
    EXPECT_FALSE(again.ScheduleMap->GetShowTrips());
    EXPECT_TRUE(again.TBSession->isHidden());
}

// A property editor floated near the corner of a larger screen comes back on
// this one, at its stored size where that fits.
TEST_F(MainWindowTest, StoredEditorRectangleIsFittedToTheScreen)
{
    const QString file = Path(QStringLiteral("nuq_iface6.dat"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct
    {
        QRect stored;
        QRect expected;
    } cases[] = {
        {QRect(screen.right() + 500, screen.bottom() + 400, 300, 200),
         QRect(screen.right() + 1 - 300, screen.bottom() + 1 - 200, 300, 200)},
        {QRect(-50, -70, 300, 200), QRect(screen.left(), screen.top(), 300, 200)},
        {QRect(40, 30, screen.width() + 100, 200), QRect(screen.left(), 30, screen.width(), 200)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.x());
        {
            platform::IniFile ini(file);
            ini.WriteInteger(Iface, QStringLiteral("Editor_Left"), c.stored.left());
            ini.WriteInteger(Iface, QStringLiteral("Editor_Top"), c.stored.top());
            ini.WriteInteger(Iface, QStringLiteral("Editor_Right"),
                             c.stored.left() + c.stored.width());
            ini.WriteInteger(Iface, QStringLiteral("Editor_Bottom"),
                             c.stored.top() + c.stored.height());
            ini.UpdateFile();
        }
        TOrvCMainForm &w = Build();
        EXPECT_EQ(w.TBEditor->GetNoDockRect(), c.expected);
        window.reset();
        QFile::remove(file);
    }
}

// Leaving the program closes the floating tool windows after the main
// window; what was open when the user left is what comes back.
TEST_F(MainWindowTest, FloatingFilterPanelOpenOnLeavingComesBackOpen)
{
    TOrvCMainForm &w = Build();
    ShowWithFloatingFilters(w);
    ASSERT_TRUE(w.close());
    w.TBFilters->close(); // what leaving the event loop does to the other windows
    window.reset();

    TOrvCMainForm &again = Build();
    again.show();
    EXPECT_TRUE(again.TBFilters->isFloating());
    EXPECT_TRUE(again.TBFilters->isVisible());
}

// Activating or clicking the main window brings its floating tool windows
// back above it a moment later (the window manager raises the window first).
// When that click opened a work dialog, which holds the main window
// disabled, or a message box, they must not come up over that window and
// hide part of it.
TEST_F(MainWindowTest, FloatingToolWindowsDoNotComeUpOverAWindowThatHoldsTheMainWindow)
{
    NoConnectionAtStart(Path(QStringLiteral("nuq_setup6.dat")));
    TOrvCMainForm &w = Build();
    ShowWithFloatingFilters(w);
    ASSERT_TRUE(test_support::WaitFor([&w] { return w.TBFilters->isVisible(); }, 3000));
    QCoreApplication::processEvents(); // what the first showing left queued
    int raised = 0;
    ZOrderCounter counter(raised);
    w.TBFilters->installEventFilter(&counter);

    w.RaiseFloatingTools();
    EXPECT_EQ(raised, 1) << "nothing holds the window: the tool window comes back up";

    raised = 0;
    w.setEnabled(false); // a work dialog is open
    w.RaiseFloatingTools();
    EXPECT_EQ(raised, 0);
    w.setEnabled(true);

    QDialog box;
    box.setModal(true);
    box.show(); // a message box is open
    w.RaiseFloatingTools();
    EXPECT_EQ(raised, 0);
}

// A damaged layout in the interface file gives the default layout and one
// report; Qt's own reader would write through the damaged dock area index.
TEST_F(MainWindowTest, DamagedWindowLayoutGivesTheDefaultLayoutAndOneReport)
{
    Build().TBSession->setVisible(false);
    window.reset();
    const QString file = Path(QStringLiteral("nuq_iface6.dat"));
    const QString docks = QStringLiteral("MAINFRM_Docks");
    QByteArray state = QByteArray::fromBase64(
        platform::IniFile(file).ReadString(docks, QStringLiteral("Window_State"), {}).toLatin1());
    // Two ints, the dock marker and the area count come before the first
    // area's index.
    ASSERT_GT(state.size(), 17);
    ASSERT_EQ(static_cast<unsigned char>(state[8]), 0xfdu);
    state.replace(13, 4, QByteArray("\x7f\xff\xff\xff", 4));
    WriteIni(file, docks, QStringLiteral("Window_State"), QString::fromLatin1(state.toBase64()));

    TOrvCMainForm &again = Build(); // no crash at start
    EXPECT_FALSE(again.TBSession->isHidden()) << "the default layout";
    // The window reports through its own hook from its start on: read again.
    std::vector<std::string> reports;
    AOnGlobalError = [&reports](const std::string &report) { reports.push_back(report); };
    again.LoadMainInterface();
    AOnGlobalError = nullptr;
    EXPECT_FALSE(again.TBSession->isHidden());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("nuq_iface6.dat [MAINFRM_Docks] was not restored"), std::string::npos)
        << reports[0];
    EXPECT_NE(reports[0].find("\nTOrvCMainForm::LoadMainInterface"), std::string::npos);

    // Saved again, it comes back without a word.
    again.TBSession->setVisible(false);
    TOrvCMainForm &third = Restart();
    reports.clear();
    AOnGlobalError = [&reports](const std::string &report) { reports.push_back(report); };
    third.LoadMainInterface();
    AOnGlobalError = nullptr;
    EXPECT_TRUE(third.TBSession->isHidden());
    EXPECT_TRUE(reports.empty());
}

// The grids' columns are saved at exit and applied at start, and they keep
// their layout while their tables open, refilter and close.
TEST_F(MainWindowTest, GridColumnLayoutsSurviveARestartAndTheSession)
{
    TOrvCMainForm &w = Build();
    QHeaderView &orders = *w.OrdersGrid->horizontalHeader();
    ASSERT_GE(orders.count(), 5);
    const QString moved = GridColumnFieldName(*w.OrdersGrid, 4);
    const QString hidden = GridColumnFieldName(*w.OrdersGrid, 2);
    orders.moveSection(orders.visualIndex(4), 1);
    w.OrdersGrid->setColumnHidden(2, true);
    w.OrdersGrid->setColumnWidth(3, 171);
    w.StaffGrid->setColumnWidth(1, 99);
    window.reset();

    const QString file = Path(QStringLiteral("nuq_iface6.dat"));
    platform::IniFile ini(file);
    EXPECT_EQ(ini.ReadInteger(Iface + "OrdersGrid", moved + "_Pos", -1), 1);
    EXPECT_FALSE(ini.ReadBool(Iface + "OrdersGrid", hidden + "_Visible", true));

    TOrvCMainForm &again = Build();
    QHeaderView &header = *again.OrdersGrid->horizontalHeader();
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(GridColumnFieldName(*again.OrdersGrid, header.logicalIndex(1)), moved);
        EXPECT_TRUE(again.OrdersGrid->isColumnHidden(2));
        EXPECT_EQ(again.OrdersGrid->columnWidth(3), 171);
        EXPECT_EQ(again.StaffGrid->columnWidth(1), 99);
    };
    check("at start");
    DataModule->SetActive(true); // the session opens the tables
    check("tables open");
    DataModule->BridgeByTable("disp_order", true)->SetFilter("status='Hold'");
    DataModule->RefreshTable("disp_order");
    check("refiltered");
    DataModule->SetActive(false);
    check("tables closed");
}

TEST_F(MainWindowTest, ThePropertyEditorsLayoutSurvivesARestart)
{
    const QString file = Path(QStringLiteral("nuq_editors6.dat"));
    const QString orders = QStringLiteral("MAIN_DISP_ORDER");
    WriteIni(file, orders, QStringLiteral("pager_Visible"), QStringLiteral("0"));
    WriteIni(file, orders, QStringLiteral("Caption_Width"), QStringLiteral("150"));

    TOrvCMainForm &w = Build();
    w.SetSessionState(0, false);
    w.SessionStarted();
    TNUQDBEditor &grid = *w.PropertyEditor->PropertyGrid;
    const TNUQEditorField *pager = grid.Fields.FindByName(QStringLiteral("pager"));
    ASSERT_NE(pager, nullptr);
    EXPECT_FALSE(pager->Visible);
    EXPECT_TRUE(grid.Fields.FindByName(QStringLiteral("city"))->Visible);

    // Showing the orders again keeps the layout in the file.
    w.AttachEditorToGrid(w.OrdersGrid);
    EXPECT_EQ(ReadIni(file, orders, QStringLiteral("pager_Visible")), QStringLiteral("0"));
    EXPECT_EQ(ReadIni(file, orders, QStringLiteral("Caption_Width")), QStringLiteral("150"));
}

// Needs a window manager that frames windows, which the offscreen platform
// does not do before the first showing (scripts/test runs it under Xvfb with
// one).
using XServerMainWindowTest = MainWindowTest;

TEST_F(XServerMainWindowTest, WindowRestoredBeforeItsFirstShowingKeepsItsOuterSize)
{
    TESSALY_REQUIRE_X_SERVER(nullptr);
    {
        platform::IniFile ini(Path(QStringLiteral("nuq_iface6.dat")));
        ini.WriteInteger(QStringLiteral("MAINFRM_IFACE_"), QStringLiteral("Form_State"), 0);
        ini.WriteInteger(QStringLiteral("MAINFRM_IFACE_"), QStringLiteral("Form_Left"), 100);
        ini.WriteInteger(QStringLiteral("MAINFRM_IFACE_"), QStringLiteral("Form_Top"), 100);
        ini.WriteInteger(QStringLiteral("MAINFRM_IFACE_"), QStringLiteral("Form_Right"), 900);
        ini.WriteInteger(QStringLiteral("MAINFRM_IFACE_"), QStringLiteral("Form_Bottom"), 700);
        ini.UpdateFile();
    }
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        TOrvCMainForm &w = start == 0 ? Build() : Restart();
        w.show();
        // Framed, and the frame taken off the inner size.
        ASSERT_TRUE(test_support::WaitForFrame(
            w, [](const QRect &outer) { return outer.size() == QSize(800, 600); }))
            << w.windowHandle()->frameGeometry().width() << "x"
            << w.windowHandle()->frameGeometry().height();
    }
    window.reset();
    const platform::IniFile ini(Path(QStringLiteral("nuq_iface6.dat")));
    const QString section = QStringLiteral("MAINFRM_IFACE_");
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Form_Right"), 0) -
                  ini.ReadInteger(section, QStringLiteral("Form_Left"), 0),
              800);
    EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Form_Bottom"), 0) -
                  ini.ReadInteger(section, QStringLiteral("Form_Top"), 0),
              600);
}

// A floating tool window opened from the interface file is opened before the
// main window; once the main window shows it must lie above it, not behind.
TEST_F(XServerMainWindowTest, FloatingToolWindowRestoredAtStartIsAboveTheWindow)
{
    TESSALY_REQUIRE_X_SERVER(nullptr);
    TOrvCMainForm &w = Build();
    w.showMaximized();
    w.TBFilters->setFloating(true);
    w.TBFilters->show();
    w.TBFilters->move(100, 300);
    ASSERT_TRUE(test_support::WaitFor([&w] { return w.TBFilters->isVisible(); }, 3000));

    TOrvCMainForm &again = Restart();
    ASSERT_TRUE(again.TBFilters->isFloating());
    again.show();
    ASSERT_TRUE(test_support::WaitFor(
        [&again] { return again.windowHandle() && again.windowHandle()->isExposed(); }, 3000));
    // The window manager stacks the new window meanwhile.
    test_support::WaitFor([] { return false; }, 500);
    // Near its left end: the setup box of a first start opens in the middle.
    const QRect dock = again.TBFilters->geometry();
    const QPoint inside(dock.left() + 20, dock.center().y());
    ASSERT_TRUE(again.geometry().contains(inside));
    EXPECT_TRUE(test_support::WaitFor(
        [&again, inside] {
            const QWidget *top = QApplication::widgetAt(inside);
            return top && top->window() == again.TBFilters;
        },
        3000));
}

// A floating tool window restored at start was opened before the main
// window, so the window manager does not keep it above the main window: a
// click on the main window, which raises it, must not bury the tool window.
TEST_F(XServerMainWindowTest, FloatingToolWindowRestoredAtStartStaysAboveWhenTheWindowIsClicked)
{
    TESSALY_REQUIRE_X_SERVER("xdotool");
    NoConnectionAtStart(Path(QStringLiteral("nuq_setup6.dat")));
    TOrvCMainForm &w = Build();
    ShowWithFloatingFilters(w);
    w.TBFilters->move(w.geometry().center());
    ASSERT_TRUE(test_support::WaitFor([&w] { return w.TBFilters->isVisible(); }, 3000));

    TOrvCMainForm &again = Restart();
    ASSERT_TRUE(again.TBFilters->isFloating());
    again.show();
    const QRect dock = again.TBFilters->geometry();
    const QPoint inside(dock.left() + 20, dock.center().y());
    ASSERT_TRUE(again.geometry().contains(inside));
    const auto toolOnTop = [&again, inside] {
        const QWidget *top = QApplication::widgetAt(inside);
        return top && top->window() == again.TBFilters;
    };
    ASSERT_TRUE(test_support::WaitFor(toolOnTop, 3000));
    // A click on the main window away from the tool window, which the window
    // manager answers by raising the main window.
    const QPoint click = again.mapToGlobal(QPoint(again.width() / 2, again.height() - 6));
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(click.x()),
                       QString::number(click.y()), QStringLiteral("click"), QStringLiteral("1")});
    test_support::WaitFor([] { return false; }, 500);
    EXPECT_TRUE(test_support::WaitFor(toolOnTop, 3000));
}

} // namespace
