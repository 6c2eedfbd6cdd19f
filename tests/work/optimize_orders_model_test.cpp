#include "tessaly/work/optimize_orders_model.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/string_list.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QBrush>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

TABookItem *Order(std::intptr_t id, const char *strNo, const char *status, std::intptr_t area,
                  std::intptr_t staff, double appointment = 0)
{
    auto *item = new TABookItem;
    item->SetValue(1, id);
    item->SetValue(3, area);
    item->SetValue(4, staff);
    item->SetNumber(0, appointment);
    item->SetText(0, strNo);
    item->SetText(1, status);
    return item;
}

} // namespace

TEST(OptimizeOrdersModel, RowsShowOrdersStatesAndColours)
{
    AStringList staff, areas;
    staff.Add("Mary Smith", 4);
    areas.Add("Dallas", 1);
    AStringList *oldStaff = StaffNames, *oldAreas = AreaNames;
    StaffNames = &staff;
    AreaNames = &areas;

    TABook orders;
    orders.Add(Order(11, "NQO-11", "Ordered", 1, 0));
    orders.Add(Order(12, "NQO-12", "Completed", 1, 4,
                     ADateTimeToDouble(QDate(2026, 12, 20), QTime(9, 15))));
    orders.Add(Order(13, "NQO-13", "Scheduled", 9, 77));
    orders.Add(Order(14, "NQO-14", "Hold", 0, 0));
    TKT_OptimizeOrdersModel model;
    model.SetOrders(&orders);
    model.UpdateEligibility(0, 100, OptimizeOptions());

    const auto text = [&](int row, int column) {
        return model.data(model.index(row, column)).toString();
    };
    const auto colour = [&](int row) {
        return model.data(model.index(row, 1), Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(text(0, 1), "Full optimizing");
    EXPECT_EQ(text(0, 5), "Empty");
    EXPECT_EQ(text(0, 6), "Dallas");
    EXPECT_EQ(text(1, 1), "Invalid status");
    EXPECT_EQ(colour(1), QColor(255, 0, 0));
    EXPECT_EQ(text(1, 4), "2026-12-20 09:15");
    EXPECT_EQ(text(1, 5), "Mary Smith");
    EXPECT_EQ(text(2, 5), "Unknown");
    EXPECT_EQ(text(2, 6), "Unknown");
    EXPECT_EQ(text(3, 1), "Invalid area");
    EXPECT_TRUE(model.IsRowEligible(0));
    EXPECT_FALSE(model.IsRowEligible(1));
    EXPECT_FALSE(model.IsRowEligible(4));

    model.SetSwitch(0, false);
    model.UpdateEligibility(0, 1, OptimizeOptions());
    EXPECT_EQ(text(0, 1), "Optimizing off");
    EXPECT_EQ(colour(0), QColor(0, 128, 128));
    EXPECT_FALSE(model.IsRowEligible(0));
    model.SetState(2, RowNoResult, "Not free time");
    EXPECT_EQ(colour(2), QColor(255, 0, 255));
    EXPECT_EQ(model.CountCode(RowNoResult), 1);
    EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), "Served area");

    StaffNames = oldStaff;
    AreaNames = oldAreas;
}

// The switch column shows, for every state, the picture drawn for it, also
// when the model hands it out again.
TEST(OptimizeOrdersModel, TheSwitchColumnShowsThePictureOfItsState)
{
    TABook orders;
    orders.Add(Order(11, "NQO-11", "Ordered", 1, 0));
    TKT_OptimizeOrdersModel model;
    model.SetOrders(&orders);
    struct Case
    {
        bool on;
        std::int32_t code;
        int picture;
    };
    const Case cases[] = {
        {true, 0, 1}, {false, 0, 0}, {true, -2, 3}, {false, -2, 2}, {true, -1, 1}};
    for (int round = 0; round < 2; ++round)
        for (const Case &c : cases) {
            model.SetSwitch(0, c.on);
            model.SetCode(0, c.code);
            const QPixmap shown =
                model.data(model.index(0, 0), Qt::DecorationRole).value<QPixmap>();
            EXPECT_EQ(shown.toImage(), TKT_OptimizeOrdersModel::SwitchPicture(c.picture).toImage())
                << c.on << " " << c.code << " round " << round;
        }
}

// Each request of a run lists the rows that take part from the current one
// on; the list read in one pass holds exactly the rows the row-by-row rule
// admits, whatever makes a row drop out (no id, a code below 0, its switch).
TEST(OptimizeOrdersModel, TheEligibleRowsAreThoseTheRuleAdmitsRowByRow)
{
    TABook orders;
    for (int i = 0; i < 8; ++i)
        orders.Add(Order(i == 3 ? 0 : 100 + i, "NQO", "Ordered", 1, 0));
    TKT_OptimizeOrdersModel model;
    EXPECT_TRUE(model.EligibleRows(0).empty()) << "no orders";
    model.SetOrders(&orders);
    model.SetSwitch(1, false);
    model.SetCode(5, RowCannotTakePart);
    model.SetCode(6, RowDone); // done rows still count from where they stand
    const auto rowByRow = [&](int first) {
        std::vector<int> rows;
        for (int row = first; row < model.rowCount(); ++row)
            if (model.IsRowEligible(row))
                rows.push_back(row);
        return rows;
    };
    EXPECT_EQ(model.EligibleRows(0), (std::vector<int>{0, 2, 4, 6, 7}));
    for (const int first : {-1, 0, 2, 3, 7, 8, 20}) {
        SCOPED_TRACE(first);
        EXPECT_EQ(model.EligibleRows(first), rowByRow(std::max(first, 0)));
    }
    model.SetSwitch(1, true);
    model.SetCode(7, RowNoResult);
    EXPECT_EQ(model.EligibleRows(1), rowByRow(1));
    // An order whose id changes counts anew once the model is told of it.
    orders[2]->SetValue(1, 0);
    orders[3]->SetValue(1, 103);
    model.FillRows(2, 3);
    model.UpdateEligibility(3, 4, OptimizeOptions());
    EXPECT_FALSE(model.IsRowEligible(2));
    EXPECT_TRUE(model.IsRowEligible(3));
    EXPECT_EQ(model.EligibleRows(0), rowByRow(0));
    EXPECT_EQ(model.EligibleRows(0), (std::vector<int>{0, 1, 3, 4, 6}));
}

// A run changes rows faster than a screen shows them: the view hears of the
// changes at most once a frame, while the model's data is current at once. A
// few changed rows come cell by cell (a view then repaints only what it
// shows of them), many as one range.
TEST(OptimizeOrdersModel, TheViewHearsOfChangesOnceAFrame)
{
    TABook orders;
    for (int i = 0; i < 20; ++i)
        orders.Add(Order(100 + i, "NQO", "Ordered", 1, 0));
    TKT_OptimizeOrdersModel model;
    model.SetOrders(&orders);
    std::vector<std::pair<QModelIndex, QModelIndex>> told;
    QObject::connect(
        &model, &QAbstractItemModel::dataChanged,
        [&](const QModelIndex &from, const QModelIndex &to) { told.emplace_back(from, to); });
    const auto nextFrame = [&] {
        QElapsedTimer timer;
        timer.start();
        while (told.empty() && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };

    model.SetState(3, RowRequestSent, "Analysis...");
    model.SetState(3, RowDone, "Processed");
    model.FillRows(3, 4);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "Processed");
    EXPECT_TRUE(told.empty()) << "not before the frame";
    nextFrame();
    ASSERT_EQ(told.size(), static_cast<std::size_t>(TKT_OptimizeOrdersModel::ColumnCount));
    for (int column = 0; column < TKT_OptimizeOrdersModel::ColumnCount; ++column) {
        EXPECT_EQ(told[column].first, model.index(3, column));
        EXPECT_EQ(told[column].second, model.index(3, column));
    }

    told.clear();
    model.UpdateEligibility(0, 20, OptimizeOptions());
    EXPECT_TRUE(told.empty());
    nextFrame();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, model.index(0, 0));
    EXPECT_EQ(told[0].second, model.index(19, TKT_OptimizeOrdersModel::ColumnCount - 1));

    // A fill of some columns announces those cells alone: a run's result
    // leaves the order's number as it was.
    told.clear();
    model.FillRows(4, 5, TKT_OptimizeOrdersModel::StatusColumn,
                   TKT_OptimizeOrdersModel::AreaColumn);
    nextFrame();
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told.front().first, model.index(4, TKT_OptimizeOrdersModel::StatusColumn));
    EXPECT_EQ(told.back().second, model.index(4, TKT_OptimizeOrdersModel::AreaColumn));

    // A reset drops what was waiting: the view repaints every row anyway.
    told.clear();
    model.SetState(5, RowDone, "Processed");
    model.SetOrders(&orders);
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 4 * TKT_OptimizeOrdersModel::FrameMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_TRUE(told.empty());
}

// The changes go out when the event loop is about to wait, once a frame has
// passed since the view last heard of any; sooner they wait.
TEST(OptimizeOrdersModel, TheViewHearsOfChangesWhenTheLoopWaitsOnceAFrameHasPassed)
{
    TABook orders;
    for (int i = 0; i < 4; ++i)
        orders.Add(Order(100 + i, "NQO", "Ordered", 1, 0));
    TKT_OptimizeOrdersModel model;
    model.SetOrders(&orders);
    std::vector<QModelIndex> told;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &) { told.push_back(from); });
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_TRUE(dispatcher);
    const auto loopWaits = [&] { emit dispatcher->aboutToBlock(); };

    loopWaits();
    EXPECT_TRUE(told.empty()) << "nothing changed";
    model.SetCode(1, RowDone);
    loopWaits();
    ASSERT_EQ(told.size(), 2u); // the switch and the state of row 1
    EXPECT_EQ(told[0], model.index(1, TKT_OptimizeOrdersModel::SwitchColumn));

    QElapsedTimer frame;
    frame.start();
    model.SetCode(2, RowDone);
    loopWaits();
    if (frame.elapsed() < TKT_OptimizeOrdersModel::FrameMs) {
        EXPECT_EQ(told.size(), 2u) << "not twice in a frame";
    }
    while (frame.elapsed() <= TKT_OptimizeOrdersModel::FrameMs)
        QThread::msleep(2);
    loopWaits();
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[2], model.index(2, TKT_OptimizeOrdersModel::SwitchColumn));
}
