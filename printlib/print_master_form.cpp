/*
 * Runs the print master's preview as a top-level window: a menu bar, two rulers, a scrolled page
 * picture under a mouse overlay, and a status bar. RefreshPreview drives the display. SetupPage
 * takes the page size from the printer and clamps the master's margins, the Renderer draws the
 * page into a zoomed image, LayoutPreview centres it, UpdateRulers lines the rulers up and
 * UpdateControls enables the menu items. Closing goes through closeEvent, which defers while the
 * report editor, printing or a dialog is active. Teardown runs once, guarded by ClosedForGood,
 * which CloseForGood shares.
 */
#include "printlib/print_master_form.h"

#include "printlib/custom_report.h"
#include "printlib/dialog_seam.h"
#include "printlib/editor/rep_edit_form.h"
#include "printlib/page/page_geometry.h"
#include "printlib/print_master.h"
#include "printlib/print_window_dialogs.h"
#include "printlib/ruler.h"
#include "tessaly/common/global_error.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The zoom submenu: its item names, captions and values.
struct ZoomItem
{
    const char *Name;
    const char *Caption;
};
// Captions match ZoomOfItem index for index; for example, item 5 is 150%.
constexpr ZoomItem ZoomItems[] = {{"N101", "10%"},  {"N201", "25%"},  {"N301", "50%"},
                                  {"N401", "75%"},  {"N501", "100%"}, {"N1001", "150%"},
                                  {"N2001", "200%"}};

// The zoom of the submenu item at `index`.
int ZoomOfItem(int index)
{
    // Maps 0 to 10, 1..4 to 25, 50, 75 and 100, then 5 and 6 to 150 and 200. For example, index 5
    // gives 5*50-100 = 150.
    if (index == 0)
        return 10;
    if (index <= 4)
        return index * 25;
    return index * 50 - 100;
}

// The page image's overlay: guides, drag line and the pointer.
class GuidePaintBox : public QWidget
{
public:
    // Mouse tracking delivers moves with no button pressed, so GuideMouseMove always sees the
    // pointer. The translucent background lets the page image beneath show through.
    GuidePaintBox(QWidget *parent, TPrintMasterForm &form) : QWidget(parent), Form(form)
    {
        setObjectName(QStringLiteral("PreviewPaintBox"));
        setMouseTracking(true);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // Set by the form to PaintGuides; while empty, the overlay paints nothing.
    std::function<void(QPainter &)> OnPaint;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (OnPaint)
            OnPaint(painter);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Positions are in the overlay's own coordinates, which match the page image because
        // LayoutPreview gives both the same rectangle.
        const QPoint at = event->position().toPoint();
        Form.GuideMouseMove(at.x(), at.y());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            const QPoint at = event->position().toPoint();
            Form.GuideMousePress(at.x(), at.y());
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only the left button starts and ends a drag; other buttons are ignored.
        if (event->button() == Qt::LeftButton)
            Form.GuideMouseRelease();
    }

private:
    TPrintMasterForm &Form;
};

} // namespace

TPrintMasterForm::TPrintMasterForm(QWidget *owner, TCustomPrintMaster &master)
    : QWidget(nullptr, Qt::Window), Master(master), Renderer(master, this)
{
    Q_UNUSED(owner);
    setObjectName(QStringLiteral("TPrintMasterForm"));
    resize(632, 408);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildMenu();
    layout->setMenuBar(MainMenu1);

    MainRepPanel = new QWidget(this);
    MainRepPanel->setObjectName(QStringLiteral("MainRepPanel"));
    MainRepPanel->installEventFilter(this);
    auto *grid = new QGridLayout(MainRepPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    QFont rulerFont = font();
    rulerFont.setPointSize(7);
    HorzRuler = new TRuler(MainRepPanel);
    HorzRuler->setObjectName(QStringLiteral("HorzRuler"));
    HorzRuler->SetRulerType(rtHorz);
    HorzRuler->setFont(rulerFont);
    HorzRuler->setFixedHeight(24);
    VertRuler = new TRuler(MainRepPanel);
    VertRuler->setObjectName(QStringLiteral("VertRuler"));
    VertRuler->SetRulerType(rtVert);
    VertRuler->setFont(rulerFont);
    VertRuler->setFixedWidth(24);
    PreviewScroll = new QScrollArea(MainRepPanel);
    PreviewScroll->setObjectName(QStringLiteral("PreviewScroll"));
    PreviewScroll->setFrameShape(QFrame::NoFrame);
    PreviewScroll->setBackgroundRole(QPalette::Dark);
    // Not resizable, so the panel keeps the size LayoutPreview gives it and the scroll bars follow
    // from that.
    PreviewScroll->setWidgetResizable(false);
    PreviewPanel = new QWidget;
    PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    PreviewPanel->setBackgroundRole(QPalette::Dark);
    PreviewPanel->setAutoFillBackground(true);
    PreviewScroll->setWidget(PreviewPanel);
    PreviewImage = new QLabel(PreviewPanel);
    PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
    // The overlay is a sibling placed above the image, not a child of it; LayoutPreview keeps both
    // on the same rectangle.
    auto *paintBox = new GuidePaintBox(PreviewPanel, *this);
    paintBox->OnPaint = [this](QPainter &painter) { PaintGuides(painter); };
    PreviewPaintBox = paintBox;
    // Two black strips form the page's shadow; LayoutPreview places them.
    for (QWidget **shape : {&ShapeRight, &ShapeBottom}) {
        *shape = new QWidget(PreviewPanel);
        // Its own role: it would take the panel's workspace colour otherwise.
        (*shape)->setBackgroundRole(QPalette::Window);
        (*shape)->setAutoFillBackground(true);
        QPalette black = (*shape)->palette();
        black.setColor(QPalette::Window, Qt::black);
        (*shape)->setPalette(black);
    }
    ShapeRight->setObjectName(QStringLiteral("ShapeRight"));
    ShapeBottom->setObjectName(QStringLiteral("ShapeBottom"));
    grid->addWidget(HorzRuler, 0, 0, 1, 2);
    grid->addWidget(VertRuler, 1, 0);
    grid->addWidget(PreviewScroll, 1, 1);
    layout->addWidget(MainRepPanel, 1);
    // The viewport's filter handles resizes and the wheel; the panel's filter handles resizes.
    PreviewScroll->viewport()->installEventFilter(this);
    // The scroll box holds the focus and would scroll by its own steps.
    PreviewScroll->installEventFilter(this);
    // Every scroll moves the page under the rulers, so the rulers are repositioned on each value
    // change.
    for (QScrollBar *bar :
         {PreviewScroll->horizontalScrollBar(), PreviewScroll->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { UpdateRulers(); });

    ToolPopup = new QMenu(this);
    ToolPopup->setObjectName(QStringLiteral("ToolPopup"));
    // A placeholder; FillToolPopup replaces the contents each time the popup opens.
    ToolPopup->addAction(QStringLiteral("Empty"));
    connect(ToolPopup, &QMenu::aboutToShow, this, [this] { FillToolPopup(); });
    // A right-click on the scroll area, the panel or the overlay opens the popup at the click,
    // mapped to screen coordinates.
    for (QWidget *widget : {static_cast<QWidget *>(PreviewScroll), PreviewPanel, PreviewPaintBox}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint &at) { ToolPopup->popup(widget->mapToGlobal(at)); });
    }

    PrintStatus = new QStatusBar(this);
    PrintStatus->setObjectName(QStringLiteral("PrintStatus"));
    PrintStatus->setSizeGripEnabled(false);
    // Panel 0 shows the mode, panel 1 the page number.
    const int widths[2] = {150, 200};
    for (int i = 0; i < 2; ++i) {
        StatusPanels[i] = new QLabel(PrintStatus);
        StatusPanels[i]->setFixedWidth(widths[i]);
        PrintStatus->addWidget(StatusPanels[i]);
    }
    layout->addWidget(PrintStatus);

    PreviewTimer = new QTimer(this);
    PreviewTimer->setObjectName(QStringLiteral("PreviewTimer"));
    // Single-shot at 100 ms. Each RestartPreviewTimer call restarts the countdown, so a burst of
    // restarts ends in one refresh, and none runs while printing.
    PreviewTimer->setSingleShot(true);
    PreviewTimer->setInterval(100);
    connect(PreviewTimer, &QTimer::timeout, this, [this] {
        if (!Printing)
            RefreshPreview();
    });
}

TPrintMasterForm::~TPrintMasterForm()
{
    try {
        // CloseForGood returns at once when closeEvent has already torn the window down.
        CloseForGood();
    } catch (const std::exception &e) {
        AGlobalError(std::string(e.what()) + "\nTPrintMasterForm::~TPrintMasterForm");
    }
}

void TPrintMasterForm::BuildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Kept inside the window rather than handed to a platform menu bar.
    MainMenu1->setNativeMenuBar(false);
    // Adds a top-level action, names it for MenuAction and UpdateControls, and connects it to the
    // handler.
    const auto add = [this](const char *name, const char *caption, auto handler) {
        QAction *action = MainMenu1->addAction(QString::fromLatin1(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add("BtPrint", "&Print ", [this] { Print(); });
    add("BtPrintOpts", "&Settings ", [this] { PageSetup(); });
    add("BtFields", "&Margins ", [this] { Master.SetShowMargins(!Master.ShowMargins); });
    add("Fields1", "&Fields ", [this] { Fields1Click(); });
    // Changes the page on the master, then redraws. UpdateControls disables this item on page 1.
    add("BtPBack", "P&revious ", [this] {
        Master.SetPageNumber(Master.PageNumber - 1);
        RefreshPreview();
    });
    add("BtPage", "Pa&ge ", [this] { GoToPageClick(); });
    add("BtPNext", "&Next ", [this] {
        Master.SetPageNumber(Master.PageNumber + 1);
        RefreshPreview();
    });
    ZoomMenu = MainMenu1->addMenu(QStringLiteral("&Zoom: [100%] "));
    ZoomMenu->setObjectName(QStringLiteral("BtZoomMenu"));
    ZoomMenu->menuAction()->setObjectName(QStringLiteral("BtZoom"));
    // Seven items, one per ZoomItems entry. Each passes its position, which ZoomOfItem turns into
    // a zoom.
    for (int i = 0; i < 7; ++i) {
        QAction *item = ZoomMenu->addAction(QString::fromLatin1(ZoomItems[i].Caption));
        item->setObjectName(QLatin1String(ZoomItems[i].Name));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, i] { SetZoomFromItem(i); });
    }
    // Check marks are refreshed at every opening. Only the item whose zoom equals the master's is
    // checked, and none when the zoom is not one of the seven.
    connect(ZoomMenu, &QMenu::aboutToShow, this, [this] {
        const QList<QAction *> items = ZoomMenu->actions();
        for (int i = 0; i < items.size(); ++i)
            items[i]->setChecked(ZoomOfItem(i) == Master.PreviewZoom);
    });
    add("Exit1", "&Close", [this] { RequestClose(); });
}

QAction *TPrintMasterForm::MenuAction(const char *name) const
{
    // Searches all descendants by object name and returns null when none matches. Popup copies
    // carry a "_Popup" suffix, so they never answer for a main action.
    return findChild<QAction *>(QLatin1String(name));
}

QString TPrintMasterForm::StatusText(int panel) const
{
    // Panels outside 0..1 give an empty text.
    return panel >= 0 && panel < 2 ? StatusPanels[panel]->text() : QString();
}

void TPrintMasterForm::SetZoomFromItem(int index)
{
    // Only the master's zoom is set here.
    Master.SetPreviewZoom(ZoomOfItem(index));
}

void TPrintMasterForm::FillToolPopup()
{
    // The popup mirrors the main menu at every opening.
    ToolPopup->clear();
    // Each copy takes the main action's current state and triggers the original, so the popup runs
    // the same handlers.
    for (QAction *main : MainMenu1->actions()) {
        QAction *copy = ToolPopup->addAction(main->icon(), main->text());
        copy->setObjectName(main->objectName() + QStringLiteral("_Popup"));
        copy->setEnabled(main->isEnabled());
        copy->setCheckable(main->isCheckable());
        copy->setChecked(main->isChecked());
        if (QMenu *sub = main->menu()) {
            // Emitting aboutToShow runs the zoom menu's check-mark update before its items are
            // copied.
            emit sub->aboutToShow();
            auto *subCopy = new QMenu(ToolPopup);
            for (QAction *item : sub->actions()) {
                QAction *itemCopy = subCopy->addAction(item->text());
                itemCopy->setObjectName(item->objectName() + QStringLiteral("_Popup"));
                itemCopy->setCheckable(item->isCheckable());
                itemCopy->setChecked(item->isChecked());
                connect(itemCopy, &QAction::triggered, item, &QAction::trigger);
            }
            copy->setMenu(subCopy);
        } else {
            connect(copy, &QAction::triggered, main, &QAction::trigger);
        }
    }
}

bool TPrintMasterForm::SetupPage()
{
    // Cleared first, so any early return leaves the page setup marked invalid.
    PageSetupValid = false;
    QPrinter *printer = Master.GetPrinter();
    if (!printer) {
        vokprint::Warn(this, QStringLiteral("Print wizard..."),
                       QStringLiteral("There is no printer to print on."));
        return false;
    }
    // The orientation is set before the page size is read, so the width and height follow it.
    printer->setPageOrientation(Master.Orientation == poLandscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    const vokprint::PageSize size = vokprint::PrinterPageSize(*printer);
    PrinterScale = size.PrinterScale;
    Master.PageWidth = size.Width;
    Master.PageHeight = size.Height;
    vokprint::PageMargins margins{Master.LeftMargin,   Master.RightMargin, Master.TopMargin,
                                  Master.BottomMargin, Master.HeaderTop,   Master.FooterBottom};
    // The margins are clamped to the page and written back to the master, so later drawing uses
    // the clamped values.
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
    // Nothing is drawn once closing has begun.
    if (CloseRequested || ClosedForGood)
        return;
    // A new preview starts with no break pending.
    BreakRequested = false;
    Renderer.BreakRequested = false;
    if (!SetupPage())
        return;
    // A page 800 wide at zoom 50 gives 400. The floor of 1 keeps the image valid for a zero-sized
    // page.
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
    PreviewPaintBox->resize(Picture.size());
    // The new size changes the panel, the image position and the rulers, so layout follows every
    // redraw.
    LayoutPreview();
    PreviewPaintBox->update();
    UpdateControls();
}

void TPrintMasterForm::LayoutPreview()
{
    // Before the first drawing, a 1x1 size stands in for the image.
    const QSize image = Picture.isNull() ? QSize(1, 1) : Picture.size();
    const QSize client = PreviewScroll->viewport()->size();
    // The panel covers at least the visible area and leaves 100 pixels around the image. A
    // viewport of 600x400 and an image of 400x566 give a panel of 600x666 with the image at (100,
    // 50).
    PreviewPanel->resize(std::max(client.width(), image.width() + 100),
                         std::max(client.height(), image.height() + 100));
    const QPoint at((PreviewPanel->width() - image.width()) / 2,
                    (PreviewPanel->height() - image.height()) / 2);
    PreviewImage->setGeometry(QRect(at, image));
    PreviewPaintBox->setGeometry(QRect(at, image));
    // The overlay must stay above the image to receive the mouse.
    PreviewPaintBox->raise();
    const QRect r = PreviewImage->geometry();
    // The right strip is two pixels wide and runs from 4 below the image's top to 2 past its
    // bottom. The bottom strip is two pixels high and runs from 2 right of the left edge, giving a
    // shadow offset to the lower right.
    ShapeRight->setGeometry(
        QRect(QPoint(r.right() + 1, r.top() + 4), QPoint(r.right() + 2, r.bottom() + 2)));
    ShapeBottom->setGeometry(
        QRect(QPoint(r.left() + 2, r.bottom() + 1), QPoint(r.right() + 2, r.bottom() + 2)));
    UpdateRulers();
}

void TPrintMasterForm::UpdateRulers()
{
    const int zoom = Master.PreviewZoom;
    // Tick detail is zoom/20 made even, at least 1. Zoom 100 gives 5, then 4; zoom 50 gives 2;
    // zoom 25 gives 1, then 0, then 1.
    int details = zoom / 20;
    if (details % 2 != 0)
        --details;
    if (details == 0)
        details = 1;
    // Integer arithmetic: zoom 100 gives 9600/254 = 37, and zoom 200 gives 75.
    const int pixels = zoom * 96 / 254;
    for (TRuler *ruler : {HorzRuler, VertRuler}) {
        ruler->SetIndexedValue(1, static_cast<std::uint16_t>(details));
        // Numbers are drawn only from 50% zoom upward.
        ruler->SetPaintNumbers(zoom >= 50);
        ruler->SetIndexedValue(0, static_cast<std::uint16_t>(pixels));
    }
    // Reports measure from the page edge, while other objects start the rulers at the margins. f
    // is 0 or 1 and switches the margin terms off or on.
    const int f = Master.PrintObjType == potReport ? 0 : 1;
    const QPoint panel = PreviewPanel->pos();
    const QRect image = PreviewImage->geometry();
    // The panel's position goes negative when scrolled, so the ruler's zero moves with the page.
    // The vertical ruler's width is added because the horizontal ruler spans both grid columns.
    // LeftMargin 100 at zoom 50 adds 50.
    const int zeroX =
        f * (Master.LeftMargin * zoom / 100) + panel.x() + image.left() + VertRuler->width();
    HorzRuler->SetZeroPozition(zeroX);
    // The end is the image's right edge less both margins scaled by the zoom.
    HorzRuler->SetEndPozition(zeroX + image.width() -
                              f * ((Master.RightMargin + Master.LeftMargin) * zoom / 100));
    // Vertically, the header top and footer bottom take the place of the margins.
    const int zeroY = f * (Master.HeaderTop * zoom / 100) + panel.y() + image.top() - 1;
    VertRuler->SetZeroPozition(zeroY);
    VertRuler->SetEndPozition(zeroY + image.height() -
                              f * ((Master.FooterBottom + Master.HeaderTop) * zoom / 100));
}

void TPrintMasterForm::UpdateControls()
{
    // While printing, most items are disabled; the Print item stays enabled and reads Break.
    const bool idle = !Printing;
    const PRINT_OBJ_TYPE kind = Master.PrintObjType;
    const auto enable = [this](const char *name, bool on) {
        if (QAction *action = MenuAction(name))
            action->setEnabled(on);
    };
    enable("BtPrintOpts", idle);
    enable("BtZoom", idle);
    // Next is enabled while a later page exists, Previous from page 2 on, and Page only with two
    // or more pages.
    enable("BtPNext", idle && Master.PageNumber < Master.PagesCount);
    enable("BtPBack", idle && Master.PageNumber >= 2);
    enable("BtPage", idle && Master.PagesCount >= 2);
    enable("BtFields", idle && kind != potReport);
    enable("Fields1", idle && (kind == potGrid || kind == potReport));
    const int zoom = Master.PreviewZoom;
    ZoomMenu->setTitle(zoom >= 100 ? QStringLiteral("&Zoom :[%1%]  ").arg(zoom)
                                   : QStringLiteral("&Zoom :[%1% ]  ").arg(zoom));
    MenuAction("BtPrint")->setText(Printing ? QStringLiteral("&Break ")
                                            : QStringLiteral("&Print "));
    StatusPanels[0]->setText(Printing ? QStringLiteral("  Printing...please wait")
                                      : QStringLiteral("  Preview."));
    MenuAction("Fields1")->setText(kind == potReport ? QStringLiteral("&Edit report ")
                                                     : QStringLiteral("&Fields "));
    // While printing, the page panel keeps its last text.
    if (!Printing)
        StatusPanels[1]->setText(
            QStringLiteral("  Page : %1 of %2 ").arg(Master.PageNumber).arg(Master.PagesCount));
    if (PreviewPaintBox)
        PreviewPaintBox->update();
}

void TPrintMasterForm::RunReportEditor()
{
    if (Master.PrintObjType != potReport)
        return;
    // An open editor is asked to close first; a new editor is made only if that clears the
    // pointer.
    if (ReportEditor) {
        ReportEditor->close();
        if (ReportEditor)
            return; // the user kept it open
    }
    // The type check above makes PrintObject a report here.
    auto *report = static_cast<TPrMCustomReport *>(Master.PrintObject);
    ReportEditor = new TRepEditForm(this, Master, report);
    ReportEditor->show();
    // The preview hides while the editor is open, and ReportEditorClosed shows it again.
    hide();
}

void TPrintMasterForm::ReportEditorClosed(bool closeAll)
{
    // Cleared first, so closeEvent no longer defers to the editor.
    ReportEditor = nullptr;
    // A close that arrived while the editor was open is carried out now. CloseRequested is reset
    // so the new request is not deferred again.
    if (closeAll || CloseRequested) {
        CloseRequested = false;
        RequestClose();
        return;
    }
    // Otherwise the preview comes back and is redrawn.
    show();
    RefreshPreview();
}

void TPrintMasterForm::RestartPreviewTimer()
{
    PreviewTimer->start();
}

void TPrintMasterForm::StopPreviewTimer()
{
    PreviewTimer->stop();
}

void TPrintMasterForm::RefreshFieldsDialog()
{
    // Does nothing while no fields dialog has been made.
    if (PrintFieldsDialog)
        PrintFieldsDialog->FillLists();
}

void TPrintMasterForm::Fields1Click()
{
    // For reports, the same item opens the report editor.
    if (Master.PrintObjType == potReport) {
        RunReportEditor();
        return;
    }
    // One dialog is made on first use and reused after that.
    if (!PrintFieldsDialog)
        PrintFieldsDialog = new TPrMPrintFields(this, Master);
    PrintFieldsDialog->show();
    PrintFieldsDialog->raise();
}

void TPrintMasterForm::GoToPageClick()
{
    if (!GoToPage)
        GoToPage = new TPrMGoToPage(this, Master);
    // Hiding first makes show take effect even when the dialog is already visible, so it goes
    // through its show handling again.
    GoToPage->hide();
    GoToPage->show();
}

void TPrintMasterForm::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *horizontal = PreviewScroll->horizontalScrollBar();
    QScrollBar *vertical = PreviewScroll->verticalScrollBar();
    // Arrow keys scroll 2 pixels sideways or 5 up and down. Other keys go to the base class and
    // skip the ruler update.
    switch (event->key()) {
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - 2);
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + 2);
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - 5);
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + 5);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    UpdateRulers();
}

bool TPrintMasterForm::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll bars come and go after the panel was resized, and the
    // visible part of the scroll box changes with them: the page is laid out
    // again then too.
    if ((watched == MainRepPanel || (PreviewScroll && watched == PreviewScroll->viewport())) &&
        event->type() == QEvent::Resize)
        LayoutPreview();
    // Only the four arrow keys are taken and consumed; the rest reach the scroll area unchanged.
    if (PreviewScroll && watched == PreviewScroll && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            keyPressEvent(key);
            return true;
        default:
            break;
        }
    }
    if (PreviewScroll && watched == PreviewScroll->viewport() && event->type() == QEvent::Wheel) {
        // The wheel moves the page by 5 pixels a notch.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        // The step is fixed whatever the delta's size. A zero vertical delta, as from a sideways
        // wheel, scrolls nothing.
        if (delta != 0) {
            QScrollBar *bar = PreviewScroll->verticalScrollBar();
            bar->setValue(bar->value() + (delta > 0 ? -5 : 5));
        }
        // Returning true, even for a zero delta, keeps the scroll area from scrolling by its own
        // wheel steps.
        return true;
    }
    // Each time the page setup dialog shows for a non-report object, the additional button is
    // added.
    if (PageSetupDialog && watched == PageSetupDialog.get() && event->type() == QEvent::Show &&
        Master.PrintObjType != potReport)
        AddAdditionalButton(PageSetupDialog.get());
    return QWidget::eventFilter(watched, event);
}

void TPrintMasterForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    UpdateControls();
    // Each showing checks for a printer. Without one, the window asks to close through the queue
    // rather than closing inside its own show.
    if (!SetupPage())
        RequestClose();
    else
        RefreshPreview();
}

void TPrintMasterForm::RequestClose()
{
    // Queued, so close runs from the event loop after the current handler returns, not inside it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TPrintMasterForm::closeEvent(QCloseEvent *event)
{
    if (ReportEditor) {
        // The editor decides first; its close brings the request back.
        CloseRequested = true;
        event->ignore();
        return;
    }
    // A close during printing, or while a print or page setup dialog is open, only sets the break
    // flags and CloseRequested; the window stays open.
    if (Printing || PrintDialogOpen || PageSetupOpen) {
        BreakRequested = true;
        Renderer.BreakRequested = true;
        CloseRequested = true;
        event->ignore();
        return;
    }
    event->accept();
    // Teardown runs once; a later accepted close returns here.
    if (ClosedForGood)
        return;
    ClosedForGood = true;
    PreviewTimer->stop();
    // The owner is re-enabled and takes this window's state. A minimized state is not copied, and
    // the geometry is copied only from a normal window.
    QWidget *owner = Master.OwnerControl;
    const Qt::WindowStates state = windowState();
    if (owner) {
        owner->setEnabled(true);
        if (!(state & Qt::WindowMinimized))
            owner->setWindowState(state);
        if (state == Qt::WindowNoState)
            owner->setGeometry(geometry());
        // Shown before this window goes, or the last window would be gone.
        owner->show();
    }
    // The master's callback runs before the fields are cleared and PrintForm is reset.
    if (Master.OnMasterClose)
        Master.OnMasterClose(this);
    Master.PrintFields->Clear();
    Master.PrintForm = nullptr;
    // Maximized takes precedence when both flags are set.
    Master.SetWindowState(state & Qt::WindowMaximized   ? wsMaximized
                          : state & Qt::WindowMinimized ? wsMinimized
                                                        : wsNormal);
    Master.Close();
    // Deleted from the event loop; the destructor's CloseForGood then finds ClosedForGood set and
    // does nothing.
    deleteLater();
}

void TPrintMasterForm::CloseForGood()
{
    // Shares ClosedForGood with closeEvent, so teardown runs once whichever path comes first.
    if (ClosedForGood)
        return;
    ClosedForGood = true;
    // The break flags are raised for the window and its Renderer.
    BreakRequested = true;
    Renderer.BreakRequested = true;
    PreviewTimer->stop();
    // Open dialogs are rejected before the window goes.
    if (PrintDialog)
        PrintDialog->reject();
    if (PageSetupDialog)
        PageSetupDialog->reject();
    // A window already gone gives null here, and deleting null does nothing.
    delete ReportEditor.data();
    delete GoToPage.data();
    delete PrintFieldsDialog.data();
    delete AdditionalPanel.data();
    QWidget *owner = Master.OwnerControl;
    if (owner) {
        owner->setEnabled(true);
        owner->show();
    }
    hide();
    // PrintForm is cleared only when it still names this window.
    if (Master.PrintForm == this)
        Master.PrintForm = nullptr;
}
