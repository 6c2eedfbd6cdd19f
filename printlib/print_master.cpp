/*
 * Keeps the host's print settings and runs the print window. Margins are stored in whole page
 * units and read back in centimetres; fonts, texts and the icon are copies the master owns.
 * PrintForm being non-null is what makes the master active: Execute creates the window, and each
 * window-facing method checks that pointer first. PrintObject and PrintObjType always change
 * together, and only a report is owned. A report is loaded as soon as both it and a window exist,
 * whichever comes first. The printer is created on first use unless the host gives one.
 */
#include "printlib/print_master.h"

#include "printlib/custom_report.h"
#include "printlib/dialog_seam.h"
#include "printlib/library_hooks.h"
#include "printlib/page/page_renderer.h"
#include "printlib/page/page_units.h"
#include "printlib/page/scaled_text.h"
#include "printlib/print_master_form.h"
#include "printlib/print_report_params.h"
#include "printlib/printers.h"
#include "tessaly/common/global_error.h"

#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <stdexcept>

namespace {

// The screen's Arial in 8 points, else the default font; charset 0.
TExternFont defaultDataFont()
{
    TExternFont font;
    // Family names are compared in upper case, so any spelling of Arial matches and the database's
    // own spelling is kept; with no match the family stays the default.
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        if (family.toUpper() == QLatin1String("ARIAL")) {
            font.setFamily(family);
            break;
        }
    }
    // The size is set whether or not Arial was found.
    font.setPointSize(8);
    font.SetCharset(0);
    return font;
}

// Each CR or LF becomes one space, so "A\r\nB" gives "A  B"; the title bar then shows a multi-line
// head on one line.
std::string withoutLineBreaks(std::string text)
{
    for (char &c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

Qt::WindowStates qtState(TWindowState state)
{
    // wsNormal and any other value give no Qt state.
    switch (state) {
    case wsMinimized:
        return Qt::WindowMinimized;
    case wsMaximized:
        return Qt::WindowMaximized;
    default:
        return Qt::WindowNoState;
    }
}

TWindowState fromQtState(Qt::WindowStates state)
{
    // Minimized is tested first, so a state with both flags gives wsMinimized; any other state
    // gives wsNormal.
    if (state & Qt::WindowMinimized)
        return wsMinimized;
    if (state & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

} // namespace

TCustomPrintMaster::TCustomPrintMaster(QWidget *owner, void *applicationWindow)
    : PrintFields(std::make_unique<TEventStrings>()), OwnerControl(owner),
      ApplicationWindow(applicationWindow)
{
    const TExternFont data = defaultDataFont();
    GrDataFont = std::make_unique<TExternFont>(data);
    // The charset is set again from the source, so it matches whether or not the copy carries it.
    GrDataFont->SetCharset(data.GetCharset());
    HeaderFont = std::make_unique<TExternFont>();
    PageNumberFont = std::make_unique<TExternFont>();
    DateTimeFont = std::make_unique<TExternFont>();
    GrTitleFont = std::make_unique<TExternFont>();
    // The other four fonts start as copies of the data font, 8-point Arial; only the title font is
    // then made bold.
    for (TExternFont *font :
         {HeaderFont.get(), PageNumberFont.get(), DateTimeFont.get(), GrTitleFont.get()})
        font->AssignFont(GrDataFont.get());
    GrTitleFont->setBold(true);
    // Centimetres become truncated page units: 2.5 cm gives trunc(94.49) = 94, and 1.5 cm gives
    // 56.
    SetLeftMargin(2.5);
    SetRightMargin(1.5);
    SetBottomMargin(2.5);
    SetTopMargin(2.5);
    SetHeaderTop(1.5);
    SetFooterBottom(1.5);
    // Adding or deleting a print field refreshes the open window's fields dialog and preview.
    PrintFields->OnAdd = [this](TEventStrings *sender) { ChangeFieldsCount(sender); };
    PrintFields->OnDelete = [this](TEventStrings *sender) { ChangeFieldsCount(sender); };
    vokprint::SwitchErrorLogOn();
}

TCustomPrintMaster::~TCustomPrintMaster()
{
    try {
        // Closes for good before anything the window uses goes: no question,
        // no host event (the host is going too), the owner given back.
        OnMasterClose = nullptr;
        OnDrawField = nullptr;
        OnDrawPage = nullptr;
        if (TPrintMasterForm *form = PrintForm) {
            // PrintForm is cleared before closing, so from here on GetActive is false and the
            // methods that test PrintForm leave the window alone.
            PrintForm = nullptr;
            form->CloseForGood();
            delete form;
        }
        // The report is dropped only after the window that may use it is gone.
        dropPrintObject();
    } catch (...) {
        AReportCaught("TCustomPrintMaster::~TCustomPrintMaster");
    }
}

void TCustomPrintMaster::dropPrintObject()
{
    // Only a report is owned: it is closed and deleted. Grid and bitmap pointers belong to the
    // host and are only forgotten.
    if (PrintObjType == potReport) {
        auto *report = static_cast<TPrMCustomReport *>(PrintObject);
        report->CloseReport();
        delete report;
    }
    PrintObject = nullptr;
    PrintObjType = potNone;
}

void TCustomPrintMaster::SetPrintObject(void *object, PRINT_OBJ_TYPE type)
{
    try {
        dropPrintObject();
        PrintObject = object;
        PrintObjType = type;
        // A report's params are copied into a new owned report that replaces the pointer; null
        // params leave no print object.
        if (type == potReport) {
            PrintObject = nullptr;
            PrintObjType = potNone;
            if (object) {
                auto report = std::make_unique<TPrMCustomReport>();
                report->AssignParams(static_cast<const APrintReportParams *>(object));
                report->SetHostWindowId(reinterpret_cast<std::uintptr_t>(ApplicationWindow));
                // Without a window the report is loaded later, by Execute.
                if (PrintForm)
                    report->LoadReport();
                PrintObject = report.release();
                PrintObjType = potReport;
            }
        }
    } catch (...) {
        // On any failure no print object remains; the unique_ptr deletes a half-built report.
        PrintObject = nullptr;
        PrintObjType = potNone;
    }
    // Runs even after a failure, because margins are never shown for a report.
    SetShowMargins(ShowMargins);
}

bool TCustomPrintMaster::Execute(PRINT_EXECUTE_TYPE type)
{
    try {
        // A window that is already open is closed before a new one is built.
        if (PrintForm)
            Close();
        ExecuteType = type;
        if (type == petEditReport && PrintObjType != potReport) {
            vokprint::Warn(OwnerControl, QStringLiteral("Print master..."),
                           QStringLiteral("Current print object is not \"Report\"!"));
            return false;
        }
        if (type == petPreview && !CheckDefaultPrinter())
            return false;
        PrintForm = new TPrintMasterForm(OwnerControl, *this);
        if (PrintObjType == potReport)
            static_cast<TPrMCustomReport *>(PrintObject)->LoadReport();
        SetHead(Head.c_str());
        if (MasterIcon)
            PrintForm->setWindowIcon(*MasterIcon);
        if (QWidget *owner = OwnerControl) {
            // The owner's state replaces the stored one. A normal owner lends the window its
            // geometry; otherwise the window is placed at 0,0 and takes the owner's state.
            WindowState = fromQtState(owner->windowState());
            PrintForm->setMinimumSize(owner->minimumSize());
            // The owner is disabled and hidden while the print window stands in for it.
            owner->setEnabled(false);
            if (WindowState == wsNormal)
                PrintForm->setGeometry(owner->geometry());
            else
                PrintForm->move(0, 0);
        }
        PrintForm->setWindowState(qtState(WindowState));
        // For report editing the window is not shown; only the editor opens, after OnMasterShow.
        if (type != petEditReport)
            PrintForm->show();
        if (QWidget *owner = OwnerControl)
            owner->hide();
        if (PrintForm && OnMasterShow)
            OnMasterShow(PrintForm);
        // The host closes its other windows when the print window opens;
        // the report editor opens after that so it is not closed with them.
        if (PrintForm && type == petEditReport)
            PrintForm->RunReportEditor();
    } catch (...) {
        AReportCaught("TCustomPrintMaster::Execute");
    }
    // False when the window could not be created; true when it exists, even if a later step threw.
    return GetActive();
}

void TCustomPrintMaster::Close()
{
    if (PrintForm) {
        // The state is saved so the next Execute restores it.
        WindowState = fromQtState(PrintForm->windowState());
        PrintForm->close();
        return;
    }
    // Without a window, a loaded report is still closed.
    if (PrintObjType == potReport)
        static_cast<TPrMCustomReport *>(PrintObject)->CloseReport();
}

bool TCustomPrintMaster::GetActive() const
{
    return PrintForm != nullptr;
}

bool TCustomPrintMaster::GetPrinting() const
{
    return PrintForm && PrintForm->Printing;
}

bool TCustomPrintMaster::CheckDefaultPrinter()
{
    // A std::exception from choosing the printer becomes a warning and false; other exceptions
    // pass to the caller.
    try {
        return GetPrinter() != nullptr;
    } catch (const std::exception &e) {
        vokprint::Warn(OwnerControl, QStringLiteral("Print master..."),
                       QString::fromUtf8(e.what()));
    }
    return false;
}

bool TCustomPrintMaster::Print()
{
    if (!PrintForm)
        return false;
    // The window's own picture, fitted to the printer's page.
    QPrinter *printer = GetPrinter();
    const QImage image = PrintForm->grab().toImage();
    QPainter painter;
    bool printed = false;
    if (!image.isNull() && printer && painter.begin(printer)) {
        const QRect page = painter.viewport();
        // The picture keeps its aspect ratio inside the page: 800×600 on a 4000×5000 viewport
        // becomes 4000×3000, drawn from the top left.
        const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(page.topLeft(), size), image);
        printed = painter.end();
    }
    // A printer that cannot start a document printed nothing: not done.
    return printed;
}

bool TCustomPrintMaster::BreakPrint()
{
    if (!PrintForm)
        return false;
    // True means the request was passed to the window, not that printing has stopped.
    PrintForm->AskBreakPrint();
    return true;
}

bool TCustomPrintMaster::Preview()
{
    if (!PrintForm)
        return false;
    PrintForm->RefreshPreview();
    return true;
}

bool TCustomPrintMaster::DrawTextRect(TPrM_DrawParams *params, const char *text,
                                      const TAlignment &alignment, bool wordWrap)
{
    if (!PrintForm || !params)
        return false;
    // Once a break is requested, text callbacks get false and draw nothing.
    if (PrintForm->BreakRequested)
        return false;
    return vokprint::DrawScaledText(*params, text, wordWrap, alignment);
}

bool TCustomPrintMaster::DrawBitmap(TPrM_DrawParams *params, const QImage *bitmap,
                                    const TRect &source, const TAlignment &alignment)
{
    if (!PrintForm || !params || !bitmap)
        return false;
    // Drawing is skipped after a break request, yet the call still reports true.
    if (!PrintForm->BreakRequested)
        vokprint::PageRenderer::DrawBitmap(*params, *bitmap, source, alignment);
    return true;
}

void TCustomPrintMaster::SetHeaderFont(const TExternFont *font)
{
    HeaderFont->AssignFont(font);
}

void TCustomPrintMaster::SetPageNumberFont(const TExternFont *font)
{
    PageNumberFont->AssignFont(font);
}

void TCustomPrintMaster::SetDateTimeFont(const TExternFont *font)
{
    DateTimeFont->AssignFont(font);
}

void TCustomPrintMaster::SetGrDataFont(const TExternFont *font)
{
    GrDataFont->AssignFont(font);
}

void TCustomPrintMaster::SetGrTitleFont(const TExternFont *font)
{
    GrTitleFont->AssignFont(font);
}

void TCustomPrintMaster::SetOrientation(TPrinterOrientation orientation)
{
    // The orientation is always stored, but the printer changes only while a window is open.
    // Calling GetPrinter may create the printer.
    Orientation = orientation;
    if (!PrintForm)
        return;
    try {
        QPrinter *printer = GetPrinter();
        const QPageLayout::Orientation wanted =
            orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        // A refusal is thrown so that the catch below logs it.
        if (printer->pageLayout().orientation() != wanted && !printer->setPageOrientation(wanted))
            throw std::runtime_error("The printer refuses the orientation");
    } catch (...) {
        AReportCaught("TCustomPrintMaster::SetOrientation");
    }
}

void TCustomPrintMaster::SetPreviewZoom(int zoom)
{
    const int snapped = vokprint::SnapZoom(zoom);
    // An unchanged snapped value causes no refresh. A change is redrawn only while the window is
    // visible.
    if (snapped == PreviewZoom)
        return;
    PreviewZoom = snapped;
    if (PrintForm && PrintForm->isVisible()) {
        PrintForm->UpdateControls();
        PrintForm->RefreshPreview();
    }
}

void TCustomPrintMaster::SetShowMargins(bool show)
{
    // A report never shows margins, whatever is asked.
    ShowMargins = show && PrintObjType != potReport;
    if (PrintForm) {
        PrintForm->UpdateControls();
        PrintForm->update();
    }
}

void TCustomPrintMaster::SetPageNumber(int page)
{
    // The page is clamped to 1..PagesCount: with 5 pages, 9 gives 5 and 0 gives 1.
    PageNumber = std::clamp(page, 1, std::max(PagesCount, 1));
    refreshWindowControls();
}

void TCustomPrintMaster::SetPagesCount(int count)
{
    // A count below 1 is ignored, so PagesCount stays at least 1.
    if (count < 1)
        return;
    PagesCount = count;
    // The current page moves down to fit: page 7 with a new count of 4 becomes 4.
    PageNumber = std::min(PageNumber, PagesCount);
    refreshWindowControls();
}

void TCustomPrintMaster::refreshWindowControls()
{
    if (PrintForm)
        PrintForm->UpdateControls();
}

double TCustomPrintMaster::GetLeftMargin() const
{
    // Stored units are truncated, so 2.5 cm reads back as 94 × 2.54 / 96 ≈ 2.487 cm.
    return static_cast<double>(vokprint::CMByPix(LeftMargin));
}

void TCustomPrintMaster::SetLeftMargin(double cm)
{
    LeftMargin = vokprint::PixByCM(cm);
}

double TCustomPrintMaster::GetRightMargin() const
{
    return static_cast<double>(vokprint::CMByPix(RightMargin));
}

void TCustomPrintMaster::SetRightMargin(double cm)
{
    RightMargin = vokprint::PixByCM(cm);
}

double TCustomPrintMaster::GetTopMargin() const
{
    return static_cast<double>(vokprint::CMByPix(TopMargin));
}

void TCustomPrintMaster::SetTopMargin(double cm)
{
    TopMargin = vokprint::PixByCM(cm);
}

double TCustomPrintMaster::GetBottomMargin() const
{
    return static_cast<double>(vokprint::CMByPix(BottomMargin));
}

void TCustomPrintMaster::SetBottomMargin(double cm)
{
    BottomMargin = vokprint::PixByCM(cm);
}

double TCustomPrintMaster::GetHeaderTop() const
{
    return static_cast<double>(vokprint::CMByPix(HeaderTop));
}

void TCustomPrintMaster::SetHeaderTop(double cm)
{
    HeaderTop = vokprint::PixByCM(cm);
}

double TCustomPrintMaster::GetFooterBottom() const
{
    return static_cast<double>(vokprint::CMByPix(FooterBottom));
}

void TCustomPrintMaster::SetFooterBottom(double cm)
{
    FooterBottom = vokprint::PixByCM(cm);
}

long double TCustomPrintMaster::GetCMByPix(const int &pixels) const
{
    return vokprint::CMByPix(pixels);
}

// Returns the converted value and changes nothing.
int TCustomPrintMaster::SetPixByCM(double cm) const
{
    return vokprint::PixByCM(cm);
}

TWindowState TCustomPrintMaster::GetWindowState()
{
    // While the window is open, its live state replaces the stored one.
    if (PrintForm)
        WindowState = fromQtState(PrintForm->windowState());
    return WindowState;
}

void TCustomPrintMaster::SetWindowState(TWindowState state)
{
    WindowState = state;
    if (PrintForm)
        PrintForm->setWindowState(qtState(state));
}

void TCustomPrintMaster::SetHead(const char *text)
{
    if (!text)
        return;
    Head = text;
    if (PrintForm) {
        // With the defaults the title reads "Print wizard... [ Print preview ] - Untitled
        // document".
        PrintForm->setWindowTitle(QString::fromStdString(MasterCaption + " [ Print preview ]" +
                                                         " - " + withoutLineBreaks(Head)));
    }
}

void TCustomPrintMaster::SetMasterCaption(const char *text)
{
    if (!text)
        return;
    MasterCaption = text;
    // The title is rebuilt from a copy of Head, so the new caption shows at once.
    const std::string head = Head;
    SetHead(head.c_str());
}

void TCustomPrintMaster::SetDateTimeFor(const char *text)
{
    if (text)
        DateTimeFor = text;
}

void TCustomPrintMaster::SetPageNumberFor(const char *text)
{
    if (text)
        PageNumberFor = text;
}

void TCustomPrintMaster::SetMasterIcon(const QIcon *icon)
{
    if (!icon)
        return;
    // The icon object is created on first use; later calls copy into it.
    if (!MasterIcon)
        MasterIcon = std::make_unique<QIcon>();
    *MasterIcon = *icon;
    if (PrintForm)
        PrintForm->setWindowIcon(*MasterIcon);
}

void TCustomPrintMaster::ChangeFieldsCount(TEventStrings *sender)
{
    Q_UNUSED(sender);
    if (!PrintForm)
        return;
    PrintForm->RefreshFieldsDialog();
    PrintForm->RestartPreviewTimer();
}

void TCustomPrintMaster::SetPrinter(QPrinter *printer)
{
    // The master takes ownership, and the previous printer is deleted; null keeps the current one.
    if (printer)
        Printer.reset(printer);
}

QPrinter *TCustomPrintMaster::GetPrinter()
{
    // The default printer is made on first use; its exceptions pass to the caller.
    if (!Printer)
        Printer = vokprint::CreateDefaultPrinter();
    return Printer.get();
}
