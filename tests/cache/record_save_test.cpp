#include "tessaly/cache/record_save.h"

#include "platform/local_database.h"
#include "platform/local_query.h"
#include "support/data_bridge_fixture.h"
#include "support/local_cache_fixture.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/local_queries.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_set.h"
#include "tessaly/common/date_time.h"
#include "tessaly/link/message_format.h"

#include <QDate>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Orders 10 and 11 as the server sent them; the bridge keeps the set's
// descriptors for the header of outgoing sets.
class RecordSave : public LocalCacheFixture
{
protected:
    void SetUp() override
    {
        LocalCacheFixture::SetUp();
        Orders = Module->BridgeByTable("disp_order", true);
        ASSERT_NE(Orders, nullptr);
        StatusIndex = Orders->FieldIndex("status");
        StaffIndex = Orders->FieldIndex("staff_id");
        ASSERT_GE(StatusIndex, 0);
        sdm_test::PacketBuilder packet("disp_order");
        packet.Text(10, StatusIndex, "Ordered").Text(10, StaffIndex, "4");
        packet.Text(11, StatusIndex, "Hold").Text(11, StaffIndex, "5");
        ASSERT_TRUE(Module->ApplyJubSet(packet.Bytes.data(),
                                        static_cast<std::int64_t>(packet.Bytes.size())));
        Book.SetTableName("disp_order");
    }
    TABookItem *AddRecord(std::intptr_t id)
    {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        Book.Add(item);
        return item;
    }
    // The first column of the first row of a query on the cache, as text.
    std::string CacheText(const char *sql)
    {
        auto query = NUQ_NewLocalQuery();
        EXPECT_TRUE(NUQ_OpenQuery(query.get(), sql, {}));
        return query->Value(0).toString().toStdString();
    }
    QByteArray CachedStatus(int id)
    {
        auto query = NUQ_NewLocalQuery();
        EXPECT_TRUE(NUQ_OpenQuery(query.get(),
                                  "select status from disp_order where JUBNETRECORDID=?", {id}));
        return query->AsString("status");
    }

    ASDMBridge *Orders = nullptr;
    int StatusIndex = -1;
    int StaffIndex = -1;
    TABook Book;
};

// The entries of a joined packet after its header.
struct Entry
{
    std::int32_t id, field;
    std::string value;
};

std::vector<Entry> EntriesOf(const NetBufferList &blocks)
{
    const _NetBufItem *joined = blocks.Item(0);
    const char *bytes = reinterpret_cast<const char *>(joined->Data);
    const auto set = DecodeJubSet(bytes, joined->Length);
    EXPECT_TRUE(set);
    std::vector<Entry> entries;
    if (!set)
        return entries;
    const char *at = set->Records.Data;
    const char *end = at + set->Records.Length;
    while (at && at + 12 <= end) {
        const std::int32_t length = ReadInt32(at + 8);
        entries.push_back({ReadInt32(at), ReadInt32(at + 4),
                           std::string(at + 12, static_cast<std::size_t>(length))});
        at += 12 + length;
    }
    return entries;
}

TEST_F(RecordSave, PacksRecordByRecordAndLeavesOutWhatIsNotTheServers)
{
    TABookItem *first = AddRecord(10);
    first->AddUpdate("STATUS", "Scheduled");
    first->AddUpdate("staff_id", "7");
    first->AddUpdate("no_such_column", "x");
    first->AddUpdate("grid_flag", "1");
    TABookItem *second = AddRecord(11);
    second->AddUpdate("status", "Scheduled");
    second->AddUpdate("area_id", "-99");          // a pending served-area search
    AddRecord(0)->AddUpdate("status", "Ordered"); // not yet known to the server

    EXPECT_EQ(NUQ_PendingFieldNames(Book),
              (QStringList{"STATUS", "staff_id", "no_such_column", "grid_flag", "area_id"}));
    std::vector<TSavedValue> saved;
    auto blocks = NUQ_BuildSaveBlocks(*Orders, Book, &saved);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->Count(), 4); // header and three entries
    ASSERT_TRUE(NUQ_JoinBuffers(blocks.get()));
    ASSERT_EQ(blocks->Count(), 1);
    const auto entries = EntriesOf(*blocks);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, 10);
    EXPECT_EQ(entries[0].field, StatusIndex);
    EXPECT_EQ(entries[0].value, std::string("Scheduled\0", 10));
    EXPECT_EQ(entries[1].field, StaffIndex);
    EXPECT_EQ(entries[2].id, 11);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].OldValue.toByteArray(), "Ordered");
    EXPECT_EQ(saved[2].OldValue.toByteArray(), "Hold");
}

TEST_F(RecordSave, PendingNamesComeOnceInTheOrderFirstSeen)
{
    const std::vector<std::vector<std::string>> records = {{"staff_id", "status"},
                                                           {"staff_id", "status"},
                                                           {"status", "str_no"},
                                                           {"", "Staff_ID", "xtype"},
                                                           {"xtype", "area_id"}};
    std::intptr_t id = 10;
    for (const auto &fields : records) {
        TABookItem *item = AddRecord(id++);
        for (const std::string &field : fields)
            item->AddUpdate(field, "1");
    }
    EXPECT_EQ(NUQ_PendingFieldNames(Book),
              (QStringList{"staff_id", "status", "str_no", "xtype", "area_id"}));
}

// Books asked one after another, with names alike, longer, shorter or
// differing in case only, each get the names of their own updates.
TEST_F(RecordSave, PendingNamesOfOneBookAfterAnotherAreEachBooksOwn)
{
    using Records = std::vector<std::vector<std::string>>;
    const struct
    {
        Records records;
        QStringList expected;
    } cases[] = {
        {{{"staff_id", "status"}}, {"staff_id", "status"}},
        {{{"staff_id", "status"}}, {"staff_id", "status"}},
        {{{"staff_id"}}, {"staff_id"}},
        {{{"staff_id"}, {"status", "area_id"}}, {"staff_id", "status", "area_id"}},
        {{{"STAFF_ID", "status"}}, {"STAFF_ID", "status"}},
        {{}, {}},
        {{{"staff_id", "status"}, {"staff_id", "status"}}, {"staff_id", "status"}},
        {{{"staff_id", "status"}}, {"staff_id", "status"}},
        {{{"", "status"}}, {"status"}},
    };
    int index = 0;
    for (const auto &c : cases) {
        TABook book;
        book.SetTableName("disp_order");
        std::intptr_t id = 10;
        for (const auto &fields : c.records) {
            auto *item = new TABookItem;
            item->SetValue(0, id++);
            for (const std::string &field : fields)
                item->AddUpdate(field, "1");
            book.Add(item);
        }
        EXPECT_EQ(NUQ_PendingFieldNames(book), c.expected) << index++;
    }
}

// A book's items mostly carry no updates (a selection, the schedule map's
// orders): reading them for a save gives them no list of their own.
TEST_F(RecordSave, ReadingASaveLeavesItemsWithoutUpdatesWithoutAList)
{
    AddRecord(10)->AddUpdate("status", "Scheduled");
    const TABookItem *plain = AddRecord(11);
    const TABookItem none;
    EXPECT_EQ(NUQ_PendingFieldNames(Book), QStringList{"status"});
    std::vector<TSavedValue> saved;
    ASSERT_TRUE(NUQ_BuildSaveBlocks(*Orders, Book, &saved));
    EXPECT_EQ(saved.size(), 1u);
    // Items without a list all read the one shared empty list.
    EXPECT_EQ(&plain->GetUpdates(), &none.GetUpdates());
}

TEST_F(RecordSave, AWrittenBackSaveLeavesTheCacheAsItWas)
{
    AddRecord(10)->AddUpdate("status", "Scheduled");
    AddRecord(10)->AddUpdate("status", "Completed"); // the same field twice
    std::vector<TSavedValue> saved;
    auto blocks = NUQ_BuildSaveBlocks(*Orders, Book, &saved);
    ASSERT_TRUE(blocks && NUQ_JoinBuffers(blocks.get()));
    const _NetBufItem *joined = blocks->Item(0);
    ASSERT_TRUE(Module->ApplyJubSet(reinterpret_cast<const char *>(joined->Data), joined->Length));
    EXPECT_EQ(CachedStatus(10), "Completed");
    EXPECT_TRUE(NUQ_RestoreSavedValues(*Orders, saved));
    EXPECT_EQ(CachedStatus(10), "Ordered");
}

// Writing an order's appointment recomputes its overdue days: writing the
// save back takes them back as well, whichever way the old values were read.
TEST_F(RecordSave, AWrittenBackAppointmentTakesItsOverdueDaysBack)
{
    struct KeepWorkingDate
    {
        double Was = WorkingDate;
        ~KeepWorkingDate() { WorkingDate = Was; }
    } keep;
    WorkingDate = ADateToDouble(QDate(2001, 1, 10));
    Exec("update disp_order set appointment='2001-01-12 10:00', over_d_ex=0");
    // One record alone is read by its own look-up, two along the rows.
    for (const int records : {1, 2}) {
        Book.Clear();
        for (int i = 0; i < records; ++i)
            AddRecord(10 + i)->AddUpdate("appointment", "2001-01-01 10:00");
        std::vector<TSavedValue> saved;
        auto blocks = NUQ_BuildSaveBlocks(*Orders, Book, &saved);
        ASSERT_TRUE(blocks && NUQ_JoinBuffers(blocks.get()));
        const _NetBufItem *joined = blocks->Item(0);
        ASSERT_TRUE(
            Module->ApplyJubSet(reinterpret_cast<const char *>(joined->Data), joined->Length));
        EXPECT_EQ(CacheText("select group_concat(over_d_ex) from disp_order"),
                  records == 1 ? "9,0" : "9,9");
        EXPECT_TRUE(NUQ_RestoreSavedValues(*Orders, saved));
        EXPECT_EQ(CacheText("select group_concat(appointment || '/' || over_d_ex) from disp_order"),
                  "2001-01-12 10:00/0,2001-01-12 10:00/0")
            << records;
    }
}

// The old values of a save are read along the rows in id order when every
// record saves the same fields; each must be what a look-up of its own row
// gives, whatever the book's order, the gaps between the ids, a record the
// cache does not hold, a record twice or records saving different fields
// (a record the cache does not hold keeps no old value of the one before).
TEST_F(RecordSave, OldValuesAreEachRecordsOwn)
{
    Exec("insert into disp_order (JUBNETRECORDID, order_id, staff_id, status, latitude, "
         "grid_flag) values (30, 1, 3, 'Hold', 1.5, 1), (31, 2, NULL, NULL, NULL, NULL), "
         "(33, 3, 5, 'Done', '2.5', 0), (41, 4, 6, '', 7, 1), (500, 5, 7, 'Far', -1, NULL)");
    struct Case
    {
        const char *Name;
        std::vector<std::intptr_t> Ids;
        bool MoreFields;  // the second record also saves its latitude
        std::size_t Rows; // records read along the rows, whose rows are kept
    };
    const Case cases[] = {
        {"neighbours", {30, 31, 33}, false, 3},
        {"gaps in any order", {500, 11, 33, 30, 41, 10}, false, 6},
        {"a record not cached", {30, 32, 34, 41}, false, 2},
        {"a record twice", {30, 41, 30}, false, 0},
        {"different fields", {30, 31, 33}, true, 0},
        {"different fields, a record not cached", {30, 32, 33}, true, 0},
        {"a record twice, one not cached", {30, 32, 30}, false, 0},
    };
    for (const Case &c : cases) {
        TABook book;
        book.SetTableName("disp_order");
        for (std::size_t i = 0; i < c.Ids.size(); ++i) {
            auto *item = new TABookItem;
            item->SetValue(0, c.Ids[i]);
            item->AddUpdate("staff_id", "9");
            item->AddUpdate("status", "Scheduled");
            if (c.MoreFields && i == 1)
                item->AddUpdate("latitude", "4.5");
            book.Add(item);
        }
        std::vector<TSavedValue> saved;
        std::vector<std::uint8_t> local;
        std::vector<ASDMBridge::KnownRow> rows;
        ASSERT_TRUE(NUQ_BuildSaveBlocks(*Orders, book, &saved, &local, &rows)) << c.Name;
        // Each kept row is its record's, in rising id order.
        ASSERT_EQ(rows.size(), c.Rows) << c.Name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                EXPECT_LT(rows[i - 1].RecordId, rows[i].RecordId) << c.Name;
            }
            platform::LocalStatement at =
                Database->Prepare("select JUBNETRECORDID from disp_order where rowid = ?1", true);
            at.Bind({QVariant::fromValue<qint64>(rows[i].RowId)});
            EXPECT_TRUE(at.Step() && at.ColumnInt(0) == rows[i].RecordId) << c.Name;
        }
        // staff_id, status and the edit mark of each record, and the latitude
        ASSERT_EQ(saved.size(), c.Ids.size() * 3 + (c.MoreFields ? 1 : 0)) << c.Name;
        for (const TSavedValue &value : saved) {
            const QByteArray field = Orders->GetEditTable()->Fields()[value.FieldIndex + 1].name;
            platform::LocalStatement own = Database->Prepare(
                "select " + field + " from disp_order where JUBNETRECORDID = ?1", true);
            own.Bind({QVariant::fromValue<qint64>(value.RecordId)});
            const QVariant expected = own.Step() ? own.Column(0) : QVariant();
            EXPECT_EQ(value.OldValue, expected)
                << c.Name << " " << value.RecordId << " " << field.constData();
        }
    }
}

// A save of one record reads its row with its old values; written at that
// row, it leaves the edit table on the record showing what it wrote, as a
// write through the edit table would. A row that no longer holds the record
// (the cache changed meanwhile) is looked up by the record's id instead.
TEST_F(RecordSave, ASaveOfOneRecordIsWrittenAtItsRow)
{
    for (const bool moved : {false, true}) {
        Book.Clear();
        AddRecord(11)->AddUpdate("status", moved ? "Completed" : "Scheduled");
        std::vector<TSavedValue> saved;
        std::vector<std::uint8_t> local;
        std::vector<ASDMBridge::KnownRow> rows;
        ASSERT_TRUE(NUQ_BuildSaveBlocks(*Orders, Book, &saved, &local, &rows));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].RecordId, 11);
        EXPECT_EQ(CacheText(("select JUBNETRECORDID from disp_order where rowid = " +
                             std::to_string(rows[0].RowId))
                                .c_str()),
                  "11");
        if (moved)
            rows[0].RowId =
                std::stoll(CacheText("select rowid from disp_order where JUBNETRECORDID = 10"));
        Orders->SetKnownRows(rows);
        ASSERT_TRUE(Module->ApplyJubSet(reinterpret_cast<const char *>(local.data()),
                                        static_cast<std::int64_t>(local.size()), true));
        Orders->SetKnownRows({});
        platform::LocalTable *edit = Orders->GetEditTable();
        EXPECT_EQ(edit->AsInteger("JUBNETRECORDID"), 11) << moved;
        EXPECT_EQ(edit->AsString("status"), moved ? "Completed" : "Scheduled");
        EXPECT_EQ(edit->AsInteger("grid_flag"), 1);
        EXPECT_EQ(CachedStatus(10), "Ordered");
    }
}

TEST_F(RecordSave, NoHeaderBeforeTheFirstSetOfTheTable)
{
    ASDMBridge *staff = Module->BridgeByTable("disp_staff", true);
    TABook book;
    book.SetTableName("disp_staff");
    EXPECT_EQ(NUQ_BuildSaveBlocks(*staff, book, nullptr), nullptr);
}

TEST(JoinBuffers, RefusesNothingToJoin)
{
    EXPECT_FALSE(NUQ_JoinBuffers(nullptr));
    NetBufferList empty;
    EXPECT_FALSE(NUQ_JoinBuffers(&empty));
    NetBufferList zero;
    zero.AddData("", 0);
    EXPECT_FALSE(NUQ_JoinBuffers(&zero));
    EXPECT_EQ(zero.Count(), 0);
    NetBufferList two;
    two.AddData("ab", 2);
    two.AddData("cde", 3);
    ASSERT_TRUE(NUQ_JoinBuffers(&two));
    ASSERT_EQ(two.Count(), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(two.Item(0)->Data), 5), "abcde");
}

} // namespace
