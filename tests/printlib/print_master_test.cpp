// The print master's interface as the host sees it through the library.
#include "printlib/fake_grid.h"
#include "printlib/print_master.h"
#include "printlib/print_report_params.h"
#include "printlib/white_canvas.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

// A master printing to a PDF file, so the window opens on any machine.
std::unique_ptr<TCustomPrintMaster> pdfMaster(QWidget *owner, const QTemporaryDir &dir)
{
    auto master = std::make_unique<TCustomPrintMaster>(owner, nullptr);
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    master->SetPrinter(printer);
    return master;
}

// Answers the next modal box by closing it.
void closeNextModal()
{
    // The zero-delay timer runs only when the event loop next processes events, so it must be set
    // before the call that opens the modal box; if no modal widget is active then, it does
    // nothing.
    QTimer::singleShot(0, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
}

} // namespace

TEST(PrintMaster, StartsWithTheDocumentedDefaults)
{
    TCustomPrintMaster master(nullptr, nullptr);
    EXPECT_EQ(master.PrintObjType, potNone);
    EXPECT_EQ(master.PrintObject, nullptr);
    EXPECT_EQ(master.PrintFields->Count(), 0);
    EXPECT_FALSE(master.ShowMargins);
    EXPECT_EQ(master.WindowState, wsMaximized);
    EXPECT_EQ(master.PreviewZoom, 100);
    EXPECT_EQ(master.PagesCount, 1);
    EXPECT_EQ(master.PageNumber, 1);
    EXPECT_FALSE(master.GetActive());
    EXPECT_EQ(master.Orientation, poPortrait);
    EXPECT_EQ(master.HeaderAlign, taCenter);
    EXPECT_EQ(master.DateAlign, taLeftJustify);
    EXPECT_EQ(master.PageNumberAlign, taRightJustify);
    EXPECT_EQ(master.PrintObjectAlign, taCenter);
    EXPECT_STREQ(master.GetDateTimeFor(), "mm.dd.yyyy hh:nn");
    EXPECT_STREQ(master.GetPageNumberFor(), "Page #");
    EXPECT_STREQ(master.GetHead(), "Untitled document");
    EXPECT_STREQ(master.GetMasterCaption(), "Print wizard...");
    // 94 and 56 are the units that 2.5 and 1.5 centimetres give.
    EXPECT_EQ(master.LeftMargin, 94);
    EXPECT_EQ(master.RightMargin, 56);
    EXPECT_EQ(master.BottomMargin, 94);
    EXPECT_EQ(master.TopMargin, 94);
    EXPECT_EQ(master.HeaderTop, 56);
    EXPECT_EQ(master.FooterBottom, 56);
    EXPECT_EQ(master.PageWidth, 0);
    EXPECT_EQ(master.ExecuteType, petPreview);
    EXPECT_EQ(master.MasterIcon, nullptr);
    EXPECT_TRUE(master.PrintHeader && master.PrintPageNumber && master.PrintDate &&
                master.AllGridHeaders);
    EXPECT_EQ(master.GridLines, 3);
    EXPECT_EQ(master.GrDataFont->GetSize(), 8);
    EXPECT_EQ(master.GrDataFont->GetCharset(), 0);
    EXPECT_EQ(master.GrTitleFont->GetStyle(), fsBold);
    EXPECT_EQ(master.HeaderFont->GetStyle(), 0);
    EXPECT_STREQ(master.HeaderFont->GetName(), master.GrDataFont->GetName());
    // Each of the four enum types is held to one byte; changing an underlying type fails the build
    // here.
    static_assert(sizeof(PRINT_OBJ_TYPE) == 1 && sizeof(PRINT_EXECUTE_TYPE) == 1 &&
                  sizeof(TAlignment) == 1 && sizeof(TWindowState) == 1);
}

TEST(PrintMaster, SnapsThePreviewZoom)
{
    TCustomPrintMaster master(nullptr, nullptr);
    // The setter snaps as SnapZoom does: 30 goes to 25, 175 to 150 and anything above 200 to 200.
    const std::vector<std::pair<int, int>> cases{{0, 10},    {11, 25},   {30, 25},
                                                 {99, 75},   {100, 100}, {149, 100},
                                                 {175, 150}, {200, 200}, {500, 200}};
    for (const auto &[asked, snapped] : cases) {
        master.SetPreviewZoom(asked);
        EXPECT_EQ(master.PreviewZoom, snapped) << asked;
    }
}

TEST(PrintMaster, ConvertsCentimetresToPageUnitsByTruncation)
{
    TCustomPrintMaster master(nullptr, nullptr);
    master.SetLeftMargin(2.5);
    EXPECT_EQ(master.LeftMargin, 94);
    // Units per centimetre are about 37.795: 2.5 × 37.795 = 94.49, truncated to 94, and 94 back is
    // 2.4870833, so 2.5 does not come back.
    EXPECT_NEAR(master.GetLeftMargin(), 2.4870833, 1e-7);
    // A negative centimetre value gives 0 units.
    master.SetTopMargin(-1);
    EXPECT_EQ(master.TopMargin, 0);
    EXPECT_EQ(master.SetPixByCM(1.5), 56);
    const int pixels = 56;
    EXPECT_NEAR(static_cast<double>(master.GetCMByPix(pixels)), 1.4816667, 1e-7);
}

TEST(PrintMaster, KeepsThePageNumberWithinThePages)
{
    TCustomPrintMaster master(nullptr, nullptr);
    master.SetPagesCount(5);
    // A count of 0 is refused and 5 stays.
    master.SetPagesCount(0);
    EXPECT_EQ(master.PagesCount, 5);
    // The page number is held within 1 to PagesCount: 0 becomes 1 and 9 becomes 5.
    master.SetPageNumber(0);
    EXPECT_EQ(master.PageNumber, 1);
    master.SetPageNumber(9);
    EXPECT_EQ(master.PageNumber, 5);
    // Lowering the count to 3 pulls page 5 down to 3.
    master.SetPagesCount(3);
    EXPECT_EQ(master.PageNumber, 3);
}

TEST(PrintMaster, CopiesTextsAndIgnoresNull)
{
    TCustomPrintMaster master(nullptr, nullptr);
    std::string head = "Orders";
    master.SetHead(head.c_str());
    // Changing the caller's string after SetHead leaves the head as it was, and each null that
    // follows is ignored.
    head = "changed";
    master.SetHead(nullptr);
    master.SetMasterCaption(nullptr);
    master.SetDateTimeFor(nullptr);
    master.SetPageNumberFor(nullptr);
    EXPECT_STREQ(master.GetHead(), "Orders");
    // An empty text is kept as empty, and the getter still returns a valid pointer.
    master.SetHead("");
    ASSERT_NE(master.GetHead(), nullptr);
    EXPECT_STREQ(master.GetHead(), "");
    master.SetPageNumberFor("# of #");
    EXPECT_STREQ(master.GetPageNumberFor(), "# of #");
}

TEST(PrintMaster, CopiesAReportAndNeverMarginsOne)
{
    TCustomPrintMaster master(nullptr, nullptr);
    auto params = std::make_unique<APrintReportParams>();
    params->SetName("orders.drp");
    params->SetPath("/reports/");
    // A report object is copied: the stored pointer is not the one given and remains set after the
    // original is destroyed.
    void *given = params.get();
    master.SetPrintObject(given, potReport);
    params.reset();
    EXPECT_EQ(master.PrintObjType, potReport);
    EXPECT_NE(master.PrintObject, nullptr);
    EXPECT_NE(master.PrintObject, given);
    // Margin guides are refused for a report; for a grid, below, the same call turns them on.
    master.SetShowMargins(true);
    EXPECT_FALSE(master.ShowMargins);

    FakeGrid grid(3);
    master.SetPrintObject(&grid, potGrid);
    master.SetShowMargins(true);
    EXPECT_TRUE(master.ShowMargins);
    // A null object gives potNone whatever type is asked for.
    master.SetPrintObject(nullptr, potReport);
    EXPECT_EQ(master.PrintObjType, potNone);
}

TEST(PrintMaster, DrawsAndPrintsNothingWithoutItsWindow)
{
    TCustomPrintMaster master(nullptr, nullptr);
    TPrM_DrawParams params;
    QImage bitmap(4, 4, QImage::Format_RGB32);
    const TAlignment left = taLeftJustify;
    // Before Execute opens the window, every print and draw call returns false.
    EXPECT_FALSE(master.Print());
    EXPECT_FALSE(master.BreakPrint());
    EXPECT_FALSE(master.Preview());
    EXPECT_FALSE(master.DrawTextRect(&params, "x", left, false));
    EXPECT_FALSE(master.DrawBitmap(&params, &bitmap, {0, 0, 4, 4}, left));
    EXPECT_FALSE(master.GetPrinting());
}

TEST(PrintMaster, RefusesToEditAnythingButAReport)
{
    QTemporaryDir dir;
    QWidget owner;
    auto master = pdfMaster(&owner, dir);
    FakeGrid grid(3);
    master->SetPrintObject(&grid, potGrid);
    // Any modal box that the refused call raises is closed by the timer set here, so the test does
    // not wait on it.
    closeNextModal();
    // Only a report can be edited; for a grid Execute fails and no window opens, yet ExecuteType
    // still records the request and the owner stays enabled.
    EXPECT_FALSE(master->Execute(petEditReport));
    EXPECT_FALSE(master->GetActive());
    EXPECT_EQ(master->ExecuteType, petEditReport);
    EXPECT_TRUE(owner.isEnabled());
}

TEST(PrintMaster, OpensItsWindowOverTheOwnerAndGivesItBack)
{
    QTemporaryDir dir;
    QWidget owner;
    owner.show();
    auto master = pdfMaster(&owner, dir);
    std::vector<std::string> calls;
    QString caption;
    master->OnMasterShow = [&](QWidget *sender) {
        calls.push_back("show");
        caption = sender->windowTitle();
    };
    master->OnMasterClose = [&](QWidget *) { calls.push_back("close"); };
    master->SetHead("A\r\nB");
    master->PrintFields->Add(QStringLiteral("No"));

    // With the PDF printer set, the default printer check passes and Execute can open the preview.
    ASSERT_TRUE(master->CheckDefaultPrinter());
    ASSERT_TRUE(master->Execute(petPreview));
    EXPECT_TRUE(master->GetActive());
    EXPECT_FALSE(owner.isEnabled());
    // While the window is up the owner is disabled and hidden.
    EXPECT_FALSE(owner.isVisible());
    // The caption joins the master caption, the mode in brackets and the head, whose CR LF shows
    // as two blanks.
    EXPECT_EQ(caption, QStringLiteral("Print wizard... [ Print preview ] - A  B"));
    // PageWidth, 0 before, is set once the window is open.
    EXPECT_GT(master->PageWidth, 0);
    EXPECT_TRUE(master->Preview());
    WhiteCanvas cell({40, 20}, {0, 0, 40, 20});
    const TAlignment centre = taCenter;
    EXPECT_TRUE(master->DrawTextRect(&cell.Params, "x", centre, false));
    const QImage bitmap(4, 4, QImage::Format_RGB32);
    EXPECT_TRUE(master->DrawBitmap(&cell.Params, &bitmap, {0, 0, 4, 4}, centre));
    cell.Drawn();

    // A second Execute closes the first window before it shows the new one.
    ASSERT_TRUE(master->Execute(petPreview));
    // The second Execute closes the first window, firing OnMasterClose between the two
    // OnMasterShow calls.
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "close", "show"}));
    // Closing that window also emptied the printed field added before it.
    EXPECT_EQ(master->PrintFields->Count(), 0);

    // Close gives the owner back enabled and visible and fires OnMasterClose a last time.
    master->Close();
    EXPECT_FALSE(master->GetActive());
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(owner.isVisible());
    EXPECT_EQ(calls.back(), "close");
}

TEST(ExternFont, CopiesAnotherFontAndKeepsNameValid)
{
    TExternFont font;
    font.SetName("Courier");
    font.SetSize(12);
    font.SetColor(0x000000FF);
    font.SetCharset(204);
    font.SetStyle(fsItalic | fsUnderline | fsStrikeOut);
    TExternFont copy;
    copy.AssignFont(&font);
    // A null font and a null name are ignored, so every value copied from font stays.
    copy.AssignFont(nullptr);
    copy.SetName(nullptr);
    EXPECT_STREQ(copy.GetName(), "Courier");
    EXPECT_EQ(copy.GetSize(), 12);
    EXPECT_EQ(copy.GetColor(), 0x000000FFu);
    EXPECT_EQ(copy.GetCharset(), 204);
    EXPECT_EQ(copy.GetStyle(), fsItalic | fsUnderline | fsStrikeOut);

    // Draw parameters start white (0x00FFFFFF), with scale 0 and an empty rectangle;
    // SetFont(nullptr) leaves the size 12 taken from font.
    TPrM_DrawParams params;
    EXPECT_EQ(params.Color, 0x00FFFFFFu);
    EXPECT_EQ(params.Scale, 0.0);
    EXPECT_EQ(params.Rect, TRect{});
    params.SetFont(&font);
    params.SetFont(nullptr);
    EXPECT_EQ(params.Font->GetSize(), 12);
}

TEST(EventStrings, NotifiesAddsAndDeletesOnly)
{
    TEventStrings list;
    int added = 0;
    int deleted = 0;
    list.OnAdd = [&](TEventStrings *sender) {
        EXPECT_EQ(sender, &list);
        ++added;
    };
    list.OnDelete = [&](TEventStrings *) { ++deleted; };
    // Three add events come from Add, AddStrings and Insert together.
    list.Add(QStringLiteral("a"));
    list.AddStrings({QStringLiteral("b"), QStringLiteral("c")});
    list.Insert(0, QStringLiteral("z"));
    list.Delete(0);
    // Delete(7) is past the end and raises no delete event; Clear raises none either.
    list.Delete(7);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(deleted, 1);
    list.Clear();
    EXPECT_EQ(deleted, 1);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.pff"));
    list.Assign({QStringLiteral("x"), QStringLiteral("y")});
    ASSERT_TRUE(list.SaveToFile(file));
    added = 0;
    // Loading a file raises OnAdd once per line read, here 2.
    ASSERT_TRUE(list.LoadFromFile(file));
    EXPECT_EQ(added, 2);
    EXPECT_EQ(list.GetLines(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

// A field list cut short by a full disk is not taken as saved, and the list
// that was there stays.
TEST(EventStrings, AFullDiskFailsTheSaveAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f.pff"));
    TEventStrings list;
    list.Assign({QStringLiteral("kept")});
    ASSERT_TRUE(list.SaveToFile(file));
    QStringList fields;
    for (int i = 0; i < 100; ++i)
        fields << QStringLiteral("printed_field_%1").arg(i);
    list.Assign(fields);
    {
        // With the limit from Apply(512) in force, the hundred names, some 1.8 kilobytes with
        // their CR LF ends, are not all written, and SaveToFile must report false.
        test_support::FileSizeLimit limit;
        ASSERT_TRUE(limit.Apply(512));
        EXPECT_FALSE(list.SaveToFile(file));
    }
    // A fresh list reads the file back and finds the one line saved before.
    TEventStrings read;
    ASSERT_TRUE(read.LoadFromFile(file));
    EXPECT_EQ(read.GetLines(), QStringList{QStringLiteral("kept")});
}

TEST(PrintReportParams, CopiesTextsAndIgnoresNull)
{
    APrintReportParams params;
    // The name starts as an empty text, not null.
    EXPECT_STREQ(params.GetName(), "");
    params.SetName("a.drp");
    params.SetName(nullptr);
    params.SetPath("/r/");
    EXPECT_STREQ(params.GetName(), "a.drp");
    EXPECT_STREQ(params.GetPath(), "/r/");
}

TEST(PrintMaster, HostSavesThePrintedFieldsWhenTheWindowCloses)
{
    QTemporaryDir dir;
    QWidget owner;
    owner.show();
    auto master = pdfMaster(&owner, dir);
    FakeGrid grid(3);
    master->SetPrintObject(&grid, potGrid);
    const QByteArray directory = (dir.path() + QStringLiteral("/")).toUtf8();
    bool saved = false;
    // The host saves in OnMasterClose, while the fields added during the preview are still in the
    // list.
    master->OnMasterClose = [&](QWidget *) {
        saved = master->SaveTo(directory.constData(), "Grid");
    };
    ASSERT_TRUE(master->Execute(petPreview));
    master->PrintFields->Add(QStringLiteral("Name"));
    master->Close();
    ASSERT_TRUE(saved);
    // The list is emptied only after the close event, so the .pff file holds Name.
    EXPECT_EQ(master->PrintFields->Count(), 0) << "cleared after the host's close event";
    QFile fields(dir.filePath(QStringLiteral("Grid.pff")));
    ASSERT_TRUE(fields.open(QIODevice::ReadOnly));
    EXPECT_EQ(fields.readAll(), QByteArray("Name\r\n"));
}

TEST(PrintMaster, PrintsTheWindowOnlyWhenThePrinterStarts)
{
    QTemporaryDir dir;
    auto master = pdfMaster(nullptr, dir);
    ASSERT_TRUE(master->Execute(petPreview));
    // With the window open, Print writes the PDF file.
    EXPECT_TRUE(master->Print());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));

    // A file in a directory that does not exist cannot be written: nothing
    // printed, and the master says so.
    master->GetPrinter()->setOutputFileName(dir.filePath(QStringLiteral("none/out.pdf")));
    EXPECT_FALSE(master->Print());
    master->Close();
}
