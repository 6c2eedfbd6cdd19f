#pragma once
// The nine tables of the local cache: their server columns, key columns and
// the Local SQL that creates them.
//
// `CreateLocalTables` is the first half of the main window's operation of
// that name: until the main window exists, it is a free function that the
// main window's start-up calls with the cache alias (`CacheAliasName`) after
// it has registered the alias; the main window then builds the data module
// and its nine bridges on the tables.

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform {
class LocalDatabase;
}

// One cache table: its name, key column and server columns ("name TYPE")
// in the server's field order.
struct LocalCacheTable
{
    const char *name = "";
    const char *key = "";
    std::vector<const char *> columns;
};

// The nine cache tables, in the order in which they are created: disp_order,
// disp_staff, disp_owner, disp_cust, disp_area, disp_serv, disp_time,
// disp_round, disp_item.
const std::vector<LocalCacheTable> &LocalCacheTables();

// The comma-separated column list of a table, as it stands in its CREATE
// TABLE text ("order_id INTEGER,str_id CHARACTER(128),…").
QByteArray LocalTableColumnList(const LocalCacheTable &table);

// The Local SQL text that creates a table.
QByteArray LocalCreateTableSql(const LocalCacheTable &table);

// The index of the orders' status (binary, as the filters compare it), named
// apart from the grid's sort indexes ("statusIndex" sorts without case).
extern const char *const OrderStatusIndexName;

// Creates every cache table that the database does not hold yet (names
// compared without regard to case), in the order of LocalCacheTables, and
// the orders' status index when the orders table lacks it. A statement that
// fails is skipped and the next table follows: the table's bridge later
// finds it missing and reports that. Returns the names of the tables that
// could not be created; `firstError`, when given, gets the database's message
// for the first of them.
std::vector<QByteArray> CreateLocalTables(platform::LocalDatabase &db,
                                          QString *firstError = nullptr);
// The same on the database of an alias. Throws platform::LocalDbError when
// the alias's database cannot be opened.
std::vector<QByteArray> CreateLocalTables(const QString &alias, QString *firstError = nullptr);
