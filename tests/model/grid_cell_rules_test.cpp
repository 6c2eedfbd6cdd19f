/*
 * Tests NUQ_GridCellLook, which turns one grid cell's input into a TGridCellLook naming the fill,
 * pen, icon, text and status swatch to draw. The input carries the grid kind, the field, the
 * record, the selection, the focus and the cell width. Field names match the record's keys
 * whatever their case, as "GRID_FLAG" and "Status" show. SetUp loads the status colours and puts
 * one staff name and two area names in the dictionaries; TearDown clears them again.
 */
#include "tessaly/model/grid_cell_rules.h"

#include "tessaly/cache/dictionaries.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"

#include "support/map_record.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Look = TGridCellLook;

class GridCellRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NUQ_InitStatusColors();
        NUQ_ClearDictionaries();
        StaffNames->Add("Ann Smith", 7);
        AreaNames->Add("Downtown", 3);
        // -98 is given a name so the area tests can show that this negative id is looked up in the
        // dictionary, unlike -1, -99 or -150.
        AreaNames->Add("Uptown", -98);
    }
    void TearDown() override { NUQ_ClearDictionaries(); }

    static Look LookOf(TGridKind grid, const char *field, const MapRecord &record,
                       bool selected = false, bool focused = false, int width = 100)
    {
        TGridCellInput input;
        input.Grid = grid;
        input.Field = field;
        input.Record = &record;
        input.Selected = selected;
        input.Focused = focused;
        input.CellWidth = width;
        return NUQ_GridCellLook(input);
    }
};

TEST_F(GridCellRules, SelectionColoursFollowTheFocusButTheEditMarkIsAlwaysButtonFace)
{
    const MapRecord record{{"str_no", QByteArray("A-1")}, {"grid_flag", 1}};
    EXPECT_EQ(LookOf(TGridKind::Orders, "str_no", record).Background, Look::Fill::Grid);
    const Look focused = LookOf(TGridKind::Orders, "str_no", record, true, true);
    EXPECT_EQ(focused.Background, Look::Fill::Highlight);
    EXPECT_EQ(focused.Font, Look::Pen::HighlightText);
    const Look unfocused = LookOf(TGridKind::Orders, "str_no", record, true, false);
    EXPECT_EQ(unfocused.Background, Look::Fill::ButtonFace);
    EXPECT_EQ(unfocused.Font, Look::Pen::ButtonText);
    EXPECT_EQ(LookOf(TGridKind::Orders, "grid_flag", record, true, true).Background,
              Look::Fill::ButtonFace);
}

TEST_F(GridCellRules, EditMarkForFlagsBelowFiveButNotZero)
{
    // Flags 1, 4 and -1 get the mark, image 5 of the cursors drawn at the right; 0 and 5 get none.
    const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {5, false}, {-1, true}, {4, true}};
    for (const auto &[flag, marked] : cases) {
        const Look look = LookOf(TGridKind::Orders, "GRID_FLAG", MapRecord{{"grid_flag", flag}});
        EXPECT_EQ(look.IconList == Look::Icons::Cursors, marked) << flag;
        if (marked) {
            EXPECT_EQ(look.IconIndex, 5);
            EXPECT_TRUE(look.IconAtRight);
        }
    }
}

TEST_F(GridCellRules, OverdueDaysAndTheirColours)
{
    struct Case
    {
        int days;
        const char *status;
        const char *text;
        std::uint32_t colour; // 0: the grid's own font
    };
    // In these cases only Ordered records show their days. 10 and 3 days get custom colours
    // 0xFF0000 and 0xFF00FF; 2 and 1 use the grid's font, with "day" singular for 1. Zero days,
    // negative days, Completed and Deleted show nothing.
    const Case cases[] = {
        {10, "Ordered", "10 days", 0xFF0000},
        {3, "Ordered", "3 days", 0xFF00FF},
        {2, "Ordered", "2 days", 0},
        {1, "Ordered", "1 day", 0},
        {0, "Ordered", "", 0},
        {-4, "Hold", "", 0},
        {10, "Completed", "", 0},
        {10, "Deleted", "", 0},
    };
    for (const Case &c : cases) {
        const MapRecord record{{"over_d_ex", c.days}, {"status", QByteArray(c.status)}};
        const Look look = LookOf(TGridKind::Orders, "over_d_ex", record);
        EXPECT_EQ(look.Text, QString::fromLatin1(c.text)) << c.days << c.status;
        if (c.colour) {
            EXPECT_EQ(look.Font, Look::Pen::Custom);
            EXPECT_EQ(look.FontColour, c.colour);
        } else {
            EXPECT_EQ(look.Font, Look::Pen::Grid) << c.days;
        }
        // A selected record keeps the selection's font.
        EXPECT_EQ(LookOf(TGridKind::Orders, "over_d_ex", record, true, true).Font,
                  Look::Pen::HighlightText);
    }
}

TEST_F(GridCellRules, StatusSwatchAndUnknownStatus)
{
    // "hold" matches the Hold colour regardless of case and keeps its stored spelling; the text
    // starts at 20 pixels, past the 18-pixel swatch.
    const Look known =
        LookOf(TGridKind::Orders, "Status", MapRecord{{"status", QByteArray("hold")}});
    EXPECT_EQ(known.Text, QStringLiteral("hold"));
    EXPECT_EQ(known.TextLeft, 20);
    EXPECT_TRUE(known.HasSwatch);
    EXPECT_EQ(known.Swatch, 0x8080FFu); // 0x00FF8080 as red, green, blue
    EXPECT_EQ(known.SwatchWidth, 18);
    // A status with no colour reads "Unknown" with the 0xE0E0E0 swatch.
    const Look other =
        LookOf(TGridKind::Orders, "status", MapRecord{{"status", QByteArray("Lost")}});
    EXPECT_EQ(other.Text, QStringLiteral("Unknown"));
    EXPECT_EQ(other.Swatch, 0xE0E0E0u);
    // In a 15-pixel cell the swatch shrinks to the cell's width and no text is drawn.
    const Look narrow = LookOf(TGridKind::Orders, "status",
                               MapRecord{{"status", QByteArray("Hold")}}, false, false, 15);
    EXPECT_TRUE(narrow.Text.isEmpty());
    EXPECT_EQ(narrow.SwatchWidth, 15);
}

TEST_F(GridCellRules, TypeIconOnlyInThePersonnelGrid)
{
    const MapRecord delivery{{"xtype", QByteArray("Delivery")}};
    // In the Staff grid the type becomes an icon from the small images, 39 for Delivery and 38 for
    // Sales, with the text moved to 20 pixels; the Orders grid shows the plain text at 2.
    const Look staff = LookOf(TGridKind::Staff, "xtype", delivery);
    EXPECT_EQ(staff.IconList, Look::Icons::SmallImages);
    EXPECT_EQ(staff.IconIndex, 39);
    EXPECT_EQ(staff.TextLeft, 20);
    EXPECT_EQ(
        LookOf(TGridKind::Staff, "xtype", MapRecord{{"xtype", QByteArray("Sales")}}).IconIndex, 38);
    const Look orders = LookOf(TGridKind::Orders, "xtype", delivery);
    EXPECT_EQ(orders.IconList, Look::Icons::None);
    EXPECT_EQ(orders.Text, QStringLiteral("Delivery"));
    EXPECT_EQ(orders.TextLeft, 2);
}

TEST_F(GridCellRules, NamesOfIdsAndTheirGaps)
{
    EXPECT_EQ(LookOf(TGridKind::Orders, "staff_id", MapRecord{{"staff_id", 7}}).Text,
              QStringLiteral("Ann Smith"));
    // Id 0 shows nothing, while an id missing from the dictionary reads "Unknown" in 0x0000FF.
    EXPECT_TRUE(LookOf(TGridKind::Orders, "staff_id", MapRecord{{"staff_id", 0}}).Text.isEmpty());
    const Look missing = LookOf(TGridKind::Orders, "staff_id", MapRecord{{"staff_id", 8}});
    EXPECT_EQ(missing.Text, QStringLiteral("Unknown"));
    EXPECT_EQ(missing.FontColour, 0x0000FFu);
}

TEST_F(GridCellRules, WorkTimeIsNormalisedToQuarters)
{
    // Values under 15 or over 300 minutes show as one hour; the rest are cut down to whole
    // quarters, so 100 minutes read 01:30.
    const std::pair<int, const char *> cases[] = {{0, "01:00"},   {14, "01:00"},  {15, "00:15"},
                                                  {100, "01:30"}, {300, "05:00"}, {301, "01:00"}};
    for (const auto &[minutes, text] : cases)
        EXPECT_EQ(LookOf(TGridKind::Orders, "timetowork", MapRecord{{"timetowork", minutes}}).Text,
                  QString::fromLatin1(text))
            << minutes;
}

TEST_F(GridCellRules, ServedAreaStates)
{
    struct Case
    {
        TGridKind grid;
        MapRecord record;
        const char *text;
        std::uint32_t colour;
    };
    // -1 reads "Not found" when the record has no position and "Not served" when it has one; the
    // Staff grid judges this by homelat, not by longitude. -99 and -150 read "Search process...",
    // -98 and 3 show their names, and 4 and 0 read "Unknown" in 0x0000FF.
    const Case cases[] = {
        {TGridKind::Orders, {{"area_id", -1}, {"longitude", 0.0}}, "Not found", 0xFF0000},
        {TGridKind::Orders, {{"area_id", -1}, {"longitude", -90.5}}, "Not served", 0x0000FF},
        {TGridKind::Staff,
         {{"area_id", -1}, {"homelat", 40.0}, {"longitude", 0.0}},
         "Not served",
         0x0000FF},
        {TGridKind::Staff, {{"area_id", -1}, {"longitude", 1.0}}, "Not found", 0xFF0000},
        {TGridKind::Orders, {{"area_id", -99}}, "Search process...", 0x008080},
        {TGridKind::Orders, {{"area_id", -150}}, "Search process...", 0x008080},
        {TGridKind::Orders, {{"area_id", -98}}, "Uptown", 0},
        {TGridKind::Orders, {{"area_id", 3}}, "Downtown", 0},
        {TGridKind::Orders, {{"area_id", 4}}, "Unknown", 0x0000FF},
        // No area is looked up like any other id.
        {TGridKind::Orders, {{"area_id", 0}}, "Unknown", 0x0000FF},
    };
    for (const Case &c : cases) {
        const Look look = LookOf(c.grid, "area_id", c.record);
        EXPECT_EQ(look.Text, QString::fromLatin1(c.text)) << c.text;
        // Pens other than Custom count as colour 0 here.
        EXPECT_EQ(look.Font == Look::Pen::Custom ? look.FontColour : 0u, c.colour) << c.text;
    }
}

TEST_F(GridCellRules, PriceHasTwoDecimalsAndOtherFieldsTheirEditText)
{
    // item_price gets two decimals and item_cost keeps the shortest text, "2.5"; other text fields
    // show their bytes as text, non-ASCII letters included.
    EXPECT_EQ(LookOf(TGridKind::Items, "item_price", MapRecord{{"item_price", 7.0}}).Text,
              QStringLiteral("7.00"));
    EXPECT_EQ(LookOf(TGridKind::Items, "item_cost", MapRecord{{"item_cost", 2.5}}).Text,
              QStringLiteral("2.5"));
    EXPECT_EQ(LookOf(TGridKind::Orders, "city", MapRecord{{"city", QByteArray("Zürich")}}).Text,
              QStringLiteral("Zürich"));
}

} // namespace
