#include "printlib/print_master_form.h"

#include "printlib/page/page_geometry.h"
#include "printlib/print_master.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

TPrintMasterForm::TPrintMasterForm(QWidget *owner, TCustomPrintMaster &master)
    : QWidget(nullptr, Qt::Window), Master(master), Renderer(master, this)
{
    Q_UNUSED(owner);
    setObjectName(QStringLiteral("TPrintMasterForm"));
    resize(632, 408);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PreviewScroll = new QScrollArea(this);
    PreviewScroll->setObjectName(QStringLiteral("PreviewScroll"));
    PreviewScroll->setAlignment(Qt::AlignCenter);
    PreviewScroll->setBackgroundRole(QPalette::Dark);
    PreviewImage = new QLabel;
    PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
    PreviewScroll->setWidget(PreviewImage);
    PrintStatus = new QLabel(this);
    PrintStatus->setObjectName(QStringLiteral("PrintStatus"));
    layout->addWidget(PreviewScroll, 1);
    layout->addWidget(PrintStatus);
    PreviewTimer = new QTimer(this);
    PreviewTimer->setObjectName(QStringLiteral("PreviewTimer"));
    PreviewTimer->setSingleShot(true);
    PreviewTimer->setInterval(100);
    connect(PreviewTimer, &QTimer::timeout, this, [this] {
        if (!Printing)
            RefreshPreview();
    });
}

TPrintMasterForm::~TPrintMasterForm() = default;

bool TPrintMasterForm::SetupPage()
{
    PageSetupValid = false;
    QPrinter *printer = Master.GetPrinter();
    if (!printer) {
        QMessageBox::warning(this, QStringLiteral("Print wizard..."),
                             QStringLiteral("There is no printer to print on."));
        return false;
    }
    printer->setPageOrientation(Master.Orientation == poLandscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    const vokprint::PageSize size = vokprint::PrinterPageSize(*printer);
    PrinterScale = size.PrinterScale;
    Master.PageWidth = size.Width;
    Master.PageHeight = size.Height;
    vokprint::PageMargins margins{Master.LeftMargin,   Master.RightMargin, Master.TopMargin,
                                  Master.BottomMargin, Master.HeaderTop,   Master.FooterBottom};
    vokprint::ClampMargins(margins, size.Width, size.Height);
    Master.LeftMargin = margins.Left;
    Master.RightMargin = margins.Right;
    Master.TopMargin = margins.Top;
    Master.BottomMargin = margins.Bottom;
    Master.HeaderTop = margins.HeaderTop;
    Master.FooterBottom = margins.FooterBottom;
    PageSetupValid = true;
    return true;
}

void TPrintMasterForm::RefreshPreview()
{
    if (CloseRequested)
        return;
    BreakRequested = false;
    Renderer.BreakRequested = false;
    if (!SetupPage())
        return;
    const int width = std::max(Master.PageWidth * Master.PreviewZoom / 100, 1);
    const int height = std::max(Master.PageHeight * Master.PreviewZoom / 100, 1);
    Picture = QImage(width, height, QImage::Format_RGB32);
    Picture.fill(Qt::white);
    {
        QPainter painter(&Picture);
        painter.setPen(Qt::black);
        painter.drawRect(0, 0, width - 1, height - 1);
        // Page units map onto the zoomed picture; the page draws at 1.0.
        painter.setWindow(0, 0, std::max(Master.PageWidth, 1), std::max(Master.PageHeight, 1));
        painter.setViewport(0, 0, width, height);
        Renderer.renderPage(painter, 1.0);
    }
    PreviewImage->setPixmap(QPixmap::fromImage(Picture));
    PreviewImage->resize(Picture.size());
    UpdateControls();
}

void TPrintMasterForm::UpdateControls()
{
    PrintStatus->setText(QStringLiteral("  Page %1 of %2  [%3%]")
                             .arg(Master.PageNumber)
                             .arg(Master.PagesCount)
                             .arg(Master.PreviewZoom));
}

int TPrintMasterForm::PrintPages(int from, int to)
{
    if (Printing || !SetupPage())
        return 0;
    from = std::max(from, 1);
    to = std::min(to, Master.PagesCount);
    if (from > to)
        return 0;
    QPrinter *printer = Master.GetPrinter();
    printer->setDocName(QStringLiteral("Qel Print Master document"));
    Printing = true;
    BreakRequested = false;
    const int currentPage = Master.PageNumber;
    const bool showMargins = Master.ShowMargins;
    int printed = 0;
    QPainter painter;
    if (painter.begin(printer)) {
        for (int page = from; page <= to && !BreakRequested; ++page) {
            if (page > from)
                printer->newPage();
            Master.PageNumber = page;
            PrintStatus->setText(
                QStringLiteral("  Page : %1 of %2 ").arg(page - from + 1).arg(to - from + 1));
            Renderer.renderPage(painter, PrinterScale);
            ++printed;
            // The pagination of a page may leave fewer pages than asked for.
            to = std::min(to, Master.PagesCount);
        }
        if (BreakRequested)
            printer->abort();
        painter.end();
    }
    Printing = false;
    Master.ShowMargins = showMargins;
    Master.SetPageNumber(currentPage);
    UpdateControls();
    return printed;
}

bool TPrintMasterForm::AskBreakPrint()
{
    if (Printing && !BreakRequested &&
        QMessageBox::question(this, QStringLiteral("Printing..."),
                              QStringLiteral("Do you want to break the printing process ?"),
                              QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        BreakRequested = true;
        Renderer.BreakRequested = true;
    }
    return BreakRequested;
}

void TPrintMasterForm::RunReportEditor()
{
    show();
}

void TPrintMasterForm::RestartPreviewTimer()
{
    PreviewTimer->start();
}

void TPrintMasterForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    UpdateControls();
    if (!SetupPage())
        QTimer::singleShot(0, this, &QWidget::close);
    else
        RefreshPreview();
}

void TPrintMasterForm::closeEvent(QCloseEvent *event)
{
    if (Printing) {
        BreakRequested = true;
        Renderer.BreakRequested = true;
        CloseRequested = true;
        event->ignore();
        return;
    }
    event->accept();
    QWidget *owner = Master.OwnerControl;
    const Qt::WindowStates state = windowState();
    if (owner) {
        owner->setEnabled(true);
        if (!(state & Qt::WindowMinimized))
            owner->setWindowState(state);
        if (state == Qt::WindowNoState)
            owner->setGeometry(geometry());
        owner->show();
    }
    if (Master.OnMasterClose)
        Master.OnMasterClose(this);
    Master.PrintFields->Clear();
    Master.PrintForm = nullptr;
    Master.SetWindowState(state & Qt::WindowMaximized   ? wsMaximized
                          : state & Qt::WindowMinimized ? wsMinimized
                                                        : wsNormal);
    Master.Close();
    deleteLater();
}
