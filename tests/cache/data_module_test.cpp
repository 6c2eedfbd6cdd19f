// The data module: look-ups, the refresh queue and its timer, the idle timer,
// blobs, and record sets written into a real cache and read back.
#include "support/data_bridge_fixture.h"

#include "platform/local_session.h"
#include "tessaly/cache/cache_tables.h"
#include "tessaly/common/global_error.h"

#include <QTimer>

using namespace sdm_test;

namespace {

// Test fixture that adds one helper to CacheFixture: it swaps a bridge's OnDataRefresh for a
// handler that counts calls into an int that the fixture owns.
class DataModule : public CacheFixture
{
protected:
    // Counts the refreshes of a bridge.
    int *CountRefreshes(ASDMBridge *bridge)
    {
        // Each counter sits in its own heap cell. When Counters grows, only the unique_ptrs move,
        // so pointers returned earlier, and captured by earlier handlers, stay valid for the rest
        // of the test.
        Counters.push_back(std::make_unique<int>(0));
        int *counter = Counters.back().get();
        // This replaces any handler the bridge already had. The lambda captures the raw pointer,
        // not the vector element.
        bridge->OnDataRefresh = [counter](ASDMBridge &) { ++*counter; };
        return counter;
    }
    std::vector<std::unique_ptr<int>> Counters;
};

} // namespace

// BridgeByTable ignores case and returns the first bridge that qualifies, in the order the bridges
// were added. The null book and the null grid both find nothing.
TEST_F(DataModule, LooksUpBridgesByTableGridAndBook)
{
    ASDMBridge *orders = AddBridge("disp_order");
    ASDMBridge *areas = AddBridge("disp_area");
    // Two bridges share this table. Which one a look-up returns depends on their order and on each
    // one's Cached flag.
    ASDMBridge *search = AddBridge("disp_order"); // a search window's, added later
    EXPECT_EQ(Module->BridgeByTable("DISP_ORDER", true), orders);
    EXPECT_EQ(Module->BridgeByTable("disp_area", false), areas);
    EXPECT_EQ(Module->BridgeByTable("disp_staff", false), nullptr);
    // With the first bridge uncached, a look-up passing true skips it and returns the later
    // bridge. Passing false still returns the first, so true asks for a bridge whose Cached is
    // set.
    orders->Cached = false;
    EXPECT_EQ(Module->BridgeByTable("disp_order", true), search);
    EXPECT_EQ(Module->BridgeByTable("disp_order", false), orders);
    // BridgeByBook matches the address of a bridge's Selection member.
    EXPECT_EQ(Module->BridgeByBook(&areas->Selection), areas);
    EXPECT_EQ(Module->BridgeByBook(nullptr), nullptr);
    EXPECT_EQ(Module->BridgeByGrid(nullptr), nullptr);

    // Both bridges of a table are refreshed.
    Module->SetActive(true);
    // RefreshTable matches the name without case and refreshes every bridge of the table, one
    // event for each.
    int *first = CountRefreshes(orders);
    int *second = CountRefreshes(search);
    Module->RefreshTable("Disp_Order");
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(*second, 1);
}

// Queued refreshes wait for the refresh timer, and the timer is started by the first QueueRefresh.
TEST_F(DataModule, QueuedRefreshesCoalesceIntoOneTick)
{
    ASDMBridge *orders = AddBridge("disp_order");
    ASDMBridge *areas = AddBridge("disp_area");
    int *orderRefreshes = CountRefreshes(orders);
    int *areaRefreshes = CountRefreshes(areas);
    Module->SetRefreshInterval(40);
    Module->SetActive(true);

    // The queue holds each table once, compared without case. These four calls leave two entries,
    // and nothing is refreshed until the timer fires.
    Module->QueueRefresh("disp_order");
    Module->QueueRefresh("DISP_ORDER");
    Module->QueueRefresh("disp_area");
    Module->QueueRefresh("disp_order");
    EXPECT_EQ(Module->RefreshQueue.size(), 2u);
    EXPECT_TRUE(Module->RefreshTimerRunning());
    EXPECT_EQ(*orderRefreshes, 0);

    // One tick refreshes each queued table once, empties the queue and stops the timer.
    ASSERT_TRUE(WaitFor([&] { return !Module->RefreshTimerRunning(); }));
    EXPECT_EQ(*orderRefreshes, 1);
    EXPECT_EQ(*areaRefreshes, 1);
    EXPECT_TRUE(Module->RefreshQueue.empty());

    // A refresh of its own takes the table out of the queue.
    Module->QueueRefresh("disp_order");
    // A direct refresh of a bridge removes its table from the queue, so a pending tick would not
    // refresh it a second time.
    orders->Refresh();
    EXPECT_TRUE(Module->RefreshQueue.empty());
    EXPECT_EQ(*orderRefreshes, 2);
}

// While the module is inactive, the timer still runs out, but the queued table stays queued.
TEST_F(DataModule, InactiveModuleKeepsTheQueueForLater)
{
    ASDMBridge *orders = AddBridge("disp_order");
    int *refreshes = CountRefreshes(orders);
    Module->SetRefreshInterval(10);

    Module->QueueRefresh("disp_order");
    // The timer stops after its tick, yet the entry remains, as the next check shows.
    ASSERT_TRUE(WaitFor([&] { return !Module->RefreshTimerRunning(); }));
    EXPECT_EQ(Module->RefreshQueue.size(), 1u);
    orders->Refresh(); // inactive: only leaves the queue, no event
    EXPECT_TRUE(Module->RefreshQueue.empty());
    EXPECT_EQ(*refreshes, 0);

    // Once the module is active, calling ProcessRefreshQueue directly drains the queue and fires
    // the event without leaving the timer running.
    Module->QueueRefresh("disp_order");
    Module->SetActive(true);
    Module->ProcessRefreshQueue();
    EXPECT_EQ(*refreshes, 1);
    EXPECT_FALSE(Module->RefreshTimerRunning());
}

// The idle timer runs only while the module is active. Deactivating stops both timers.
TEST_F(DataModule, TimersFollowTheActiveState)
{
    AddBridge("disp_order");
    EXPECT_FALSE(Module->IdleTimerRunning());
    Module->SetActive(true);
    EXPECT_TRUE(Module->IdleTimerRunning());
    Module->QueueRefresh("disp_order");
    Module->SetActive(false);
    EXPECT_FALSE(Module->IdleTimerRunning());
    EXPECT_FALSE(Module->RefreshTimerRunning());
    // Reactivating restarts the idle timer but not the refresh timer, even though a table was
    // queued before the module was deactivated.
    Module->SetActive(true);
    EXPECT_TRUE(Module->IdleTimerRunning());
    EXPECT_FALSE(Module->RefreshTimerRunning());
}

// A tick keeps an edit table that was used since the previous tick and frees the others, leaving
// EditTable null.
TEST_F(DataModule, IdleTicksFreeUnusedEditTables)
{
    ASDMBridge *orders = AddBridge("disp_order");
    ASDMBridge *areas = AddBridge("disp_area");
    Module->SetActive(true);
    ASSERT_NE(Module->TableByName("disp_order"), nullptr);
    ASSERT_NE(Module->TableByName("disp_area"), nullptr);

    // The TableByName calls above count as use, so the first tick frees nothing.
    Module->IdleTimerTick(); // both were used in this period
    EXPECT_NE(orders->EditTable, nullptr);
    EXPECT_NE(areas->EditTable, nullptr);
    orders->GetEditTable(); // used again before the next tick
    // Only the orders table was used since the last tick, so only the areas table is freed. The
    // idle timer keeps running afterwards.
    Module->IdleTimerTick();
    EXPECT_NE(orders->EditTable, nullptr);
    EXPECT_EQ(areas->EditTable, nullptr);
    EXPECT_TRUE(Module->IdleTimerRunning());

    // Opened again on demand.
    EXPECT_NE(Module->TableByName("disp_area"), nullptr);
}

TEST_F(DataModule, BlobsMoveToAndFromBuffers)
{
    AddBridge("disp_order");
    Module->SetActive(true);
    platform::LocalTable *table = Module->TableByName("disp_order");
    ASSERT_NE(table, nullptr);
    table->Append();
    table->SetValue("JUBNETRECORDID", 1);
    // The embedded NUL shows the copy goes by the given length, not by a terminating zero.
    const char bytes[4] = {'a', '\0', 'b', '\x7f'};
    EXPECT_TRUE(ASDMModule::BufferToBlob(table, "ord_items", bytes, 4));
    // BufferToBlob refuses a column that isn't a blob, a null buffer and a null table, returning
    // false each time.
    EXPECT_FALSE(ASDMModule::BufferToBlob(table, "status", bytes, 4)); // not a blob
    EXPECT_FALSE(ASDMModule::BufferToBlob(table, "ord_items", nullptr, 4));
    EXPECT_FALSE(ASDMModule::BufferToBlob(nullptr, "ord_items", bytes, 4));
    table->Post();

    std::int32_t size = -1;
    // BlobToBuffer returns an owning buffer and writes its length into size.
    auto buffer = ASDMModule::BlobToBuffer(table, "ord_items", size);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::string(buffer.get(), 4), std::string(bytes, 4));
    // An empty blob gives a null buffer and sets size to 0. A text column or an unknown column
    // also gives a null buffer.
    EXPECT_FALSE(ASDMModule::BlobToBuffer(table, "ord_notes", size)); // empty
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(ASDMModule::BlobToBuffer(table, "status", size)); // text column
    EXPECT_FALSE(ASDMModule::BlobToBuffer(table, "no_such", size));
}

// When a handler throws, RefreshBridges reports the error and does not refresh any later bridge.
TEST_F(DataModule, RefreshBridgesReportsAFailureAndStops)
{
    ASDMBridge *orders = AddBridge("disp_order");
    ASDMBridge *areas = AddBridge("disp_area");
    Module->SetActive(true);
    orders->OnDataRefresh = [](ASDMBridge &) { throw std::runtime_error("boom"); };
    int *later = CountRefreshes(areas);
    std::string report;
    // The hook captures report by reference. Resetting it before report goes out of scope keeps
    // later errors from writing into a dead local.
    AOnGlobalError = [&](const std::string &text) { report = text; };
    Module->RefreshBridges();
    AOnGlobalError = nullptr;
    // The report carries the exception's text, a newline and then the method's name.
    EXPECT_NE(report.find("boom\nASDMModule::RefreshBridges"), std::string::npos);
    EXPECT_EQ(*later, 0);
}

// The real cache: the nine tables as the client creates them, a set of
// orders decoded straight into it and read back through a bridge.
TEST(DataModuleCache, OrdersRoundTripThroughTheRealTables)
{
    // The temporary directory is removed when the test ends. The alias points the local session at
    // it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString alias = QStringLiteral("SdmRoundTrip");
    platform::LocalSession::AddAlias(alias, dir.path());
    // The test expects CreateLocalTables to return nothing, that is, an empty result.
    EXPECT_TRUE(CreateLocalTables(alias).empty());
    {
        // The inner scope destroys the module, along with the tables it opened, before the alias
        // is deleted.
        ASDMModule module;
        module.DatabaseName = alias;
        module.PumpMessages = nullptr;
        auto *orders = new ASDMBridge(&module);
        orders->SetTableName("disp_order");
        module.Bridges.Add(orders);
        module.SetActive(true);

        PacketBuilder packet("disp_order", 42);
        // Each of the 120 records gets text in columns 0, 1, 8, 32 and 37 and raw bytes in column
        // 33. Column 0 carries the record number.
        for (int record = 1; record <= 120; ++record) {
            packet.Text(record, 0, std::to_string(record));
            packet.Text(record, 1, "ORD-" + std::to_string(record));
            packet.Text(record, 8, "Scheduled");
            packet.Text(record, 32, "2026-12-14 09:30");
            packet.Text(record, 37, "-97.7431");
            packet.Raw(record, 33, std::string("\x02\x00\x00\x00", 4));
        }
        ASSERT_TRUE(module.ApplyJubSet(packet.Bytes.data(),
                                       static_cast<std::int64_t>(packet.Bytes.size())));

        const int id = 77;
        // Record 77 is located through the bridge, and its edit table is read back by column name.
        // Column 0 arrives as order_id, 1 as str_id, 8 as status, 32 as appointment, 37 as the
        // float longitude and 33 as the ord_items bytes. grid_flag was never sent, so it reads as
        // null.
        ASSERT_TRUE(orders->LocateRecord(id));
        platform::LocalTable *table = orders->GetEditTable();
        EXPECT_EQ(table->AsInteger("order_id"), id);
        EXPECT_EQ(table->AsString("str_id"), "ORD-77");
        EXPECT_EQ(table->AsString("status"), "Scheduled");
        EXPECT_EQ(table->AsString("appointment"), "2026-12-14 09:30");
        EXPECT_DOUBLE_EQ(table->AsFloat("longitude"), -97.7431);
        EXPECT_EQ(table->Value("ord_items").toByteArray(), QByteArray("\x02\x00\x00\x00", 4));
        EXPECT_TRUE(table->IsNull("grid_flag"));
        EXPECT_EQ(table->RecordCount(), 120);
        EXPECT_EQ(orders->FieldIndex("lastmodifytime"), 41);
    }
    platform::LocalSession::DeleteAlias(alias);
}
