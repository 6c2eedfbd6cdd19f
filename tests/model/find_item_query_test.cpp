/*
 * These tests check how TKT_FindItem::BuildQuery turns the typed Expression, the Options bits and
 * the Fields list into a select on TableName, comparing the text byte for byte. Without
 * CaseSensitive, each word is searched in four spellings: as typed, lower case, first letter
 * capital, and upper case. Blanks, commas, plus signs and both kinds of quote separate words.
 * ExactPhrase instead joins the words into one `%`-wrapped pattern and stores that pattern back
 * into Expression. Field names that are not plain identifiers are double-quoted, with inner quotes
 * doubled. When nothing is left to search, BuildQuery returns false and empties its output.
 */
#include "tessaly/model/find_item.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    QString text;
    std::uint8_t options;
    QStringList fields;
    // An empty want means BuildQuery must return false and leave the output empty.
    std::string want; // empty: no command
    QString stored;   // the expression afterwards
};

// Terms builds the expected OR chain; for example, Terms("name", {"%;%"}) gives "name like '%;%'".
std::string Terms(const std::string &field, const std::vector<std::string> &patterns)
{
    std::string out;
    for (const std::string &p : patterns)
        out += (out.empty() ? "" : " or ") + field + " like '" + p + "'";
    return out;
}

TEST(FindItemQuery, CommandsToTheByte)
{
    const std::uint8_t exact = TKT_FindItem::ExactPhrase;
    const std::uint8_t sens = TKT_FindItem::CaseSensitive;
    // For "the example", "Smith" on two fields gives four patterns per field, with company's
    // patterns before name's. For "blank text", the two blanks are trimmed, so the stored
    // Expression ends up empty. In "exact phrase", "John  Smith" becomes "%John%%Smith%", and the
    // capitalized spelling of that pattern is "%John%%smith%".
    const Case cases[] = {
        {"the example",
         "Smith",
         0,
         {"company", "name"},
         "select company,name from disp_cust where ( company like '%Smith%' or company like "
         "'%smith%' or company like '%Smith%' or company like '%SMITH%' or name like '%Smith%' or "
         "name like '%smith%' or name like '%Smith%' or name like '%SMITH%' )",
         "Smith"},
        {"separators only", ", +", 0, {"name"}, "", ", +"},
        // A phrase of nothing but wildcards would find every record.
        {"separators only, exact phrase", ", +", exact, {"name"}, "", ", +"},
        {"a semicolon is searched",
         ";",
         0,
         {"name"},
         "select name from disp_cust where ( " + Terms("name", {"%;%", "%;%", "%;%", "%;%"}) + " )",
         ";"},
        {"quotes separate words",
         "o'Brien",
         sens,
         {"name"},
         "select name from disp_cust where ( name like '%o%' or name like '%Brien%' )",
         "o'Brien"},
        {"no quote reaches the command",
         "\"x'",
         sens,
         {"name"},
         "select name from disp_cust where ( name like '%x%' )",
         "\"x'"},
        {"leading separator",
         ",Smith",
         sens,
         {"name"},
         "select name from disp_cust where ( name like '%Smith%' )",
         ",Smith"},
        {"exact phrase",
         "John  Smith",
         exact,
         {"name"},
         "select name from disp_cust where ( " +
             Terms("name", {"%John%%Smith%", "%john%%smith%", "%John%%smith%", "%JOHN%%SMITH%"}) +
             " )",
         "%John%%Smith%"},
        {"case sensitive words",
         "Smith Jones",
         sens,
         {"name"},
         "select name from disp_cust where ( name like '%Smith%' or name like '%Jones%' )",
         "Smith Jones"},
        {"wildcards stay",
         "a_b%",
         sens,
         {"name"},
         "select name from disp_cust where ( name like '%a_b%%' )",
         "a_b%"},
        {"odd field names quoted",
         "x",
         sens,
         {"my field", "a\"b", "x)or(1=1", "", "ok_1"},
         "select \"my field\",\"a\"\"b\",\"x)or(1=1\",\"\",ok_1 from disp_cust where ( "
         "\"my field\" like '%x%' or \"a\"\"b\" like '%x%' or \"x)or(1=1\" like '%x%' or \"\" "
         "like '%x%' or ok_1 like '%x%' )",
         "x"},
        {"characters, not bytes",
         QStringLiteral("émile"),
         0,
         {"name"},
         "select name from disp_cust where ( " +
             Terms("name", {"%émile%", "%émile%", "%Émile%", "%ÉMILE%"}) + " )",
         QStringLiteral("émile")},
        {"no fields", "Smith", 0, {}, "", "Smith"},
        {"blank text", "  ", 0, {"name"}, "", ""},
    };
    for (const Case &c : cases) {
        TKT_FindItem item;
        item.TableName = "disp_cust";
        item.Expression = c.text;
        item.Options = c.options;
        item.Fields = c.fields;
        // Starting from "stale" shows that BuildQuery clears its output even when it builds
        // nothing.
        std::string out = "stale";
        EXPECT_EQ(item.BuildQuery(out), !c.want.empty()) << c.name;
        EXPECT_EQ(out, c.want) << c.name;
        EXPECT_EQ(item.Expression, c.stored) << c.name;
    }
}

// Without a TableName no command is built, even though a phrase and a field are set.
TEST(FindItemQuery, NoTableNoCommand)
{
    TKT_FindItem item;
    item.Expression = "Smith";
    item.Fields = {"name"};
    std::string out;
    EXPECT_FALSE(item.BuildQuery(out));
    EXPECT_TRUE(out.empty());
}

} // namespace
