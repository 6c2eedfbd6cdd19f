// The report types and templates shipped with the program: every object lies
// inside its print area, and the texts of several lines that the reports put
// into them (a trip's route, the report's head) are drawn whole, on screen and
// on a printer.
#include "printlib/custom_report.h"
#include "printlib/page/scaled_text.h"
#include "printlib/print_report_params.h"
#include "printlib/white_canvas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <functional>
#include <vector>

namespace {

const QString Shipped = QStringLiteral(TESSALY_SOURCE_DIR "/data/KTReports/");

// Every shipped report type and template, by its path below KTReports.
QStringList ShippedFiles()
{
    QStringList files;
    for (const char *folder : {"PrReports", "PrTempls"})
        for (const QString &name :
             QDir(Shipped + folder)
                 .entryList({QStringLiteral("*.drp"), QStringLiteral("*.dtl")}, QDir::Files,
                            QDir::Name))
            files << QString::fromLatin1(folder) + QLatin1Char('/') + name;
    return files;
}

// The shipped file at `file` (below KTReports), loaded.
void Load(const QString &file, TPrMCustomReport &report)
{
    APrintReportParams params;
    params.SetName(QFileInfo(file).fileName().toUtf8().constData());
    params.SetPath((Shipped + QFileInfo(file).path()).toUtf8().constData());
    ASSERT_TRUE(report.AssignParams(&params));
    ASSERT_TRUE(report.LoadFromFile());
}

// The text drawn on `canvas` at `scale` in the object's font and alignment.
QImage DrawnOn(WhiteCanvas &canvas, const TPrMReportObject &object, const char *text, double scale)
{
    canvas.Params.Scale = scale;
    TPrMReportObject copy;
    copy.FontSize = object.FontSize;
    copy.FontName = object.FontName;
    copy.IsBold = object.IsBold;
    copy.AssignToFont(canvas.Params.Font.get());
    vokprint::DrawScaledText(canvas.Params, text, true,
                             static_cast<TAlignment>(object.ObjAlignment));
    return canvas.Drawn();
}

// The object's text drawn into its box at `scale`, the box lowered by `drop`
// page units so that a taller box around it stays on the picture.
QImage Drawn(const TPrMReportObject &object, const char *text, double scale, int grow)
{
    const int drop = 120;
    const TRect box{object.Bounds.Left, object.Bounds.Top + drop - grow, object.Bounds.Right,
                    object.Bounds.Bottom + drop + grow};
    const int width = static_cast<int>((object.Bounds.Right + 4) * scale);
    const int height = static_cast<int>((object.Bounds.Bottom + 2 * drop) * scale);
    WhiteCanvas canvas({width, height}, box);
    return DrawnOn(canvas, object, text, scale);
}

// The text drawn into the object's box widened by `grow` (at most 200) page
// units on the side the text runs out to (the left of a right-aligned text).
QImage DrawnWider(const TPrMReportObject &object, const char *text, double scale, int grow)
{
    // The same picture whatever the growth, with room for the widest box.
    const int right = object.Bounds.Right + 4 + 200;
    const int height = object.Bounds.Bottom + 4;
    TRect box = object.Bounds;
    switch (static_cast<TAlignment>(object.ObjAlignment)) {
    case taRightJustify:
        box.Left -= grow;
        break;
    case taCenter:
        box.Left -= grow / 2;
        box.Right += grow / 2;
        break;
    default:
        box.Right += grow;
        break;
    }
    WhiteCanvas canvas({static_cast<int>(right * scale), static_cast<int>(height * scale)}, box);
    return DrawnOn(canvas, object, text, scale);
}

} // namespace

TEST(ShippedTemplates, ObjectsLieInsideTheirAreas)
{
    const QStringList files = ShippedFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        TPrMCustomReport report;
        ASSERT_NO_FATAL_FAILURE(Load(file, report));
        for (const auto &object : report.Objects) {
            if (object->IsPrintArea())
                continue;
            int index = -1;
            const TPrMReportObject *area = report.FindArea(object->PrintArea, index);
            ASSERT_NE(area, nullptr);
            const int height = area->Bounds.Bottom - area->Bounds.Top;
            EXPECT_GE(object->Bounds.Top, 0) << object->Caption.toStdString();
            EXPECT_LE(object->Bounds.Bottom, height) << object->Caption.toStdString();
        }
    }
}

namespace {

// Every object of the shipped templates that `takes` is drawn with `text` at
// each of `scales` (the screen's 1, a printer's 6.25): nothing is cut, a box
// taller by 100 units above and below, around the same middle, shows the very
// same ink. The number of drawings made.
int CheckDrawnWhole(const std::function<bool(const TPrMReportObject &)> &takes, const char *text,
                    const std::vector<double> &scales = {1.0, 6.25})
{
    int checked = 0;
    for (const QString &file : ShippedFiles()) {
        TPrMCustomReport report;
        Load(file, report);
        if (::testing::Test::HasFatalFailure())
            return checked;
        for (const auto &object : report.Objects) {
            if (!takes(*object))
                continue;
            for (const double scale : scales) {
                SCOPED_TRACE(file.toStdString() + " " + object->Caption.toStdString() +
                             " at scale " + std::to_string(scale));
                EXPECT_TRUE(Drawn(*object, text, scale, 0) == Drawn(*object, text, scale, 100));
                ++checked;
            }
        }
    }
    return checked;
}

} // namespace

// A trip's route comes as numbered lines, each ended by a line break, two for
// the shortest route.
TEST(ShippedTemplates, RoutesAreDrawnWhole)
{
    const char *route = "1. Start at 33.6219, -112.3522 and drive 13.1 miles\r\n"
                        "2. Arrive at 33.4261, -112.0925\r\n";
    const int checked = CheckDrawnWhole(
        [](const TPrMReportObject &object) {
            return object.Type == 0 && object.Source == QLatin1String("tripdesk");
        },
        route);
    EXPECT_GE(checked, 2 * 2); // two routes
}

// The head of a printed report is the description and its filters, which may
// wrap, then the dates on a line of their own; on screen, and on a printer in
// a test of its own for its larger pictures.
namespace {

const char *const Head = "Trips | Area : Dallas - Fort Worth (TX) | Personnel : Barbara Allen "
                         "(Delivery) | Type : Scheduled / Completed\r\nFrom: 2026.12.16 | To: "
                         "2026.12.31  ";

bool IsHead(const TPrMReportObject &object)
{
    return object.Type == 3;
}

} // namespace

TEST(ShippedTemplates, HeadsAreDrawnWholeOnScreen)
{
    EXPECT_GE(CheckDrawnWhole(IsHead, Head, {1.0}), 6); // six heads
}

TEST(ShippedTemplates, HeadsAreDrawnWholeOnAPrinter)
{
    EXPECT_GE(CheckDrawnWhole(IsHead, Head, {6.25}), 6);
}

// A computed value is shown in the general number format, up to fifteen
// significant digits: the items' extensions of a few hundred orders add up to
// a total such as 978341.990000001, which was cut to its last digits. A
// largest or smallest value is one of the column's own, a price with two
// decimals.
TEST(ShippedTemplates, SumsAndExtremesOfNumbersAreDrawnWhole)
{
    int checked = 0;
    for (const QString &file : ShippedFiles()) {
        TPrMCustomReport report;
        ASSERT_NO_FATAL_FAILURE(Load(file, report));
        for (const auto &object : report.Objects) {
            // Computed values of a column; a view format makes them times.
            if (object->Type < 11 || object->Type > 16 || !object->ViewFormat.isEmpty())
                continue;
            const bool sum = object->Type == 11 || object->Type == 14;
            const char *number = sum ? "88888888.8888888" : "8888888.88";
            for (const double scale : {1.0, 6.25}) {
                SCOPED_TRACE(file.toStdString() + " object of type " +
                             std::to_string(object->Type) + " at scale " + std::to_string(scale));
                EXPECT_TRUE(DrawnWider(*object, number, scale, 0) ==
                            DrawnWider(*object, number, scale, 200));
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 2 * 12); // six each in the items report and template
}
