// Whole pages drawn from the master's settings: grid pagination through the
// host callback, the host's page hook, bitmap pages and the print range.
#include "printlib/page/page_renderer.h"

#include "printlib/fake_grid.h"
#include "printlib/print_master.h"
#include "printlib/print_master_form.h"
#include "printlib/white_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <vector>

using vokprint::PageRenderer;

namespace {

// `Master` must stay declared before `Renderer`, because members are built in declaration order
// and `Renderer` is constructed from `Master`.
class PageRendering : public ::testing::Test
{
protected:
    // A page whose content area holds exactly `rows` grid rows.
    void pageOfRows(int rows)
    {
        // The height uses the same sum as the pagination test: both margins, a 3-unit top line,
        // then `rows` rows of h + 1. The title row is one of these rows.
        const int h = PageRenderer::RowHeight();
        Master.PageWidth = 793;
        Master.PageHeight = Master.TopMargin + Master.BottomMargin + 3 + rows * (h + 1);
    }

    // Draws page `page` and gives the record numbers the host was asked to
    // draw (column "No" only).
    std::vector<int> drawPage(int page)
    {
        std::vector<int> drawn;
        // Column 0 is "No", so the collected values are the record numbers drawn on the page.
        Master.OnDrawField = [&](QWidget *, const TPrMField *field, int col, TPrM_DrawParams *,
                                 bool &) {
            if (col == 0)
                drawn.push_back(field->Value().toInt());
        };
        // The page number chosen before rendering decides which records are drawn.
        Master.SetPageNumber(page);
        QImage image(Master.PageWidth, Master.PageHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Scale 1.0 makes page units equal image pixels.
        Renderer.renderPage(painter, 1.0);
        return drawn;
    }

    static std::vector<int> range(int first, int last)
    {
        std::vector<int> numbers;
        for (int i = first; i <= last; ++i)
            numbers.push_back(i);
        return numbers;
    }

    TCustomPrintMaster Master{nullptr, nullptr};
    PageRenderer Renderer{Master, nullptr};
    FakeGrid Grid{25};
};

} // namespace

TEST_F(PageRendering, PaginatesAGridWithTheTitleOnPageOneOnly)
{
    Master.SetPrintObject(&Grid, potGrid);
    Master.AllGridHeaders = false;
    pageOfRows(10);
    // Ten rows with the title on page 1 leave 9 records there and 10 on later pages, so 25 records
    // need 3 pages; rendering computes `PagesCount`.
    EXPECT_EQ(drawPage(1), range(1, 9));
    EXPECT_EQ(Master.PagesCount, 3);
    EXPECT_EQ(drawPage(2), range(10, 19));
    EXPECT_EQ(drawPage(3), range(20, 25));
    // Rendering moves the cursor and disables controls, but leaves both as they were.
    EXPECT_EQ(Grid.RecNo(), 1) << "the record position is restored";
    EXPECT_EQ(Grid.Disabled, 0);
}

TEST_F(PageRendering, PaginatesAGridWithTheTitleOnEveryPage)
{
    Master.SetPrintObject(&Grid, potGrid);
    // `AllGridHeaders` is left as the master sets it, and the expected pages show the title on
    // each page: 11 rows hold 10 records.
    pageOfRows(11);
    EXPECT_EQ(drawPage(1), range(1, 10));
    EXPECT_EQ(Master.PagesCount, 3);
    EXPECT_EQ(drawPage(2), range(11, 20));
    EXPECT_EQ(drawPage(3), range(21, 25));
    // A page beyond the count shows the last one.
    Master.PagesCount = 9;
    EXPECT_EQ(drawPage(7), range(21, 25));
    EXPECT_EQ(Master.PageNumber, 3);
}

TEST_F(PageRendering, PrintsOnlyTheListedColumns)
{
    Master.SetPrintObject(&Grid, potGrid);
    pageOfRows(11);
    std::vector<int> columns;
    // Only "Name", grid column 1, is printed; the unknown "Nowhere" is ignored.
    Master.PrintFields->Add(QStringLiteral("Name"));
    Master.PrintFields->Add(QStringLiteral("Nowhere"));
    Master.OnDrawField = [&](QWidget *, const TPrMField *, int col, TPrM_DrawParams *params,
                             bool &) {
        columns.push_back(col);
        EXPECT_EQ(params->Rect.Width(), 150);
    };
    QImage image(Master.PageWidth, Master.PageHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    Renderer.renderPage(painter, 1.0);
    // Ten cells, one for each record on page 1, since the title takes one of the 11 rows.
    EXPECT_EQ(columns, std::vector<int>(10, 1));
}

TEST_F(PageRendering, ClipsTheColumnAtTheRightMarginAndDrawsNoneAfterIt)
{
    Master.SetPrintObject(&Grid, potGrid);
    pageOfRows(11);
    // Starting at the left margin 94, this column would end at 794, beyond the content's right
    // edge at 737.
    Grid.Columns[0].Width = 700; // reaches past 793 - 56
    std::vector<std::pair<int, TRect>> cells;
    Master.OnDrawField = [&](QWidget *, const TPrMField *, int col, TPrM_DrawParams *params,
                             bool &) { cells.emplace_back(col, params->Rect); };
    QImage image(Master.PageWidth, Master.PageHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    Renderer.renderPage(painter, 1.0);
    ASSERT_EQ(cells.size(), 10u);
    for (const auto &[col, rect] : cells) {
        EXPECT_EQ(col, 0);
        // The cell ends one grid line short of the right margin, and the "Name" column after it is
        // never drawn.
        EXPECT_EQ(rect.Right, 793 - 56 - PageRenderer::GridLineWidth);
    }
}

TEST_F(PageRendering, DrawsThePageNumberInTheFooterWithoutTheDate)
{
    // No print object is set, so only the bands are drawn.
    Master.PageWidth = 793;
    Master.PageHeight = 1122;
    Master.PrintDate = false;
    Master.PrintHeader = false;
    Master.PageNumberFont->SetSize(20);
    QImage image(793, 1122, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Renderer.renderPage(painter, 1.0);
    painter.end();
    // Footer band: above the footer bottom, below the content area.
    int dark = 0;
    // Scans the right half of the strip between the content bottom (1028) and 1066.
    for (int y = 1122 - 94; y < 1122 - 56; ++y) {
        for (int x = 400; x < 793; ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 0);
    // The top margin must stay white, because the title band is off.
    QImage top = image.copy(0, 0, 793, 94);
    QImage white(top.size(), top.format());
    white.fill(Qt::white);
    EXPECT_EQ(top, white) << "no title band";
}

TEST_F(PageRendering, LetsTheHostTakeOverAPage)
{
    Master.SetPrintObject(&Grid, potGrid);
    pageOfRows(11);
    int fields = 0;
    Master.OnDrawField = [&](QWidget *, const TPrMField *, int, TPrM_DrawParams *, bool &) {
        ++fields;
    };
    // The hook gets the content rectangle at scale 1. Clearing `defaultDraw` skips the grid and
    // all bands, so no fields are drawn and the image stays white.
    Master.OnDrawPage = [](QWidget *, TPrM_DrawParams *params, bool &defaultDraw) {
        EXPECT_EQ(params->Scale, 1.0);
        EXPECT_EQ(params->Rect, (TRect{94, 94, 793 - 56, params->Rect.Bottom}));
        defaultDraw = false;
    };
    QImage image(Master.PageWidth, Master.PageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Renderer.renderPage(painter, 1.0);
    painter.end();
    EXPECT_EQ(fields, 0);
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(image, white);
}

TEST_F(PageRendering, DrawsABitmapPageAndTheBands)
{
    QImage bitmap(100, 50, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    // A bitmap is always one page, so the count of 4 and page 3 set here are reset to 1.
    Master.SetPrintObject(&bitmap, potBitmap);
    Master.SetPagesCount(4);
    Master.SetPageNumber(3);
    Master.PageWidth = 793;
    Master.PageHeight = 1122;
    QImage image(793, 1122, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Renderer.renderPage(painter, 1.0);
    painter.end();
    EXPECT_EQ(Master.PagesCount, 1);
    EXPECT_EQ(Master.PageNumber, 1);
    // The picture keeps the whole content area as target: its top left
    // corner is black, the margin above it white.
    EXPECT_EQ(image.pixel(100, 100), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(100, 80), qRgb(255, 255, 255));
}

TEST_F(PageRendering, KeepsTheProportionsOfABitmapSmallerThanItsArea)
{
    // A picture 2:1 in an area 600 wide and 900 high fills the width and
    // keeps its proportions: 600 × 300 from the area's top left corner.
    QImage bitmap(100, 50, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    WhiteCanvas canvas({800, 1100}, {100, 100, 700, 1000});
    ASSERT_TRUE(PageRenderer::DrawBitmap(canvas.Params, bitmap, {0, 0, 100, 50}, taCenter));
    const QImage &image = canvas.Drawn();
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(100, 100), black);
    // The picture covers x 100–699 and y 100–399, so row 400 is already white.
    EXPECT_EQ(image.pixel(699, 399), black);
    EXPECT_EQ(image.pixel(699, 400), white);
    EXPECT_EQ(image.pixel(400, 700), white);
}

TEST(PrintWindow, PrintsTheAskedRangeOnly)
{
    QTemporaryDir dir;
    TCustomPrintMaster master(nullptr, nullptr);
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(600);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    master.SetPrinter(printer);
    FakeGrid grid(200);
    master.SetPrintObject(&grid, potGrid);
    auto form = std::make_unique<TPrintMasterForm>(nullptr, master);
    // Lays out the pages at the printer's page size; with a 200-record grid this gives more than
    // two pages.
    form->RefreshPreview();
    ASSERT_TRUE(form->PageSetupValid);
    EXPECT_EQ(master.PageWidth, 793);
    ASSERT_GT(master.PagesCount, 2);
    // The preview is sized in page units (793 wide), not in 600-dpi printer pixels.
    EXPECT_EQ(form->PreviewPicture().size(), QSize(793, master.PageHeight));

    // A first page of 0 still prints two pages (1 and 2), a reversed range prints none, and a last
    // page past the count stops at the last page.
    EXPECT_EQ(form->PrintPages(0, 2), 2);
    EXPECT_EQ(form->PrintPages(3, 2), 0);
    EXPECT_EQ(form->PrintPages(1, 999), master.PagesCount);
    // After printing, the page number is back at 1 and the form is no longer printing.
    EXPECT_EQ(master.PageNumber, 1);
    EXPECT_FALSE(form->Printing);
}
