#include "tessaly/cache/record_filling.h"

#include "platform/local_query.h"
#include "support/data_bridge_fixture.h"
#include "support/local_cache_fixture.h"
#include "tessaly/cache/dictionaries.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/string_list.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

TEST(OrderDuration, RoundsDownToQuartersWithinItsRange)
{
    const std::pair<std::int64_t, std::int32_t> cases[] = {
        {14, 60}, {301, 60}, {15, 15}, {44, 30}, {300, 300}, {-5, 60}, {0, 60}, {299, 285}};
    for (const auto &[minutes, duration] : cases)
        EXPECT_EQ(NUQ_OrderDuration(minutes), duration) << minutes;
}

const char *const OrderRows =
    "insert into disp_order (JUBNETRECORDID, order_id, area_id, staff_id, timetowork, "
    "appointment, latitude, longitude, str_no, status, xtype) values "
    "(10, 100, 3, 4, 44, '2005-03-07 14:05', 40.5, -90.25, 'A-1', 'Ordered', 'Sales'), "
    "(11, 101, 3, 4, 301, NULL, 0, 0, 'A-2', 'Hold', 'Delivery'), "
    "(12, 102, 3, 4, 15, NULL, 0, 0, 'A-3', 'Scheduled', 'Sales')";

class RecordFilling : public LocalCacheFixture
{
protected:
    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        Exec(OrderRows);
        Exec("insert into disp_staff (JUBNETRECORDID, staff_id, cust_id, own_id, homelat, homelon, "
             "str_no, xtype) values (20, 7, 8, 9, 1.5, 2.5, 'S-1', 'Delivery')");
    }
    std::unique_ptr<platform::LocalQuery> Open(const QByteArray &sql)
    {
        auto query = NUQ_NewLocalQuery();
        EXPECT_TRUE(NUQ_OpenQuery(query.get(), sql));
        return query;
    }
    // The orders grid's selection, of these records, filled as a cursor
    // move fills it.
    TABook &Selected(const std::vector<std::intptr_t> &ids)
    {
        ASDMBridge *orders = Module->BridgeByTable("disp_order", true);
        orders->Selection.Clear();
        for (const std::intptr_t id : ids) {
            auto *item = new TABookItem;
            item->SetValue(0, id);
            orders->Selection.Add(item);
        }
        NUQ_RefreshBookItems(&orders->Selection);
        return orders->Selection;
    }
    struct Written
    {
        std::int32_t Id;
        const char *Field;
        const char *Value;
    };
    // Writes the values as a save of the records writes them.
    bool Save(const std::vector<Written> &values)
    {
        ASDMBridge *orders = Module->BridgeByTable("disp_order", true);
        sdm_test::PacketBuilder packet("disp_order");
        for (const Written &value : values)
            packet.Text(value.Id, orders->FieldIndex(value.Field), value.Value);
        return Module->ApplyJubSet(packet.Bytes.data(),
                                   static_cast<std::int64_t>(packet.Bytes.size()), true);
    }
    // Every item of the book holds, slot for slot and bit for bit, what a
    // fill from its record's row gives.
    void ExpectAsFullRead(const TABook &book, const char *name)
    {
        for (int i = 0; i < book.Count(); ++i) {
            const TABookItem *item = book.Item(i);
            const std::intptr_t id = item->GetValue(0);
            auto query = Open("select * from disp_order where JUBNETRECORDID=" +
                              QByteArray::number(static_cast<qint64>(id)));
            TABookItem filled;
            NUQ_FillBookItem(query.get(), &filled, "disp_order");
            for (int slot = 0; slot < 9; ++slot)
                EXPECT_EQ(item->GetValue(slot), filled.GetValue(slot))
                    << name << " " << id << " value " << slot;
            for (int slot = 0; slot < 3; ++slot) {
                EXPECT_EQ(std::bit_cast<std::uint64_t>(item->GetNumber(slot)),
                          std::bit_cast<std::uint64_t>(filled.GetNumber(slot)))
                    << name << " " << id << " number " << slot << ": " << item->GetNumber(slot)
                    << " " << filled.GetNumber(slot);
                EXPECT_EQ(item->GetText(slot), filled.GetText(slot))
                    << name << " " << id << " text " << slot;
            }
        }
    }
};

TEST_F(RecordFilling, AnOrderFillsItsSlots)
{
    auto query = Open("select * from disp_order where JUBNETRECORDID=10");
    TABookItem item;
    NUQ_FillBookItem(query.get(), &item, "DISP_ORDER");
    EXPECT_EQ(item.GetValue(0), 10);
    EXPECT_EQ(item.GetValue(1), 100);
    EXPECT_EQ(item.GetValue(3), 3);
    EXPECT_EQ(item.GetValue(4), 4);
    EXPECT_EQ(item.GetValue(8), 30);
    EXPECT_GT(item.GetNumber(0), 38418.0); // 2005-03-07
    EXPECT_DOUBLE_EQ(item.GetNumber(1), 40.5);
    EXPECT_DOUBLE_EQ(item.GetNumber(2), -90.25);
    EXPECT_EQ(item.GetText(0), "A-1");
    EXPECT_EQ(item.GetText(1), "Ordered");
    EXPECT_EQ(item.GetText(2), "Sales");
}

TEST_F(RecordFilling, PersonnelFillsOwnersAndTypeButNoArea)
{
    auto query = Open("select * from disp_staff");
    TABookItem item;
    item.SetValue(3, 77); // a slot the personnel layout does not touch
    NUQ_FillBookItem(query.get(), &item, "disp_staff");
    EXPECT_EQ(item.GetValue(1), 7);
    EXPECT_EQ(item.GetValue(5), 8);
    EXPECT_EQ(item.GetValue(6), 9);
    EXPECT_EQ(item.GetValue(3), 77);
    EXPECT_EQ(item.GetText(2), "Delivery");
    EXPECT_DOUBLE_EQ(item.GetNumber(1), 1.5);
    EXPECT_DOUBLE_EQ(item.GetNumber(2), 2.5);
}

TEST_F(RecordFilling, RefreshDropsTheDeletedAndRefillsTheRest)
{
    TABook book;
    book.SetTableName("disp_order");
    int deleted = 0;
    book.OnAfterDelete = [&](auto &, auto *) { ++deleted; };
    for (std::intptr_t id : {10, 11, 12}) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        book.Add(item);
    }
    Exec("delete from disp_order where JUBNETRECORDID=11");
    NUQ_RefreshBookItems(&book);
    ASSERT_EQ(book.Count(), 2);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(book.Item(0)->GetText(0), "A-1");
    EXPECT_EQ(book.Item(1)->GetText(0), "A-3");
}

// Refreshing reads the record's row straight from the cache; every slot must
// come out as filling from a dataset gives it, whatever each value is stored
// as (integer, real, text, blob or null) and whichever field it is in.
TEST_F(RecordFilling, RefreshFillsAsTheDatasetDoesWhateverTheStorage)
{
    Exec("insert into disp_order (JUBNETRECORDID, order_id, area_id, staff_id, timetowork, "
         "appointment, latitude, longitude, str_no, status, xtype) values "
         "(30, 4.7, ' 12 ', x'3334', 'x7', 20050307, '12.5', 3, 12.25, 1e300, x'4142'), "
         "(31, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
         "(32, -4.5, '7abc', 9, 60.9, '2005-03-07 14:05', x'', 'n', '', '  ', 'Sales'), "
         "(33, 1, 1, 1, 30, '1899-12-29 06:00:00', 0, 0, '', '', ''), "
         "(34, 1, 1, 1, 30, x'323030352d30332d30372031343a30353a3039', 0, 0, '', '', ''), "
         "(35, 1, 1, 1, 30, 38418.5, 0, 0, '', '', ''), "
         "(36, 1, 1, 1, 30, '2005-02-29 14:05:09', 0, 0, '', '', '')");
    Exec("insert into disp_staff (JUBNETRECORDID, staff_id, cust_id, own_id, homelat, homelon, "
         "homelat2, homelon2, str_no, xtype) values "
         "(40, 2.5, '8', NULL, '1.25', 7, NULL, x'31', 5, 6.5)");
    struct Case
    {
        const char *Table;
        std::intptr_t Id;
    };
    const Case cases[] = {{"disp_order", 30}, {"disp_order", 31}, {"disp_order", 32},
                          {"disp_order", 33}, {"disp_order", 34}, {"disp_order", 35},
                          {"disp_order", 36}, {"disp_order", 10}, {"disp_staff", 40},
                          {"disp_staff", 20}};
    for (const Case &c : cases) {
        TABook book;
        book.SetTableName(c.Table);
        auto *refreshed = new TABookItem;
        refreshed->SetValue(0, c.Id);
        book.Add(refreshed);
        NUQ_RefreshBookItems(&book);
        ASSERT_EQ(book.Count(), 1) << c.Id;
        auto query = Open(QByteArray("select * from ") + c.Table +
                          " where JUBNETRECORDID=" + QByteArray::number(c.Id));
        TABookItem filled;
        NUQ_FillBookItem(query.get(), &filled, c.Table);
        for (int slot = 0; slot < 9; ++slot)
            EXPECT_EQ(refreshed->GetValue(slot), filled.GetValue(slot))
                << c.Id << " value " << slot;
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ(refreshed->GetNumber(slot), filled.GetNumber(slot))
                << c.Id << " number " << slot;
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(refreshed->GetText(slot), filled.GetText(slot)) << c.Id << " text " << slot;
    }
}

// A book of many records is refreshed along the rows in id order; each item
// must come out as its own row fills it, whatever the book's order, the gaps
// between the ids, a record gone or an item twice.
TEST_F(RecordFilling, RefreshOfManyFillsEachItemFromItsOwnRow)
{
    QByteArray rows;
    for (int id = 100; id <= 139; ++id)
        rows += QStringLiteral(
                    "%1(%2, %3, %4, %5, %2, '2005-03-%6 14:05', %7, %8, 'N%2', 'S%2', 'T%2')")
                    .arg(rows.isEmpty() ? "" : ",")
                    .arg(id)
                    .arg(id * 10)
                    .arg(id % 7)
                    .arg(id % 5)
                    .arg(id % 28 + 10)
                    .arg(id / 4.0)
                    .arg(-id / 8.0)
                    .toUtf8();
    Exec("insert into disp_order (JUBNETRECORDID, order_id, area_id, staff_id, timetowork, "
         "appointment, latitude, longitude, str_no, status, xtype) values " +
         rows);
    Exec("insert into disp_order (JUBNETRECORDID, order_id, timetowork, str_no, status) values "
         "(147, 1, 30, 'N147', 'Hold'), (155, 2, 45, 'N155', 'Hold'), (170, 3, 60, 'N170', NULL), "
         "(1000, 4, 90, 'N1000', 'Done')");
    struct Case
    {
        const char *Name;
        std::vector<std::intptr_t> Ids;
        std::vector<std::intptr_t> Kept;
    };
    std::vector<std::intptr_t> dense;
    for (std::intptr_t id = 100; id <= 139; ++id)
        dense.push_back(id);
    const Case cases[] = {
        {"neighbours", dense, dense},
        {"gaps in any order",
         {170, 100, 147, 139, 155, 1000, 101, 10},
         {170, 100, 147, 139, 155, 1000, 101, 10}},
        {"a record gone", {100, 105, 140, 110, 1001}, {100, 105, 110}},
        {"an item twice", {100, 101, 100}, {100, 101, 100}},
    };
    for (const Case &c : cases) {
        TABook book;
        book.SetTableName("disp_order");
        for (const std::intptr_t id : c.Ids) {
            auto *item = new TABookItem;
            item->SetValue(0, id);
            item->SetText(0, "old");
            item->SetNumber(1, -1);
            book.Add(item);
        }
        NUQ_RefreshBookItems(&book);
        ASSERT_EQ(book.Count(), static_cast<int>(c.Kept.size())) << c.Name;
        for (int i = 0; i < book.Count(); ++i) {
            const TABookItem *refreshed = book.Item(i);
            const std::intptr_t id = c.Kept[static_cast<std::size_t>(i)];
            ASSERT_EQ(refreshed->GetValue(0), id) << c.Name;
            auto query = Open("select * from disp_order where JUBNETRECORDID=" +
                              QByteArray::number(static_cast<qint64>(id)));
            TABookItem filled;
            NUQ_FillBookItem(query.get(), &filled, "disp_order");
            for (int slot = 0; slot < 9; ++slot)
                EXPECT_EQ(refreshed->GetValue(slot), filled.GetValue(slot))
                    << c.Name << " " << id << " value " << slot;
            for (int slot = 0; slot < 3; ++slot) {
                EXPECT_EQ(refreshed->GetNumber(slot), filled.GetNumber(slot))
                    << c.Name << " " << id << " number " << slot;
                EXPECT_EQ(refreshed->GetText(slot), filled.GetText(slot))
                    << c.Name << " " << id << " text " << slot;
            }
        }
    }
}

// After a save of records of the selection, the refresh leaves every item
// as a full read of its record does: whatever field the save wrote (in the
// layout or not, a number taken as it is or a value the layout converts),
// whichever records (in the book or not, one twice), and whoever else wrote
// the table before or after it, or when the save failed half-way.
TEST_F(RecordFilling, AfterASaveTheSelectionHoldsWhatAFullReadGives)
{
    struct Case
    {
        const char *Name;
        std::vector<std::intptr_t> Ids;
        std::vector<Written> Values;
        int Kept = 3;                 // items left
        const char *Before = nullptr; // another writer between the fill and the save
        const char *After = nullptr;  // and between the save and the refresh
        bool Fails = false;
    };
    const Case cases[] = {
        {"layout numbers",
         {10, 11, 12},
         {{10, "staff_id", "7"}, {11, "staff_id", "8"}, {10, "area_id", " 9 "}}},
        {"outside the layout", {10, 11, 12}, {{10, "contactname", "Ann"}, {11, "grid_flag", "1"}}},
        {"a record not in the book", {10, 12}, {{11, "staff_id", "7"}, {11, "str_no", "B-2"}}, 2},
        {"texts, dates and durations",
         {10, 11, 12},
         {{10, "str_no", "B-1"},
          {11, "appointment", "2006-01-02 08:30"},
          {12, "timetowork", "47"},
          {12, "status", "5"}}},
        {"reals",
         {10, 11, 12},
         {{10, "latitude", "41.25"},
          {11, "latitude", "-0"},
          {12, "longitude", "7,5"},
          {12, "latitude", ""}}},
        {"an item twice, a record written twice",
         {10, 11, 10},
         {{10, "staff_id", "7"}, {11, "staff_id", "8"}, {10, "staff_id", "9"}}},
        {"another writer before",
         {10, 11, 12},
         {{10, "staff_id", "7"}},
         3,
         "update disp_order set xtype = 'Other', staff_id = 5 where JUBNETRECORDID = 11"},
        {"another writer after",
         {10, 11, 12},
         {{10, "staff_id", "7"}},
         3,
         nullptr,
         "update disp_order set order_id = 1 where JUBNETRECORDID in (10, 12)"},
        {"a record gone after",
         {10, 11, 12},
         {{10, "staff_id", "7"}},
         2,
         nullptr,
         "delete from disp_order where JUBNETRECORDID = 11"},
        {"a failed write",
         {10, 11, 12},
         {{10, "staff_id", "7"}, {11, "staff_id", "x"}, {12, "staff_id", "8"}},
         3,
         nullptr,
         nullptr,
         true},
    };
    for (const Case &c : cases) {
        Exec("delete from disp_order");
        Exec(OrderRows);
        TABook &book = Selected(c.Ids);
        if (c.Before)
            Exec(c.Before);
        EXPECT_EQ(Save(c.Values), !c.Fails) << c.Name;
        if (c.After)
            Exec(c.After);
        NUQ_RefreshBookItems(&book);
        ASSERT_EQ(book.Count(), c.Kept) << c.Name;
        ExpectAsFullRead(book, c.Name);
    }
}

// The refresh after a save reads nothing the save did not write: an item's
// slot that no fill gave (here put in by hand) stays, unless the item's
// record is read again for a field the layout converts. An added item, of
// which the refresh knows nothing, has every item read again.
TEST_F(RecordFilling, AfterASaveOnlyWhatItWroteIsBroughtIn)
{
    TABook &book = Selected({10, 11, 12});
    for (int i = 0; i < book.Count(); ++i)
        book.Item(i)->SetText(2, "by hand");
    ASSERT_TRUE(Save({{10, "staff_id", "7"}, {11, "latitude", "2.5"}, {12, "str_no", "B-3"}}));
    NUQ_RefreshBookItems(&book);
    EXPECT_EQ(book.Item(0)->GetValue(4), 7);
    EXPECT_EQ(book.Item(1)->GetNumber(1), 2.5);
    EXPECT_EQ(book.Item(2)->GetText(0), "B-3");
    EXPECT_EQ(book.Item(0)->GetText(2), "by hand");
    EXPECT_EQ(book.Item(1)->GetText(2), "by hand");
    EXPECT_EQ(book.Item(2)->GetText(2), "Sales"); // read again

    auto *added = new TABookItem;
    added->SetValue(0, 10);
    book.Add(added);
    ASSERT_TRUE(Save({{11, "staff_id", "8"}}));
    NUQ_RefreshBookItems(&book);
    ExpectAsFullRead(book, "an item added");
}

// Events that run during a long save's pauses may refresh the selection
// half-way; the refresh after it brings in what was written after that.
TEST_F(RecordFilling, ARefreshDuringTheSaveIsCarriedOn)
{
    QByteArray rows;
    std::vector<std::intptr_t> ids;
    std::vector<Written> values;
    for (int id = 100; id < 180; ++id) {
        rows += QStringLiteral("%1(%2, 4)").arg(rows.isEmpty() ? "" : ",").arg(id).toUtf8();
        ids.push_back(id);
        values.push_back({id, "staff_id", id % 2 ? "7" : "8"});
    }
    Exec("insert into disp_order (JUBNETRECORDID, staff_id) values " + rows);
    TABook &book = Selected(ids);
    int pauses = 0;
    Module->PauseGapMs = 0;
    Module->PumpMessages = [&] {
        ++pauses;
        NUQ_RefreshBookItems(&book);
    };
    ASSERT_TRUE(Save(values));
    Module->PumpMessages = nullptr;
    ASSERT_GT(pauses, 0);
    NUQ_RefreshBookItems(&book);
    ASSERT_EQ(book.Count(), static_cast<int>(ids.size()));
    EXPECT_EQ(book.Item(book.Count() - 1)->GetValue(4), 7);
    ExpectAsFullRead(book, "refreshed half-way");
}

// A set written by an event during another set's pause (a server's set that
// arrives while a long save pauses), just after the selection was refreshed
// there: whichever of the two fails, the refresh after both leaves every
// item as a full read of its record does.
TEST_F(RecordFilling, ASetWrittenDuringAnothersPauseLeavesItemsAsAFullRead)
{
    struct Case
    {
        const char *Name;
        std::vector<Written> During;
        bool Fails; // the set that paused, on its first record after the pause
    };
    const Case cases[] = {
        {"the set during the pause fails", {{10, "staff_id", "7"}, {11, "staff_id", "x"}}, false},
        {"the paused set fails after it", {{10, "staff_id", "7"}}, true},
    };
    for (const Case &c : cases) {
        Exec("delete from disp_order");
        Exec(OrderRows);
        QByteArray rows;
        std::vector<std::intptr_t> ids = {10, 11, 12};
        std::vector<Written> values;
        // The first pause comes after 51 entries, before record 151.
        for (int id = 100; id < 180; ++id) {
            rows += QStringLiteral("%1(%2, 4)").arg(rows.isEmpty() ? "" : ",").arg(id).toUtf8();
            ids.push_back(id);
            values.push_back({id, "staff_id", c.Fails && id == 151 ? "x" : "8"});
        }
        Exec("insert into disp_order (JUBNETRECORDID, staff_id) values " + rows);
        TABook &book = Selected(ids);
        int pauses = 0;
        Module->PauseGapMs = 0;
        Module->PumpMessages = [&] {
            if (++pauses > 1)
                return;
            NUQ_RefreshBookItems(&book);
            Save(c.During);
        };
        EXPECT_EQ(Save(values), !c.Fails) << c.Name;
        Module->PumpMessages = nullptr;
        ASSERT_GT(pauses, 0) << c.Name;
        NUQ_RefreshBookItems(&book);
        ASSERT_EQ(book.Count(), static_cast<int>(ids.size())) << c.Name;
        EXPECT_EQ(book.Item(0)->GetValue(4), 7) << c.Name;
        ExpectAsFullRead(book, c.Name);
    }
}

TEST_F(RecordFilling, GridFlagMarksTheBooksCachedRecords)
{
    TABook book;
    book.SetTableName("disp_order");
    for (std::intptr_t id : {10, 12, 99}) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        book.Add(item);
    }
    NUQ_SetGridFlag(&book, 1);
    auto query = Open("select JUBNETRECORDID, grid_flag from disp_order order by JUBNETRECORDID");
    const int expected[] = {1, 0, 1};
    for (int flag : expected) {
        EXPECT_EQ(query->AsInteger("grid_flag"), flag);
        query->Next();
    }
}

TEST(Dictionaries, StatusColoursAreFiveInOrderWhateverWasThere)
{
    StatusNames->Add("stale", 1);
    NUQ_InitStatusColors();
    ASSERT_EQ(StatusNames->Count(), 5);
    EXPECT_EQ(StatusNames->Items.front().Text, "Ordered");
    EXPECT_EQ(StatusNames->Items.front().Object, 0x0000E0E0);
    EXPECT_EQ(StatusNames->Items.back().Text, "Deleted");
    EXPECT_EQ(StatusNames->Items[2].Object, 0x006EBABA);
}

TEST(Dictionaries, OrdersQueryIsLoadedOnlyOnceItsRequestCompleted)
{
    LoadedOrderQueries->Clear();
    EXPECT_FALSE(NUQ_IsOrdersQueryLoaded());
    LoadedOrderQueries->Add(AllActiveOrdersQuery, 17);
    EXPECT_FALSE(NUQ_IsOrdersQueryLoaded());
    LoadedOrderQueries->Items[0].Object = 0;
    EXPECT_TRUE(NUQ_IsOrdersQueryLoaded());
    NUQ_ClearDictionaries();
    EXPECT_FALSE(NUQ_IsOrdersQueryLoaded());
}

} // namespace
