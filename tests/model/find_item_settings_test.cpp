/*
 * These tests cover how TKT_FindItem writes its options, expression, page size, single field and
 * history into an ini file section and reads them back. The section name joins the prefix, the
 * table name and "_FITEM". A table named "DISP_CUST" reads the section that "disp_cust" wrote.
 * Loading is forgiving: a page size under 10 reads as 10, a missing key or section leaves the
 * item's own values, and the history stops at its first empty entry. Line breaks in stored text
 * come back as blanks. Without a table name, and on a file that cannot be written, the calls
 * return false.
 */
#include "tessaly/model/find_item.h"

#include "platform/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Prefix = QStringLiteral("FIND_IN_DISP_CUST");
const QString Section = QStringLiteral("FIND_IN_DISP_CUST_DISP_CUST_FITEM");

class FindItemSettings : public ::testing::Test
{
protected:
    // The fixture builds a new QTemporaryDir for each test, so every test starts with no settings
    // file.
    QString File() const { return dir.filePath("nuq_findfrm6.dat"); }
    QTemporaryDir dir;
};

TEST_F(FindItemSettings, SavedKeysReadBack)
{
    TKT_FindItem item;
    item.TableName = "disp_cust";
    item.Options = TKT_FindItem::CaseSensitive | TKT_FindItem::ExactPhrase;
    // History is newest first, so after "b" then "a" it reads {"a", "b"}.
    item.SetExpression("b");
    item.SetExpression("a");
    item.SetPageSize(50);
    item.Fields = {"company"};
    ASSERT_TRUE(item.SaveSettings(File(), Prefix));

    const platform::IniFile ini(File());
    // The keys are checked in the order they are written. One field saves Last_Field, and the two
    // history entries save History_0 and History_1.
    EXPECT_EQ(ini.ReadSection(Section),
              (QStringList{"Case_Sens", "All_Words", "Expression", "Page_Size", "Last_Field",
                           "History_0", "History_1"}));
    EXPECT_EQ(ini.ReadString(Section, "Case_Sens", ""), "1");

    TKT_FindItem loaded;
    loaded.TableName = "DISP_CUST";
    int changes = 0;
    loaded.OnChange = [&](TKT_FindItem &) { ++changes; };
    ASSERT_TRUE(loaded.LoadSettings(File(), Prefix));
    EXPECT_EQ(loaded.Options, item.Options);
    EXPECT_EQ(loaded.Expression, "a");
    EXPECT_EQ(loaded.PageSize, 50);
    EXPECT_EQ(loaded.Fields, QStringList{"company"});
    EXPECT_EQ(loaded.History, (QStringList{"a", "b"}));
    EXPECT_EQ(changes, 1); // the page size only

    // Two fields save no last field; a shorter history leaves no old entries.
    item.Fields = {"company", "name"};
    // Saving two fields and a one-entry history over the old file must remove Last_Field and
    // History_1, not keep them.
    item.History = {"c"};
    ASSERT_TRUE(item.SaveSettings(File(), Prefix));
    ASSERT_TRUE(loaded.LoadSettings(File(), Prefix));
    EXPECT_TRUE(loaded.Fields.isEmpty());
    EXPECT_EQ(loaded.History, QStringList{"c"});
}

TEST_F(FindItemSettings, ReadRules)
{
    {
        platform::IniFile ini(File());
        // A page size of 3 is stored to show the lower bound applied on load.
        ini.WriteString(Section, "Page_Size", "3");
        ini.WriteString(Section, "History_0", "x");
        // The empty History_1 ends the list, so History_2 is never read.
        ini.WriteString(Section, "History_1", "");
        ini.WriteString(Section, "History_2", "lost after the gap");
        ini.UpdateFile();
    }
    TKT_FindItem item;
    item.TableName = "disp_cust";
    item.Expression = "kept";
    ASSERT_TRUE(item.LoadSettings(File(), Prefix));
    EXPECT_EQ(item.PageSize, 10);
    // The file has no Expression key, so the value already in the item stays.
    EXPECT_EQ(item.Expression, "kept");
    EXPECT_EQ(item.History, QStringList{"x"});

    // A missing section leaves a new item as it is.
    TKT_FindItem fresh;
    fresh.TableName = "disp_staff";
    ASSERT_TRUE(fresh.LoadSettings(File(), "FIND_IN_DISP_STAFF"));
    EXPECT_EQ(fresh.PageSize, 100);
    EXPECT_EQ(fresh.Options, 0);
    EXPECT_TRUE(fresh.Expression.isEmpty());
    EXPECT_TRUE(fresh.History.isEmpty());

    TKT_FindItem nameless;
    EXPECT_FALSE(nameless.SaveSettings(File(), Prefix));
    EXPECT_FALSE(nameless.LoadSettings(File(), Prefix));
}

TEST_F(FindItemSettings, ALineBreakNeverLosesTheSection)
{
    TKT_FindItem item;
    item.TableName = "disp_cust";
    item.Expression = "one\ntwo";       // set directly, past SetExpression
    item.History = {"x\r\ny", "plain"}; // likewise
    ASSERT_TRUE(item.SaveSettings(File(), Prefix));
    TKT_FindItem loaded;
    loaded.TableName = "disp_cust";
    ASSERT_TRUE(loaded.LoadSettings(File(), Prefix));
    // "\n" comes back as one blank and "\r\n" as two, so each break character becomes one blank.
    EXPECT_EQ(loaded.Expression, "one two");
    EXPECT_EQ(loaded.History, (QStringList{"x  y", "plain"}));
}

TEST_F(FindItemSettings, AnUnwritableFileGivesFalse)
{
    TKT_FindItem item;
    item.TableName = "disp_cust";
    // The directory does not exist, so the write fails and SaveSettings reports it.
    EXPECT_FALSE(item.SaveSettings(dir.filePath("missing/dir/nuq_findfrm6.dat"), Prefix));
}

} // namespace
