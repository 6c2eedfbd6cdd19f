// The orders grid over 100,000 cached orders, in the real main window at
// 1280 x 800 on the offscreen platform, painted by the window's own cell
// painter:
//
//   BM_StatusPick        a status picked in the filters: the grid table is
//                        filtered again (row list rebuilt) and the first page
//                        fetched and painted           goal under 25 ms
//   BM_StatusPickRead    the floor of a pick in the same run: the passing
//                        rows' ids and sort keys read by one statement
//                        (what the pick cannot do without)
//   BM_PageDown          Page Down in the grid: the cursor and the selection
//                        move, the new page is fetched and painted
//                                                      goal under 16 ms
//   BM_PaintAllSelected  one paint of the grid with all 100,000 orders
//                        selected                      goal under 16 ms
//   BM_SelectToTheEnd    Shift+Ctrl+End from the first order: every order
//                        of the grid joins the selection (the window hands
//                        it to the schedule board too)
//   BM_DropToOne         a plain Home after that: the selection drops back
//                        to one order
//   BM_ShrinkToTheStart  Shift+Ctrl+Home after Shift+Ctrl+End: the range
//                        turns back and every order but the first leaves
//                        the selection
//
// The orders are written into the cache once (not timed). Each case reports
// the cells painted per iteration, so a paint that did not happen shows.

#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_statement.h"
#include "platform/local_table.h"
#include "support/bench_main.h"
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
#include <string>

namespace {

constexpr int OrderCount = 100000;
const char *const Statuses[] = {"Ordered", "Hold", "Scheduled", "Completed"};
const QByteArray ActiveOrders = "status<>'X' and status<>'D' and  str_id<>'' ";

// The window with its orders, built once for all cases.
struct OrdersWindow : bench_support::CachedOrdersWindow
{
    QTableView *grid = nullptr;
    long cellsPainted = 0;

    OrdersWindow() : CachedOrdersWindow(OrderCount)
    {
        if (!error.empty())
            return;
        grid = window->OrdersGrid;
        ASDMGridView *adapter = window->GridAdapterOf(grid);
        if (!adapter) {
            error = "no orders grid";
            return;
        }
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

    // Paints the grid's visible rows now.
    void Paint() { grid->viewport()->repaint(); }

    void ShowAll()
    {
        bridge->SetFilter(ActiveOrders);
        bridge->GridTable->First();
        Paint();
    }
};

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
    OrdersWindow *w = bench_support::SharedFixture<OrdersWindow>(state);
    if (!w)
        return;
    w->bridge->Selection.Clear();
    const long before = w->cellsPainted;
    int pick = 0;
    for (auto _ : state) {
        // Every pick changes the filter: the row list is always rebuilt.
        const QVariantList status{QByteArray(Statuses[pick++ % 4])};
        bench_support::ProfiledSection profiled;
        w->bridge->SetFilter(ActiveOrders + "and status=?", status);
        w->Paint();
    }
    Report(state, *w, w->cellsPainted - before);
}

void BM_StatusPickRead(benchmark::State &state)
{
    OrdersWindow *w = bench_support::SharedFixture<OrdersWindow>(state);
    if (!w)
        return;
    platform::LocalStatement read(w->bridge->GridTable->Database()->Handle(),
                                  "SELECT rowid, appointment FROM disp_order WHERE (" +
                                      ActiveOrders + "and status=?)");
    int pick = 0;
    long rows = 0;
    for (auto _ : state) {
        read.Bind({QByteArray(Statuses[pick++ % 4])});
        while (read.Step()) {
            benchmark::DoNotOptimize(read.ColumnInt(0));
            benchmark::DoNotOptimize(sqlite3_column_text(read.Handle(), 1));
            ++rows;
        }
        read.Reset();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

void BM_PageDown(benchmark::State &state)
{
    OrdersWindow *w = bench_support::SharedFixture<OrdersWindow>(state);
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
    OrdersWindow *w = bench_support::SharedFixture<OrdersWindow>(state);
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

// The grid's adapter takes the keyboard modifiers from the last key event it
// saw. A key that does nothing carries them (a modifier key's own event
// reports the state after it).
void HoldModifiers(QWidget *grid, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers);
    QApplication::sendEvent(grid, &press);
}

void ReleaseModifiers(QWidget *grid)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
    QApplication::sendEvent(grid, &release);
}

// The grid on its first order, that order alone selected.
void SelectFirstOnly(OrdersWindow &w)
{
    ReleaseModifiers(w.grid);
    w.ShowAll();
    w.bridge->GridTable->SetRecNo(2);
    w.bridge->GridTable->SetRecNo(1);
    w.Paint();
}

// Shift+Ctrl+End: the cursor goes to the last order with the keys held.
void SelectToTheEnd(OrdersWindow &w)
{
    HoldModifiers(w.grid, Qt::ShiftModifier | Qt::ControlModifier);
    w.bridge->GridTable->SetRecNo(w.bridge->GridTable->RecordCount());
    ReleaseModifiers(w.grid);
    w.Paint();
}

void BM_SelectToTheEnd(benchmark::State &state)
{
    OrdersWindow *w = bench_support::SharedFixture<OrdersWindow>(state);
    if (!w)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        SelectFirstOnly(*w);
        const int first = w->bridge->Selection.Count();
        state.ResumeTiming();
        if (first != 1) {
            state.SkipWithError("the first order alone was not selected");
            break;
        }
        bench_support::ProfiledSection profiled;
        SelectToTheEnd(*w);
    }
    state.counters["selected"] = w->bridge->Selection.Count();
    state.counters["rows"] = w->bridge->GridTable->RecordCount();
    SelectFirstOnly(*w);
}

// Selects the whole grid from the first order (not timed), then times
// `move` and the paint after it.
template <typename Move>
void TimeMoveAfterSelectingAll(benchmark::State &state, Move move)
{
    OrdersWindow *w = bench_support::SharedFixture<OrdersWindow>(state);
    if (!w)
        return;
    long before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SelectFirstOnly(*w);
        SelectToTheEnd(*w);
        before = w->bridge->Selection.Count();
        state.ResumeTiming();
        bench_support::ProfiledSection profiled;
        move(*w);
        w->Paint();
    }
    state.counters["selected_before"] = static_cast<double>(before);
    state.counters["selected"] = w->bridge->Selection.Count();
    SelectFirstOnly(*w);
}

// A move without modifiers (a plain click or arrow) after the whole grid
// was selected: the selection drops back to the one order.
void BM_DropToOne(benchmark::State &state)
{
    TimeMoveAfterSelectingAll(state, [](OrdersWindow &w) {
        w.bridge->GridTable->SetRecNo(w.bridge->GridTable->RecordCount() - 1);
    });
}

// The whole grid selected from the first order, then the range turned back
// to that order: the walk takes every other order off the selection.
void BM_ShrinkToTheStart(benchmark::State &state)
{
    TimeMoveAfterSelectingAll(state, [](OrdersWindow &w) {
        HoldModifiers(w.grid, Qt::ShiftModifier | Qt::ControlModifier);
        w.bridge->GridTable->SetRecNo(1);
        ReleaseModifiers(w.grid);
    });
}

BENCHMARK(BM_StatusPick)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StatusPickRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PaintAllSelected)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SelectToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DropToOne)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShrinkToTheStart)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
