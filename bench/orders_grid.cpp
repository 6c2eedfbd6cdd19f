// The orders grid over 100,000 cached orders, in the real main window at
// 1280 x 800 on the offscreen platform, painted by the window's own cell
// painter:
//
//   BM_StatusPick        a status picked in the filters: the grid table is
//                        filtered again (row list rebuilt) and the first page
//                        fetched and painted           goal under 50 ms
//   BM_PageDown          Page Down in the grid: the cursor and the selection
//                        move, the new page is fetched and painted
//                                                      goal under 16 ms
//   BM_PaintAllSelected  one paint of the grid with all 100,000 orders
//                        selected                      goal under 16 ms
//
// The orders are written into the cache once (not timed). Each case reports
// the cells painted per iteration, so a paint that did not happen shows.

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_table.h"
#include "support/window_harness.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/grid_cell_delegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int OrderCount = 100000;
const char *const Statuses[] = {"Ordered", "Hold", "Scheduled", "Completed"};
const QByteArray ActiveOrders = "status<>'X' and status<>'D' and  str_id<>'' ";

// The window with its orders, built once for all cases.
struct OrdersWindow
{
    test_support::WindowHarness harness;
    TOrvCMainForm *window = nullptr;
    ASDMBridge *bridge = nullptr;
    QTableView *grid = nullptr;
    long cellsPainted = 0;
    std::string error;

    OrdersWindow()
    {
        if (!harness.dir.isValid()) {
            error = "no temporary directory";
            return;
        }
        harness.options.StartPauseMs = 0;
        window = &harness.Build();
        window->resize(1280, 800);
        window->show();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        grid = window->OrdersGrid;
        ASDMGridView *adapter = window->GridAdapterOf(grid);
        bridge = DataModule ? DataModule->BridgeByTable("disp_order", true) : nullptr;
        if (!adapter || !bridge) {
            error = "no orders grid";
            return;
        }
        DataModule->SetActive(true);
        if (!WriteOrders())
            return;
        DataModule->RefreshTable("disp_order");
        // Count the cells the window's painter draws.
        auto paint = adapter->CellDelegate()->OnDrawCell;
        adapter->CellDelegate()->OnDrawCell = [this, paint](QPainter &painter,
                                                            const QStyleOptionViewItem &option,
                                                            const QModelIndex &index) {
            ++cellsPainted;
            paint(painter, option, index);
        };
        grid->setFocus();
        QApplication::processEvents();
    }

    bool WriteOrders()
    {
        auto db = platform::LocalSession::Database(QString::fromStdString(CacheAliasName));
        sqlite3 *handle = db->Handle();
        sqlite3_stmt *insert = nullptr;
        const char *sql =
            "insert into disp_order (JUBNETRECORDID, order_id, str_id, str_no, staff_id, area_id, "
            "status, xtype, contactcomp, contactname, phone1, address, city, state, zip, "
            "appointment, timetowork, latitude, longitude, grid_flag, over_d_ex) values "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        if (sqlite3_prepare_v2(handle, sql, -1, &insert, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(handle);
            return false;
        }
        std::mt19937 random(2026);
        sqlite3_exec(handle, "begin", nullptr, nullptr, nullptr);
        for (int id = 1; id <= OrderCount && error.empty(); ++id) {
            char appointment[32];
            std::snprintf(appointment, sizeof appointment, "2026-%02d-%02d %02d:%02d",
                          1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28),
                          6 + static_cast<int>(random() % 12), 15 * static_cast<int>(random() % 4));
            const std::string texts[] = {
                "ORD-" + std::to_string(100000 + id),
                "C" + std::to_string(10000 + id % 90000),
                Statuses[random() % 4],
                random() % 2 ? "Sales" : "Delivery",
                "Garcia Services LLC",
                "Maria Lopez",
                "(512) 555-" + std::to_string(1000 + id % 9000),
                std::to_string(100 + id % 900) + " Main St",
                "Austin",
                "TX",
                "78" + std::to_string(100 + id % 900),
                appointment,
            };
            int at = 1;
            sqlite3_bind_int(insert, at++, id);
            sqlite3_bind_int(insert, at++, id);
            sqlite3_bind_text(insert, at++, texts[0].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, at++, texts[1].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, at++, 1 + id % 30);
            sqlite3_bind_int(insert, at++, 1 + id % 10);
            for (int t = 2; t < 12; ++t)
                sqlite3_bind_text(insert, at++, texts[t].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, at++, 30 + id % 200);
            sqlite3_bind_double(insert, at++, 30.1 + (id % 1000) / 10000.0);
            sqlite3_bind_double(insert, at++, -97.7 - (id % 1000) / 10000.0);
            sqlite3_bind_int(insert, at++, id % 7 == 0 ? 1 : 0);
            sqlite3_bind_int(insert, at++, 0);
            if (sqlite3_step(insert) != SQLITE_DONE)
                error = sqlite3_errmsg(handle);
            sqlite3_reset(insert);
        }
        sqlite3_exec(handle, error.empty() ? "commit" : "rollback", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        return error.empty();
    }

    // Paints the grid's visible rows now.
    void Paint() { grid->viewport()->repaint(); }

    void ShowAll()
    {
        bridge->SetFilter(ActiveOrders);
        bridge->GridTable->First();
        Paint();
    }
};

// Goes before the application object does.
std::unique_ptr<OrdersWindow> TheWindow;

OrdersWindow *Window(benchmark::State &state)
{
    if (!TheWindow)
        TheWindow = std::make_unique<OrdersWindow>();
    if (!TheWindow->error.empty()) {
        state.SkipWithError(TheWindow->error.c_str());
        return nullptr;
    }
    return TheWindow.get();
}

void Report(benchmark::State &state, const OrdersWindow &w, long cells)
{
    state.counters["cells"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
    state.counters["rows"] = w.bridge->GridTable->RecordCount();
    state.counters["view_w"] = w.grid->viewport()->width();
    state.counters["view_h"] = w.grid->viewport()->height();
}

void BM_StatusPick(benchmark::State &state)
{
    OrdersWindow *w = Window(state);
    if (!w)
        return;
    w->bridge->Selection.Clear();
    const long before = w->cellsPainted;
    int pick = 0;
    for (auto _ : state) {
        // Every pick changes the filter: the row list is always rebuilt.
        const QVariantList status{QByteArray(Statuses[pick++ % 4])};
        w->bridge->SetFilter(ActiveOrders + "and status=?", status);
        w->Paint();
    }
    Report(state, *w, w->cellsPainted - before);
}

void BM_PageDown(benchmark::State &state)
{
    OrdersWindow *w = Window(state);
    if (!w)
        return;
    w->ShowAll();
    const long before = w->cellsPainted;
    long pauses = 0;
    for (auto _ : state) {
        if (w->bridge->GridTable->RecNo() + 100 > w->bridge->GridTable->RecordCount()) {
            state.PauseTiming();
            w->bridge->GridTable->First();
            w->Paint();
            pauses += 1;
            state.ResumeTiming();
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(w->grid, &press);
        w->Paint();
    }
    Report(state, *w, w->cellsPainted - before);
    state.counters["restarts"] = static_cast<double>(pauses);
}

void BM_PaintAllSelected(benchmark::State &state)
{
    OrdersWindow *w = Window(state);
    if (!w)
        return;
    w->ShowAll();
    TABook &selection = w->bridge->Selection;
    selection.Clear();
    for (int id = 1; id <= OrderCount; ++id) {
        auto *item = new TABookItem;
        item->SetValue(0, id);
        item->SetValue(2, id);
        selection.Add(item);
    }
    const long before = w->cellsPainted;
    for (auto _ : state)
        w->Paint();
    Report(state, *w, w->cellsPainted - before);
    state.counters["selected"] = selection.Count();
    selection.Clear();
}

BENCHMARK(BM_StatusPick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PaintAllSelected)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    TheWindow.reset();
    benchmark::Shutdown();
    return 0;
}
