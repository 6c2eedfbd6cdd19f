// The orders grid after a search dialog of the same table was open: a click
// still selects the row it hits, and the property editor shows it.

#include "online_fixture.h"

#include "tessaly/shell/main_window.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/work/multi_find_form.h"

#include <QAction>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>

namespace {

// Clicks the orders grid's row `row` the way a dispatcher does.
void ClickRow(TOrvCMainForm &w, int row)
{
    QTableView *grid = w.OrdersGrid;
    // Takes the centre of column 2's cell; visualRect is already in viewport coordinates, so only
    // the global position needs mapping.
    const QRect cell = grid->visualRect(grid->model()->index(row, 2));
    QWidget *viewport = grid->viewport();
    const QPoint at = cell.center();
    // A press then a release: the press holds the left button, while after the release no button
    // is held, hence NoButton.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    // Lets queued selection handling run before the caller reads the grid's Selection.
    QApplication::processEvents();
}

} // namespace

TEST_F(OnlineTest, AClickSelectsAnOrderAfterASearchDialogClosed)
{
    StartPeer();
    showWindow = true;
    OnlineWithOrders();
    CacheSixOrders();
    TOrvCMainForm &w = *window;
    ASSERT_TRUE(WaitFor([&] { return w.OrdersGrid->model()->rowCount() >= 4; }));
    ASDMBridge *orders = DataModule->BridgeByGrid(w.GridAdapterOf(w.OrdersGrid));
    ASSERT_TRUE(orders);

    // The cached order count before the dialog opens, compared once it has closed.
    const QString cached = CacheValue("select count(*) from disp_order");
    ClickRow(w, 0);
    ASSERT_EQ(orders->Selection.Count(), 1);
    // The first row's key, so the second click can be shown to select another order.
    const std::int64_t first = orders->Selection.Item(0)->GetValue(0);

    // Search, Find order.
    QAction *command = w.Command("mmFindorder");
    ASSERT_TRUE(command);
    command->trigger();
    QApplication::processEvents();
    QPointer<TKT_MultiFindForm> find;
    // Looks among the top-level windows for the visible search dialog; if several are visible, the
    // last one found is kept.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TKT_MultiFindForm *>(top); form && form->isVisible())
            find = form;
    // On failure, prints the message boxes shown, which may tell why no dialog opened.
    ASSERT_TRUE(find) << boxes.join(QLatin1Char('\n')).toStdString();
    find->close();
    QApplication::processEvents();
    // The QPointer turns null once the dialog is deleted, so this waits for its freeing.
    ASSERT_TRUE(WaitFor([&] { return find.isNull(); })) << "a closed search dialog is freed";
    EXPECT_EQ(CacheValue("select count(*) from disp_order"), cached)
        << "the dialog's results leave the cached orders alone";

    ClickRow(w, 1);
    ASSERT_EQ(orders->Selection.Count(), 1);
    EXPECT_NE(orders->Selection.Item(0)->GetValue(0), first);
    EXPECT_EQ(w.StatusText(5), QStringLiteral("Selected orders : 1"));
}
