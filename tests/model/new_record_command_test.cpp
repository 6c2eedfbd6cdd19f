/*
 * Tests the commands that create new records: the key prefix of each table, the exact INSERTNEXT
 * text, the temporary str_id, and the messages of the area check. Table names match without regard
 * to case, so DISP_CUST and Disp_Item still find their tables. A table with no new-record form,
 * such as disp_area, gets an empty prefix and an empty command.
 */
#include "tessaly/model/new_record_command.h"

#include <gtest/gtest.h>

TEST(NewRecordCommand, CommandsToTheByte)
{
    // A str_id in the form TemporaryStrId builds; InsertNextCommand puts it into the text as
    // given.
    const std::string s = "NQX::26:12:13:09:30::7::415";
    const struct
    {
        const char *table;
        const char *prefix;
        std::string command;
    } cases[] = {
        {"disp_order", "NQO",
         "INSERTNEXT order_id INTO disp_order SET ( str_id='" + s +
             "',status='Ordered', country='USA',block_user='7', xtype='Sales', "
             "add_date='2026-12-13') RETURN (order_id,str_id,status,xtype,country,add_date,"
             "block_user )"},
        {"disp_owner", "NQW",
         "INSERTNEXT own_id INTO disp_owner SET ( str_id='" + s +
             "', name='New Vendor', country='USA',block_user='7')  RETURN "
             "(own_id,str_id,name,country,block_user )"},
        {"DISP_CUST", "NQC",
         "INSERTNEXT cust_id INTO disp_cust SET ( str_id='" + s +
             "', name='New Customer', country='USA',block_user='7')  RETURN "
             "(cust_id,str_id,name,country,block_user )"},
        {"disp_staff", "NQP",
         "INSERTNEXT staff_id INTO disp_staff SET ( str_id='" + s +
             "', name='New Personnel', country='USA',block_user='7', xtype='Sales')  RETURN "
             "(staff_id,str_id,name,xtype,country,block_user )"},
        {"disp_item", "NQI",
         "INSERTNEXT item_id INTO disp_item SET ( str_id='" + s +
             "', item_name='New Item', block_user='7')  RETURN "
             "(item_id,str_id,item_name,block_user )"},
        {"disp_area", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(NewRecordPrefix(c.table), c.prefix);
        // The user 7 becomes block_user in every command, and the date enters only the order
        // command, as add_date. The comparison covers the spacing too.
        EXPECT_EQ(InsertNextCommand(c.table, s, 7, "2026-12-13"), c.command);
    }
    EXPECT_EQ(NewRecordKeyField("Disp_Item"), "item_id");
}

TEST(NewRecordCommand, TemporaryStrIdAtAFixedClock)
{
    const QDateTime at(QDate(2026, 12, 13), QTime(9, 30, 41));
    // The prefix is followed by "::", then year, month, day, hour and minute as two digits each,
    // then "::user::counter". The seconds (41) are dropped.
    EXPECT_EQ(TemporaryStrId("NQO", at, 7, 415), "NQO::26:12:13:09:30::7::415");
    // Two in one minute differ by the shared counter only.
    EXPECT_NE(TemporaryStrId("NQC", at, 7, 416), TemporaryStrId("NQC", at.addSecs(10), 7, 417));
    // An empty prefix still leaves the leading "::", and 2009 is written as "09".
    EXPECT_EQ(TemporaryStrId("", QDateTime(QDate(2009, 1, 2), QTime(3, 4)), 12, 1),
              "::09:01:02:03:04::12::1");
}

TEST(NewRecordCommand, AreaCheckMessages)
{
    const struct
    {
        std::int32_t area;
        double longitude;
        bool chain, timeMap;
        std::optional<std::string> name;
        const char *message;
    } cases[] = {
        {7, -96.8, false, false, "Dallas", "Served area is found successfully\nDallas"},
        {7, -96.8, false, false, std::nullopt,
         "Served area is found successfully\nbut area name is not accessible for you."},
        {7, -96.8, true, false, "Dallas", ""},
        {0, 0, true, true, std::nullopt, ""},
        {0, -96.8, false, true, std::nullopt,
         "Geographical point is found successfully,\nbut this addres are not served."},
        {-1, 0, false, false, std::nullopt, "Geographical point for address is not found."},
        {0, 0, true, false, std::nullopt, "Geographical point for address is not found."},
    };
    // A positive area gives the found text with the name, a note when no name is given, or nothing
    // in chain mode. Area 0 with a longitude gives the not-served text. Area 0 with longitude 0
    // gives not found unless chain and time map are both set, which gives nothing. A negative area
    // gives not found.
    for (const auto &c : cases)
        EXPECT_EQ(AreaCheckMessage(c.area, c.longitude, c.chain, c.timeMap, c.name), c.message);
}
