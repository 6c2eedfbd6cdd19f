#pragma once
// The print master: the one object through which the host previews and
// prints its data grids, its map picture and its reports. The host creates it
// at start, tells it what to print and how, opens the print window with
// Execute, draws some grid cells itself when called back, and frees it at
// exit. All on the host's user-interface thread.

#include "printlib/draw_params.h"
#include "printlib/event_strings.h"
#include "printlib/extern_font.h"
#include "printlib/print_types.h"
#include "printlib/vokprint_export.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QIcon;
class QImage;
class QPrinter;
class TPrintMasterForm;
class TPrMField;

class VOKPRINT_EXPORT TCustomPrintMaster
{
public:
    // Sender is always the print window.
    using TDrawFieldEvent = std::function<void(QWidget *sender, const TPrMField *field, int col,
                                               TPrM_DrawParams *params, bool &defaultDraw)>;
    using TDrawPageEvent =
        std::function<void(QWidget *sender, TPrM_DrawParams *params, bool &defaultDraw)>;
    using TNotifyEvent = std::function<void(QWidget *sender)>;

    // `applicationWindow` is the host's application window handle; on this
    // platform the library's windows belong to the host's QApplication anyway,
    // so it is only kept. Switches the library's error log on for good.
    TCustomPrintMaster(QWidget *owner, void *applicationWindow);
    virtual ~TCustomPrintMaster();
    TCustomPrintMaster(const TCustomPrintMaster &) = delete;
    TCustomPrintMaster &operator=(const TCustomPrintMaster &) = delete;

    // The print object: a TPrMDataGrid* for potGrid, a QImage* for potBitmap
    // (both stay the host's), an APrintReportParams* for potReport (copied at
    // once, not kept).
    void SetPrintObject(void *object, PRINT_OBJ_TYPE type);
    // Opens the window; true when it is open afterwards.
    bool Execute(PRINT_EXECUTE_TYPE type);
    void Close();
    bool GetActive() const;
    bool GetPrinting() const;
    // True when there is a printer to print on: the system's default or
    // first printer, else a PDF printer.
    bool CheckDefaultPrinter();
    // Prints the window's own picture on one page; false without a window or
    // when the printer does not take the page.
    bool Print();
    bool BreakPrint();
    bool Preview();
    // For the draw callbacks: false while no window is open.
    bool DrawTextRect(TPrM_DrawParams *params, const char *text, const TAlignment &alignment,
                      bool wordWrap);
    bool DrawBitmap(TPrM_DrawParams *params, const QImage *bitmap, const TRect &source,
                    const TAlignment &alignment);

    // Copy the font (null ignored).
    void SetHeaderFont(const TExternFont *font);
    void SetPageNumberFont(const TExternFont *font);
    void SetDateTimeFont(const TExternFont *font);
    void SetGrDataFont(const TExternFont *font);
    void SetGrTitleFont(const TExternFont *font);

    void SetOrientation(TPrinterOrientation orientation);
    // Snaps to 10, 25, 50, 75, 100, 150 or 200.
    void SetPreviewZoom(int zoom);
    void SetShowMargins(bool show);
    void SetPageNumber(int page);
    void SetPagesCount(int count);

    // Margins and band positions in centimetres.
    double GetLeftMargin() const;
    void SetLeftMargin(double cm);
    double GetRightMargin() const;
    void SetRightMargin(double cm);
    double GetTopMargin() const;
    void SetTopMargin(double cm);
    double GetBottomMargin() const;
    void SetBottomMargin(double cm);
    double GetHeaderTop() const;
    void SetHeaderTop(double cm);
    double GetFooterBottom() const;
    void SetFooterBottom(double cm);
    // px × 2.54 / 96.
    long double GetCMByPix(const int &pixels) const;
    // trunc(cm × 96 / 2.54); 0 for a negative value.
    int SetPixByCM(double cm) const;

    TWindowState GetWindowState();
    void SetWindowState(TWindowState state);

    // Texts: setters copy and ignore null; getters never give null.
    const char *GetHead() const { return Head.c_str(); }
    void SetHead(const char *text);
    const char *GetMasterCaption() const { return MasterCaption.c_str(); }
    void SetMasterCaption(const char *text);
    const char *GetDateTimeFor() const { return DateTimeFor.c_str(); }
    void SetDateTimeFor(const char *text);
    const char *GetPageNumberFor() const { return PageNumberFor.c_str(); }
    void SetPageNumberFor(const char *text);
    // Copies the icon; ignores null.
    void SetMasterIcon(const QIcon *icon);

    // The print parameter files "<directory><name>.pii" and, for grids,
    // "<directory><name>.pff". The directory ends with "/"; the name holds no
    // path separator.
    bool SaveTo(const char *directory, const char *name);
    bool ReadFrom(const char *directory, const char *name);

    // Handler of PrintFields' notifications.
    void ChangeFieldsCount(TEventStrings *sender);

    // The printer the library prints on. Chosen on first use (the system's
    // default printer, else the first, else a PDF printer) unless given here;
    // the master owns it. Null is ignored.
    void SetPrinter(QPrinter *printer);
    QPrinter *GetPrinter();

    TDrawFieldEvent OnDrawField;
    TDrawPageEvent OnDrawPage;
    TNotifyEvent OnMasterShow;
    TNotifyEvent OnMasterClose;
    PRINT_OBJ_TYPE PrintObjType = potNone;
    void *PrintObject = nullptr;
    std::unique_ptr<TEventStrings> PrintFields;
    bool ShowMargins = false;
    TWindowState WindowState = wsMaximized;
    std::int32_t PreviewZoom = 100;
    std::int32_t PagesCount = 1;
    std::int32_t PageNumber = 1;
    TPrintMasterForm *PrintForm = nullptr;
    QPointer<QWidget> OwnerControl;
    TPrinterOrientation Orientation = poPortrait;
    std::unique_ptr<TExternFont> HeaderFont;
    std::unique_ptr<TExternFont> PageNumberFont;
    std::unique_ptr<TExternFont> DateTimeFont;
    std::unique_ptr<TExternFont> GrDataFont;
    std::unique_ptr<TExternFont> GrTitleFont;
    TAlignment HeaderAlign = taCenter;
    TAlignment DateAlign = taLeftJustify;
    TAlignment PageNumberAlign = taRightJustify;
    TAlignment PrintObjectAlign = taCenter;
    std::string DateTimeFor = "mm.dd.yyyy hh:nn";
    std::string PageNumberFor = "Page #";
    std::string Head = "Untitled document";
    std::string MasterCaption = "Print wizard...";
    std::int32_t LeftMargin = 0;
    std::int32_t RightMargin = 0;
    std::int32_t BottomMargin = 0;
    std::int32_t TopMargin = 0;
    std::int32_t HeaderTop = 0;
    std::int32_t FooterBottom = 0;
    std::int32_t PageWidth = 0;
    std::int32_t PageHeight = 0;
    PRINT_EXECUTE_TYPE ExecuteType = petPreview;
    std::unique_ptr<QIcon> MasterIcon;
    bool PrintHeader = true;
    bool PrintPageNumber = true;
    bool PrintDate = true;
    bool AllGridHeaders = true;
    std::uint8_t GridLines = 3;

private:
    void dropPrintObject();
    void refreshWindowControls();

    void *ApplicationWindow = nullptr;
    std::unique_ptr<QPrinter> Printer;
};
