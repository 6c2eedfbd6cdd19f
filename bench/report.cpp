// The orders reports over 10,000 cached orders with three items each (30,000
// rows of the print table), in the real main window on the offscreen
// platform, without a server:
//
//   BM_Generate            the print table filled from the cache by the
//                          reports dialog's step machine   goal under 1 s
//   BM_BareInsert          the same 30,000 rows of 48 columns through one
//                          prepared INSERT in one transaction: the floor the
//                          print-table writes are held to (within 3x)
//   BM_ExecuteToFirstPage  the report handed to the print master and its
//                          preview opened up to the first page shown
//                                                          goal under 200 ms
//   BM_DrawPage/first|middle|last
//                          one report page drawn into the preview at 100 %
//                                                          goal under 16 ms
//
// The items package decoder is not part of this program yet: the dialog's
// item reader is given three items per order here.

#include "platform/local_statement.h"
#include "platform/unique_handle.h"
#include "printlib/print_master.h"
#include "printlib/print_report_params.h"
#include "support/bench_main.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/work/print_table.h"
#include "tessaly/work/reports_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

namespace {

// Orders written into the cache by the base fixture; with three items each, every generation fills
// 10,000 × 3 = 30,000 print-table rows.
constexpr int OrderCount = 10000;
constexpr int ItemsPerOrder = 3;

// Shared fixture for every case in this file. It copies the shipped templates and reports into the
// temporary program directory and builds the reports dialog with a fixed item reader. It then
// generates the print table once, so the preview cases have a table to show.
struct ReportWindow : bench_support::CachedOrdersWindow
{
    std::unique_ptr<TOrvCReportsFrm> form;
    QString program;

    ReportWindow() : CachedOrdersWindow(OrderCount)
    {
        if (!error.empty())
            return;
        // The trailing slash lets later paths be made by plain concatenation, such as program +
        // "KTReports/PrReports/".
        program = harness.dir.path() + QLatin1Char('/');
        const QString shipped = QStringLiteral(TESSALY_SOURCE_DIR "/data/KTReports/");
        for (const char *folder : {"PrTempls", "PrReports"}) {
            QDir().mkpath(program + "KTReports/" + folder);
            const QString from = shipped + folder + QLatin1Char('/');
            for (const QString &name : QDir(from).entryList(QDir::Files))
                QFile::copy(from + name, program + "KTReports/" + folder + "/" + name);
        }
        // The dialog has no parent and is owned here. The destructor resets it only after the
        // preview is closed and pending events have run.
        form = std::make_unique<TOrvCReportsFrm>(nullptr);
        form->ProgramDir = program;
        form->CbAllDates->setChecked(true);
        form->WithItems = true;
        // The package bytes are ignored, so every order gets the same three items: NQI-1 to NQI-3,
        // each 2 at 12.5 with an extension of 25.
        form->ReadItems = [](const QByteArray &) {
            TOrvCReportsFrm::TReportItems items;
            for (int i = 1; i <= ItemsPerOrder; ++i)
                items.push_back({{"item_no", "NQI-" + std::to_string(i)},
                                 {"item_name", "Filter cartridge"},
                                 {"item_price", "12.5"},
                                 {"items_qord", "2"},
                                 {"items_ext", "25"}});
            return items;
        };
        // Any result other than 1 leaves error set, so the shared fixture's cases see the failure.
        if (Generate() != 1)
            error = "the print table was not generated";
    }

    ~ReportWindow()
    {
        // The print master is closed while the dialog still exists. processEvents lets the close
        // finish before the dialog is destroyed.
        if (PrintMaster)
            PrintMaster->Close();
        QApplication::processEvents();
        form.reset();
    }

    std::int32_t Generate()
    {
        // The step is set to 4 before every call, so a repeated generation starts from the same
        // step as the first one.
        form->ProcessingStep = 4;
        return form->GenerateReportTable("KTRPORDTPL", {}, false);
    }

    // The items report handed over as the dialog does, previewed.
    bool Open()
    {
        APrintReportParams params;
        params.SetName("KTRPORDTPL2.drp");
        params.SetPath((program + "KTReports/PrReports/").toUtf8().constData());
        PrintMaster->SetHead("Orders with items  ");
        PrintMaster->SetOrientation(poPortrait);
        PrintMaster->SetPrintObject(&params, potReport);
        // Page 1 is asked for, so the timed open ends when the first page is shown.
        PrintMaster->SetPageNumber(1);
        PrintMaster->Execute(petPreview);
        QApplication::processEvents();
        // False means the preview did not become active; the callers skip the case on it.
        return PrintMaster->GetActive();
    }
};

void BM_Generate(benchmark::State &state)
{
    ReportWindow *w = bench_support::SharedFixture<ReportWindow>(state);
    if (!w)
        return;
    // A preview left open by another case is closed before the table it reads is regenerated.
    if (PrintMaster->GetActive())
        PrintMaster->Close();
    // Each iteration regenerates the whole table. The first failure stops the case rather than
    // timing further failed runs.
    for (auto _ : state)
        if (w->Generate() != 1) {
            state.SkipWithError("generation failed");
            return;
        }
    state.counters["rows"] = OrderCount * ItemsPerOrder;
}

void BM_BareInsert(benchmark::State &state)
{
    ReportWindow *w = bench_support::SharedFixture<ReportWindow>(state);
    if (!w)
        return;
    // The database file is removed and rebuilt while timing is paused. Only the inserts and the
    // commit are timed, always into an empty table.
    const QString file = w->program + "bare.db";
    const auto &columns = TReportPrintTable::Columns();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(file);
        sqlite3 *raw = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &raw);
        platform::UniqueSqlite db(raw);
        QByteArray create = "create table bare (";
        QByteArray marks;
        // Builds both lists in one pass. With columns a INT and b TEXT, create becomes "create
        // table bare (a INT, b TEXT" and marks becomes "?, ?". The first entry gets no comma
        // because marks is still empty.
        for (const auto &column : columns) {
            create += QByteArray(marks.isEmpty() ? "" : ", ") + column.Name + ' ' + column.Type;
            marks += marks.isEmpty() ? "?" : ", ?";
        }
        sqlite3_exec(raw, (create + ")").constData(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // A single transaction around all 30,000 inserts, matching the floor described above.
        sqlite3_exec(raw, "begin", nullptr, nullptr, nullptr);
        {
            // The scope ends the statement before the commit runs.
            platform::LocalStatement insert(raw, "insert into bare values (" + marks + ")");
            for (int order = 1; order <= OrderCount; ++order)
                for (int item = 1; item <= ItemsPerOrder; ++item) {
                    // Every column is null except 0, 1, 34 and 35. For order 7, item 2 these are
                    // 7, "ORD-7", "2" and "NQI-2".
                    QVariantList values;
                    for (std::size_t c = 0; c < columns.size(); ++c)
                        values << QVariant();
                    values[0] = order;
                    values[1] = QByteArray("ORD-") + QByteArray::number(order);
                    values[34] = QByteArray::number(item);
                    values[35] = QByteArray("NQI-") + QByteArray::number(item);
                    insert.Bind(values);
                    insert.Step();
                    insert.Reset();
                }
        }
        sqlite3_exec(raw, "commit", nullptr, nullptr, nullptr);
    }
    state.counters["rows"] = OrderCount * ItemsPerOrder;
}

void BM_ExecuteToFirstPage(benchmark::State &state)
{
    ReportWindow *w = bench_support::SharedFixture<ReportWindow>(state);
    if (!w)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        // The close is untimed, so each timed iteration opens the preview from closed.
        PrintMaster->Close();
        QApplication::processEvents();
        state.ResumeTiming();
        if (!w->Open()) {
            state.SkipWithError("the preview did not open");
            return;
        }
    }
    state.counters["pages"] = PrintMaster->PagesCount;
}

void BM_DrawPage(benchmark::State &state)
{
    ReportWindow *w = bench_support::SharedFixture<ReportWindow>(state);
    if (!w)
        return;
    // An open preview is reused; otherwise it is opened once, untimed.
    if (!PrintMaster->GetActive() && !w->Open()) {
        state.SkipWithError("the preview did not open");
        return;
    }
    PrintMaster->SetPreviewZoom(100);
    const int count = PrintMaster->PagesCount;
    // Argument 0 picks page 1, argument 1 the middle page and argument 2 the last. With 7 pages
    // this gives 1, 4 and 7; with 8 pages, 1, 4 and 8.
    const int page = state.range(0) == 0 ? 1 : state.range(0) == 1 ? (count + 1) / 2 : count;
    PrintMaster->SetPageNumber(page);
    for (auto _ : state)
        PrintMaster->Preview();
    // The page actually drawn is reported next to the page count.
    state.counters["page"] = PrintMaster->PageNumber;
    state.counters["pages"] = count;
}

// Three fixed iterations, since each one writes 30,000 rows.
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExecuteToFirstPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// DenseRange(0, 2) registers the three cases first, middle and last.
BENCHMARK(BM_DrawPage)
    ->ArgName("first_middle_last")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
