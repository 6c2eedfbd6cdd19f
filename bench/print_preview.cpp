// Printing the orders grid over 100,000 cached orders, in the real main
// window through its print command, its grid adapter and its cell callback,
// on a PDF printer:
//
//   BM_ExecuteToFirstPage  the Orders print command: the print window opens
//                          and shows its first page (the page count comes
//                          from the row count and reads no row)
//                                                      goal under 200 ms
//   BM_DrawPage/first|middle|last
//                          one page drawn into the preview at 100 %
//                                                      goal under 16 ms
//   BM_PrintToPdf          100 pages printed to a PDF file at 600 dpi through
//                          the print dialog          goal 30 pages/s or more
//
// Each case reports the cells the host's callback drew per iteration, so a
// page that was not drawn shows.

#include "printlib/print_master.h"
#include "support/bench_main.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int OrderCount = 100000;
constexpr int PdfPages = 100;

// The window with its orders and a PDF printer, built once for all cases.
struct PrintWindow : bench_support::CachedOrdersWindow
{
    long cellsDrawn = 0;
    QString pdf;

    PrintWindow() : CachedOrdersWindow(OrderCount)
    {
        if (!error.empty())
            return;
        if (!PrintMaster) {
            error = "no print master";
            return;
        }
        pdf = harness.Path(QStringLiteral("orders.pdf"));
        auto *printer = new QPrinter(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(600);
        printer->setOutputFileName(pdf);
        PrintMaster->SetPrinter(printer);
        // Count the cells the window's callback draws.
        auto draw = PrintMaster->OnDrawField;
        PrintMaster->OnDrawField = [this, draw](QWidget *sender, const TPrMField *field, int col,
                                                TPrM_DrawParams *params, bool &defaultDraw) {
            ++cellsDrawn;
            draw(sender, field, col, params, defaultDraw);
        };
        if (!Open())
            error = "the print window did not open";
    }

    ~PrintWindow()
    {
        if (PrintMaster)
            PrintMaster->Close();
        QApplication::processEvents();
    }

    // The Orders print command as the user picks it, up to the first page
    // shown.
    bool Open()
    {
        emit window->Submenu("mmPrint")->aboutToShow();
        QAction *command = window->Command("mmPrintorders");
        if (!command->isEnabled())
            return false;
        command->trigger();
        QApplication::processEvents();
        return PrintMaster->GetActive();
    }

    void Close()
    {
        PrintMaster->Close();
        QApplication::processEvents();
    }

    QWidget *PrintWindowWidget() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TPrintMasterForm") && w->isVisible())
                return w;
        return nullptr;
    }
};

void ReportCells(benchmark::State &state, long cells)
{
    state.counters["cells"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
    state.counters["pages"] = PrintMaster->PagesCount;
}

void BM_ExecuteToFirstPage(benchmark::State &state)
{
    PrintWindow *w = bench_support::SharedFixture<PrintWindow>(state);
    if (!w)
        return;
    const long before = w->cellsDrawn;
    for (auto _ : state) {
        state.PauseTiming();
        w->Close();
        state.ResumeTiming();
        if (!w->Open()) {
            state.SkipWithError("the print window did not open");
            return;
        }
    }
    ReportCells(state, w->cellsDrawn - before);
}

void BM_DrawPage(benchmark::State &state)
{
    PrintWindow *w = bench_support::SharedFixture<PrintWindow>(state);
    if (!w)
        return;
    if (!PrintMaster->GetActive() && !w->Open()) {
        state.SkipWithError("the print window did not open");
        return;
    }
    PrintMaster->SetPreviewZoom(100);
    const int count = PrintMaster->PagesCount;
    const int page = state.range(0) == 0 ? 1 : state.range(0) == 1 ? (count + 1) / 2 : count;
    PrintMaster->SetPageNumber(page);
    const long before = w->cellsDrawn;
    for (auto _ : state)
        PrintMaster->Preview();
    ReportCells(state, w->cellsDrawn - before);
    state.counters["page"] = PrintMaster->PageNumber;
    PrintMaster->SetPageNumber(1);
}

void BM_PrintToPdf(benchmark::State &state)
{
    PrintWindow *w = bench_support::SharedFixture<PrintWindow>(state);
    if (!w)
        return;
    if (!PrintMaster->GetActive() && !w->Open()) {
        state.SkipWithError("the print window did not open");
        return;
    }
    QWidget *printWindow = w->PrintWindowWidget();
    QAction *print =
        printWindow ? printWindow->findChild<QAction *>(QStringLiteral("BtPrint")) : nullptr;
    if (!print || PrintMaster->PagesCount < PdfPages) {
        state.SkipWithError("no print command or too few pages");
        return;
    }
    const long before = w->cellsDrawn;
    double seconds = 0;
    for (auto _ : state) {
        // The print dialog is answered as it comes: pages 1 to 100.
        bool confirmed = false;
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                confirmed = true;
                dialog->setPrintRange(QAbstractPrintDialog::PageRange);
                dialog->setFromTo(1, PdfPages);
                dialog->done(QDialog::Accepted);
            }
        });
        QElapsedTimer timer;
        timer.start();
        print->trigger();
        seconds += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!confirmed) {
            state.SkipWithError("the print dialog did not come");
            return;
        }
    }
    ReportCells(state, w->cellsDrawn - before);
    state.counters["pages_per_s"] =
        static_cast<double>(PdfPages) * static_cast<double>(state.iterations()) / seconds;
    state.counters["dpi"] = PrintMaster->GetPrinter()->resolution();
}

BENCHMARK(BM_ExecuteToFirstPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DrawPage)
    ->ArgName("first_middle_last")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return bench_support::RunWidgetBenchmarks(argc, argv);
}
