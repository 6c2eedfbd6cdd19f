// The print parameter files: what SaveTo writes and ReadFrom restores.
#include "printlib/fake_grid.h"
#include "printlib/library_hooks.h"
#include "printlib/print_master.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Each test works in its own temporary directory; Master writes the files and Other, a second
// master, reads them, so a round trip cannot pass on state kept in one object.
class PrintFiles : public ::testing::Test
{
protected:
    // SaveTo and ReadFrom take the directory, with a trailing slash, and the base name separately;
    // the files get .pii for the parameters and .pff for the printed fields.
    std::string dir() const { return (Dir.path() + QLatin1Char('/')).toStdString(); }
    QString path(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened reads as empty, so a missing file fails the comparison that
    // follows, not this helper.
    QByteArray read(const char *name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A failed open marks the test failed and returns from this helper without writing.
    void write(const char *name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir Dir;
    TCustomPrintMaster Master{nullptr, nullptr};
    TCustomPrintMaster Other{nullptr, nullptr};
};

// Moves every stored setting away from its default, so a member that is not written or not read
// comes back as a default and fails the round trip.
void changeEverything(TCustomPrintMaster &m)
{
    m.SetOrientation(poLandscape);
    m.LeftMargin = 40;
    m.RightMargin = 41;
    m.TopMargin = 42;
    m.BottomMargin = 43;
    m.HeaderTop = 20;
    m.FooterBottom = 21;
    m.SetShowMargins(true);
    m.SetWindowState(wsNormal);
    m.SetPreviewZoom(150);
    m.AllGridHeaders = false;
    m.PrintHeader = false;
    m.PrintPageNumber = false;
    m.PrintDate = false;
    m.GridLines = 2;
    // Each font gets values tied to its place n: name "Face n", charset 100+n, size 9+n and style
    // n % 4 + 1 with strike-out added, so the five fonts get styles 1, 2, 3, 4 and 1.
    int n = 0;
    for (TExternFont *font : {m.HeaderFont.get(), m.DateTimeFont.get(), m.PageNumberFont.get(),
                              m.GrDataFont.get(), m.GrTitleFont.get()}) {
        font->SetName(("Face " + std::to_string(n)).c_str());
        font->SetCharset(static_cast<std::uint8_t>(100 + n));
        font->SetSize(9 + n);
        font->SetStyle(static_cast<std::uint8_t>((n % 4 + 1) | fsStrikeOut));
        ++n;
    }
    m.HeaderAlign = taLeftJustify;
    m.DateAlign = taCenter;
    m.PageNumberAlign = taLeftJustify;
    m.PrintObjectAlign = taRightJustify;
    m.SetDateTimeFor("yyyy.mm.dd");
    m.SetPageNumberFor("# of #");
    m.SetHead("Orders of the day");
}

} // namespace

TEST_F(PrintFiles, RestoresEveryMemberButStrikeOut)
{
    changeEverything(Master);
    ASSERT_TRUE(Master.SaveTo(dir().c_str(), "orders"));
    ASSERT_TRUE(Other.ReadFrom(dir().c_str(), "orders"));
    EXPECT_EQ(Other.Orientation, poLandscape);
    EXPECT_EQ(Other.LeftMargin, 40);
    EXPECT_EQ(Other.RightMargin, 41);
    EXPECT_EQ(Other.TopMargin, 42);
    EXPECT_EQ(Other.BottomMargin, 43);
    EXPECT_EQ(Other.HeaderTop, 20);
    EXPECT_EQ(Other.FooterBottom, 21);
    EXPECT_TRUE(Other.ShowMargins);
    EXPECT_EQ(Other.WindowState, wsNormal);
    EXPECT_EQ(Other.PreviewZoom, 150);
    EXPECT_FALSE(Other.AllGridHeaders || Other.PrintHeader || Other.PrintPageNumber ||
                 Other.PrintDate);
    EXPECT_EQ(Other.GridLines, 2);
    const std::vector<TExternFont *> fonts{Other.HeaderFont.get(), Other.DateTimeFont.get(),
                                           Other.PageNumberFont.get(), Other.GrDataFont.get(),
                                           Other.GrTitleFont.get()};
    for (std::size_t n = 0; n < fonts.size(); ++n) {
        EXPECT_EQ(fonts[n]->GetName(), "Face " + std::to_string(n));
        EXPECT_EQ(fonts[n]->GetCharset(), 100 + n);
        EXPECT_EQ(fonts[n]->GetSize(), static_cast<int>(9 + n));
        // Strike-out does not survive the save and read, so only n % 4 + 1 comes back.
        EXPECT_EQ(fonts[n]->GetStyle(), n % 4 + 1) << "strike-out is not stored";
    }
    EXPECT_EQ(Other.HeaderAlign, taLeftJustify);
    EXPECT_EQ(Other.DateAlign, taCenter);
    EXPECT_EQ(Other.PageNumberAlign, taLeftJustify);
    EXPECT_EQ(Other.PrintObjectAlign, taRightJustify);
    EXPECT_STREQ(Other.GetDateTimeFor(), "yyyy.mm.dd");
    EXPECT_STREQ(Other.GetPageNumberFor(), "# of #");
    EXPECT_STREQ(Other.GetHead(), "Orders of the day");
}

TEST_F(PrintFiles, WritesTheKeysInOrderWithLocaleFreeCentimetres)
{
    ASSERT_TRUE(Master.SaveTo(dir().c_str(), "grid"));
    const QByteArray text = read("grid.pii");
    const QList<QByteArray> lines = text.split('\n');
    // Splitting on the line feed after the last key leaves one empty element, hence 54 for a
    // section line and 52 keys.
    ASSERT_EQ(lines.size(), 54); // the section, 52 keys and the final line end
    EXPECT_EQ(lines[0], "[grid_PrintParams]\r");
    EXPECT_EQ(lines[1], "PrinterOrientation=0\r");
    // Margins are written in centimetres with six decimals and a point whatever the locale: 94
    // units give 2.487083 and 56 give 1.481667.
    EXPECT_EQ(lines[2], "LeftMargin=2.487083\r");
    EXPECT_EQ(lines[3], "RightMargin=1.481667\r");
    EXPECT_EQ(lines[6], "HeaderTop=1.481667\r");
    EXPECT_EQ(lines[8], "ShowMargins=0\r");
    EXPECT_EQ(lines[9], "MasterState=2\r");
    EXPECT_EQ(lines[10], "PreviewZoom=100\r");
    EXPECT_EQ(lines[16], "HeaderFontName=" + QByteArray(Master.HeaderFont->GetName()) + "\r");
    EXPECT_EQ(lines[31], "HeaderFontStyle_1=0\r");
    // Style flags go into numbered keys per font; the title font's default bold shows as
    // GrTitleFontStyle_1=1.
    EXPECT_EQ(lines[43], "GrTitleFontStyle_1=1\r");
    EXPECT_EQ(lines[46], "HeaderAlign=2\r");
    EXPECT_EQ(lines[50], "DateTimeFormat=mm.dd.yyyy hh:nn\r");
    EXPECT_EQ(lines[52], "Header=Untitled document\r");

    // A zero margin is written as a bare 0, with no decimals.
    Master.LeftMargin = 0;
    ASSERT_TRUE(Master.SaveTo(dir().c_str(), "grid"));
    EXPECT_TRUE(read("grid.pii").contains("\r\nLeftMargin=0\r\n"));
}

TEST_F(PrintFiles, KeepsMarginsThroughRepeatedSaves)
{
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(Master.SaveTo(dir().c_str(), "cycle"));
        ASSERT_TRUE(Master.ReadFrom(dir().c_str(), "cycle"));
    }
    // 94 units are written as 2.487083 and read back as 94, not truncated to 93 as the setter
    // would, so three cycles leave every margin where it began.
    EXPECT_EQ(Master.LeftMargin, 94);
    EXPECT_EQ(Master.RightMargin, 56);
    EXPECT_EQ(Master.HeaderTop, 56);
}

TEST_F(PrintFiles, WritesAndReadsPrintedFieldsForGridsOnly)
{
    FakeGrid grid(2);
    Master.SetPrintObject(&grid, potGrid);
    Master.PrintFields->Assign({QStringLiteral("Name"), QStringLiteral("No")});
    // For a grid the printed fields go to a .pff file, one field per line ending in CR LF.
    ASSERT_TRUE(Master.SaveTo(dir().c_str(), "list"));
    EXPECT_EQ(read("list.pff"), "Name\r\nNo\r\n");

    QImage bitmap(2, 2, QImage::Format_RGB32);
    Other.SetPrintObject(&bitmap, potBitmap);
    Other.PrintFields->Add(QStringLiteral("kept"));
    // With a bitmap as the object, ReadFrom leaves the field list alone, so "kept" stays.
    ASSERT_TRUE(Other.ReadFrom(dir().c_str(), "list"));
    EXPECT_EQ(Other.PrintFields->GetLines(), QStringList{QStringLiteral("kept")});

    Other.SetPrintObject(&grid, potGrid);
    int notified = 0;
    Other.PrintFields->OnAdd = [&](TEventStrings *) { ++notified; };
    // For a grid the read replaces the list and raises OnAdd once for each field read.
    ASSERT_TRUE(Other.ReadFrom(dir().c_str(), "list"));
    EXPECT_EQ(Other.PrintFields->GetLines(),
              (QStringList{QStringLiteral("Name"), QStringLiteral("No")}));
    EXPECT_EQ(notified, 2);

    // A bitmap's save writes no field list.
    QFile::remove(path("list.pff"));
    Other.SetPrintObject(&bitmap, potBitmap);
    ASSERT_TRUE(Other.SaveTo(dir().c_str(), "list"));
    EXPECT_FALSE(QFile::exists(path("list.pff")));
    Other.SetPrintObject(&grid, potGrid);
    // Reading with no .pff file empties the list that held Name and No.
    ASSERT_TRUE(Other.ReadFrom(dir().c_str(), "list"));
    EXPECT_EQ(Other.PrintFields->Count(), 0);
}

TEST_F(PrintFiles, ReadsHandWrittenValues)
{
    // Section and key names here differ in case from what SaveTo writes, and several values cannot
    // be used.
    write("hand.pii", "[HAND_printparams]\r\n"
                      "previewzoom=60\r\n"
                      "HeaderFontStyle_2=2\r\n"
                      "GridLines=abc\r\n"
                      "LeftMargin=2,5\r\n"
                      "RightMargin=abc\r\n"
                      "MasterState=7\r\n"
                      "Unknown=stays\r\n");
    Master.HeaderFont->SetStyle(fsBold);
    Master.SetWindowState(wsNormal);
    ASSERT_TRUE(Master.ReadFrom(dir().c_str(), "hand"));
    // 60 is snapped as SetPreviewZoom does, to the 50 step.
    EXPECT_EQ(Master.PreviewZoom, 50);
    // Only HeaderFontStyle_2 is in the file: the bold set before is cleared, since absent style
    // keys count as off.
    EXPECT_EQ(Master.HeaderFont->GetStyle(), fsItalic) << "missing style keys are off";
    // Unusable numbers and the out-of-range state 7 leave GridLines, RightMargin and WindowState
    // as they were before the read.
    EXPECT_EQ(Master.GridLines, 3);
    EXPECT_EQ(Master.LeftMargin, 94);
    EXPECT_EQ(Master.RightMargin, 56);
    EXPECT_EQ(Master.WindowState, wsNormal);

    ASSERT_TRUE(Master.SaveTo(dir().c_str(), "hand"));
    // A key the master does not know stays in the file through its own save.
    EXPECT_TRUE(read("hand.pii").contains("Unknown=stays\r\n"));
}

TEST_F(PrintFiles, RefusesMissingArgumentsFilesAndPaths)
{
    const std::string d = dir();
    EXPECT_FALSE(Master.SaveTo(nullptr, "x"));
    EXPECT_FALSE(Master.SaveTo(d.c_str(), nullptr));
    EXPECT_FALSE(Master.SaveTo("", "x"));
    EXPECT_FALSE(Master.SaveTo(d.c_str(), ""));
    // Base names with a path separator are refused for writing and for reading alike.
    EXPECT_FALSE(Master.SaveTo(d.c_str(), "../x"));
    EXPECT_FALSE(Master.ReadFrom(d.c_str(), "sub/x"));
    EXPECT_FALSE(Master.ReadFrom(nullptr, "x"));
    EXPECT_FALSE(Master.ReadFrom(d.c_str(), "missing"));
    // Every refusal comes before anything is written: the directory stays empty and the margin
    // keeps its default.
    EXPECT_TRUE(QDir(Dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Master.LeftMargin, 94);
}

TEST_F(PrintFiles, CreatesOneMissingDirectoryAndReportsAFailedWrite)
{
    const std::string one = dir() + "KTReports/";
    // One missing directory level is created by SaveTo.
    EXPECT_TRUE(Master.SaveTo(one.c_str(), "x"));
    EXPECT_TRUE(QFile::exists(path("KTReports/x.pii")));
    const std::string two = dir() + "a/b/";
    std::string reported;
    // The global error hook receives the report text of the failed save; it is reset to null right
    // after.
    APrintOnGlobalError = [&](const char *text) { reported = text; };
    // The error log goes to the current directory: the test's own here.
    const QString current = QDir::currentPath();
    // The current directory moves into the temporary one so the ERR_*.log file lands there and
    // goes with it; it is restored before the checks.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    // Two missing levels, a and b, are not created, so this save fails.
    EXPECT_FALSE(Master.SaveTo(two.c_str(), "x"));
    QDir::setCurrent(current);
    APrintOnGlobalError = nullptr;
    EXPECT_NE(reported.find("Application has error :\n"), std::string::npos);
    EXPECT_NE(reported.find("\nTCustomPrintMaster::SaveTo"), std::string::npos);
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("ERR_*.log")}, QDir::Files).size(), 1);
}

TEST_F(PrintFiles, StoresLineBreaksOfTheTitleAsBlanks)
{
    Master.SetHead("A\r\nB");
    ASSERT_TRUE(Master.SaveTo(dir().c_str(), "t"));
    ASSERT_TRUE(Other.ReadFrom(dir().c_str(), "t"));
    // The CR LF inside the title is stored as two blanks, giving "A  B".
    EXPECT_STREQ(Other.GetHead(), "A  B");
}

// The additional settings offer "yy.mm.dd  " with its two blanks, and a title
// may be typed with blanks around it or in quotes: each comes back as it went.
TEST_F(PrintFiles, KeepsBlanksAndQuotesAroundTexts)
{
    // Blanks at either end, quotes around a text and a single quote must each come back exactly as
    // set.
    const char *const texts[] = {"yy.mm.dd  ", "  Page #", "\"Orders\"", "\"", "plain"};
    for (const char *text : texts) {
        Master.SetDateTimeFor(text);
        Master.SetPageNumberFor(text);
        Master.SetHead(text);
        ASSERT_TRUE(Master.SaveTo(dir().c_str(), "blanks"));
        ASSERT_TRUE(Other.ReadFrom(dir().c_str(), "blanks"));
        EXPECT_STREQ(Other.GetDateTimeFor(), text);
        EXPECT_STREQ(Other.GetPageNumberFor(), text);
        EXPECT_STREQ(Other.GetHead(), text);
    }
    // A plain title is written without quotes.
    EXPECT_TRUE(read("blanks.pii").contains("\r\nHeader=plain\r\n")) << "plain texts unquoted";
}

// A file may hold what no setter lets through: a zero character or a lone
// carriage return inside a text. What is read is what the host could have
// stored, and it saves again.
TEST_F(PrintFiles, ReadsTextsWithZerosAndCarriageReturnsAsTheHostWouldStoreThem)
{
    const char file[] = "[odd_PrintParams]\r\n"
                        "Header=Orders\rof the day\r\n"
                        "DateTimeFormat=dd.mm \0yyyy\r\n"
                        "HeaderFontName=Sans\0Serif\r\n";
    // sizeof counts the literal's final zero, so one is taken off; the zeros inside the texts stay
    // in the bytes written.
    write("odd.pii", QByteArray(file, sizeof file - 1));
    ASSERT_TRUE(Master.ReadFrom(dir().c_str(), "odd"));
    // A lone carriage return inside a text is read as a blank.
    EXPECT_EQ(Master.Head, "Orders of the day");
    // A text ends at its first zero character, and the blank before that zero is not kept either.
    EXPECT_EQ(Master.DateTimeFor, "dd.mm");
    EXPECT_EQ(Master.HeaderFont->family(), QStringLiteral("Sans"));

    ASSERT_TRUE(Master.SaveTo(dir().c_str(), "odd"));
    ASSERT_TRUE(Other.ReadFrom(dir().c_str(), "odd"));
    EXPECT_EQ(Other.Head, Master.Head);
    EXPECT_EQ(Other.DateTimeFor, Master.DateTimeFor);
    EXPECT_EQ(Other.HeaderFont->family(), Master.HeaderFont->family());

    // A zero set directly in Head ends the text on save, so only Kept is read back.
    Master.Head = std::string("Kept\0lost", 9);
    ASSERT_TRUE(Master.SaveTo(dir().c_str(), "odd"));
    ASSERT_TRUE(Other.ReadFrom(dir().c_str(), "odd"));
    EXPECT_EQ(Other.Head, "Kept");
}
