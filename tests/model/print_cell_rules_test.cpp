#include "tessaly/model/print_cell_rules.h"

#include "tessaly/cache/dictionaries.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"

#include "support/map_record.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Kind = TPrintCell::Kind;

class PrintCellRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NUQ_ClearDictionaries();
        StaffNames->Add("Ann Smith", 7);
        CustomerNames->Add("Acme", 9);
        OwnerNames->Add("Owner One", 4);
        AreaNames->Add("Downtown", 3);
    }
    void TearDown() override { NUQ_ClearDictionaries(); }
};

struct Case
{
    TGridKind Grid;
    const char *Field;
    MapRecord Record;
    Kind What;
    const char *Text;
};

TEST_F(PrintCellRules, PrintsTextsWithoutColourOrStatus)
{
    const Case cases[] = {
        // The edited mark for flags below 4, negative ones too; 4 prints
        // nothing although the screen marks it.
        {TGridKind::Orders, "grid_flag", {{"grid_flag", 1}}, Kind::Mark, ""},
        {TGridKind::Orders, "GRID_FLAG", {{"grid_flag", -3}}, Kind::Mark, ""},
        {TGridKind::Orders, "grid_flag", {{"grid_flag", 4}}, Kind::Text, ""},
        {TGridKind::Orders, "grid_flag", {{"grid_flag", 0}}, Kind::Text, ""},
        // Overdue days print whatever the status.
        {TGridKind::Orders,
         "over_d_ex",
         {{"over_d_ex", 5}, {"status", QByteArray("Completed")}},
         Kind::Text,
         "5 days"},
        {TGridKind::Orders, "over_d_ex", {{"over_d_ex", 1}}, Kind::Text, "1 day"},
        {TGridKind::Orders, "over_d_ex", {{"over_d_ex", 0}}, Kind::Text, ""},
        {TGridKind::Orders, "staff_id", {{"staff_id", 7}}, Kind::Text, "Ann Smith"},
        {TGridKind::Orders, "staff_id", {{"staff_id", 8}}, Kind::Text, "Unknown"},
        {TGridKind::Orders, "staff_id", {{"staff_id", 0}}, Kind::Text, ""},
        {TGridKind::Orders, "cust_id", {{"cust_id", 9}}, Kind::Text, "Acme"},
        {TGridKind::Owners, "own_id", {{"own_id", 4}}, Kind::Text, "Owner One"},
        {TGridKind::Orders, "timetowork", {{"timetowork", 10}}, Kind::Text, "01:00"},
        {TGridKind::Orders, "timetowork", {{"timetowork", 100}}, Kind::Text, "01:30"},
        {TGridKind::Orders,
         "area_id",
         {{"area_id", -1}, {"longitude", 1.5}},
         Kind::Text,
         "Not served"},
        {TGridKind::Orders,
         "area_id",
         {{"area_id", -1}, {"homelat", 1.5}},
         Kind::Text,
         "Not found"},
        {TGridKind::Staff,
         "area_id",
         {{"area_id", -1}, {"homelat", 1.5}},
         Kind::Text,
         "Not served"},
        {TGridKind::Orders, "area_id", {{"area_id", -150}}, Kind::Text, "Search process..."},
        {TGridKind::Orders, "area_id", {{"area_id", 3}}, Kind::Text, "Downtown"},
        {TGridKind::Orders, "area_id", {{"area_id", 5}}, Kind::Text, "Unknown"},
        // No area is no name either: unlike a person, 0 is looked up.
        {TGridKind::Orders, "area_id", {{"area_id", 0}}, Kind::Text, "Unknown"},
        // Columns the screen draws specially print their own text.
        {TGridKind::Orders, "status", {{"status", QByteArray("Hold")}}, Kind::Default, ""},
        {TGridKind::Staff, "xtype", {{"xtype", QByteArray("Sales")}}, Kind::Default, ""},
        {TGridKind::Items, "item_price", {{"item_price", 2.5}}, Kind::Default, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " -> " + c.Text);
        const TPrintCell cell = NUQ_PrintCell(c.Grid, c.Field, c.Record);
        EXPECT_EQ(cell.What, c.What);
        EXPECT_EQ(cell.Text, QString::fromUtf8(c.Text));
    }
}

TEST(PrintMarkBox, SitsAtTheRightEdgeInProportionAndCentred)
{
    QRect box;
    // A 16 x 16 mark in a cell 100 wide and 20 high (top 10): 16 x 16 at
    // the right, moved down by 2 to the cell's middle.
    ASSERT_TRUE(NUQ_PrintMarkBox(0, 10, 100, 30, QSize(16, 16), &box));
    EXPECT_EQ(box, QRect(84, 12, 16, 16));
    // A narrow cell keeps its left edge; the mark shrinks in proportion
    // (10 wide: 10 high, truncated from 10 x 16 / 16).
    ASSERT_TRUE(NUQ_PrintMarkBox(50, 0, 60, 20, QSize(16, 16), &box));
    EXPECT_EQ(box, QRect(50, 5, 10, 10));
    // Proportions of a wide picture: 8 x 4 in 3 units of width gives 1.
    ASSERT_TRUE(NUQ_PrintMarkBox(0, 0, 3, 10, QSize(8, 4), &box));
    EXPECT_EQ(box.width(), 3);
    EXPECT_EQ(box.height(), 1);
    // Two units or less: nothing.
    EXPECT_FALSE(NUQ_PrintMarkBox(0, 0, 2, 10, QSize(16, 16), &box));
    EXPECT_FALSE(NUQ_PrintMarkBox(5, 0, 4, 10, QSize(16, 16), &box));
}

} // namespace
