// The print window: its menu and status bar, guide drags, the print loop
// with its dialog, breaks and deferred closes, and the dialogs, on a PDF
// printer with every dialog answered through the library's dialog seam.
#include "printlib/dialog_seam.h"
#include "printlib/fake_grid.h"
#include "printlib/print_master.h"
#include "printlib/print_master_form.h"
#include "printlib/print_window_dialogs.h"
#include "support/file_size_limit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers the print window's dialogs while it lives.
class DialogAnswers
{
public:
    // Installs `hook` as the dialog seam's answerer and keeps the hook it replaces. The destructor
    // puts that hook back, so each set of answers lasts only for this object's scope.
    explicit DialogAnswers(vokprint::DialogHook hook)
        : Old(vokprint::SetDialogHook(std::move(hook)))
    {}
    ~DialogAnswers() { vokprint::SetDialogHook(std::move(Old)); }

private:
    // The hook in place before construction, moved back when the object goes.
    vokprint::DialogHook Old;
};

// Pages of a PDF file.
int PdfPages(const QString &path)
{
    // A file that cannot be opened gives -1, which never equals an expected page count.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 maps each byte to one character, so binary stream data is read without decoding
    // errors and the ASCII dictionary keys stay searchable.
    const QString text = QString::fromLatin1(file.readAll());
    // Counts page objects: "/Type /Page" must be followed by a character other than "s", which
    // leaves out the "/Pages" tree node.
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Each test gets a visible owner widget, a print master parented to it and a high-resolution PDF
// printer writing into a temporary folder. Every print can then be checked by counting pages in
// out.pdf.
class PrintWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        owner.show();
        master = std::make_unique<TCustomPrintMaster>(&owner, nullptr);
        auto *printer = new QPrinter(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(Pdf());
        master->SetPrinter(printer);
    }

    QString Pdf() const { return dir.filePath(QStringLiteral("out.pdf")); }

    // Opens the window on a grid of `records` records.
    TPrintMasterForm &Open(int records)
    {
        // Reassigning frees the previous grid, so a second Open in one test hands the master the
        // new grid.
        grid = std::make_unique<FakeGrid>(records);
        master->SetPrintObject(grid.get(), potGrid);
        // Preview execution opens the window; the form returned is the one the master keeps in
        // PrintForm.
        EXPECT_TRUE(master->Execute(petPreview));
        return *master->PrintForm;
    }

    QAction *Menu(const char *name) { return master->PrintForm->MenuAction(name); }

    // Members are destroyed in reverse order: the grid, then the master, then the owner widget,
    // then the folder with the PDF.
    QTemporaryDir dir;
    QWidget owner;
    std::unique_ptr<TCustomPrintMaster> master;
    std::unique_ptr<FakeGrid> grid;
};

} // namespace

// Three records fit on one page, so the items for the previous page, the next page and going to a
// page are disabled while the field items stay enabled.
TEST_F(PrintWindowTest, MenuAndStatusFollowThePageAndZoom)
{
    TPrintMasterForm &form = Open(3);
    ASSERT_EQ(master->PagesCount, 1);
    EXPECT_FALSE(Menu("BtPBack")->isEnabled());
    EXPECT_FALSE(Menu("BtPNext")->isEnabled());
    EXPECT_FALSE(Menu("BtPage")->isEnabled());
    EXPECT_TRUE(Menu("BtFields")->isEnabled());
    EXPECT_TRUE(Menu("Fields1")->isEnabled());
    EXPECT_EQ(Menu("BtPrint")->text(), QStringLiteral("&Print "));
    EXPECT_EQ(Menu("BtZoom")->text(), QStringLiteral("&Zoom :[100%]  "));
    EXPECT_EQ(form.StatusText(0), QStringLiteral("  Preview."));
    EXPECT_EQ(form.StatusText(1), QStringLiteral("  Page : 1 of 1 "));
    const QStringList names = {"BtPrint", "BtPrintOpts", "BtFields", "Fields1", "BtPBack",
                               "BtPage",  "BtPNext",     "BtZoom",   "Exit1"};
    QStringList order;
    for (QAction *action : form.findChild<QWidget *>(QStringLiteral("MainMenu1"))->actions())
        order << action->objectName();
    EXPECT_EQ(order, names);

    // The zoom items: 10, 25, 50, 75, 100, 150, 200.
    QMenu *zoom = Menu("BtZoom")->menu();
    // Seven items in the order of the list above: index 3 is 75 % and index 5 is 150 %.
    ASSERT_EQ(zoom->actions().size(), 7);
    zoom->actions().at(3)->trigger();
    EXPECT_EQ(master->PreviewZoom, 75);
    // A two-digit zoom is padded with a trailing space inside the brackets, so the label keeps a
    // three-character field: "[75% ]" against "[150%]".
    EXPECT_EQ(Menu("BtZoom")->text(), QStringLiteral("&Zoom :[75% ]  "));
    zoom->actions().at(5)->trigger();
    EXPECT_EQ(master->PreviewZoom, 150);
    EXPECT_EQ(Menu("BtZoom")->text(), QStringLiteral("&Zoom :[150%]  "));
    // The preview picture scales with the zoom in integer steps. For example, a page width of 794
    // at 150 % gives 794 * 150 / 100 = 1191 pixels.
    EXPECT_EQ(form.PreviewPicture().width(), master->PageWidth * 150 / 100);

    // The context menu copies the main menu when it opens.
    auto *popup = form.findChild<QMenu *>(QStringLiteral("ToolPopup"));
    ASSERT_NE(popup, nullptr);
    // Emitting aboutToShow by hand triggers the copying without showing the menu.
    emit popup->aboutToShow();
    QStringList copies;
    for (QAction *action : popup->actions()) {
        copies << action->objectName();
        // Each copy is named after its main-menu action plus the six-character suffix "_Popup", so
        // chopped(6) finds the original, whose enabled state the copy must share.
        EXPECT_EQ(action->isEnabled(),
                  Menu(action->objectName().chopped(6).toLatin1().constData())->isEnabled());
    }
    EXPECT_EQ(copies.first(), QStringLiteral("BtPrint_Popup"));
    EXPECT_EQ(copies.size(), names.size());

    // Two hundred records span more than two pages. Next is enabled, and after moving to page 2
    // both Back and the go-to-page item are enabled.
    Open(200);
    ASSERT_GT(master->PagesCount, 2);
    EXPECT_FALSE(Menu("BtPBack")->isEnabled());
    Menu("BtPNext")->trigger();
    EXPECT_EQ(master->PageNumber, 2);
    EXPECT_TRUE(Menu("BtPBack")->isEnabled());
    EXPECT_TRUE(Menu("BtPage")->isEnabled());
}

// The page stays centred in the visible part of the scroll box when the
// window grows enough for the scroll bars to go, which they do only after
// the page was laid out for the new size.
TEST_F(PrintWindowTest, ThePageStaysCentredWhenTheScrollBarsGo)
{
    master->SetOrientation(poLandscape);
    master->SetWindowState(wsNormal);
    TPrintMasterForm &form = Open(3);
    auto *scroll = form.findChild<QScrollArea *>(QStringLiteral("PreviewScroll"));
    auto *image = form.findChild<QWidget *>(QStringLiteral("PreviewImage"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(image, nullptr);
    // Small, large, then small again, so both the loss and the return of the scroll bars are
    // checked.
    for (const QSize size : {QSize(632, 408), QSize(1400, 1000), QSize(632, 408)}) {
        SCOPED_TRACE(size.width());
        form.resize(size);
        // Several passes of the event loop, because the scroll bars go only after the page has
        // been laid out for the new size.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QSize client = scroll->viewport()->size();
        // The content area is at least the viewport and at least the image plus 50 pixels on each
        // side, with the image in its middle. For example, a 1380x980 viewport and a 1123x794
        // image give (1380-1123)/2 = 128 and (980-794)/2 = 93.
        const int width = std::max(client.width(), image->width() + 100);
        const int height = std::max(client.height(), image->height() + 100);
        EXPECT_EQ(image->pos(),
                  QPoint((width - image->width()) / 2, (height - image->height()) / 2));
    }
}

// The page casts a black shadow two pixels wide on its right and bottom.
TEST_F(PrintWindowTest, ThePageCastsABlackShadow)
{
    TPrintMasterForm &form = Open(3);
    auto *image = form.findChild<QWidget *>(QStringLiteral("PreviewImage"));
    auto *panel = form.findChild<QWidget *>(QStringLiteral("PreviewPanel"));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(panel, nullptr);
    const QRect page = image->geometry();
    const QImage shown = panel->grab().toImage();
    // QRect::right() is the last pixel column of the page, so right()+1 and right()+2 are the two
    // shadow columns. The corner point and the point two rows below the bottom are shadow too.
    for (const QPoint at :
         {QPoint(page.right() + 1, page.center().y()), QPoint(page.right() + 2, page.bottom() + 2),
          QPoint(page.center().x(), page.bottom() + 2)}) {
        SCOPED_TRACE(at.x());
        EXPECT_EQ(shown.pixelColor(at), QColor(Qt::black));
    }
    // The third column past the edge lies outside the two-pixel shadow.
    EXPECT_NE(shown.pixelColor(page.right() + 3, page.center().y()), QColor(Qt::black));
}

// The scroll box holds the focus: the arrows still move the page by the
// window's own small steps, and the rulers follow.
TEST_F(PrintWindowTest, ArrowsOnThePageScrollByTheWindowsSteps)
{
    TPrintMasterForm &form = Open(3);
    // At 400x300 the page is larger than the viewport, so both bars get a range wider than the
    // steps checked below.
    form.resize(400, 300);
    QApplication::processEvents();
    auto *scroll = form.findChild<QScrollArea *>(QStringLiteral("PreviewScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar *h = scroll->horizontalScrollBar();
    QScrollBar *v = scroll->verticalScrollBar();
    ASSERT_GT(h->maximum(), 10);
    ASSERT_GT(v->maximum(), 10);
    // Keys go straight to the scroll area, which holds the focus.
    const auto keyOnPage = [scroll](int k) {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(scroll, &event);
    };
    keyOnPage(Qt::Key_Right);
    keyOnPage(Qt::Key_Right);
    keyOnPage(Qt::Key_Down);
    // Two Right presses give 4 and one Down gives 5, so an arrow moves 2 pixels across and 5 down.
    // One Left and one Up undo one step each.
    EXPECT_EQ(h->value(), 4);
    EXPECT_EQ(v->value(), 5);
    keyOnPage(Qt::Key_Left);
    keyOnPage(Qt::Key_Up);
    EXPECT_EQ(h->value(), 2);
    EXPECT_EQ(v->value(), 0);
}

TEST_F(PrintWindowTest, DraggingTheLeftMarginStopsBeforeTheRightOne)
{
    master->SetShowMargins(true);
    TPrintMasterForm &form = Open(3);
    // A column border dragged one pixel right widens the column.
    const std::vector<vokprint::Guide> borders = vokprint::ColumnGuides(form.GuideGeometry());
    ASSERT_FALSE(borders.empty());
    const vokprint::Guide border = borders.front();
    const int width = grid->Column(border.Column).Width;
    // Moving the mouse onto a guide first makes it DragGuide; only the press that follows starts
    // the drag. The 300 is the vertical position.
    form.GuideMouseMove(border.Position, 300);
    ASSERT_TRUE(form.DragGuide);
    form.GuideMousePress(border.Position, 300);
    form.GuideMouseMove(border.Position + 1, 300);
    form.GuideMouseRelease();
    EXPECT_EQ(grid->Column(border.Column).Width, width + 1);

    const vokprint::GuidePage page = form.GuideGeometry();
    const int left = vokprint::MarginGuides(page).front().Position;
    form.GuideMouseMove(left, 300);
    ASSERT_TRUE(form.DragGuide);
    EXPECT_EQ(form.DragGuide->Kind, vokprint::gkLeftMargin);
    form.GuideMousePress(left, 300);
    ASSERT_TRUE(form.Dragging);
    // Dragging almost to the image's right edge is stopped 5 units short of the right margin. For
    // example, PageWidth 794 and RightMargin 56 leave a LeftMargin of 794 - 56 - 5 = 733.
    form.GuideMouseMove(page.ImageWidth - 10, 300);
    form.GuideMouseRelease();
    EXPECT_FALSE(form.Dragging);
    EXPECT_EQ(master->LeftMargin, master->PageWidth - master->RightMargin - 5);
}

TEST_F(PrintWindowTest, PrintsTheChosenPagesAndReturnsToThePageShown)
{
    TPrintMasterForm &form = Open(1000);
    // With 1000 records, at least ten pages exist; page 4 is shown before printing so that the
    // dialog's defaults and the return to that page can be checked.
    master->SetPagesCount(10);
    ASSERT_GE(master->PagesCount, 10);
    master->SetPageNumber(4);
    form.RefreshPreview();
    QStringList status;
    // Records the status bar's page text at every page draw, for the preview and for printing
    // alike.
    master->OnDrawPage = [&](QWidget *, TPrM_DrawParams *, bool &) {
        status << form.StatusText(1);
    };
    DialogAnswers answers([&](QDialog &dialog) {
        auto *print = qobject_cast<QPrintDialog *>(&dialog);
        EXPECT_NE(print, nullptr);
        if (!print)
            return int(QDialog::Rejected);
        // The dialog opens on the page shown, with the current-page option offered.
        EXPECT_EQ(print->fromPage(), 4);
        EXPECT_TRUE(print->testOption(QAbstractPrintDialog::PrintCurrentPage));
        // Without printers, a file is what is left to print to.
        EXPECT_TRUE(print->testOption(QAbstractPrintDialog::PrintToFile));
        print->setPrintRange(QAbstractPrintDialog::PageRange);
        print->setFromTo(2, 3);
        // Clearing here keeps only the draws made after the dialog closes.
        status.clear();
        return int(QDialog::Accepted);
    });
    Menu("BtPrint")->trigger();
    // The preview is drawn again after the dialog, then the two pages print.
    const QString shown = QStringLiteral("  Page : 4 of %1 ").arg(master->PagesCount);
    // The preview is redrawn on page 4 first. The printed pages then number themselves within the
    // chosen range, "1 of 2" and "2 of 2", not by their place in the document.
    EXPECT_EQ(status, (QStringList{shown, "  Page : 1 of 2 ", "  Page : 2 of 2 "}));
    EXPECT_EQ(PdfPages(Pdf()), 2);
    EXPECT_EQ(master->PageNumber, 4);
    EXPECT_FALSE(form.Printing);
}

// A PDF file gets no copies from the printer: the window prints each copy
// of the range itself, as a stack of whole ranges when the copies are
// collated and page by page otherwise.
TEST_F(PrintWindowTest, CopiesChosenInThePrintDialogAreAllPrintedToAFile)
{
    TPrintMasterForm &form = Open(1000);
    ASSERT_GE(master->PagesCount, 3);
    std::vector<int> pages;
    // Only draws made while Printing is set are recorded, so preview redraws stay out of the list.
    master->OnDrawPage = [&](QWidget *, TPrM_DrawParams *, bool &) {
        if (form.Printing)
            pages.push_back(master->PageNumber);
    };
    const struct
    {
        int copies;
        bool collate;
        std::vector<int> pages;
    } cases[] = {
        {1, true, {2, 3}},
        {2, true, {2, 3, 2, 3}},
        {2, false, {2, 2, 3, 3}},
        {3, false, {2, 2, 2, 3, 3, 3}},
    };
    // The trace reads, for example, 21 for two collated copies and 20 for two uncollated ones.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.copies * 10 + c.collate);
        pages.clear();
        // A fresh hook for each case; it is removed when the answers object goes at the end of the
        // iteration.
        DialogAnswers answers([&](QDialog &dialog) {
            auto *print = qobject_cast<QPrintDialog *>(&dialog);
            EXPECT_NE(print, nullptr);
            if (!print)
                return int(QDialog::Rejected);
            // The copy count set in the previous case must not carry over to the next print.
            EXPECT_EQ(print->printer()->copyCount(), 1) << "each print starts at one copy";
            print->setPrintRange(QAbstractPrintDialog::PageRange);
            print->setFromTo(2, 3);
            print->printer()->setCopyCount(c.copies);
            print->printer()->setCollateCopies(c.collate);
            return int(QDialog::Accepted);
        });
        Menu("BtPrint")->trigger();
        EXPECT_EQ(pages, c.pages);
        // The PDF holds one page per draw, so copies are real pages in the file.
        EXPECT_EQ(PdfPages(Pdf()), static_cast<int>(c.pages.size()));
        // After printing, the window returns to the page shown, which is page 1 here.
        EXPECT_EQ(master->PageNumber, 1);
    }
}

// The paper and orientation chosen in "Settings" between two prints of one
// window are the ones the second print uses: the print dialog's OK must not
// put back those of the first print.
TEST_F(PrintWindowTest, PaperChosenBetweenTwoPrintsIsTheOneUsed)
{
    TPrintMasterForm &form = Open(200);
    // Reads the first MediaBox of the PDF in points and rounds it: "595x842" for A4 portrait and
    // "595x420" for A5 landscape. It gives an empty string when the file or the box is missing.
    const auto pdfPageSize = [this] {
        QFile file(Pdf());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const auto match =
            QRegularExpression(
                QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"))
                .match(QString::fromLatin1(file.readAll()));
        return match.hasMatch() ? QStringLiteral("%1x%2")
                                      .arg(qRound(match.captured(1).toDouble()))
                                      .arg(qRound(match.captured(2).toDouble()))
                                : QString();
    };
    const auto printAll = [&] {
        DialogAnswers answers([&](QDialog &dialog) {
            auto *print = qobject_cast<QPrintDialog *>(&dialog);
            EXPECT_NE(print, nullptr);
            if (!print)
                return int(QDialog::Rejected);
            // OK as the user presses it: the dialog hands its choices over.
            print->show();
            // Running the dialog's own accept after show() hands its choices to the printer as a
            // pressed OK would, and the dialog's result is returned.
            print->accept();
            return print->result();
        });
        Menu("BtPrint")->trigger();
    };
    printAll();
    ASSERT_EQ(pdfPageSize(), QStringLiteral("595x842")) << "A4 portrait";

    // The page-setup answer sets A5 landscape directly on the dialog's printer and accepts.
    DialogAnswers setup([&](QDialog &dialog) {
        auto *pageSetup = qobject_cast<QPageSetupDialog *>(&dialog);
        EXPECT_NE(pageSetup, nullptr);
        if (!pageSetup)
            return int(QDialog::Rejected);
        pageSetup->printer()->setPageSize(QPageSize(QPageSize::A5));
        pageSetup->printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    });
    form.PageSetup();
    // The window takes the new orientation and paginates again; that page count is what the second
    // print must keep.
    ASSERT_EQ(master->Orientation, poLandscape);
    const int landscapePages = master->PagesCount;

    printAll();
    EXPECT_EQ(pdfPageSize(), QStringLiteral("595x420")) << "A5 landscape";
    EXPECT_EQ(master->Orientation, poLandscape);
    // The second print's OK must not reset the paper or orientation, so the page count and the
    // PDF's page number match the landscape layout.
    EXPECT_EQ(master->PagesCount, landscapePages);
    EXPECT_EQ(PdfPages(Pdf()), landscapePages);
}

TEST_F(PrintWindowTest, APrinterThatCannotStartSaysSoAndPrintsNothing)
{
    TPrintMasterForm &form = Open(100);
    // The folder does not exist, so the output file cannot be opened and the printer cannot begin.
    const QString missing = dir.filePath(QStringLiteral("no such folder/out.pdf"));
    master->GetPrinter()->setOutputFileName(missing);
    int drawn = 0;
    master->OnDrawPage = [&](QWidget *, TPrM_DrawParams *, bool &) {
        if (form.Printing)
            ++drawn;
    };
    QStringList warnings;
    DialogAnswers answers([&](QDialog &dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(&dialog))
            warnings << box->windowTitle() + QLatin1Char('|') + box->text();
        return int(QDialog::Accepted);
    });
    // PrintPages returns the number of pages printed. Here it is 0, no page is drawn and exactly
    // one warning titled "Print wizard..." names the file.
    EXPECT_EQ(form.PrintPages(1, 1), 0);
    EXPECT_EQ(drawn, 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Print wizard...|The file ")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("no such folder")));
    EXPECT_FALSE(form.Printing);
    EXPECT_FALSE(QFile::exists(missing));

    // The next print, to a file that can be written, goes through.
    warnings.clear();
    // The same window, pointed at a writable file again, prints its page without a warning, so the
    // failed start leaves nothing behind.
    master->GetPrinter()->setOutputFileName(Pdf());
    EXPECT_EQ(form.PrintPages(1, 1), 1);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(PdfPages(Pdf()), 1);
}

// The PDF writer does not say when its writes fail: a file cut off by a full
// disk is named, and the print counts as not done.
TEST_F(PrintWindowTest, APdfFileCutOffByAFullDiskSaysSo)
{
    TPrintMasterForm &form = Open(100);
    master->GetPrinter()->setOutputFileName(Pdf());
    QStringList warnings;
    DialogAnswers answers([&](QDialog &dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(&dialog))
            warnings << box->windowTitle() + QLatin1Char('|') + box->text();
        return int(QDialog::Accepted);
    });
    {
        // Writes are capped at 4096 bytes while the limit object lives, and leaving the block
        // lifts the cap.
        test_support::FileSizeLimit limit;
        ASSERT_TRUE(limit.Apply(4096));
        // Two pages do not fit under the cap; the result is 0, not the count of pages drawn before
        // the writes failed.
        EXPECT_EQ(form.PrintPages(1, 2), 0);
    }
    // The file stops at the cap; the warning names it and says it could not be written completely.
    EXPECT_LE(QFileInfo(Pdf()).size(), 4096);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Print wizard...|The file ")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("out.pdf")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("could not be written completely")));
    EXPECT_FALSE(form.Printing);

    // With room again the same print goes through without a word.
    warnings.clear();
    // With the cap gone, the same two pages print, no warning appears and the file has both pages.
    EXPECT_EQ(form.PrintPages(1, 2), 2);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PdfPages(Pdf()), 2);
}

TEST_F(PrintWindowTest, BreakAsksAndACloseWhilePrintingAbortsAndClosesLater)
{
    TPrintMasterForm &form = Open(1000);
    int pages = 0;
    int asked = 0;
    // On the first printed page, BtPrint is triggered; while printing it acts as Break, and the
    // hook answers Yes to its question.
    master->OnDrawPage = [&](QWidget *, TPrM_DrawParams *, bool &) {
        if (form.Printing && ++pages == 1)
            Menu("BtPrint")->trigger(); // "&Break "
    };
    DialogAnswers answers([&](QDialog &dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            ++asked;
            EXPECT_EQ(box->text(), QStringLiteral("Do you want to break the printing process ?"));
            return int(QMessageBox::Yes);
        }
        return int(QDialog::Accepted);
    });
    // Only the page drawn before the break counts, and the question is asked once.
    EXPECT_EQ(form.PrintPages(1, 5), 1);
    EXPECT_EQ(asked, 1);
    // A broken print leaves no file that looks like a finished one.
    EXPECT_FALSE(QFile::exists(Pdf()));

    // A close during the print asks nothing; the window goes once the loop
    // has stopped.
    pages = 0;
    std::vector<std::string> calls;
    // Records each call the host gets when the window closes, so a deferred close can be seen to
    // happen once.
    master->OnMasterClose = [&](QWidget *) { calls.push_back("close"); };
    // Closing the window while the first page prints asks no question; the loop stops after that
    // page.
    master->OnDrawPage = [&](QWidget *sender, TPrM_DrawParams *, bool &) {
        if (form.Printing && ++pages == 1)
            sender->close();
    };
    asked = 0;
    EXPECT_EQ(form.PrintPages(1, 5), 1);
    EXPECT_EQ(asked, 0);
    // The window stays active until the event loop runs, and only then closes and calls the host
    // once.
    EXPECT_TRUE(master->GetActive()) << "the close waits for the loop";
    QApplication::processEvents();
    EXPECT_FALSE(master->GetActive());
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    // The owner hidden while the window was open is shown again after the close.
    EXPECT_TRUE(owner.isVisible());
}

TEST_F(PrintWindowTest, PageSetupGetsAdditionalAndItsSettingsApply)
{
    TPrintMasterForm &form = Open(3);
    bool additional = false;
    DialogAnswers answers([&](QDialog &dialog) {
        // The page-setup dialog is shown so that its Additional button exists and can be clicked.
        // The click opens the settings dialog, which the same hook answers, and then page setup
        // itself is rejected.
        if (qobject_cast<QPageSetupDialog *>(&dialog)) {
            dialog.show();
            auto *button = dialog.findChild<QPushButton *>(QStringLiteral("AdditionalButton"));
            additional = button && button->text() == QStringLiteral("Additional");
            if (button)
                button->click();
            dialog.hide();
            // Rejecting page setup does not undo the accepted additional settings; the
            // expectations below check that they apply.
            return int(QDialog::Rejected);
        }
        auto *settings = qobject_cast<TPrMPageSettings *>(&dialog);
        EXPECT_NE(settings, nullptr);
        if (!settings)
            return int(QDialog::Rejected);
        EXPECT_EQ(settings->windowTitle(), QStringLiteral("Additional  settings..."));
        // The date style offered first is the master's current one.
        EXPECT_EQ(settings->CbDateStyle->currentText(), QStringLiteral("mm.dd.yyyy  hh:nn"));
        settings->EdTopMargin->setText(QStringLiteral("2.5"));
        settings->EdTitleHeight->setText(QStringLiteral("1.0"));
        // Text that is not a number counts as 0 centimetres, and the margin is then raised to its
        // least value of 5.
        settings->EdLeftMargin->setText(QStringLiteral("abc"));
        // A comma is taken as the decimal point: 1.5 cm is 1.5 * 96 / 2.54 = 56.69 pixels, stored
        // as 56.
        settings->EdRightMargin->setText(QStringLiteral("1,5"));
        // The expectations below show that title alignment 3 gives right alignment and date
        // alignment 0 turns printing the date off.
        settings->CbTitleAlign->setCurrentIndex(3);
        settings->CbDateAlign->setCurrentIndex(0);
        return int(QDialog::Accepted);
    });
    form.PageSetup();
    EXPECT_TRUE(additional);
    EXPECT_EQ(master->HeaderTop, 56);
    EXPECT_EQ(master->LeftMargin, 5) << "no number counts as 0, clamped to 5";
    EXPECT_EQ(master->RightMargin, 56);
    EXPECT_STREQ(master->GetDateTimeFor(), "mm.dd.yyyy  hh:nn");
    EXPECT_EQ(master->HeaderAlign, taRightJustify);
    EXPECT_FALSE(master->PrintDate);
    EXPECT_FALSE(form.PageSetupOpen);
}

TEST_F(PrintWindowTest, DialogsChangeLinesFieldsAndPage)
{
    TPrintMasterForm &form = Open(200);
    // A GridLines value of 2 shows as horizontal lines only, and each click on the vertical box
    // moves the value between 2 and 3.
    master->GridLines = 2;
    form.Fields1Click();
    auto *fields = form.findChild<TPrMPrintFields *>();
    ASSERT_NE(fields, nullptr);
    EXPECT_FALSE(fields->VertBox->isChecked());
    EXPECT_TRUE(fields->HorBox->isChecked());
    fields->VertBox->click();
    EXPECT_EQ(master->GridLines, 3);
    fields->VertBox->click();
    EXPECT_EQ(master->GridLines, 2);
    // Only the grid's showing columns are offered for printing, and none are left in the available
    // list.
    EXPECT_EQ(fields->PrintBox->count(), 2) << "the showing columns";
    EXPECT_EQ(fields->AvaiBox->count(), 0);

    int warnings = 0;
    DialogAnswers answers([&](QDialog &dialog) {
        auto *box = qobject_cast<QMessageBox *>(&dialog);
        if (box && box->text() == QStringLiteral("One field must be printed !"))
            ++warnings;
        return int(QMessageBox::Ok);
    });
    // The expectations show one field moved to the available list and one warning shown, so the
    // last field stays printed.
    fields->BtDeleteClick(true);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(fields->PrintBox->count(), 1);
    EXPECT_EQ(fields->AvaiBox->count(), 1);
    EXPECT_EQ(master->PrintFields->Count(), 1);
    // Adding it back restores both fields. The box lists them in the grid's column order, which
    // differs from the order of the master's PrintFields lines.
    fields->BtAddClick(true);
    EXPECT_EQ(master->PrintFields->GetLines(), (QStringList{"Name", "No"}));
    EXPECT_EQ(fields->PrintBox->item(0)->text(), QStringLiteral("No")) << "in the grid's order";
    fields->close();

    form.GoToPageClick();
    auto *go = form.findChild<TPrMGoToPage *>();
    ASSERT_NE(go, nullptr);
    // The go-to-page entry is clamped: 0 goes to page 1, 999 goes to the last page and the edit
    // shows that number, and text that is not a number leaves the page and the edit as they were.
    go->PageNo->setText(QStringLiteral("0"));
    go->BtGoClick();
    EXPECT_EQ(master->PageNumber, 1);
    go->PageNo->setText(QStringLiteral("999"));
    go->BtGoClick();
    EXPECT_EQ(master->PageNumber, master->PagesCount);
    EXPECT_EQ(go->PageNo->text(), QString::number(master->PagesCount));
    go->PageNo->setText(QStringLiteral("x"));
    go->BtGoClick();
    EXPECT_EQ(go->PageNo->text(), QString::number(master->PagesCount));
}

TEST_F(PrintWindowTest, FreeingTheMasterClosesForGoodWithoutTheHost)
{
    Open(3);
    bool hostCalled = false;
    master->OnMasterClose = [&](QWidget *) { hostCalled = true; };
    // The owner is hidden while the window is open.
    EXPECT_FALSE(owner.isVisible());
    // Freeing the master closes the window without calling the host's close handler, and the owner
    // comes back visible and enabled.
    master.reset();
    EXPECT_FALSE(hostCalled);
    EXPECT_TRUE(owner.isVisible());
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(PrintWindowTest, MarginsThatLeaveNoRoomOnThePageAreRefused)
{
    Open(3);
    ASSERT_GT(master->PageWidth, 0);
    // A settings dialog filled from the master without being shown; accept() alone checks the
    // margins.
    TPrMPageSettings settings(nullptr);
    settings.Fill(*master);
    QStringList warnings;
    DialogAnswers answers([&](QDialog &dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(&dialog))
            warnings << box->text();
        return int(QMessageBox::Ok);
    });
    // Pixels at 96 per inch, converted to centimetres. For example, a width of 794 gives 794 *
    // 2.54 / 96, about 21.0 cm.
    const double widthCm = master->PageWidth * 2.54 / 96;
    const double heightCm = master->PageHeight * 2.54 / 96;
    // Cases: ordinary margins; a left margin leaving 0.1 cm beside the right one, which is still
    // accepted; a huge left margin; left and right each just over half the width; and a bottom
    // margin of the full height.
    const struct
    {
        double left, right, top, bottom;
        bool taken;
    } cases[] = {
        {2.5, 1.5, 2.5, 2.5, true},
        {widthCm - 1.6, 1.5, 2.5, 2.5, true},
        {99999999999.0, 1.5, 2.5, 2.5, false},
        {widthCm / 2 + 0.1, widthCm / 2 + 0.1, 2.5, 2.5, false},
        {2.5, 1.5, 2.5, heightCm, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left);
        warnings.clear();
        // Reset for each case, so an Accepted result can only come from this accept().
        settings.setResult(QDialog::Rejected);
        // The 'f' format with one decimal writes even the huge value out in digits, with no
        // exponent.
        settings.EdLeftMargin->setText(QString::number(c.left, 'f', 1));
        settings.EdRightMargin->setText(QString::number(c.right, 'f', 1));
        settings.EdTopMargin->setText(QString::number(c.top, 'f', 1));
        settings.EdBottomMargin->setText(QString::number(c.bottom, 'f', 1));
        settings.accept();
        EXPECT_EQ(settings.result() == QDialog::Accepted, c.taken);
        // A refused case gets exactly one warning, and an accepted case gets none.
        EXPECT_EQ(warnings,
                  c.taken ? QStringList()
                          : QStringList{QStringLiteral("The margins leave no room on the page.\n"
                                                       "Please enter smaller margins.")});
    }
}

// Empty text and text that is not a number become 0.0. A comma counts as the decimal point, a
// leading space is ignored and the value is shown with one decimal, so 2.25 becomes 2.3.
TEST(PageSettings, EmptyCentimetreEditShowsZero)
{
    QLineEdit edit;
    for (const auto &[text, shown] : std::vector<std::pair<QString, QString>>{
             {"", "0.0"}, {"2,25", "2.3"}, {" 1.04", "1.0"}, {"x", "0.0"}}) {
        edit.setText(text);
        TPrMPageSettings::NormaliseCentimetres(&edit);
        EXPECT_EQ(edit.text(), shown) << text.toStdString();
    }
}

// The window's three dialogs have fixed borders: they can be neither resized
// nor maximised.
TEST_F(PrintWindowTest, TheDialogsKeepTheirSize)
{
    TPrintMasterForm &form = Open(3);
    TPrMPageSettings settings(&form);
    // The fields and go-to-page dialogs are opened by their menu handlers and then found as
    // children of the form.
    form.Fields1Click();
    form.GoToPageClick();
    const std::pair<QDialog *, QSize> dialogs[] = {
        {form.findChild<TPrMPrintFields *>(), QSize(462, 326)},
        {form.findChild<TPrMGoToPage *>(), QSize(213, 42)},
        {&settings, QSize(420, 241)}};
    for (const auto &[dialog, size] : dialogs) {
        ASSERT_NE(dialog, nullptr);
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        // Equal minimum and maximum sizes fix the size; each dialog is also at least its listed
        // width and height.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_GE(dialog->width(), size.width());
        EXPECT_GE(dialog->height(), size.height());
        dialog->close();
    }
}
