// Drawing the data grids' cells: what a grid shows while a dialog holds its
// window, and while the grid itself is switched off.

#include "online_fixture.h"
#include "support/event_counter.h"

#include "platform/local_query.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/record_editor.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTableView>

namespace {

// The cell (0, column) drawn into a blank picture; true when anything was
// drawn.
bool DrawsSomething(TOrvCMainForm &w, int column)
{
    ASDMGridView *orders = w.GridAdapterOf(w.OrdersGrid);
    QImage picture(120, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        w.OrdersGridDrawColumnCell(*orders, TGridKind::Orders, painter, picture.rect(), 0, column);
    }
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

TEST_F(OnlineTest, AGridKeepsItsRowsWhileADialogHoldsItsWindowButNotWhenSwitchedOff)
{
    StartPeer();
    OnlineWithOrders();
    TOrvCMainForm &w = *window;
    // The grid shows the cached orders now rather than at the data module's
    // next refresh, five seconds on.
    DataModule->ProcessRefreshQueue();
    ASSERT_TRUE(WaitFor([&] { return w.OrdersGrid->model()->rowCount() > 0; }));
    const int status = 2;
    EXPECT_TRUE(DrawsSomething(w, status));

    // A dialog disables the window (and so every control in it).
    w.setEnabled(false);
    EXPECT_TRUE(DrawsSomething(w, status));
    w.setEnabled(true);

    // The grid itself switched off (no session) shows nothing.
    w.OrdersGrid->setEnabled(false);
    EXPECT_FALSE(DrawsSomething(w, status));
    w.OrdersGrid->setEnabled(true);
}

TEST_F(OnlineTest, NameListsRebuiltAfterARefreshAreShownInTheGridsAtOnce)
{
    showWindow = true;
    StartPeer();
    OnlineWithOrders();
    TOrvCMainForm &w = *window;
    DataModule->ProcessRefreshQueue();
    ASSERT_TRUE(WaitFor([&] { return w.OrdersGrid->model()->rowCount() > 0; }));

    // Each refreshed name list: the orders grid draws personnel, served
    // areas, customers and vendors by their names, so a renamed one must not
    // wait for the next repaint of its row.
    const struct
    {
        const char *table;
        QTableView *grid;
    } cases[] = {{"disp_staff", w.StaffGrid}, {"disp_area", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        ASDMBridge *bridge = c.grid ? DataModule->BridgeByGrid(w.GridAdapterOf(c.grid))
                                    : DataModule->BridgeByTable(c.table, true);
        ASSERT_NE(bridge, nullptr);
        ASSERT_TRUE(bridge->Active);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        test_support::EventCounter counter(w.OrdersGrid->viewport(), QEvent::Paint);
        w.DataModuleOnDataRefresh(*bridge);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_GT(counter.count, 0);
    }
}

TEST_F(OnlineTest, ARenamedServedAreaIsShownInThePropertyEditorAtOnce)
{
    StartPeer();
    OnlineWithOrders();
    TOrvCMainForm &w = *window;
    DataModule->ProcessRefreshQueue();
    QTableView *grid = w.OrdersGrid;
    ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() > 0; }));
    int row = 0;
    qint64 area = 0;
    for (; row < grid->model()->rowCount() && area <= 0; ++row)
        area = w.GridAdapterOf(grid)->RowValue(row, "area_id").toLongLong();
    ASSERT_GT(area, 0) << "an order in a served area";
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row - 1, 1));
    QApplication::processEvents();
    ASSERT_EQ(w.PropertyEditor->GetFieldValue("area_id"), area);

    // Another client renames the area; its record set is in the cache.
    platform::LocalQuery rename;
    rename.SetDatabaseName(QString::fromStdString(CacheAliasName));
    rename.SetSql("update disp_area set name='Renamed', state='ZZ' where area_id=?", {area});
    ASSERT_EQ(rename.ExecSql(), 1);
    w.DataModuleOnDataRefresh(*DataModule->BridgeByTable("disp_area", true));
    EXPECT_EQ(w.PropertyEditor->GetFieldText("area_id").toStdString(), "Renamed (ZZ)");
    EXPECT_EQ(w.PropertyEditor->GetFieldValue("area_id"), area);
}
