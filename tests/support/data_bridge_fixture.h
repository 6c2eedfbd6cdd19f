/*
 * Sets up, per test, a fresh temporary directory registered under a new alias, creates the orders
 * and areas tables in it, and points a data module at that alias. PacketBuilder assembles a
 * record-set packet as a byte string: a header with its descriptor area first, then entries
 * appended in call order. Tests add bridges to the module, feed packets through Apply, and read
 * results back through new cursors with ValueOf and RecordCount. TearDown undoes SetUp in reverse.
 */
#pragma once
// A throw-away cache for the data module and bridge tests: a temporary alias
// directory, a small disp_order and disp_area table, a data module on it, and
// a builder of record-set packets.

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_table.h"
#include "support/wait_for.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/record_set.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace sdm_test {

// Field indexes of the test orders table (column = index + 1).
enum OrderField {
    OrderId = 0,
    StrId,
    Status,
    Appointment,
    OrdItems,
    OrdNotes,
    TimeToWork,
    Longitude,
};

inline const char *OrdersTableSql =
    " CREATE TABLE \"disp_order\"( JUBNETRECORDID INTEGER,order_id INTEGER,str_id CHARACTER(128),"
    "status CHARACTER(64),appointment CHARACTER(21),ord_items BLOB(0,2),ord_notes BLOB(128,1),"
    "timetowork INTEGER,longitude NUMERIC,grid_flag INTEGER, over_d_ex INTEGER,  PRIMARY KEY "
    "(JUBNETRECORDID,order_id))";
inline const char *AreasTableSql =
    " CREATE TABLE \"disp_area\"( JUBNETRECORDID INTEGER,area_id INTEGER,name CHARACTER(128),"
    "grid_flag INTEGER , PRIMARY KEY (JUBNETRECORDID,area_id))";

// Builds a record-set packet entry by entry.
struct PacketBuilder
{
    // Each descriptor contributes five integers, its own index first, then the text "f" and a zero
    // byte; with two descriptors the area holds both of these runs, one after the other.
    explicit PacketBuilder(const std::string &table, std::int32_t descriptors = 1)
    {
        std::string area;
        for (std::int32_t i = 0; i < descriptors; ++i) {
            for (std::int32_t v : {i, 3, 255, 2, 0})
                AppendInt32(area, v);
            area += "f";
            area.push_back('\0');
        }
        Bytes = JubSetHeaderBytes(table, descriptors, area.data(),
                                  static_cast<std::int32_t>(area.size()));
    }
    PacketBuilder &Text(std::int32_t id, std::int32_t field, const std::string &text)
    {
        // The length counts the terminating zero byte that c_str supplies, so "ab" is sent as 3
        // bytes.
        AppendJubEntry(Bytes, id, field, text.c_str(), static_cast<std::int32_t>(text.size() + 1));
        return *this;
    }
    PacketBuilder &Raw(std::int32_t id, std::int32_t field, const std::string &bytes)
    {
        // The bytes go in exactly as given, with no terminator added, so tests can send any
        // content or length.
        AppendJubEntry(Bytes, id, field, bytes.data(), static_cast<std::int32_t>(bytes.size()));
        return *this;
    }
    // Writes only an entry's id, field and length, with no bytes after them, so a test can state a
    // length that no data follows.
    PacketBuilder &Header(std::int32_t id, std::int32_t field, std::int32_t length)
    {
        AppendInt32(Bytes, id);
        AppendInt32(Bytes, field);
        AppendInt32(Bytes, length);
        return *this;
    }
    std::string Bytes;
};

using test_support::WaitFor;

class CacheFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The counter gives every test in the run its own alias, so an alias from an earlier test
        // can never be reused.
        static int counter = 0;
        Alias = QStringLiteral("SdmTest_%1").arg(++counter);
        platform::LocalSession::AddAlias(Alias, Dir.path());
        Database = platform::LocalSession::Database(Alias);
        Database->ExecSql(OrdersTableSql);
        Database->ExecSql(AreasTableSql);
        Module = std::make_unique<ASDMModule>();
        Module->DatabaseName = Alias;
        Module->PumpMessages = nullptr;
    }
    void TearDown() override
    {
        // The module and the database handle are released before the alias they were opened on is
        // removed.
        Module.reset();
        Database.reset();
        platform::LocalSession::DeleteAlias(Alias);
    }

    ASDMBridge *AddBridge(const std::string &table)
    {
        auto *bridge = new ASDMBridge(Module.get());
        bridge->SetTableName(table);
        Module->Bridges.Add(bridge);
        return bridge;
    }

    bool Apply(const PacketBuilder &packet)
    {
        // The module is handed the packet's whole byte string and its size, and its answer is
        // returned unchanged.
        return Module->ApplyJubSet(packet.Bytes.data(),
                                   static_cast<std::int64_t>(packet.Bytes.size()));
    }

    // A column of the record with that id, read through a fresh cursor.
    QVariant ValueOf(const char *table, std::int64_t id, const char *field)
    {
        platform::LocalTable cursor;
        cursor.SetDatabaseName(Alias);
        cursor.SetTableName(table);
        cursor.Open();
        // A record that is not found yields the text "<missing>", which a failing comparison shows
        // apart from an empty or null column.
        if (!cursor.Locate("JUBNETRECORDID", {static_cast<qlonglong>(id)}))
            return QStringLiteral("<missing>");
        return cursor.Value(field);
    }

    int RecordCount(const char *table)
    {
        platform::LocalTable cursor;
        cursor.SetDatabaseName(Alias);
        cursor.SetTableName(table);
        cursor.Open();
        // A new cursor opened on the table counts its records as they are stored at this moment.
        return cursor.RecordCount();
    }

    QTemporaryDir Dir;
    QString Alias;
    std::shared_ptr<platform::LocalDatabase> Database;
    std::unique_ptr<ASDMModule> Module;
};

} // namespace sdm_test
