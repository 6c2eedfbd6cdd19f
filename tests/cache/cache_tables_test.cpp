// The nine cache tables: created by their Local SQL texts with the server's
// columns in order, the local columns last and the two-column primary key.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/local_database.h"
#include "platform/local_schema.h"
#include "platform/local_statement.h"
#include "platform/local_table.h"
#include "tessaly/cache/cache_tables.h"

using platform::LocalFieldType;

namespace {

// Each test gets a fresh database in a temporary directory that is removed when the test ends.
class LocalTablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = std::make_shared<platform::LocalDatabase>(dir.path());
    }

    // The field names of a table in schema order.
    std::vector<QByteArray> Columns(const QByteArray &table)
    {
        std::vector<QByteArray> names;
        for (const auto &field : db->Schema(table)->fields) {
            names.push_back(field.name);
        }
        return names;
    }

    // dir is declared before db, so db is destroyed first and the database is released before its
    // directory is removed.
    QTemporaryDir dir;
    std::shared_ptr<platform::LocalDatabase> db;
};

} // namespace

TEST_F(LocalTablesTest, CreatesTheNineTablesWithTheirColumnsInOrder)
{
    // An empty result means no table failed to be made.
    EXPECT_TRUE(CreateLocalTables(*db).empty());

    struct Expected
    {
        const char *table;
        const char *key;
        size_t serverColumns;
        const char *lastServerColumn;
    };
    // serverColumns counts the key and the columns after it, leaving out JUBNETRECORDID. For
    // disp_order, 42 puts lastmodifytime at index 42, grid_flag at 43 and over_d_ex at 44, for 45
    // columns in all.
    const Expected tables[] = {
        {"disp_order", "order_id", 42, "lastmodifytime"},
        {"disp_staff", "staff_id", 34, "lastmodifytime"},
        {"disp_owner", "own_id", 27, "lastmodifytime"},
        {"disp_cust", "cust_id", 27, "lastmodifytime"},
        {"disp_area", "area_id", 11, "lastmodifytime"},
        {"disp_serv", "serv_id", 8, "lastmodifytime"},
        {"disp_time", "time_id", 9, "lastmodifytime"},
        {"disp_round", "round_id", 7, "rounddesc"},
        {"disp_item", "item_id", 24, "lastmodifytime"},
    };
    // No table beyond the nine is made.
    EXPECT_EQ(db->GetTableNames().size(), 9);
    for (const Expected &e : tables) {
        const std::vector<QByteArray> columns = Columns(e.table);
        const bool orders = QByteArray(e.table) == "disp_order";
        ASSERT_EQ(columns.size(), e.serverColumns + (orders ? 3 : 2)) << e.table;
        EXPECT_EQ(columns[0], "JUBNETRECORDID") << e.table;
        EXPECT_EQ(columns[1], e.key) << e.table;
        EXPECT_EQ(columns[e.serverColumns], e.lastServerColumn) << e.table;
        EXPECT_EQ(columns[e.serverColumns + 1], "grid_flag") << e.table;
        if (orders) {
            EXPECT_EQ(columns.back(), "over_d_ex");
        }
        const auto indexes = db->Indexes(e.table);
        ASSERT_FALSE(indexes.empty());
        // The primary key is the index without a name; it pairs the record id with the table's own
        // key.
        EXPECT_TRUE(indexes[0].name.isEmpty()); // the primary key
        EXPECT_EQ(indexes[0].fields, (std::vector<QByteArray>{"JUBNETRECORDID", e.key}));
    }

    // Owners and customers share their columns after the key.
    std::vector<QByteArray> owners = Columns("disp_owner");
    std::vector<QByteArray> customers = Columns("disp_cust");
    // Index 1 holds the differing key (own_id or cust_id); removing it leaves the columns that
    // must match.
    owners.erase(owners.begin() + 1);
    customers.erase(customers.begin() + 1);
    EXPECT_EQ(owners, customers);

    // Types keep their meaning: a few that the other parts depend on.
    const auto orders = db->Schema("disp_order");
    struct Field
    {
        const char *name;
        LocalFieldType type;
        int size;
    };
    const Field fields[] = {
        {"appointment", LocalFieldType::String, 21}, {"contactstate", LocalFieldType::String, 2},
        {"ord_items", LocalFieldType::Blob, 0},      {"ord_notes", LocalFieldType::Memo, 0},
        {"longitude", LocalFieldType::Float, 0},     {"overdue", LocalFieldType::Integer, 0},
        {"over_d_ex", LocalFieldType::Integer, 0},
    };
    // A field's size is checked as well as its type: strings carry their length and the other
    // types 0.
    for (const Field &f : fields) {
        const auto &field = orders->fields[static_cast<size_t>(orders->FieldIndex(f.name))];
        EXPECT_EQ(field.type, f.type) << f.name;
        EXPECT_EQ(field.size, f.size) << f.name;
    }
}

// SQLite matches table names without regard to case, so the upper-case table counts as disp_order.
// It is kept with its two columns rather than rebuilt.
TEST_F(LocalTablesTest, KeepsAnExistingTableAndCreatesTheOthers)
{
    db->ExecSql("CREATE TABLE \"DISP_ORDER\" (JUBNETRECORDID INTEGER, marker INTEGER)");
    EXPECT_TRUE(CreateLocalTables(*db).empty());
    EXPECT_EQ(Columns("disp_order"), (std::vector<QByteArray>{"JUBNETRECORDID", "marker"}));
    EXPECT_EQ(db->GetTableNames().size(), 9);
    EXPECT_TRUE(CreateLocalTables(*db).empty()); // a second run changes nothing
}

// Indexes added by name are listed under that table alone, in the order they were added.
TEST_F(LocalTablesTest, BridgeIndexesAreRealAndPerTable)
{
    CreateLocalTables(*db);
    for (const char *table : {"disp_owner", "disp_cust"}) {
        db->AddIndex(table, "NUQ_JUB_KEY_INDEX", "JUBNETRECORDID", {true, false, false});
        db->AddIndex(table, "companyIndex", "company", {false, true, false});
        db->AddIndex(table, "company_IndexDesc", "company", {false, true, true});
        EXPECT_EQ(db->IndexNames(table),
                  (QStringList{"NUQ_JUB_KEY_INDEX", "companyIndex", "company_IndexDesc"}));
    }
    // The owners table is opened on the record-id index, which rejects a second record with the
    // same id.
    platform::LocalTable owners;
    owners.SetDatabase(db);
    owners.SetTableName("disp_owner");
    owners.SetIndexName("NUQ_JUB_KEY_INDEX");
    owners.Open();
    owners.Append();
    owners.SetValue("JUBNETRECORDID", 5);
    owners.Post();
    owners.Append();
    owners.SetValue("JUBNETRECORDID", 5);
    EXPECT_THROW(owners.Post(), platform::LocalDbError); // unique record id
    // Cancel drops the failed append so that the search runs on the posted record only.
    owners.Cancel();
    EXPECT_TRUE(owners.FindKey({5}));
}

// A status pick reads the orders of that status through their index, in a
// new cache and in one whose orders table was made before the index.
TEST_F(LocalTablesTest, AStatusPickIsServedByTheStatusIndex)
{
    // In the existing case, the first table of LocalCacheTables is made alone from its own SQL
    // before CreateLocalTables runs, and the index check below takes it as disp_order.
    for (const bool existing : {false, true}) {
        QTemporaryDir cacheDir;
        auto cache = std::make_shared<platform::LocalDatabase>(cacheDir.path());
        if (existing)
            cache->ExecSql(LocalCreateTableSql(LocalCacheTables()[0]));
        EXPECT_TRUE(CreateLocalTables(*cache).empty());
        EXPECT_TRUE(CreateLocalTables(*cache).empty()); // a second run changes nothing
        // disp_order ends with the status index only, and the second run does not add it twice.
        EXPECT_EQ(cache->IndexNames("disp_order"), QStringList{OrderStatusIndexName}) << existing;

        // In SQLite, column 3 of EXPLAIN QUERY PLAN is the detail text, which names any index a
        // step uses.
        platform::LocalStatement plan(
            cache->Handle(), "EXPLAIN QUERY PLAN SELECT rowid, appointment FROM disp_order "
                             "WHERE status<>'X' and str_id<>'' and status=?");
        QByteArray steps;
        while (plan.Step())
            steps += plan.Column(3).toByteArray() + '\n';
        EXPECT_TRUE(steps.contains(OrderStatusIndexName)) << steps.toStdString();
    }
}
