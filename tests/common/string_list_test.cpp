// The name and query list: searching by text without regard to case, and
// entries reached by index.
#include "tessaly/common/string_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Letter case is folded for accented letters too, so "CAFÉ ÜNTER" finds "Café Ünter". Accents are
// not removed, blanks are not trimmed and a prefix does not match. When several entries are equal,
// the first one wins.
TEST(AStringList, IndexOfIgnoresLetterCase)
{
    AStringList list;
    list.Add("select * from disp_order where status<>'Deleted'", 7);
    list.Add("Sales", 1);
    list.Add("SALES", 2);
    list.Add("Café Ünter", 3);
    // The empty entry can be found with an empty search text.
    list.Add("", 4);

    struct Case
    {
        std::string text;
        int index;
    };
    const Case cases[] = {
        {"Sales", 1},      {"sales", 1}, // the first of the entries that match
        {"SALES", 1},      {"SELECT * FROM DISP_ORDER WHERE STATUS<>'DELETED'", 0},
        {"café ünter", 3}, {"CAFÉ ÜNTER", 3},
        {"", 4},           {"Sale", -1},
        {"Sales ", -1},    {"Cafe Unter", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list.IndexOf(c.text), c.index) << c.text;
}

TEST(AStringList, EntriesByIndexAreRangeChecked)
{
    AStringList list;
    list.Add("query", 12);
    EXPECT_EQ(list.Strings(0), "query");
    EXPECT_EQ(list.Objects(0), 12);
    list.PutObject(0, 0);
    EXPECT_EQ(list.Objects(0), 0);
    // PutObject replaced 12 with 0, and IndexOfObject finds the entry by that stored number.
    EXPECT_EQ(list.IndexOfObject(0), 0);

    // On a one-entry list, -1 is below the range and 1 is one past the end; every accessor and
    // Delete must throw for both.
    for (int index : {-1, 1}) {
        EXPECT_THROW(list.Strings(index), std::out_of_range);
        EXPECT_THROW(list.Objects(index), std::out_of_range);
        EXPECT_THROW(list.PutObject(index, 1), std::out_of_range);
        EXPECT_THROW(list.Delete(index), std::out_of_range);
    }
    list.Delete(0);
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace
