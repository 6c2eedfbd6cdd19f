#pragma once
// The print and preview window: shows the master's print object page by page
// and prints it. It keeps no settings of its own; it reads and writes the
// master's.

#include "printlib/page/page_renderer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPrinter;
class QScrollArea;
class QTimer;
class TCustomPrintMaster;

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
    // Brings the controls in line with the master's page, zoom and margins.
    void UpdateControls();
    // Prints pages `from` to `to` (from at least 1, to at most the page
    // count; nothing when from is above to) on the master's printer. Gives
    // the number of pages printed.
    int PrintPages(int from, int to);
    // Asks whether to stop a running print; true when a stop is pending.
    bool AskBreakPrint();
    // Runs the report editor; reports cannot be edited yet, so it only shows
    // the window.
    void RunReportEditor();
    // Restarts the short timer after which the preview repaginates.
    void RestartPreviewTimer();
    // Refreshes an open printed-fields dialog (there is none yet).
    void RefreshFieldsDialog() {}

    const QImage &PreviewPicture() const { return Picture; }

    double PrinterScale = 1.0;
    bool BreakRequested = false;
    bool PageSetupValid = false;
    bool Printing = false;
    bool CloseRequested = false;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TCustomPrintMaster &Master;
    vokprint::PageRenderer Renderer;
    QImage Picture;
    QScrollArea *PreviewScroll = nullptr;
    QLabel *PreviewImage = nullptr;
    QLabel *PrintStatus = nullptr;
    QTimer *PreviewTimer = nullptr;
};
