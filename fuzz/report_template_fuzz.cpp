// Report templates: any template file reads through the report model's own
// LoadFromFile without a crash or a hang; what was read keeps the model's
// bounds (coordinates, font sizes, alignments, no orphans, a details height
// of at least 1); a page of it draws; it saves and reads back into a fresh
// template as the same objects.
//
// Input: the template file's bytes.
#include "fuzz_check.h"
#include "print_library_app.h"

#include "printlib/custom_report.h"
#include "printlib/library_hooks.h"
#include "printlib/page/page_renderer.h"
#include "printlib/print_master.h"
#include "printlib/print_report_params.h"
#include "printlib/report/report_table.h"
#include "tessaly/common/global_error.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>
#include <tuple>
#include <vector>

namespace {

// Gathers each object's stored fields into one tuple so two templates compare with a single ==;
// bold and italic share one int, e.g. bold only gives 1, italic only 2, both 3.
auto objects(const TPrMCustomReport &report)
{
    std::vector<std::tuple<int, int, QString, QString, QString, int, QString, int, int, int, int,
                           int, int, int>>
        out;
    for (const auto &o : report.Objects)
        out.emplace_back(o->Type, o->PrintArea, o->Source, o->Caption, o->ViewFormat, o->FontSize,
                         o->FontName, o->ObjAlignment, o->IsBold + 2 * o->IsItalic, o->IsUnderline,
                         o->Bounds.Left, o->Bounds.Top, o->Bounds.Right, o->Bounds.Bottom);
    return out;
}

void checkBounds(const TPrMCustomReport &report)
{
    for (const auto &o : report.Objects) {
        for (int c : {o->Bounds.Left, o->Bounds.Top, o->Bounds.Right, o->Bounds.Bottom})
            FUZZ_CHECK(c >= -32767 && c <= 32767, "coordinates are clamped");
        FUZZ_CHECK(o->FontSize >= 0 && o->FontSize <= 400, "a font size is in range");
        FUZZ_CHECK(o->ObjAlignment <= 2, "an alignment is a known one");
        int index = 0;
        // FindArea needs an index to write into; an object that is not itself a print area must
        // name an area the report finds.
        FUZZ_CHECK(o->IsPrintArea() || report.FindArea(o->PrintArea, index), "no orphans");
    }
    FUZZ_CHECK(report.GetDetailsHeight() >= 1, "the details height is at least 1");
    FUZZ_CHECK(report.GetTopHeight(true) >= 1 && report.GetBottomHeight(true) >= 1,
               "area heights are never negative");
}

} // namespace

// The same leak list as the print parameter harness: fontconfig and dbus keep their caches for the
// life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus-1\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::EnsurePrintLibraryApplication();
    ASaveErrorLog = false;
    // Kept for the whole process; each run overwrites the same t.drp inside it.
    static QTemporaryDir dir;
    // The template sits in a report tree, so the check on OpenReportTable below has a tree to stay
    // inside.
    const QString reports = dir.path() + QStringLiteral("/KTReports/PrReports/");
    QDir().mkpath(reports);
    {
        QFile file(reports + QStringLiteral("t.drp"));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file is written");
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    APrintReportParams params;
    params.SetName("t.drp");
    params.SetPath(reports.toUtf8().constData());

    TCustomPrintMaster master(nullptr, nullptr);
    ASaveErrorLog = false; // reports go to stderr, not to a log in the tree
    master.SetPrintObject(&params, potReport);
    // The cast relies on SetPrintObject with potReport leaving a TPrMCustomReport in PrintObject.
    auto &report = *static_cast<TPrMCustomReport *>(master.PrintObject);
    // A file that does not load ends the run unchecked; only templates that were accepted must
    // keep the bounds.
    if (!report.LoadFromFile())
        return 0;
    checkBounds(report);
    FUZZ_CHECK(report.OpenReportTable() == nullptr || !report.TableFile().isEmpty(),
               "a table opens only inside the report tree");

    // A small fixed page of 200 by 300 keeps each render cheap; the image is made the same size.
    master.PageWidth = 200;
    master.PageHeight = 300;
    QImage page(master.PageWidth, master.PageHeight, QImage::Format_RGB32);
    {
        // The painter is scoped so it ends before the page count is checked.
        QPainter painter(&page);
        vokprint::PageRenderer(master, nullptr).renderPage(painter, 1.0);
    }
    FUZZ_CHECK(master.PagesCount == 1, "a report without a table has one page");

    // Taken before the save, so the read-back is compared with what was loaded.
    const auto read = objects(report);
    FUZZ_CHECK(report.SaveToFile(), "what was read saves");
    // A fresh template outside any master reads the saved file through the same parameters.
    TPrMCustomReport again;
    FUZZ_CHECK(again.AssignParams(&params), "the parameters name a file");
    FUZZ_CHECK(again.LoadFromFile(), "the saved file is read");
    FUZZ_CHECK(objects(again) == read, "a saved template reads back the same");
    return 0;
}
