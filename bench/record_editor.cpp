// The record editor over 100,000 cached orders, bound to the orders grid of
// the real main window on the offscreen platform:
//
//   BM_CursorMove   one move of the grid's cursor: the selection follows,
//                   the editor shows the new record and its grid repaints
//                                                      goal under 2 ms
//   BM_ShowRecord   the editor's part of it: the record shown (/0), and
//                   its grid painted too (/1)
//   BM_MoveStatements  the floor of a move: the five look-ups it runs (the
//                   grid's new row, its row for the grid's paint, the book
//                   item's fields, the edit table's key look-up and row),
//                   prepared once, on the same cache
//
//   BM_CityList     the city pick list of the largest state of the shipped
//                   table (PA, 2,189 rows), read and de-duplicated
//                                                      goal under 30 ms
//
// The orders are written into the cache once (not timed).

#include "tessaly/widgets/record_editor.h"
#include "platform/local_database.h"
#include "platform/local_session.h"
#include "platform/local_statement.h"
#include "platform/local_table.h"
#include "support/bench_main.h"
#include "support/window_harness.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int OrderCount = 100000;

struct EditorWindow : bench_support::CachedOrdersWindow
{
    TKT_MultiEditor *editor = nullptr;

    EditorWindow() : CachedOrdersWindow(OrderCount)
    {
        if (!error.empty())
            return;
        QDir(harness.dir.path()).mkpath(QStringLiteral("KTTables"));
        QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/data/KTTables/US_City.db"),
                    harness.Path(QStringLiteral("KTTables/US_City.db")));
        editor = window->PropertyEditor;
        if (!editor) {
            error = "no editor";
            return;
        }
        bridge->SetFilter("status<>'Deleted'");
        window->AttachEditorToGrid(window->OrdersGrid);
        editor->SetActive(true);
        bridge->GridTable->First();
        QApplication::processEvents();
        if (editor->GetBook() != &bridge->Selection)
            error = "the editor is not bound to the orders";
    }
};

void BM_CursorMove(benchmark::State &state)
{
    EditorWindow *w = bench_support::SharedFixture<EditorWindow>(state);
    if (!w)
        return;
    platform::LocalTable &table = *w->bridge->GridTable;
    table.First();
    long shown = 0;
    for (auto _ : state) {
        if (table.Eof()) {
            state.PauseTiming();
            table.First();
            state.ResumeTiming();
        }
        bench_support::ProfiledSection profiled;
        table.Next();
        w->editor->PropertyGrid->viewport()->repaint();
        shown += w->editor->GetFieldText(QStringLiteral("str_no")).isEmpty() ? 0 : 1;
    }
    state.counters["shown"] =
        benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kAvgIterations);
    state.counters["fields"] = w->editor->PropertyGrid->Fields.Count();
}

// The editor's own share of a move: showing the current record and
// repainting its grid.
void BM_ShowRecord(benchmark::State &state)
{
    EditorWindow *w = bench_support::SharedFixture<EditorWindow>(state);
    if (!w)
        return;
    platform::LocalTable &table = *w->bridge->GridTable;
    table.First();
    for (auto _ : state) {
        w->editor->LoadFromDataSet(&table);
        if (state.range(0) != 0)
            w->editor->PropertyGrid->viewport()->repaint();
    }
}

void BM_MoveStatements(benchmark::State &state)
{
    EditorWindow *w = bench_support::SharedFixture<EditorWindow>(state);
    if (!w)
        return;
    sqlite3 *db = w->bridge->GridTable->Database()->Handle();
    const QByteArray all = "SELECT * FROM disp_order WHERE rowid = ?1";
    platform::LocalStatement gridRow(db, all);
    platform::LocalStatement paintRow(db, all);
    platform::LocalStatement bookItem(
        db, "SELECT JUBNETRECORDID, order_id, area_id, staff_id, timetowork, appointment, "
            "latitude, longitude, str_no, status, xtype FROM disp_order WHERE JUBNETRECORDID = ?1");
    platform::LocalStatement findKey(
        db, "SELECT rowid FROM disp_order WHERE JUBNETRECORDID = ?1 ORDER BY JUBNETRECORDID, "
            "rowid LIMIT 1");
    platform::LocalStatement editRow(db, all);
    const auto run = [](platform::LocalStatement &statement, qint64 key) {
        statement.Bind({key});
        while (statement.Step()) {
            for (int c = 0; c < statement.ColumnCount(); ++c)
                benchmark::DoNotOptimize(statement.Column(c));
        }
        statement.Reset();
    };
    qint64 id = 0;
    for (auto _ : state) {
        id = id % OrderCount + 1;
        run(gridRow, id);
        run(paintRow, id);
        run(bookItem, id);
        run(findKey, id);
        run(editRow, id);
    }
}

void BM_CityList(benchmark::State &state)
{
    EditorWindow *w = bench_support::SharedFixture<EditorWindow>(state);
    if (!w)
        return;
    TNUQEditorField *field = w->editor->PropertyGrid->Fields.FindByName(QStringLiteral("state"));
    if (!field) {
        state.SkipWithError("no state field");
        return;
    }
    field->SetValue(QStringLiteral("PA"));
    for (auto _ : state)
        w->editor->FillPickList(QStringLiteral("city"));
    state.counters["cities"] = w->editor->PropertyGrid->PickList.Count();
}

BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ShowRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MoveStatements)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CityList)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
