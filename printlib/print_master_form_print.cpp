// The print window's printing: the print dialog, the loop over the pages,
// breaking it, and the printer setup dialog with its "Additional" button.
#include "printlib/dialog_seam.h"
#include "printlib/print_master.h"
#include "printlib/print_master_form.h"
#include "printlib/print_window_dialogs.h"
#include "printlib/printers.h"
#include "tessaly/common/global_error.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

QPageLayout::Orientation orientationOf(TPrinterOrientation orientation)
{
    return orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

TPrinterOrientation orientationOf(const QPrinter &printer)
{
    return printer.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

// Why a document could not begin on the printer.
QString startFailure(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return QStringLiteral("The file \"%1\" could not be written.")
            .arg(QDir::toNativeSeparators(printer.outputFileName()));
    if (!printer.printerName().isEmpty())
        return QStringLiteral("The printer \"%1\" could not start printing.")
            .arg(printer.printerName());
    return QStringLiteral("No printer is installed: choose printing to a file.");
}

// A PDF file ends with its end-of-file mark, which the PDF writer puts last;
// a write that failed on the way (a full disk) leaves a file cut off before
// it, and the writer does not say so.
bool pdfFileComplete(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    file.seek(file.size() - 16);
    return file.read(16).trimmed().endsWith("%%EOF");
}

} // namespace

void TPrintMasterForm::Print()
{
    if (Printing) {
        AskBreakPrint();
        return;
    }
    if (!PageSetupValid || !isVisible())
        return;
    QPrinter *printer = Master.GetPrinter();
    // A new dialog for every print: the dialog takes the paper and
    // orientation from the printer once and puts them back on every OK,
    // which would undo a page setup made since the last print.
    PrintDialog = std::make_unique<QPrintDialog>(printer, this);
    PrintDialog->setObjectName(QStringLiteral("PrintDialog"));
    QPrintDialog &dialog = *PrintDialog;
    dialog.setMinMax(1, Master.PagesCount);
    printer->setCopyCount(1);
    // Printing to a file stays on offer: it is the one choice a machine
    // without printers has.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintToFile);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    dialog.setFromTo(Master.PageNumber, Master.PagesCount);
    ++PrintDialogOpen;
    const int result = vokprint::ExecDialog(dialog);
    --PrintDialogOpen;
    if (CloseRequested) {
        RequestClose();
        return;
    }
    Master.Orientation = orientationOf(*printer);
    RefreshPreview();
    if (result != QDialog::Accepted)
        return;
    int from = 1;
    int to = Master.PagesCount;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        from = std::min(dialog.fromPage(), Master.PagesCount);
        to = std::min(dialog.toPage(), Master.PagesCount);
        break;
    case QAbstractPrintDialog::CurrentPage:
        from = to = Master.PageNumber;
        break;
    default:
        break;
    }
    PrintPages(from, to);
}

int TPrintMasterForm::PrintPages(int from, int to)
{
    if (Printing || !SetupPage())
        return 0;
    from = std::max(from, 1);
    to = std::min(to, Master.PagesCount);
    if (from > to)
        return 0;
    if (GoToPage)
        GoToPage->close();
    if (PrintFieldsDialog)
        PrintFieldsDialog->close();
    QPrinter *printer = Master.GetPrinter();
    BreakRequested = false;
    Renderer.BreakRequested = false;
    Printing = true;
    const int currentPage = Master.PageNumber;
    const bool showMargins = Master.ShowMargins;
    Master.ShowMargins = false;
    UpdateControls();
    int printed = 0;
    printer->setDocName(QStringLiteral("Qel Print Master document"));
    QPainter painter;
    try {
        if (!painter.begin(printer)) {
            // Nothing was printed: say so rather than end as if it had been.
            BreakRequested = true;
            throw std::runtime_error(startFailure(*printer).toStdString());
        }
        // A printer makes the copies chosen in the print dialog itself; a
        // file is written once, so the copies are printed here then: whole
        // ranges one after the other when collated, else each page repeated.
        const int copies =
            printer->supportsMultipleCopies() ? 1 : std::max(printer->copyCount(), 1);
        const int ranges = printer->collateCopies() ? copies : 1;
        const int repeats = printer->collateCopies() ? 1 : copies;
        for (int range = 0; range < ranges && !BreakRequested; ++range) {
            for (int page = from; page <= to && !BreakRequested; ++page) {
                for (int copy = 0; copy < repeats && !BreakRequested; ++copy) {
                    if (printed > 0)
                        printer->newPage();
                    StatusPanels[1]->setText(QStringLiteral("  Page : %1 of %2 ")
                                                 .arg(page - from + 1)
                                                 .arg(to - from + 1));
                    StatusPanels[1]->repaint();
                    Master.PageNumber = page;
                    Renderer.renderPage(painter, PrinterScale);
                    ++printed;
                    // The pagination of a page may leave fewer pages than
                    // asked for.
                    to = std::min(to, Master.PagesCount);
                    // A break or a close may arrive between pages.
                    QApplication::processEvents();
                }
            }
        }
    } catch (const std::exception &e) {
        vokprint::Warn(this, QStringLiteral("Print wizard..."), QString::fromUtf8(e.what()));
    }
    try {
        // The PDF writer cannot abort a document: it would end it as a file
        // that looks finished, so the file of a broken print goes.
        const bool notAborted = BreakRequested && !printer->abort();
        if (painter.isActive()) {
            painter.end();
            if (notAborted && printer->outputFormat() == QPrinter::PdfFormat &&
                !printer->outputFileName().isEmpty())
                QFile::remove(printer->outputFileName());
            if (!BreakRequested && printer->outputFormat() == QPrinter::PdfFormat &&
                !printer->outputFileName().isEmpty() &&
                !pdfFileComplete(printer->outputFileName())) {
                printed = 0;
                const QString file = printer->outputFileName();
                // The broken printer goes, and the dialog bound to it.
                PrintDialog.reset();
                Master.SetPrinter(vokprint::CreatePdfPrinterLike(*printer).release());
                printer = nullptr;
                vokprint::Warn(this, QStringLiteral("Print wizard..."),
                               QStringLiteral("The file \"%1\" could not be written completely: "
                                              "the disk may be full.")
                                   .arg(QDir::toNativeSeparators(file)));
            }
        }
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTPrintMasterForm::Print");
    }
    Printing = false;
    PageSetupValid = true;
    Master.ShowMargins = showMargins;
    Master.SetPageNumber(currentPage);
    UpdateControls();
    if (CloseRequested) {
        CloseRequested = false;
        RequestClose();
    }
    return printed;
}

bool TPrintMasterForm::AskBreakPrint()
{
    if (Printing && !BreakRequested &&
        vokprint::AskYesNo(this, QStringLiteral("Printing..."),
                           QStringLiteral("Do you want to break the printing process ?"))) {
        BreakRequested = true;
        Renderer.BreakRequested = true;
    }
    return BreakRequested;
}

void TPrintMasterForm::PageSetup()
{
    QPrinter *printer = Master.GetPrinter();
    if (!printer)
        return;
    printer->setPageOrientation(orientationOf(Master.Orientation));
    PageSetupDialog = std::make_unique<QPageSetupDialog>(printer, this);
    PageSetupDialog->setObjectName(QStringLiteral("PageSetupDialog"));
    PageSetupDialog->installEventFilter(this);
    PageSetupOpen = true;
    const int result = vokprint::ExecDialog(*PageSetupDialog);
    PageSetupOpen = false;
    delete AdditionalPanel.data();
    PageSetupDialog.reset();
    if (CloseRequested) {
        CloseRequested = false;
        RequestClose();
        return;
    }
    if (result != QDialog::Accepted)
        return;
    Master.Orientation = orientationOf(*printer);
    if (isVisible())
        RefreshPreview();
}

void TPrintMasterForm::AddAdditionalButton(QWidget *dialog)
{
    if (AdditionalPanel)
        return;
    // At the height of the dialog's lowest control, left of its middle.
    int top = 0;
    int height = 25;
    for (QWidget *child : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && child->geometry().top() >= top) {
            top = child->geometry().top();
            height = child->height();
        }
    }
    auto *panel = new QWidget(dialog);
    panel->setObjectName(QStringLiteral("AdditionalPanel"));
    panel->setGeometry(dialog->width() / 2 - 80 - 10, top, 80, height);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(QStringLiteral("Additional"), panel);
    button->setObjectName(QStringLiteral("AdditionalButton"));
    button->setAutoDefault(false);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] { AdditionalButtonClick(); });
    panel->show();
    AdditionalPanel = panel;
}

void TPrintMasterForm::AdditionalButtonClick()
{
    QWidget *parent = PageSetupDialog ? static_cast<QWidget *>(PageSetupDialog.get()) : this;
    TPrMPageSettings settings(parent);
    settings.Fill(Master);
    if (vokprint::ExecDialog(settings) == QDialog::Accepted) {
        try {
            settings.Apply(Master);
        } catch (const std::exception &e) {
            AGlobalError(std::string(e.what()) + "\nTPrintMasterForm::AdditionalButtonClick");
        }
    }
    TPrMPageSettings::Clamp(Master);
}
