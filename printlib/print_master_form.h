#pragma once
// The print and preview window: shows the master's print object page by page
// with rulers and draggable margin guides, and prints it. It keeps no
// settings of its own; it reads and writes the master's.

#include "printlib/page/page_renderer.h"
#include "printlib/page/preview_guides.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPageSetupDialog;
class QPrintDialog;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QTimer;
class TCustomPrintMaster;
class TRepEditForm;
class TRuler;
class TPrMGoToPage;
class TPrMPrintFields;

class TPrintMasterForm : public QWidget
{
    Q_OBJECT

public:
    // A top-level window; the master owns it and frees it.
    TPrintMasterForm(QWidget *owner, TCustomPrintMaster &master);
    ~TPrintMasterForm() override;

    // Takes the page size and scale from the printer and clamps the margins;
    // false (with a message) when there is no printer to ask.
    bool SetupPage();
    // Draws the current page into the preview image.
    void RefreshPreview();
    // Brings the menu, the status bar and the rulers in line with the
    // master's page, zoom and margins.
    void UpdateControls();
    // The print command: asks to break a running print, else runs the print
    // dialog and prints the range chosen.
    void Print();
    // Prints pages `from` to `to` (from at least 1, to at most the page
    // count; nothing when from is above to) on the master's printer, letting
    // events through between pages. Gives the number of pages printed.
    int PrintPages(int from, int to);
    // Asks whether to stop a running print; true when a stop is pending.
    bool AskBreakPrint();
    // The printer setup dialog; the "Additional" button joins it on show.
    void PageSetup();
    // The "Additional  settings..." dialog, filled, applied after "Ok" and
    // clamped.
    void AdditionalButtonClick();
    // The printed-fields dialog (grids) and the "Go to page" dialog.
    void Fields1Click();
    void GoToPageClick();
    // Opens the report editor over this window (closing one already open)
    // and hides this window.
    void RunReportEditor();
    // The editor has closed: the whole print window closes when it was
    // opened for editing or a close waits; otherwise it shows again with a
    // fresh preview.
    void ReportEditorClosed(bool closeAll);
    QPointer<TRepEditForm> ReportEditor;
    // Restarts the short timer after which the preview repaginates.
    void RestartPreviewTimer();
    void StopPreviewTimer();
    // Refreshes an open printed-fields dialog.
    void RefreshFieldsDialog();
    // Closes for good without asking and without the host's close event:
    // stops a print, closes the dialogs, hides the window and gives the
    // owner back. The master's destructor calls it before freeing the window.
    void CloseForGood();
    // The page's guide geometry for the current image.
    vokprint::GuidePage GuideGeometry() const;
    // Pointer moves, presses and releases over the page image (image pixels).
    void GuideMouseMove(int x, int y);
    void GuideMousePress(int x, int y);
    void GuideMouseRelease();

    const QImage &PreviewPicture() const { return Picture; }
    QAction *MenuAction(const char *name) const;
    QString StatusText(int panel) const;

    double PrinterScale = 1.0;
    bool BreakRequested = false;
    bool PageSetupValid = false;
    bool Printing = false;
    bool CloseRequested = false;
    int PrintDialogOpen = 0;
    bool PageSetupOpen = false;
    bool Dragging = false;
    std::optional<vokprint::Guide> DragGuide;
    int DragStart = 0;
    int DragX = 0;
    int DragY = 0;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenu();
    void FillToolPopup();
    void LayoutPreview();
    void UpdateRulers();
    void PaintGuides(QPainter &painter);
    void RequestClose();
    void SetZoomFromItem(int index);
    void AddAdditionalButton(QWidget *dialog);

    TCustomPrintMaster &Master;
    vokprint::PageRenderer Renderer;
    QImage Picture;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *ToolPopup = nullptr;
    QMenu *ZoomMenu = nullptr;
    QWidget *MainRepPanel = nullptr;
    TRuler *HorzRuler = nullptr;
    TRuler *VertRuler = nullptr;
    QScrollArea *PreviewScroll = nullptr;
    QWidget *PreviewPanel = nullptr;
    QLabel *PreviewImage = nullptr;
    QWidget *PreviewPaintBox = nullptr;
    QWidget *ShapeRight = nullptr;
    QWidget *ShapeBottom = nullptr;
    QStatusBar *PrintStatus = nullptr;
    QLabel *StatusPanels[2] = {nullptr, nullptr};
    QTimer *PreviewTimer = nullptr;
    std::unique_ptr<QPrintDialog> PrintDialog;
    std::unique_ptr<QPageSetupDialog> PageSetupDialog;
    QPointer<QWidget> AdditionalPanel;
    QPointer<TPrMGoToPage> GoToPage;
    QPointer<TPrMPrintFields> PrintFieldsDialog;
    bool ClosedForGood = false;
};
