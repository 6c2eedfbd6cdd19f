/*
 * Checks the default column lists of the grids and the case-blind mapping between table names and
 * grid kinds. Column entries carry a field name, a title, a width and a count of drop-down rows.
 */
#include "tessaly/model/grid_columns.h"

#include <gtest/gtest.h>

namespace {

TEST(GridColumns, EditorRowsSkipTheComputedColumns)
{
    const auto &orders = NUQ_DefaultGridColumns(TGridKind::Orders);
    // The Orders list must hold exactly 31 columns, so adding or removing one shows here first.
    ASSERT_EQ(orders.size(), 31u);
    EXPECT_EQ(orders[0].Field, "grid_flag");
    EXPECT_EQ(orders[0].DropDownRows, 0);
    EXPECT_EQ(orders[1].DropDownRows, 1); // status
    EXPECT_EQ(orders[3].Field, "over_d_ex");
    EXPECT_EQ(orders[3].DropDownRows, 0);
    EXPECT_EQ(orders[4].DropDownRows, 3); // appointment follows xtype
    EXPECT_EQ(orders[10].Width, -1);      // add_date takes its field's width
    EXPECT_EQ(NUQ_DefaultGridColumns(TGridKind::Items).back().Title,
              QStringLiteral("Discount (%)"));
}

TEST(GridColumns, TablesAndGridsMatchWithoutRegardToCase)
{
    TGridKind kind = TGridKind::Orders;
    EXPECT_TRUE(NUQ_GridKindOfTable(QStringLiteral("DISP_STAFF"), &kind));
    EXPECT_EQ(kind, TGridKind::Staff);
    // disp_area has no grid kind, so the lookup reports false, and the test does not rely on what
    // it leaves in kind.
    EXPECT_FALSE(NUQ_GridKindOfTable(QStringLiteral("disp_area"), &kind));
    EXPECT_STREQ(NUQ_TableOfGridKind(TGridKind::Owners), "disp_owner");
}

} // namespace
