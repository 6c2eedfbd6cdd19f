// The address finder's result grid: its rows are as tall as a line of its
// text and a small margin, the rows listed by a search included.
#include "tessaly/views/find_address_form.h"

#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace {

TEST(FindAddressFormTest, ResultRowsAreOneTextLineHigh)
{
    TFindAddrForm form(nullptr, QString(), QPixmap());
    form.show();
    ASSERT_TRUE(test_support::WaitFor([&form] { return form.isVisible(); }, 2000));

    QTableWidget *grid = form.grResults;
    const int expected =
        std::max(grid->fontMetrics().boundingRect(QStringLiteral("8")).height() + 4, 18);
    ASSERT_GE(grid->rowCount(), 1);
    EXPECT_EQ(grid->rowHeight(0), expected);

    // Rows a search adds take the same height.
    grid->setRowCount(4);
    for (int row = 0; row < grid->rowCount(); ++row)
        EXPECT_EQ(grid->rowHeight(row), expected) << "row " << row;
}

} // namespace
