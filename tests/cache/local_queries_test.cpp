/*
 * These tests check the NUQ_ local query helpers against the local cache. The fixture adds three
 * areas: two boxes that meet at longitude -90 and one apart from them. Each test then inserts any
 * further rows it needs and checks one helper. The helpers covered are text formatting of a
 * record, filling a list from a query, running SQL with bound values, finding an area's center,
 * finding an area by a point, and moving open grids to a value. Each failing case returns false or
 * an empty text rather than throwing.
 */
#include "tessaly/cache/local_queries.h"

#include "platform/local_query.h"
#include "platform/local_table.h"
#include "support/local_cache_fixture.h"
#include "tessaly/common/string_list.h"

#include <gtest/gtest.h>

namespace {

class LocalQueries : public LocalCacheFixture
{
protected:
    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        // Two areas meet on the line longitude -90; a third lies apart.
        AddArea(1, 11, "Zeta", -100, 30, -90, 40);
        AddArea(2, 12, "Alpha", -90, 30, -80, 40);
        AddArea(3, 13, "Gamma", 10, 10, 20, 20);
    }
    void AddArea(int id, int areaId, const char *name, double frlon, double frlat, double tolon,
                 double tolat)
    {
        // Values are bound as parameters, and names are passed as bytes.
        Exec("insert into disp_area (JUBNETRECORDID, area_id, name, frlon, frlat, tolon, tolat) "
             "values (?, ?, ?, ?, ?, ?, ?)",
             {id, areaId, QByteArray(name), frlon, frlat, tolon, tolat});
    }
};

TEST_F(LocalQueries, FormatRecordTextJoinsTwoFieldsAsTheListsShowThem)
{
    Exec("insert into disp_cust (JUBNETRECORDID, cust_id, company, name) values "
         "(1, 1, 'Acme', 'Ann'), (2, 2, NULL, 'Bob'), (3, 3, 'Corp', NULL)");
    auto query = NUQ_NewLocalQuery();
    ASSERT_TRUE(NUQ_OpenQuery(query.get(), "select * from disp_cust order by cust_id"));
    // Both fields give "first (second)". A null first field gives only the second, and a null
    // second field still gives "first ()".
    const char *expected[] = {"Acme (Ann)", "Bob", "Corp ()"};
    for (const char *text : expected) {
        EXPECT_EQ(NUQ_FormatRecordText(query.get(), "company", "name"), text);
        query->Next();
    }
    query->First();
    // Naming a single field gives just that field. A null query gives an empty text.
    EXPECT_EQ(NUQ_FormatRecordText(query.get(), "company", ""), "Acme");
    EXPECT_EQ(NUQ_FormatRecordText(query.get(), "", "name"), "Ann");
    EXPECT_EQ(NUQ_FormatRecordText(nullptr, "company", "name"), "");
}

TEST_F(LocalQueries, FillListAppendsKeysAndTextsAndReportsABadQuery)
{
    AStringList list;
    // Existing entries stay in place, and new rows are appended after them, each with its key as
    // Object.
    list.Add("kept", 99);
    // The bound 13 excludes Gamma, so two rows follow the kept entry, in area_id order.
    ASSERT_TRUE(NUQ_FillListFromQuery(&list,
                                      "select * from disp_area where area_id < ? order by "
                                      "area_id",
                                      "area_id", "name", "", {13}));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items[1].Text, "Zeta");
    EXPECT_EQ(list.Items[1].Object, 11);
    EXPECT_EQ(list.Items[2].Text, "Alpha");
    // A bad query returns false and adds nothing.
    EXPECT_FALSE(
        NUQ_FillListFromQuery(&list, "select * from no_such_table", "area_id", "name", ""));
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(LocalQueries, ExecLocalSqlBindsItsValuesAndFailsCleanly)
{
    // The apostrophe in the value is bound as a parameter, so it is not part of the SQL text. The
    // area is still found after the update.
    EXPECT_TRUE(NUQ_ExecLocalSql("update disp_area set name=? where area_id=?",
                                 {QByteArray("O'Hare"), 13}));
    double lon = 1, lat = 1;
    EXPECT_TRUE(NUQ_GetAreaCenter(13, &lon, &lat));
    EXPECT_FALSE(NUQ_ExecLocalSql("update no_such_table set x=1"));
}

TEST_F(LocalQueries, AreaCenterIsTheMiddleOfTheBox)
{
    double lon = 1, lat = 1;
    // Gamma's box runs from 10 to 20 on both axes, so its center is (15, 15).
    ASSERT_TRUE(NUQ_GetAreaCenter(13, &lon, &lat));
    EXPECT_DOUBLE_EQ(lon, 15);
    EXPECT_DOUBLE_EQ(lat, 15);
    // Id 0 and an unknown id both fail, and both zero the outputs.
    for (std::int64_t id : {0, 99}) {
        lon = lat = 1;
        EXPECT_FALSE(NUQ_GetAreaCenter(id, &lon, &lat)) << id;
        EXPECT_EQ(lon, 0);
        EXPECT_EQ(lat, 0);
    }
}

TEST_F(LocalQueries, AreaByPointComparesNumbersAndPrefersTheFirstName)
{
    struct Case
    {
        double lon, lat;
        bool found;
        std::int64_t id;
    };
    const Case cases[] = {
        {-95, 35, true, 11}, // inside Zeta only
        {-90, 35, true, 12}, // on the shared border: Alpha sorts first
        {-85, 35, true, 12}, // Alpha
        {15, 15, true, 13},  // as text "15" would sort after "10" and before "20" too
        {9.5, 15, false, 0}, // as text "9.5" > "10": numbers must not compare as text
        {0, 35, false, 0},   // a zero coordinate is no point
        {-95, 0, false, 0},
    };
    // The name output is filled but not checked here.
    for (const Case &c : cases) {
        std::int64_t id = 0;
        std::string name;
        EXPECT_EQ(NUQ_FindAreaByPoint(c.lon, c.lat, &id, &name), c.found) << c.lon;
        if (c.found) {
            EXPECT_EQ(id, c.id) << c.lon;
        }
    }
}

TEST_F(LocalQueries, LocateInGridsMovesEveryOpenGridOfTheTable)
{
    Exec("insert into disp_staff (JUBNETRECORDID, staff_id, name) values (1, 5, 'Ann'), "
         "(2, 6, 'Bob'), (3, 7, 'bobby')");
    // The fixture's module already holds an open grid on disp_staff. The refresh lets that grid
    // see the rows just inserted.
    ASDMBridge *staff = Module->BridgeByTable("disp_staff", true);
    ASSERT_TRUE(staff && staff->GridTable && staff->GridTable->Active());
    staff->GridTable->Refresh();
    // The table name is matched without case, and the value as a prefix. "Bo" stops at Bob, the
    // first match.
    NUQ_LocateInGrids("DISP_STAFF", "name", {QByteArray("Bo")});
    EXPECT_EQ(staff->GridTable->AsInteger("staff_id"), 6);
    // Case counts: "bob" finds only "bobby".
    NUQ_LocateInGrids("disp_staff", "name", {QByteArray("bob")});
    EXPECT_EQ(staff->GridTable->AsInteger("staff_id"), 7);
}

} // namespace
