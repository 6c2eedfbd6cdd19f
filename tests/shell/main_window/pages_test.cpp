// The page area and the data grids' input: heights remembered per page, the
// orders grid keeping 40 pixels, the title-row and row menus, the keys, the
// generated column list; and, against the test server, the page change that
// records a state, loads a dictionary page once and carries the filters over.

#include "main_window_fixture.h"
#include "online_fixture.h"

#include "platform/local_table.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/model/back_next_list.h"
#include "tessaly/model/back_next_values.h"
#include "tessaly/model/orders_query.h"
#include "tessaly/shell/print_grid_view.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/form_placement.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>

namespace {

// Gives every test the same 1000 x 760 window and runs pending events, so heights and the viewport
// offset are laid out before the test reads them.
void Show(TOrvCMainForm &w)
{
    w.resize(1000, 760);
    w.showNormal();
    QApplication::processEvents();
}

} // namespace

TEST_F(MainWindowTest, ResizedPageAreaIsRememberedByItsPageButOrdersKeepsItsTabRow)
{
    TOrvCMainForm &w = Build();
    Show(w);
    const int geo = w.OrdMapPages->indexOf(w.GeoMapPage);
    w.OrdMapPages->setTabVisible(geo, true);
    w.SelectPage(w.OrdMapPages, geo);
    QApplication::processEvents();
    // The height is stored on the page in view, as its pageHeight property.
    w.SetPageAreaHeight(300);
    QApplication::processEvents();
    EXPECT_EQ(w.GeoMapPage->property("pageHeight").toInt(), w.OrdMapPages->height());
    EXPECT_EQ(w.OrdMapPages->height(), 300);

    w.SelectPage(w.OrdMapPages, 0);
    QApplication::processEvents();
    // The Orders page stored no height of its own: its property reads 0.
    EXPECT_EQ(w.OrderPage->property("pageHeight").toInt(), 0);
    w.SelectPage(w.OrdMapPages, geo);
    QApplication::processEvents();
    // Back on the geographic page, its stored 300 is applied again.
    EXPECT_EQ(w.OrdMapPages->height(), 300);
}

TEST_F(MainWindowTest, ShrinkingTheWindowLowersThePageAreaSoTheOrdersGridKeeps40Pixels)
{
    TOrvCMainForm &w = Build();
    Show(w);
    const int schedule = w.OrdMapPages->indexOf(w.MapPage);
    w.OrdMapPages->setTabVisible(schedule, true);
    w.SelectPage(w.OrdMapPages, schedule);
    QApplication::processEvents();
    const int pages = w.OrdMapPages->height();
    const int grid = w.OrdersGrid->height();
    // Must be above 60: shrinking by grid - 50 then leaves 50 pixels, above the 40 floor, and
    // shrinking by grid - 10 leaves 10, which is 30 short of it.
    ASSERT_GT(grid, 60);

    // Room enough: nothing changes.
    EXPECT_TRUE(w.FormCanResize(w.width(), w.height() - (grid - 50)));
    EXPECT_EQ(w.OrdMapPages->height(), pages);
    // The grid would keep 10 pixels: the page area gives 30.
    EXPECT_TRUE(w.FormCanResize(w.width(), w.height() - (grid - 10)));
    EXPECT_EQ(w.OrdMapPages->height(), pages - 30);
}

TEST_F(MainWindowTest, RightClickOnTitleRowOffersColumnsAndOnRowsTheSelectionMenu)
{
    TOrvCMainForm &w = Build();
    Show(w);
    QTableView *grid = w.OrdersGrid;
    const int title = grid->viewport()->y(); // rows start here
    // y is in the grid's coordinates. With rows starting at, say, 30: y 15 lies on the title row,
    // y 29 on its lower border, and y 40 on a row.
    const struct
    {
        const char *name;
        ASDMMouseButton button;
        int y;
        QMenu *expected;
    } cases[] = {
        {"title row", ASDMMouseButton::Right, title / 2, w.pmGridFields},
        {"border below the title", ASDMMouseButton::Right, title - 1, nullptr},
        {"a row", ASDMMouseButton::Right, title + 10, w.pmSelection},
        {"left button", ASDMMouseButton::Left, title + 10, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w.OrdersGridMouseUp(grid, c.button, 5, c.y);
        EXPECT_EQ(w.pmGridFields->isVisible(), c.expected == w.pmGridFields);
        EXPECT_EQ(w.pmSelection->isVisible(), c.expected == w.pmSelection);
        // Both menus are hidden after each case, so the next case's visibility checks start with
        // none shown.
        w.pmGridFields->hide();
        w.pmSelection->hide();
    }
    // The clicks also record which grid the column menu and the selection menu were opened for.
    EXPECT_EQ(w.FieldsMenuGrid, grid);
    EXPECT_EQ(w.pmSelection->property("popupComponent").value<QObject *>(), grid);

    // A right click on the titles or on the row numbers left of the rows:
    // the headers ask for their menu.
    const struct
    {
        const char *name;
        QHeaderView *header;
        QMenu *expected;
    } headers[] = {
        {"titles", grid->horizontalHeader(), w.pmGridFields},
        {"row numbers", grid->verticalHeader(), w.pmSelection},
    };
    for (const auto &c : headers) {
        SCOPED_TRACE(c.name);
        // Cleared first, so the check after the loop shows the header's request set the component
        // again.
        w.pmSelection->setProperty("popupComponent", {});
        EXPECT_EQ(c.header->contextMenuPolicy(), Qt::CustomContextMenu);
        // Emitting the signal reaches the window's handler only because the headers use
        // CustomContextMenu, as the line above checks.
        emit c.header->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(c.expected->isVisible());
        w.pmGridFields->hide();
        w.pmSelection->hide();
    }
    EXPECT_EQ(w.pmSelection->property("popupComponent").value<QObject *>(), grid);
}

TEST_F(MainWindowTest, ColumnListTogglesAColumnAndIsEmptiedAfterAClick)
{
    TOrvCMainForm &w = Build();
    QTableView *grid = w.OrdersGrid;
    ASSERT_GT(grid->model()->columnCount(), 2);
    w.FillColumnsMenu(w.pmGridFields, grid);
    QList<QAction *> items = w.pmGridFields->actions();
    ASSERT_FALSE(items.isEmpty());
    // The "!" flag column never appears in the list.
    for (QAction *item : items)
        EXPECT_NE(item->text(), QStringLiteral("!"));
    QAction *second = items.at(1);
    // The second item is checked because its column is still shown.
    EXPECT_TRUE(second->isChecked());
    int column = -1;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        if (grid->model()->headerData(i, Qt::Horizontal).toString() == second->text() && column < 0)
            column = i;
    ASSERT_GE(column, 0);

    // A click hides its column and leaves the list with one "Empty" placeholder.
    second->trigger();
    EXPECT_TRUE(grid->isColumnHidden(column));
    ASSERT_EQ(w.pmGridFields->actions().size(), 1);
    EXPECT_EQ(w.pmGridFields->actions().at(0)->text(), QStringLiteral("Empty"));
    // Clicking the placeholder changes nothing but the list.
    w.pmGridFields->actions().at(0)->trigger();
    EXPECT_TRUE(grid->isColumnHidden(column));

    w.FillColumnsMenu(w.pmGridFields, grid);
    // Refilled, the list shows the hidden column unchecked.
    EXPECT_FALSE(w.pmGridFields->actions().at(1)->isChecked());
}

// The user moves a column by its title. The column list, its click and the
// printed grid then follow the order shown, and the layout settings keep it.
TEST_F(MainWindowTest, MovedColumnIsListedPrintedAndKeptWhereTheUserPutIt)
{
    TOrvCMainForm &w = Build();
    QTableView *grid = w.OrdersGrid;
    QHeaderView &header = *grid->horizontalHeader();
    ASSERT_TRUE(header.sectionsMovable());
    // Model column 1 is Status; it is moved to the last visual place, while its model index stays
    // 1.
    const int status = 1;
    ASSERT_EQ(grid->model()->headerData(status, Qt::Horizontal).toString(), "Status");
    header.moveSection(header.visualIndex(status), header.count() - 1);

    w.FillColumnsMenu(w.pmGridFields, grid);
    QList<QAction *> items = w.pmGridFields->actions();
    ASSERT_EQ(items.size(), header.count() - 1); // without "!"
    // The list follows the visual order, not the model order: Type comes first and Status last.
    EXPECT_EQ(items.first()->text(), "Type");
    EXPECT_EQ(items.last()->text(), "Status");
    items.last()->trigger();
    EXPECT_TRUE(grid->isColumnHidden(status));

    ASDMGridView *adapter = w.GridAdapterOf(grid);
    ASSERT_NE(adapter, nullptr);
    // The printed grid reads its columns in visual order too, so column 1 is xtype and the last
    // one is the hidden status.
    TPrintGridView printed(*adapter, TGridKind::Orders);
    const int last = printed.ColumnCount() - 1;
    EXPECT_EQ(printed.Column(1).FieldName, "xtype");
    EXPECT_EQ(printed.Column(last).FieldName, "status");
    EXPECT_FALSE(printed.Column(last).Showing);
    printed.SetColumnWidth(last, 77);
    EXPECT_EQ(header.sectionSize(status), 0); // hidden; the width waits
    // Once the column is shown again, the width set for print while it was hidden, 77, is applied.
    grid->setColumnHidden(status, false);
    EXPECT_EQ(grid->columnWidth(status), 77);

    const QString file = Path("iface.dat");
    ASSERT_TRUE(NUQ_SaveGridLayout(grid, file, "T_"));
    // The layout is saved with Status last and then moved to place 1; loading the file must bring
    // back the saved place.
    header.moveSection(header.visualIndex(status), 1);
    ASSERT_TRUE(NUQ_LoadGridLayout(grid, file, "T_"));
    EXPECT_EQ(header.visualIndex(status), header.count() - 1);
}

// The Active page list names every page and opens the one chosen in each
// pages mode, image-only tabs (no captions) included.
TEST_F(MainWindowTest, ActivePageListNamesAndOpensThePagesInEveryPagesMode)
{
    TOrvCMainForm &w = Build();
    QTabWidget &pages = *w.OrdMapPages;
    // Every tab is made visible so every page is listed in each mode.
    for (int i = 0; i < pages.count(); ++i)
        pages.setTabVisible(i, true);
    // Listed in tab order, so a name's index here is the tab index the check after the click
    // expects.
    const QStringList names{"Orders/Appointments", "Schedule", "Geography", "Personnel", "Vendors",
                            "Customers",           "Items"};
    const struct
    {
        std::uint8_t mode;
        const char *submenu;
        const char *chosen;
    } cases[] = {{0, "mmActivepage", "Geography"},
                 {1, "mmActivepage", "Schedule"},
                 {1, "mmActivepage2", "Personnel"},
                 {2, "mmActivepage2", "Items"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.submenu);
        w.PagesViewMode = c.mode;
        // The mode is applied before the menu is filled, so the list is built for that mode.
        w.ApplyPagesViewMode();
        // Starting on page 0 makes the change to the chosen page visible.
        pages.setCurrentIndex(0);
        QMenu *menu = w.Submenu(c.submenu);
        w.FillPagesMenu(menu);
        QStringList listed;
        QAction *chosen = nullptr;
        for (QAction *item : menu->actions()) {
            listed << item->text();
            // Every item needs an icon, including in modes whose tabs show no captions.
            EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
            if (item->text() == QLatin1String(c.chosen))
                chosen = item;
        }
        EXPECT_EQ(listed, names);
        ASSERT_NE(chosen, nullptr);
        chosen->trigger();
        EXPECT_EQ(pages.currentIndex(), names.indexOf(QLatin1String(c.chosen)));
    }
}

TEST_F(MainWindowTest, GridKeysOpenTheSelectionMenuAndDeleteTheSelection)
{
    TOrvCMainForm &w = Build();
    Show(w);
    int deletes = 0;
    int code = 0;
    ASDMBridge *bridge = DataModule->BridgeByGrid(w.GridAdapterOf(w.OrdersGrid));
    ASSERT_TRUE(bridge);
    // The bridge's delete handler is replaced to count its calls and record the code it gets. It
    // captures this test's locals, so it is cleared at the end.
    bridge->Selection.OnDelete = [&](TABook &, int c) {
        ++deletes;
        code = c;
        return 0;
    };
    EXPECT_TRUE(w.OrdersGridKeyDown(w.OrdersGrid, Qt::Key_Delete, {}));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(code, 101);

    QTableView loose;
    EXPECT_FALSE(w.OrdersGridKeyDown(&loose, Qt::Key_Delete, {})) << "no bridge";
    EXPECT_FALSE(w.OrdersGridKeyDown(w.OrdersGrid, Qt::Key_A, {}));
    // Ctrl+C copies the current record (a grid without one leaves the
    // clipboard as it was); C alone is no command.
    EXPECT_TRUE(w.OrdersGridKeyDown(w.OrdersGrid, Qt::Key_C, Qt::ControlModifier));
    // Only Ctrl+C is a command: C alone returns false, and neither key opens the selection menu.
    EXPECT_FALSE(w.OrdersGridKeyDown(w.OrdersGrid, Qt::Key_C, {}));
    EXPECT_FALSE(w.pmSelection->isVisible());

    // Space and Menu open the selection menu for whichever grid gets the key, here the personnel
    // grid, and store that grid as the menu's component.
    for (int key : {int(Qt::Key_Space), int(Qt::Key_Menu)}) {
        EXPECT_TRUE(w.OrdersGridKeyDown(w.StaffGrid, key, {}));
        EXPECT_TRUE(w.pmSelection->isVisible());
        EXPECT_EQ(w.pmSelection->property("popupComponent").value<QObject *>(), w.StaffGrid);
        w.pmSelection->hide();
    }
    // Cleared so that no later delete calls into this test's locals after they are gone.
    bridge->Selection.OnDelete = nullptr;
}

// Tests that run the window against the test server and count the queries it sends.
class PagesOnlineTest : public OnlineTest
{
protected:
    // Starts the server with the given fault options, builds and shows the window, then connects
    // and waits until no query is pending. AutoLoading is set before connecting so the load
    // follows it.
    void Open(const QStringList &faults = {}, bool autoLoading = false)
    {
        StartPeer(faults);
        Build();
        window->AutoLoading = autoLoading;
        window->show();
        ASSERT_TRUE(ConnectAndLoad());
        ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    }
    int StaffLoads() const
    {
        // The number of times the server received the personnel load query; a second load shows up
        // as a count of 2.
        return QueriesReceived().count(QString::fromStdString(StaffLoadQuery));
    }
    void Select(QWidget *page)
    {
        window->SelectPage(window->OrdMapPages, window->OrdMapPages->indexOf(page));
    }
};

TEST_F(PagesOnlineTest, PersonnelPageLoadsItsGridOnceAndTheRestOfTheChangeAlwaysRuns)
{
    // The fault option keeps the personnel load outstanding while the test changes pages.
    Open({QStringLiteral("--fault"), QStringLiteral("withhold=6")});
    TOrvCMainForm &w = *window;
    Select(w.StaffPage);
    ASSERT_TRUE(WaitFor([this] { return StaffLoads() == 1; }));
    // The busy cursor shows the grid is still waiting for its data.
    EXPECT_EQ(w.StaffGrid->cursor().shape(), Qt::BusyCursor);

    // Away and back while it loads: no second load, but the page change
    // still records its state and tells the schedule map.
    Select(w.MapPage);
    EXPECT_TRUE(w.ScheduleMap->IsShown());
    // Each page change adds one state to the history, even when it starts no load.
    const int states = w.History->Count();
    Select(w.StaffPage);
    EXPECT_EQ(w.History->Count(), states + 1);
    EXPECT_EQ(w.History->Current()->ActivePage, w.OrdMapPages->indexOf(w.StaffPage));
    EXPECT_FALSE(w.ScheduleMap->IsShown());
    // The condition never holds, so events just run until the 200 timeout, giving a second load
    // time to reach the server before the count is read.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(StaffLoads(), 1);
}

TEST_F(PagesOnlineTest, LoadedPersonnelPageIsNotLoadedAgain)
{
    Open();
    TOrvCMainForm &w = *window;
    Select(w.StaffPage);
    // The personnel grid counts as loaded once its minimum width drops to 0.
    ASSERT_TRUE(WaitFor([&] { return StaffLoads() == 1 && w.StaffGrid->minimumWidth() == 0; }));
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    Select(w.OrderPage);
    Select(w.StaffPage);
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(StaffLoads(), 1);
}

// Tab in the orders grid goes on to the next control; the personnel grid
// steps through its columns with it.
TEST_F(PagesOnlineTest, TabLeavesTheOrdersGridButStepsThroughThePersonnelGrid)
{
    Open({}, true);
    TOrvCMainForm &w = *window;
    Select(w.StaffPage);
    ASSERT_TRUE(WaitFor([&] { return w.StaffGrid->minimumWidth() == 0; }));
    ASSERT_TRUE(WaitFor([] { return PendingQueriesCount == 0; }));
    QApplication::setActiveWindow(&w);
    // Focuses the grid, sends it one Tab press and returns the widget that holds focus afterwards.
    const auto tab = [](QTableView *grid) {
        EXPECT_GT(grid->model()->rowCount(), 0);
        grid->setFocus(Qt::OtherFocusReason);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        return grid->window()->focusWidget();
    };
    QWidget *after = tab(w.OrdersGrid);
    // Tab leaves the orders grid and its children for another control.
    EXPECT_NE(after, w.OrdersGrid);
    EXPECT_FALSE(w.OrdersGrid->isAncestorOf(after));
    const int column = w.StaffGrid->currentIndex().column();
    // The personnel grid keeps focus, but its current column moves.
    EXPECT_EQ(tab(w.StaffGrid), w.StaffGrid);
    EXPECT_NE(w.StaffGrid->currentIndex().column(), column);
}

TEST_F(PagesOnlineTest, TheRowMenuOpensWhereTheRowWasClicked)
{
    Open({}, true);
    TOrvCMainForm &w = *window;
    QWidget *rows = w.OrdersGrid->viewport();
    const QPoint at(40, 12);
    // A full right-button press and release on the rows' viewport, as a user click makes them.
    QMouseEvent press(QEvent::MouseButtonPress, at, rows->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, rows->mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &release);
    ASSERT_TRUE(w.pmSelection->isVisible());
    // The menu opens at the global point of the click.
    EXPECT_EQ(w.pmSelection->pos(), rows->mapToGlobal(at));
    w.pmSelection->hide();
}

TEST_F(PagesOnlineTest, IdenticalFiltersCarryOverButNotTheAppointmentDay)
{
    Open();
    TOrvCMainForm &w = *window;
    w.IdenticalFilters = true;
    const int orders = w.OrdMapPages->indexOf(w.OrderPage);
    const int schedule = w.OrdMapPages->indexOf(w.MapPage);
    const int geo = w.OrdMapPages->indexOf(w.GeoMapPage);
    // The Orders page's filters in the current state are set before leaving that page.
    _DBFiltersItem &start = *w.History->Current()->Item(orders);
    start.Status = "Scheduled";
    start.State = "TX";
    start.AppointmentDate = "2026.12.20";

    // With IdenticalFilters on, the geographic page takes all three filters, the day included.
    Select(w.GeoMapPage);
    const _DBFiltersItem &onGeo = *w.History->Current()->Item(geo);
    EXPECT_EQ(onGeo.Status, "Scheduled");
    EXPECT_EQ(onGeo.State, "TX");
    EXPECT_EQ(onGeo.AppointmentDate, "2026.12.20");

    // The Schedule page takes the status and state but keeps its own day.
    Select(w.MapPage);
    const _DBFiltersItem &onSchedule = *w.History->Current()->Item(schedule);
    EXPECT_EQ(onSchedule.Status, "Scheduled");
    EXPECT_EQ(onSchedule.State, "TX");
    EXPECT_EQ(onSchedule.AppointmentDate, "All") << "the default day";

    // Leaving the Schedule page does not take its day along either.
    Select(w.OrderPage);
    EXPECT_EQ(w.History->Current()->Item(orders)->AppointmentDate, "2026.12.20");
    EXPECT_EQ(w.History->Current()->Item(orders)->Status, "Scheduled");
}

// Leaving the Schedule page leaves its state as it was: back on that page
// the orders are not filtered by the day of the page that was left.
TEST_F(PagesOnlineTest, BackToTheSchedulePageShowsItsOrdersAsBefore)
{
    Open();
    TOrvCMainForm &w = *window;
    w.IdenticalFilters = true;
    const int orders = w.OrdMapPages->indexOf(w.OrderPage);
    // A copy of the current state with a day on the Orders page is pushed as a new history step,
    // so the query below is filtered by that day.
    auto dated = std::make_unique<_BNValues>(w.History->PageCount());
    BackNextList::CopyValues(*dated, *w.History->Current());
    dated->Item(orders)->AppointmentDate = "2026.12.20";
    ASSERT_TRUE(w.PushNavigation(dated));
    // The orders query names the appointment only while a day filters it.
    const auto dayFiltered = [&w] { return w.BuildOrdersQuery(0).Text.contains("appointment"); };
    ASSERT_TRUE(dayFiltered());

    Select(w.MapPage);
    // The history index recorded for the Schedule page, which Back must return to.
    const int onSchedule = w.History->CurrentIndex();
    EXPECT_FALSE(dayFiltered());
    Select(w.OrderPage);
    EXPECT_TRUE(dayFiltered()) << "the Orders page keeps its day";

    // Back returns to the Schedule page's state, whose day is still "All"; Next then returns to
    // Orders and its day.
    w.Command("mmBack")->trigger();
    ASSERT_EQ(w.History->CurrentIndex(), onSchedule);
    ASSERT_EQ(w.OrdMapPages->currentWidget(), w.MapPage);
    EXPECT_EQ(w.History->CurrentItem()->AppointmentDate, "All");
    EXPECT_FALSE(dayFiltered());
    w.Command("mmNext")->trigger();
    EXPECT_EQ(w.OrdMapPages->currentWidget(), w.OrderPage);
    EXPECT_TRUE(dayFiltered());
}

TEST_F(PagesOnlineTest, StateShowsItsOrderAndAMapObjectClickLocatesItsOrder)
{
    Open({}, true);
    TOrvCMainForm &w = *window;
    ASDMBridge *bridge = DataModule->BridgeByGrid(w.GridAdapterOf(w.OrdersGrid));
    ASSERT_TRUE(bridge && bridge->GridTable);
    platform::LocalTable &table = *bridge->GridTable;
    // More than three records, so the first and last order ids differ.
    ASSERT_GT(table.RecordCount(), 3);
    table.Last();
    const qint64 last = table.AsInteger("order_id");
    table.First();
    const qint64 first = table.AsInteger("order_id");

    const struct
    {
        const char *name;
        std::int32_t stored;
        qint64 shown;
    } cases[] = {{"a stored order", static_cast<std::int32_t>(last), last},
                 {"an order not in the grid", 2000000000, first}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // RestoreViewState reads the order id stored in the current history item and moves the
        // table to it.
        w.History->CurrentItem()->OrderId = c.stored;
        w.RestoreViewState();
        EXPECT_EQ(table.AsInteger("order_id"), c.shown);
    }

    QAction item;
    // The clicked map item carries the order id as its data; the click moves the table to that
    // order.
    item.setData(last);
    w.DrawGeoOrdedMenuClick(&item);
    EXPECT_EQ(table.AsInteger("order_id"), last);
}
