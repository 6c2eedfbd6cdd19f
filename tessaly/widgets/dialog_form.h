#pragma once
// The base of the work dialogs (search, fast find, new records, items,
// optimisation): an information panel with a picture, a message and Save and
// Close buttons; toolbar areas on the four sides for the dialogs' toolbars; a
// status bar whose first panel holds a busy bar; modal behaviour through the
// dialog stack; and a small engine that runs the dialog's work as numbered
// phases, each of which usually sends one server request and waits for its
// request-done reply (delivered only while the dialog is the top of the
// stack).
//
// The dialog is a window of its own under its owner (the main window or the
// dialog it was opened from). Showing it registers it in the dialog stack; a
// close that goes ahead unregisters it and frees it; the destructor
// unregisters it when that has not happened. Main thread only.

#include "tessaly/widgets/dialog_registry.h"
#include "tessaly/widgets/status_image.h"

#include <QMainWindow>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;

class TNUQDialogForm : public QMainWindow, public NUQ_DialogStackListener
{
    Q_OBJECT

public:
    // How often the busy bar moves while a process runs.
    static constexpr int BusyStepMs = 50;

    // Centred on the screen; not registered, idle.
    explicit TNUQDialogForm(QWidget *owner);
    ~TNUQDialogForm() override;

    // The placement (NUQ_SaveFormPlacement) in `section`, then the toolbars'
    // arrangement in section + "_TB". The placement's result; false when the
    // toolbar step failed.
    virtual bool SaveSettings(const QString &fileName, const QString &section);
    virtual bool LoadSettings(const QString &fileName, const QString &section);

    // Leaves idle: refused (false, nothing changes) while a process runs or
    // for a phase below 1; otherwise the bar starts, the phase is set and the
    // result of ProcessStep is returned.
    virtual bool StartProcess(std::int32_t phase);
    // Moves a running process to a phase of 1 or more and runs ProcessStep;
    // refused (false) while idle. Never starts a process.
    virtual bool SetProcessPhase(std::int32_t phase);
    // The reply to the awaited request: the next phase and its ProcessStep.
    // Any other key, or idle: false and nothing changes.
    virtual bool RequestDone(std::int32_t key);
    // Interruption and normal end: idle, no request, the bar stopped and
    // emptied. Derived dialogs add the update of their controls.
    virtual void StopProcess();
    virtual void EndProcess();
    // The work of the current phase; the base does nothing and answers true.
    virtual bool ProcessStep();
    // Whether the failed request is the one awaited by a running process;
    // the base changes nothing.
    virtual bool RequestFailed(std::int32_t key);
    // The dialog opened from this one has closed; nothing in the base.
    void ChildDialogClosed() override;
    // Keeps the outcome of the awaited request that ended while another
    // dialog covered this one; it is delivered (RequestDone or
    // RequestFailed) once this dialog is the top again. An outcome for any
    // other key, or while idle, is dropped; stopping or ending the process
    // drops what is kept.
    void HoldOutcome(std::int32_t key, bool success);
    void DialogOnTopAgain() final;
    int HeldOutcomeCount() const { return static_cast<int>(HeldOutcomes.size()); }

    // Shows a copy of the picture; the caller keeps its own.
    void SetInfoImage(const QPixmap &picture);
    // The message (plain text, wrapped); the panel follows its height.
    void SetMessage(const QString &text);
    bool IsProcessing() const { return ProcessPhase != 0; }
    // Places the buttons at the right, wraps the message in the room left
    // and makes the panel as high as its tallest control plus 10 px.
    void AdjustInfoPanel();

    bool IsRegistered() const { return Registered; }
    std::int32_t GetRequestKey() const { return RequestKey; }
    std::int32_t GetProcessPhase() const { return ProcessPhase; }
    bool IsBusyBarRunning() const;

    // Children of this window.
    QWidget *pnInfo = nullptr;
    QLabel *imInfo = nullptr;
    QLabel *stMess = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btClose = nullptr;
    // Where a derived dialog puts its own controls, below the panel.
    QWidget *pnClient = nullptr;
    QStatusBar *StatusBar = nullptr;
    // Panel 0 of the status bar (the busy bar) and panel 1.
    QWidget *BusyPanel = nullptr;
    QLabel *StatusText = nullptr;

    std::unique_ptr<TStatusImage> BusyImage;

protected:
    // Asked before a close goes ahead; a derived dialog refuses with false
    // and stays registered. The base always agrees.
    virtual bool CloseQuery() { return true; }

    // Puts the window at the centre of the screen at its present size; a
    // dialog that takes its own size calls it again once sized.
    void CentreOnScreen();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::int32_t RequestKey = 0;
    std::int32_t ProcessPhase = 0;

private:
    void ResetProcess();
    void PlaceBusyImage();
    void MinimiseApplication();

    struct Outcome
    {
        std::int32_t Key = 0;
        bool Success = false;
    };
    std::vector<Outcome> HeldOutcomes;
    QTimer *BusyTimer = nullptr; // child of this window
    bool Registered = false;
    bool OwnerGone = false;
};

// A request that a dialog stopped waiting for while its outcome still
// matters (a record the server is making for a dialog that has been closed
// or stopped meanwhile): its outcome goes to `done` instead of the top of
// the dialog stack, whichever dialog is there by then, if any.
void NUQ_WatchAbandonedRequest(std::int32_t key, std::function<void(bool success)> done);
// Runs and forgets the watch of the key; false when the key has none.
bool NUQ_SettleAbandonedRequest(std::int32_t key, bool success);
// Forgets every watch: no outcome can come any more (the connection closed).
void NUQ_ForgetAbandonedRequests();
