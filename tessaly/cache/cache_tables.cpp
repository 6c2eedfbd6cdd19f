// The cache tables' columns and their creation.
#include "tessaly/cache/cache_tables.h"

#include "platform/local_database.h"
#include "platform/local_schema.h"
#include "platform/local_session.h"

#include <initializer_list>
#include <vector>

namespace {

// The columns of a person or a party, from the company to the web address.
const std::vector<const char *> ContactColumns = {
    "company CHARACTER(250)", "name CHARACTER(128)",        "post CHARACTER(128)",
    "dsc CHARACTER(250)",     "phone1 CHARACTER(50)",       "phone2 CHARACTER(50)",
    "pager CHARACTER(50)",    "fax CHARACTER(50)",          "country CHARACTER(32)",
    "state CHARACTER(3)",     "city CHARACTER(128)",        "zipcode CHARACTER(16)",
    "address CHARACTER(250)", "contactstart CHARACTER(20)", "contactstop CHARACTER(20)",
    "email CHARACTER(250)",   "url CHARACTER(250)"};

// The home points, the lock and the change time that end those tables.
const std::vector<const char *> HomeColumns = {
    "homelon NUMERIC",  "homelat NUMERIC",    "homelon2 NUMERIC",
    "homelat2 NUMERIC", "block_user INTEGER", "lastmodifytime CHARACTER(32)"};

// The parts in order, as one column list.
std::vector<const char *> Joined(std::initializer_list<std::vector<const char *>> parts)
{
    // Appends the parts one after another, so the columns keep the order of the parts and of each
    // part; for PartyColumns that gives 4 + 17 + 6 = 27 columns.
    std::vector<const char *> columns;
    for (const std::vector<const char *> &part : parts)
        columns.insert(columns.end(), part.begin(), part.end());
    return columns;
}

// Columns shared by disp_owner and disp_cust after their key column.
std::vector<const char *> PartyColumns(const char *key)
{
    // The key column comes first, then str_id, str_no and area_id, the 17 contact columns and the
    // 6 home columns; disp_owner and disp_cust differ only in that first column.
    return Joined({{key, "str_id CHARACTER(128)", "str_no CHARACTER(32)", "area_id INTEGER"},
                   ContactColumns,
                   HomeColumns});
}

// The order of this list is the order in which CreateLocalTables creates the tables. Each entry's
// key must name a column of its own list, because LocalCreateTableSql puts it in the primary key;
// disp_staff, for example, joins 7 + 17 + 4 + 6 = 34 columns.
std::vector<LocalCacheTable> BuildTables()
{
    return {
        {"disp_order",
         "order_id",
         {"order_id INTEGER",
          "str_id CHARACTER(128)",
          "str_no CHARACTER(32)",
          "cust_no CHARACTER(32)",
          "own_id INTEGER",
          "staff_id INTEGER",
          "cust_id INTEGER",
          "area_id INTEGER",
          "status CHARACTER(64)",
          "xtype CHARACTER(64)",
          "contactcomp CHARACTER(128)",
          "contactpost CHARACTER(128)",
          "contactname CHARACTER(128)",
          "phone1 CHARACTER(50)",
          "phone2 CHARACTER(50)",
          "pager CHARACTER(50)",
          "fax CHARACTER(50)",
          "contactstart CHARACTER(20)",
          "contactstop CHARACTER(20)",
          "contactcity CHARACTER(128)",
          "contactstate CHARACTER(2)",
          "contactzip CHARACTER(16)",
          "contactaddr CHARACTER(250)",
          "contactemail CHARACTER(250)",
          "contacturl CHARACTER(250)",
          "country CHARACTER(32)",
          "state CHARACTER(3)",
          "zip CHARACTER(32)",
          "city CHARACTER(128)",
          "address CHARACTER(250)",
          "add_date CHARACTER(21)",
          "deadline CHARACTER(21)",
          "appointment CHARACTER(21)",
          "ord_items BLOB(0,2)",
          "ord_notes BLOB(128,1)",
          "timetowork INTEGER",
          "areacell INTEGER",
          "longitude NUMERIC",
          "latitude NUMERIC",
          "overdue INTEGER",
          "block_user INTEGER",
          "lastmodifytime CHARACTER(32)"}},
        {"disp_staff", "staff_id",
         Joined({{"staff_id INTEGER", "str_id CHARACTER(128)", "str_no CHARACTER(32)",
                  "area_id INTEGER", "own_id INTEGER", "cust_id INTEGER", "xtype CHARACTER(64)"},
                 ContactColumns,
                 {"staff_level INTEGER", "timemasklo INTEGER", "timemaskhi INTEGER",
                  "weekmask INTEGER"},
                 HomeColumns})},
        {"disp_owner", "own_id", PartyColumns("own_id INTEGER")},
        {"disp_cust", "cust_id", PartyColumns("cust_id INTEGER")},
        {"disp_area",
         "area_id",
         {"area_id INTEGER", "country CHARACTER(64)", "state CHARACTER(3)", "name CHARACTER(128)",
          "frlon NUMERIC", "frlat NUMERIC", "tolon NUMERIC", "tolat NUMERIC", "areacells BLOB(0,2)",
          "block_user INTEGER", "lastmodifytime CHARACTER(32)"}},
        {"disp_serv",
         "serv_id",
         {"serv_id INTEGER", "area_id INTEGER", "staff_id INTEGER", "timemasklo INTEGER",
          "timemaskhi INTEGER", "areamask BLOB(0,2)", "block_user INTEGER",
          "lastmodifytime CHARACTER(32)"}},
        {"disp_time",
         "time_id",
         {"time_id INTEGER", "area_id INTEGER", "staff_id INTEGER", "mgroup_id INTEGER",
          "wdate CHARACTER(32)", "timemasklo INTEGER", "timemaskhi INTEGER", "block_user INTEGER",
          "lastmodifytime CHARACTER(32)"}},
        {"disp_round",
         "round_id",
         {"round_id INTEGER", "longitude1 NUMERIC", "latitude1 NUMERIC", "longitude2 NUMERIC",
          "latitude2 NUMERIC", "block_user INTEGER", "rounddesc BLOB(0,2)"}},
        {"disp_item",
         "item_id",
         {"item_id INTEGER",          "str_id CHARACTER(128)",    "str_no CHARACTER(32)",
          "item_name CHARACTER(128)", "item_dsc CHARACTER(250)",  "dsc CHARACTER(250)",
          "item_cost NUMERIC",        "item_price NUMERIC",       "item_disc NUMERIC",
          "item_avai NUMERIC",        "res_num_1 NUMERIC",        "res_num_2 NUMERIC",
          "res_num_3 NUMERIC",        "res_num_4 NUMERIC",        "res_num_5 NUMERIC",
          "res_num_6 NUMERIC",        "res_str_1 CHARACTER(32)",  "res_str_2 CHARACTER(32)",
          "res_str_3 CHARACTER(128)", "res_str_4 CHARACTER(128)", "res_str_5 CHARACTER(250)",
          "res_str_6 CHARACTER(250)", "block_user INTEGER",       "lastmodifytime CHARACTER(32)"}},
    };
}

// The orders' status index: the filters pick orders by their status, and
// without it every pick reads the whole table.
void AddOrderStatusIndex(platform::LocalDatabase &db)
{
    // Schema, IndexNames and AddIndex can all throw LocalDbError; whichever does, the table stays
    // without the index.
    try {
        // Skipped when the orders table has no status field (for example, when creating the table
        // failed) or when the index already exists, so calling this again adds the index only
        // once.
        if (db.Schema("disp_order")->FieldIndex("status") < 0 ||
            db.IndexNames("disp_order").contains(QLatin1String(OrderStatusIndexName)))
            return;
        // Built with default options ({}), unlike the grid's sort indexes, which ReOpenGridTable
        // makes case-insensitive.
        db.AddIndex("disp_order", OrderStatusIndexName, "status", {});
    } catch (const platform::LocalDbError &) {
        // Only slower without it: the filters read the table.
    }
}

} // namespace

// Defined outside the anonymous namespace so that the header's extern declaration refers to it.
const char *const OrderStatusIndexName = "StatusPickIndex";

const std::vector<LocalCacheTable> &LocalCacheTables()
{
    // Built on the first call only, as a function-local static; every later call returns the same
    // vector, so the column pointers handed out stay valid.
    static const std::vector<LocalCacheTable> tables = BuildTables();
    return tables;
}

QByteArray LocalTableColumnList(const LocalCacheTable &table)
{
    // A comma goes before every column except the first: {"a INTEGER", "b NUMERIC"} gives "a
    // INTEGER,b NUMERIC". A table with no columns gives an empty array.
    QByteArray list;
    for (const char *column : table.columns) {
        if (!list.isEmpty()) {
            list += ',';
        }
        list += column;
    }
    return list;
}

QByteArray LocalCreateTableSql(const LocalCacheTable &table)
{
    // Only the orders table gets the extra over_d_ex column.
    const bool orders = QByteArray(table.name) == "disp_order";
    // For disp_area this yields ` CREATE TABLE "disp_area"( JUBNETRECORDID INTEGER,area_id
    // INTEGER,…,lastmodifytime CHARACTER(32),grid_flag INTEGER , PRIMARY KEY
    // (JUBNETRECORDID,area_id))`, so the key is the record id together with the table's own key
    // column.
    return QByteArray(" CREATE TABLE \"") + table.name + "\"( JUBNETRECORDID INTEGER," +
           LocalTableColumnList(table) +
           (orders ? ",grid_flag INTEGER, over_d_ex INTEGER,  PRIMARY KEY (JUBNETRECORDID,"
                   : ",grid_flag INTEGER , PRIMARY KEY (JUBNETRECORDID,") +
           table.key + "))";
}

std::vector<QByteArray> CreateLocalTables(platform::LocalDatabase &db, QString *firstError)
{
    // The names are read once, before the loop. Tables this loop creates are not in the list,
    // which does not matter because each name appears only once in LocalCacheTables.
    const QStringList existing = db.GetTableNames();
    std::vector<QByteArray> failed;
    for (const LocalCacheTable &table : LocalCacheTables()) {
        // Compared without regard to case, so a table stored as "DISP_ORDER" is not created a
        // second time.
        if (existing.contains(QString::fromLatin1(table.name), Qt::CaseInsensitive)) {
            continue;
        }
        try {
            db.ExecSql(LocalCreateTableSql(table));
        } catch (const platform::LocalDbError &e) {
            // Left missing; the table's bridge reports it when it opens.
            if (failed.empty() && firstError)
                *firstError = QString::fromUtf8(e.what());
            failed.emplace_back(table.name);
        }
    }
    // Runs even when some tables failed; AddOrderStatusIndex checks on its own that the orders
    // table and its status field exist.
    AddOrderStatusIndex(db);
    return failed;
}

std::vector<QByteArray> CreateLocalTables(const QString &alias, QString *firstError)
{
    // The result of Database(alias) is dereferenced without a check.
    return CreateLocalTables(*platform::LocalSession::Database(alias), firstError);
}
