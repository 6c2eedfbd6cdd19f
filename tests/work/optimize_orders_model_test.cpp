#include "tessaly/work/optimize_orders_model.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/date_time.h"
#include "tessaly/common/string_list.h"

#include <gtest/gtest.h>

#include <QBrush>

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
