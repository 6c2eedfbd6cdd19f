/*
 * Tests the item normalising code: number text in three forms with a given decimal separator,
 * clamping of each item's fields with its derived extension, the order of fields after
 * normalising, and the save check over a whole package. The helpers build an item from name/value
 * pairs and read its fields back in stored order. Each test owns the items it makes, either
 * through a unique_ptr or by handing them to a package with Add.
 */
#include "tessaly/model/items_normalize.h"

#include "tessaly/common/number_text.h"

#include <gtest/gtest.h>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Allocates the item on the heap and adds the fields in the given order; the caller wraps it in a
// unique_ptr or passes it to a package's Add.
TNUQ_Item *MakeItem(const Fields &fields)
{
    auto *item = new TNUQ_Item;
    for (const auto &[name, value] : fields)
        item->AddField(name, value);
    return item;
}

// Lists every field as a name/value pair in stored order, so a comparison checks the order as well
// as the values.
Fields Content(const TNUQ_Item &item)
{
    Fields out;
    for (int f = 0; f < item.Count(); ++f)
        out.emplace_back(item[f]->name, item[f]->value);
    return out;
}

std::string Value(const TNUQ_Item &item, const char *name)
{
    const TNUQ_ItemField *field = item.FindField(name);
    return field ? field->value : "<none>";
}

} // namespace

TEST(ItemsNormalize, FormatsTheThreeFormsWithTheGivenSeparator)
{
    // TwoDecimals always writes two digits, while UpToTwoDecimals drops trailing zeros (12.5,
    // 100). UpToEightDecimals rounds to eight digits and drops zeros, so 1e-9 gives "0". A
    // negative value that rounds to zero, infinity and NaN all come out as zero with no sign.
    // 2.675 is a double literal, so its stored value lies just under half way and rounds down.
    const struct
    {
        long double value;
        ItemNumberFormat format;
        const char *text;
    } cases[] = {
        {0, ItemNumberFormat::TwoDecimals, "0.00"},
        {33.75L, ItemNumberFormat::TwoDecimals, "33.75"},
        {1234567.891L, ItemNumberFormat::TwoDecimals, "1234567.89"},
        {100, ItemNumberFormat::UpToTwoDecimals, "100"},
        {12.5, ItemNumberFormat::UpToTwoDecimals, "12.5"},
        {12.345678, ItemNumberFormat::UpToTwoDecimals, "12.35"},
        {0.000000001L, ItemNumberFormat::UpToEightDecimals, "0"},
        {2.123456789L, ItemNumberFormat::UpToEightDecimals, "2.12345679"},
        {-0.001L, ItemNumberFormat::TwoDecimals, "0.00"},
        // A value half way between two written ones goes up, as money is
        // rounded (not to the even last digit).
        {2.125L, ItemNumberFormat::TwoDecimals, "2.13"},
        {0.375L, ItemNumberFormat::TwoDecimals, "0.38"},
        {12.125L, ItemNumberFormat::UpToTwoDecimals, "12.13"},
        {0.001953125L, ItemNumberFormat::UpToEightDecimals, "0.00195313"},
        // Just below half way stays down.
        {2.675, ItemNumberFormat::TwoDecimals, "2.67"},
        {std::numeric_limits<long double>::infinity(), ItemNumberFormat::TwoDecimals, "0.00"},
        {std::numeric_limits<long double>::quiet_NaN(), ItemNumberFormat::UpToTwoDecimals, "0"},
    };
    for (const auto &c : cases) {
        // Labels any failure with the expected text, since the loop checks many cases in one test.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatItemNumber(c.value, c.format, "."), c.text);
    }
    // The separator argument replaces the point, and reading "33,75" back to 33.75 shows
    // AStrToDouble takes a comma as well.
    EXPECT_EQ(FormatItemNumber(33.75L, ItemNumberFormat::TwoDecimals, ","), "33,75");
    // What a comma locale writes reads back as the same number.
    EXPECT_DOUBLE_EQ(AStrToDouble(FormatItemNumber(33.75L, ItemNumberFormat::TwoDecimals, ",")),
                     33.75);
}

TEST(ItemsNormalize, ClampsAndWorksOutTheExtension)
{
    // Each case gives the starting fields and the text expected afterwards in five fields; a field
    // not given is created with a zero value. The extension is price times ordered, less the
    // discount percent: 12.5 × 3 = 37.5, then 10% off gives 33.75. A discount of 150 clamps to 100
    // and gives 0.00; -5 clamps to 0 and gives 10.00. Cost -4 becomes 0.00, 9.999 rounds to 10.00
    // and never enters the extension (2 × 0.5 = 1.00). 4.25 × 0.5 = 2.125 rounds up to 2.13. "abc"
    // and -1 both become 0.
    const struct
    {
        const char *name;
        Fields given;
        const char *discount, *cost, *ordered, *shipped, *extension;
    } cases[] = {
        {"discount above 100",
         {{"item_disc", "150"}, {"item_price", "10"}, {"items_qord", "1"}},
         "100",
         "0.00",
         "1",
         "0",
         "0.00"},
        {"negative discount",
         {{"item_disc", "-5"}, {"item_price", "10"}, {"items_qord", "1"}},
         "0",
         "0.00",
         "1",
         "0",
         "10.00"},
        {"price, discount and quantity",
         {{"item_price", "12.5"}, {"item_disc", "10"}, {"items_qord", "3"}, {"item_cost", "-4"}},
         "10",
         "0.00",
         "3",
         "0",
         "33.75"},
        {"comma numbers",
         {{"item_price", "12,5"}, {"item_disc", "10"}, {"items_qord", "3"}},
         "10",
         "0.00",
         "3",
         "0",
         "33.75"},
        {"shipped beyond ordered stays",
         {{"items_qord", "3"}, {"items_qship", "5"}},
         "0",
         "0.00",
         "3",
         "5",
         "0.00"},
        {"cost does not enter",
         {{"item_cost", "9.999"}, {"item_price", "2"}, {"items_qord", "0.5"}},
         "0",
         "10.00",
         "0.5",
         "0",
         "1.00"},
        {"extension half way between cents",
         {{"item_price", "4.25"}, {"items_qord", "0.5"}},
         "0",
         "0.00",
         "0.5",
         "0",
         "2.13"},
        {"not numbers",
         {{"item_price", "abc"}, {"items_qord", "-1"}},
         "0",
         "0.00",
         "0",
         "0",
         "0.00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TNUQ_Item> item(MakeItem(c.given));
        // NormalizeItem reports true for any item it is given; only a null item gives false.
        ASSERT_TRUE(NormalizeItem(item.get(), "."));
        EXPECT_EQ(Value(*item, "item_disc"), c.discount);
        EXPECT_EQ(Value(*item, "item_cost"), c.cost);
        EXPECT_EQ(Value(*item, "items_qord"), c.ordered);
        EXPECT_EQ(Value(*item, "items_qship"), c.shipped);
        EXPECT_EQ(Value(*item, "items_ext"), c.extension);
    }
    EXPECT_FALSE(NormalizeItem(nullptr, "."));
}

TEST(ItemsNormalize, PutsTheNineFirstAndKeepsTheRestInOrder)
{
    // ITEM_NAME is upper case and item_id is not a number, so the results show that names match
    // without regard to case and what a non-number becomes.
    std::unique_ptr<TNUQ_Item> item(MakeItem({{"colour", "red"},
                                              {"ITEM_NAME", "Washer"},
                                              {"item_id", "12abc"},
                                              {"note", "x"},
                                              {"item_no", "NQI-1"}}));
    ASSERT_TRUE(NormalizeItem(item.get(), ","));
    // The nine known fields move to the front in fixed order and keep their stored names, as
    // ITEM_NAME shows. Missing ones are created, empty or zero, with the "," separator. The
    // foreign fields follow in their first order, item_id among them; "12abc" becomes "0".
    EXPECT_EQ(Content(*item), (Fields{{"item_no", "NQI-1"},
                                      {"ITEM_NAME", "Washer"},
                                      {"item_dsc", ""},
                                      {"item_cost", "0,00"},
                                      {"item_price", "0,00"},
                                      {"item_disc", "0"},
                                      {"items_qord", "0"},
                                      {"items_qship", "0"},
                                      {"items_ext", "0,00"},
                                      {"colour", "red"},
                                      {"item_id", "0"},
                                      {"note", "x"}}));

    // A missing item_id is appended before the nine move: after foreign fields.
    std::unique_ptr<TNUQ_Item> other(MakeItem({{"extra", "1"}, {"item_id", " 42 "}}));
    ASSERT_TRUE(NormalizeItem(other.get(), "."));
    // Index 9 is the first place after the nine known fields, so "extra" comes right after them
    // and item_id stays behind it, with its spaces trimmed to "42".
    EXPECT_EQ(other->Item(9)->name, "extra");
    EXPECT_EQ(Value(*other, "item_id"), "42");
    std::unique_ptr<TNUQ_Item> bare(MakeItem({{"extra", "1"}}));
    ASSERT_TRUE(NormalizeItem(bare.get(), "."));
    EXPECT_EQ(bare->Item(9)->name, "extra");
    // A missing item_id is created with "0" after the foreign field, at index 10.
    EXPECT_EQ(bare->Item(10)->name, "item_id");
    EXPECT_EQ(bare->Item(10)->value, "0");
    // Normalising again changes nothing.
    const Fields once = Content(*item);
    // The same "," separator is used again; with another one the numbers would be written anew and
    // the content would differ.
    NormalizeItem(item.get(), ",");
    EXPECT_EQ(Content(*item), once);
}

TEST(ItemsNormalize, SaveCheckDropsUnchosenItemsAndCounts)
{
    const struct
    {
        const char *name;
        std::vector<Fields> items;
        int kept, shipped, belowCost;
        bool allShipped;
    } cases[] = {
        {"all shipped",
         {{{"item_no", "A"}, {"items_qord", "2"}, {"items_qship", "2"}},
          {{"item_no", "B"}, {"items_qord", "3"}, {"items_qship", "5"}}},
         2,
         2,
         0,
         true},
        {"ordered 0 never below cost",
         {{{"item_no", "A"}, {"items_qord", "0"}, {"item_cost", "5"}, {"item_price", "1"}}},
         1,
         0,
         0,
         false},
        {"below cost after discount",
         {{{"item_no", "A"},
           {"items_qord", "1"},
           {"item_cost", "9"},
           {"item_price", "10"},
           {"item_disc", "20"}},
          {{"item_no", "B"},
           {"items_qord", "1"},
           {"item_cost", "8"},
           {"item_price", "10"},
           {"item_disc", "20"}}},
         2,
         0,
         1,
         false},
        {"shipped item is never compared with its cost",
         {{{"item_no", "A"}, {"items_qord", "1"}, {"items_qship", "1"}, {"item_cost", "9"}}},
         1,
         1,
         0,
         true},
        {"empty package", {}, 0, 0, 0, true},
        {"only unchosen items",
         {{{"item_no", "Empty"}}, {{"item_name", "no number"}}, {{"item_no", ""}}},
         0,
         0,
         0,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TNUQ_Items package;
        for (const Fields &f : c.items)
            package.Add(MakeItem(f));
        // PrepareItemsForSave removes the unchosen items from the package itself and returns the
        // counts over those that stay.
        const ItemsSaveCheck check = PrepareItemsForSave(package);
        EXPECT_EQ(package.Count(), c.kept);
        EXPECT_EQ(check.Items, c.kept);
        EXPECT_EQ(check.Shipped, c.shipped);
        EXPECT_EQ(check.BelowCost, c.belowCost);
        EXPECT_EQ(check.AllShipped(), c.allShipped);
    }
}
