// Served-area marks in the cache: the mark formula both ways, a record
// marked once only, the blocks of a search, and the reset as one UPDATE.

#include "tessaly/cache/area_search.h"

#include "platform/local_table.h"
#include "support/local_cache_fixture.h"
#include "tessaly/link/message_format.h"

namespace {

// Fixture helpers: one reads a record's area_id straight from the database, bypassing the bridge;
// the other puts the record under the bridge's edit table, which the mark calls work on.
class AreaSearchTest : public LocalCacheFixture
{
protected:
    // The area_id of the record with this JUBNETRECORDID, or 12345 when no row is found, so a
    // missing record fails the comparisons instead of matching an area.
    qint64 Area(const char *table, int id)
    {
        platform::LocalStatement read = Database->Prepare(
            QByteArray("select area_id from ") + table + " where JUBNETRECORDID = ?1", true);
        read.Bind({id});
        return read.Step() ? read.ColumnInt(0) : 12345;
    }
    // The table's bridge locates the record, and its edit table comes back standing on it; a
    // failed locate is reported but the table is still returned.
    platform::LocalTable &Located(const char *table, int id)
    {
        ASDMBridge *bridge = Module->BridgeByTable(table, true);
        EXPECT_TRUE(bridge->LocateRecord(id));
        return *bridge->GetEditTable();
    }
};

TEST_F(AreaSearchTest, MarksAndTheirReset)
{
    struct Case
    {
        int id;
        qint64 area;
        qint64 marked;
    };
    // Each expected mark is -100 minus the area: area 3 gives -103, -1 gives -99 and 0 gives -100.
    const Case cases[] = {{1, 3, -103}, {2, -1, -99}, {3, 0, -100}};
    for (const Case &c : cases)
        Exec("insert into disp_order (JUBNETRECORDID, area_id) values (?, ?)", {c.id, c.area});
    // Record 4 is never marked and shows that undo and reset leave unmarked records alone.
    Exec("insert into disp_order (JUBNETRECORDID, area_id) values (4, 9)");
    for (const Case &c : cases) {
        EXPECT_TRUE(NUQ_MarkAreaSearch(Located("disp_order", c.id)));
        EXPECT_EQ(Area("disp_order", c.id), c.marked);
        EXPECT_TRUE(NUQ_IsAreaSearchPending(c.marked));
        // Asked twice: the second finds the mark and changes nothing.
        EXPECT_FALSE(NUQ_MarkAreaSearch(Located("disp_order", c.id)));
        EXPECT_EQ(Area("disp_order", c.id), c.marked);
    }
    // -98, one above the mark made for area -1, does not count as pending.
    EXPECT_FALSE(NUQ_IsAreaSearchPending(-98));

    // One record's mark back; then all of them in one statement.
    EXPECT_EQ(NUQ_UndoAreaMark("disp_order", 1), 1);
    // The mark is already gone, so there is nothing to undo.
    EXPECT_EQ(NUQ_UndoAreaMark("disp_order", 1), 0);
    // Record 4 was never marked.
    EXPECT_EQ(NUQ_UndoAreaMark("disp_order", 4), 0);
    EXPECT_EQ(Area("disp_order", 1), 3);
    // Records 2 and 3 still carry their marks, hence 2.
    EXPECT_EQ(NUQ_ResetAreaMarks("disp_order"), 2);
    for (const Case &c : cases)
        EXPECT_EQ(Area("disp_order", c.id), c.area);
    EXPECT_EQ(Area("disp_order", 4), 9);
    EXPECT_EQ(NUQ_ResetAreaMarks("disp_order"), 0);
    // An unknown table name gives -1.
    EXPECT_EQ(NUQ_ResetAreaMarks("disp_nothing"), -1);
    // A table name carrying SQL text is refused with -1 as well.
    EXPECT_EQ(NUQ_ResetAreaMarks("disp_order set area_id=0 --"), -1);
}

TEST_F(AreaSearchTest, BlocksOfACustomerAndOfAnOrder)
{
    Exec("insert into disp_cust (JUBNETRECORDID, cust_id, area_id, country, state, city, address, "
         "zipcode) values (21, 21, 3, 'USA', 'OK', 'Tulsa', '1 Main St', '74101')");
    Exec("insert into disp_order (JUBNETRECORDID, order_id, area_id, city, zip) values (5, 5, 2, "
         "'Enid', '73701')");
    // Each block is copied with its full Length, so the trailing zero byte is part of every
    // expected string.
    const auto texts = [](const NetBufferList &blocks) {
        std::vector<std::string> result;
        for (int i = 0; i < blocks.Count(); ++i) {
            const _NetBufItem *block = blocks.Item(i);
            result.emplace_back(reinterpret_cast<const char *>(block->Data),
                                static_cast<std::size_t>(block->Length));
        }
        return result;
    };
    using namespace std::string_literals;
    // Customer blocks: the id, the five address columns in order, then the table, the area column
    // and two home coordinate pairs.
    EXPECT_EQ(texts(*NUQ_AreaSearchBlocks(Located("disp_cust", 21), "disp_cust")),
              (std::vector<std::string>{"21\0"s, "USA\0"s, "OK\0"s, "Tulsa\0"s, "1 Main St\0"s,
                                        "74101\0"s, "disp_cust\0"s, "area_id\0"s, "homelon\0"s,
                                        "homelat\0"s, "homelon2\0"s, "homelat2\0"s}));
    // NULL columns (country, state, address) are a lone zero byte.
    EXPECT_EQ(
        texts(*NUQ_AreaSearchBlocks(Located("disp_order", 5), "disp_order")),
        (std::vector<std::string>{"5\0"s, "\0"s, "\0"s, "Enid\0"s, "\0"s, "73701\0"s,
                                  "disp_order\0"s, "area_id\0"s, "longitude\0"s, "latitude\0"s}));
}

} // namespace
