// Deleting and dropping on 10,000 orders in the orders grid of the real main
// window, online against the test server (seeded with the same 10,000
// orders), on the offscreen platform. Each case is timed from the command to
// its messages queued, the cache table changed and the grid refreshed and
// repainted; the server's answers are awaited outside the timing.
//
//   BM_MarkDeleted      Delete on 10,000 live orders: status "Deleted" as
//                       one save               goal: at most 2.5 x BM_PlainUpdate
//   BM_PlainUpdate      a prepared UPDATE of the status of the same rows in
//                       one transaction on the same cache
//   BM_DropPerson/N     1,000 selected orders dropped on a person (Yes):
//                       staff_id as one save, N orders cached
//                                          goal: at most 2.5 x BM_PlainUpdate1000/N,
//                                          for 10,000 and 100,000 cached alike
//   BM_PlainUpdate1000/N  a prepared UPDATE of staff_id of 1,000 rows
//   BM_DeleteRecords    Delete on 10,000 "Deleted" orders: 20 delete commands
//                       and the local delete   goal: at most 3 x BM_PlainDelete
//   BM_PlainDelete      a prepared DELETE of the same rows in one transaction
//   BM_MarkRoundTrip    BM_MarkDeleted until the server's request-done came
//                       back (times the test server; reported, no goal)

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/widgets/message_box.h"
#include "support/bench_main.h"
#include "support/peer_server.h"
#include "support/wait_for.h"
#include "support/window_harness.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/shell/main_window.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int OrderCount = 10000;
constexpr int DroppedOrders = 1000;

// The window online against the server, with the orders cached.
struct OnlineOrders
{
    OnlineOrders()
    {
        if (!harness.dir.isValid() ||
            !peer.Start({}, {QStringLiteral("--orders"), QString::number(OrderCount)})) {
            error = "the test server did not start";
            return;
        }
        harness.options.StartPauseMs = 0;
        harness.options.SendThreadWaitMs = 5000;
        harness.answer = [](const QString &, const QString &, unsigned) { return platform::IDYES; };
        window = &harness.BuildFor(peer.port);
        window->resize(1280, 800);
        window->show();
        QApplication::setActiveWindow(window);
        window->Connect();
        if (!test_support::WaitFor([] { return NUQ_IsOnline(); }, 60000)) {
            error = "not online";
            return;
        }
        // One record set of the orders gives the table's field descriptors.
        peer.Command(QStringLiteral("recordset all disp_order 7 1 2"));
        orders = DataModule->BridgeByTable("disp_order", true);
        staff = DataModule->BridgeByTable("disp_staff", true);
        if (!test_support::WaitFor([this] { return orders->JubDescriptors.has_value(); })) {
            error = "no orders record set";
            return;
        }
        db = platform::LocalSession::Database(QString::fromStdString(CacheAliasName));
        Restore();
        if (!error.empty())
            return;
        // The person the orders are dropped on.
        if (staff->Selection.Count() == 0) {
            platform::LocalStatement first =
                db->Prepare("select JUBNETRECORDID from disp_staff order by 1 limit 1", true);
            if (!first.Step()) {
                error = "no personnel";
                return;
            }
            auto *item = new TABookItem;
            item->SetValue(0, static_cast<std::intptr_t>(first.ColumnInt(0)));
            staff->Selection.Add(item);
        }
    }

    // `count` orders cached from now on (the server keeps its 10,000).
    void UseCachedOrders(int count)
    {
        if (count == cached)
            return;
        cached = count;
        Restore();
    }

    // `count` orders cached afresh, all "Ordered" and shown by the grid,
    // whatever an earlier case left (Delete marks them "Deleted", which the
    // grid leaves out).
    void FreshOrders(int count)
    {
        cached = count;
        Restore();
    }

    // The orders back in the cache, all selected with the status text.
    void Restore(const char *status = "Ordered", int count = OrderCount)
    {
        try {
            db->ExecSql("delete from disp_order");
            error = bench_support::WriteCachedOrders(cached);
            db->ExecSql("update disp_order set status = ?", {QByteArray(status)});
        } catch (const std::exception &e) {
            error = e.what();
        }
        DataModule->RefreshTable("disp_order");
        Select(status, count);
        // The grid takes in the rewritten table and paints it before any
        // timing, as a dispatcher's grid has long done when they drop.
        QCoreApplication::processEvents();
        Repaint();
    }

    void Select(const char *status, int count)
    {
        orders->Selection.Clear();
        for (int id = 1; id <= count; ++id) {
            auto *item = new TABookItem;
            item->SetValue(0, id);
            item->SetText(1, status);
            orders->Selection.Add(item);
        }
        // Filled from the cache, as the window fills a selection when the
        // grid's cursor moves to it.
        NUQ_RefreshBookItems(&orders->Selection);
    }

    // Waits for every answer of the server.
    void Settle()
    {
        test_support::WaitFor(
            [this] {
                return window->PendingSaves.empty() && window->PendingDeletes.empty() &&
                       (!SyncRequests || SyncRequests->Count() == 0) && PendingQueriesCount == 0;
            },
            60000);
    }

    void Repaint() { window->OrdersGrid->viewport()->repaint(); }

    test_support::PeerServer peer;
    test_support::WindowHarness harness;
    TOrvCMainForm *window = nullptr;
    ASDMBridge *orders = nullptr;
    ASDMBridge *staff = nullptr;
    std::shared_ptr<platform::LocalDatabase> db;
    int cached = OrderCount;
    std::string error;
};

// Times the Delete command on the selection, up to the grid repainted; the
// orders are made ready untimed before each run and the replies settle
// untimed after it.
void TimeDelete(benchmark::State &state, OnlineOrders &f, const std::function<void()> &prepare)
{
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        int n = 0;
        {
            bench_support::ProfiledSection profiled;
            n = f.window->DeleteSelected(f.orders->Selection, 101);
            f.Repaint();
        }
        state.PauseTiming();
        if (n == 0)
            state.SkipWithError("nothing was sent");
        f.Settle();
        state.ResumeTiming();
    }
}

void BM_MarkDeleted(benchmark::State &state)
{
    OnlineOrders *f = bench_support::SharedFixture<OnlineOrders>(state);
    if (!f)
        return;
    f->UseCachedOrders(OrderCount);
    TimeDelete(state, *f, [f] {
        f->db->ExecSql("update disp_order set status = 'Ordered'");
        f->Select("Ordered", OrderCount);
    });
}
BENCHMARK(BM_MarkDeleted)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlainUpdate(benchmark::State &state)
{
    OnlineOrders *f = bench_support::SharedFixture<OnlineOrders>(state);
    if (!f)
        return;
    f->UseCachedOrders(OrderCount);
    platform::LocalStatement update(f->db->Handle(),
                                    "update disp_order set status = ?1 where JUBNETRECORDID = ?2");
    for (auto _ : state) {
        platform::LocalTransaction transaction(*f->db);
        for (int id = 1; id <= OrderCount; ++id) {
            update.Bind({QByteArray("Deleted"), id});
            update.Step();
        }
        update.Reset();
        transaction.Commit();
    }
}
BENCHMARK(BM_PlainUpdate)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DropPerson(benchmark::State &state)
{
    OnlineOrders *f = bench_support::SharedFixture<OnlineOrders>(state);
    if (!f)
        return;
    f->FreshOrders(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        f->Select("Ordered", DroppedOrders);
        state.ResumeTiming();
        int result = 0;
        {
            bench_support::ProfiledSection profiled;
            result = f->window->ApplyDroppedRecords(f->window->StaffGrid, f->window->OrdersGrid);
            f->Repaint();
        }
        state.PauseTiming();
        if (result != platform::IDYES)
            state.SkipWithError("the drop was not applied");
        f->Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropPerson)
    ->Arg(OrderCount)
    ->Arg(10 * OrderCount)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_PlainUpdate1000(benchmark::State &state)
{
    OnlineOrders *f = bench_support::SharedFixture<OnlineOrders>(state);
    if (!f)
        return;
    f->UseCachedOrders(static_cast<int>(state.range(0)));
    platform::LocalStatement update(
        f->db->Handle(), "update disp_order set staff_id = ?1 where JUBNETRECORDID = ?2");
    for (auto _ : state) {
        platform::LocalTransaction transaction(*f->db);
        for (int id = 1; id <= DroppedOrders; ++id) {
            update.Bind({7, id});
            update.Step();
        }
        update.Reset();
        transaction.Commit();
    }
}
BENCHMARK(BM_PlainUpdate1000)
    ->Arg(OrderCount)
    ->Arg(10 * OrderCount)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_MarkRoundTrip(benchmark::State &state)
{
    OnlineOrders *f = bench_support::SharedFixture<OnlineOrders>(state);
    if (!f)
        return;
    f->UseCachedOrders(OrderCount);
    for (auto _ : state) {
        state.PauseTiming();
        f->db->ExecSql("update disp_order set status = 'Ordered'");
        f->Select("Ordered", OrderCount);
        state.ResumeTiming();
        if (f->window->DeleteSelected(f->orders->Selection, 101) == 0)
            state.SkipWithError("nothing was sent");
        f->Settle();
    }
}
BENCHMARK(BM_MarkRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteRecords(benchmark::State &state)
{
    OnlineOrders *f = bench_support::SharedFixture<OnlineOrders>(state);
    if (!f)
        return;
    f->UseCachedOrders(OrderCount);
    TimeDelete(state, *f, [f] { f->Restore("Deleted"); });
}
BENCHMARK(BM_DeleteRecords)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlainDelete(benchmark::State &state)
{
    OnlineOrders *f = bench_support::SharedFixture<OnlineOrders>(state);
    if (!f)
        return;
    f->UseCachedOrders(OrderCount);
    for (auto _ : state) {
        state.PauseTiming();
        f->Restore("Deleted");
        platform::LocalStatement remove(f->db->Handle(),
                                        "delete from disp_order where JUBNETRECORDID = ?1");
        state.ResumeTiming();
        platform::LocalTransaction transaction(*f->db);
        for (int id = 1; id <= OrderCount; ++id) {
            remove.Bind({id});
            remove.Step();
        }
        remove.Reset();
        transaction.Commit();
    }
}
BENCHMARK(BM_PlainDelete)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
