/*
 * Builds the base work dialog: an information panel (picture, wrapped message, Save and Close)
 * above a client area, and a status bar whose first panel holds a busy bar that a timer steps
 * while a phased process runs. A non-spontaneous show registers the window in the dialog stack; a
 * close that CloseQuery allows unregisters it, and the destructor does so only if Registered is
 * still set. The phase engine keeps ProcessPhase and RequestKey, and outcomes queued by
 * HoldOutcome while another dialog is on top are replayed by DialogOnTopAgain. A program-wide list
 * of watched keys sends the outcomes of abandoned requests to their own callbacks.
 */
#include "tessaly/widgets/dialog_form.h"

#include "platform/ini_file.h"
#include "platform/widgets/tabbed_text.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/widgets/focused_button.h"
#include "tessaly/widgets/form_placement.h"
#include "tessaly/widgets/skin_control.h"
#include "tessaly/widgets/window_state_seal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The toolbars' arrangement, kept like the main window's.
const QString ToolbarsSuffix = QStringLiteral("_TB");
const QString ToolbarsKey = QStringLiteral("Window_State");

constexpr int ButtonWidth = 87;
constexpr int ButtonHeight = 29;
constexpr int MessageLeft = 103;
constexpr int MessageTop = 4;
constexpr int BusyPanelWidth = 100;

// True while this program minimises its windows, so that the dialogs being
// minimised do not start it again.
bool MinimisingAll = false;

} // namespace

TNUQDialogForm::TNUQDialogForm(QWidget *owner) : QMainWindow(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("NUQDialogForm"));
    // An accepted close frees the window, so no pointer to the dialog may be kept past its close.
    setAttribute(Qt::WA_DeleteOnClose);
    // A dialog window: the window manager keeps it above its owner, which
    // it disables while it is open; a plain window would let a click on the
    // owner bury the dialog under a window that takes no input.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(450, 450);
    resize(583, 450);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnCentral"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnInfo = new QWidget(central);
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    pnInfo->setFixedHeight(87);
    // Lets a resize of the panel re-run AdjustInfoPanel through eventFilter.
    pnInfo->installEventFilter(this);
    imInfo = new QLabel(pnInfo);
    imInfo->setObjectName(QStringLiteral("imInfo"));
    imInfo->setGeometry(28, 17, 0, 0);
    stMess = new platform::TabbedLabel(pnInfo);
    stMess->setObjectName(QStringLiteral("stMess"));
    stMess->setTextFormat(Qt::PlainText);
    stMess->setWordWrap(true);
    stMess->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stMess->setGeometry(MessageLeft, MessageTop, 359, 77);
    btSave = new QPushButton(QStringLiteral("Save"), pnInfo);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setGeometry(473, 12, ButtonWidth, ButtonHeight);
    btClose = new QPushButton(QStringLiteral("Close"), pnInfo);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setGeometry(473, 44, ButtonWidth, ButtonHeight);
    // Goes through closeEvent, so a derived CloseQuery can still refuse.
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);

    pnClient = new QWidget(central);
    pnClient->setObjectName(QStringLiteral("pnClient"));
    layout->addWidget(pnInfo);
    layout->addWidget(pnClient, 1);
    setCentralWidget(central);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    auto *busyPanel = new QFrame(StatusBar);
    busyPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    BusyPanel = busyPanel;
    BusyPanel->setObjectName(QStringLiteral("BusyPanel"));
    BusyPanel->setFixedWidth(BusyPanelWidth);
    StatusText = new QLabel(StatusBar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setTextFormat(Qt::PlainText);
    StatusText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusText->setMinimumWidth(50);
    StatusBar->addWidget(BusyPanel);
    StatusBar->addWidget(StatusText, 1);
    setStatusBar(StatusBar);

    // The height is at least 5 because the status bar may have no real height yet; PlaceBusyImage
    // sets the final bounds on show and resize.
    BusyImage = std::make_unique<TStatusImage>(BusyPanel, 2, 4, BusyPanelWidth - 2,
                                               std::max(StatusBar->height() - 2, 5));
    BusyTimer = new QTimer(this);
    BusyTimer->setInterval(BusyStepMs);
    // The timer ticks every BusyStepMs, but the bar moves only while a process runs.
    connect(BusyTimer, &QTimer::timeout, this, [this] {
        if (IsProcessing())
            BusyImage->Step();
    });

    // A dialog outlives neither its owner nor the owner's window state: once
    // the owner is going, nothing around it is switched any more.
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { OwnerGone = true; });

    CentreOnScreen();
}

void TNUQDialogForm::CentreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Example: on a 1920 x 1080 screen at the origin, the 583 x 450 window goes to (960 - 291,
        // 540 - 225) = (669, 315).
        move(area.left() + area.width() / 2 - width() / 2,
             area.top() + area.height() / 2 - height() / 2);
    }
}

TNUQDialogForm::~TNUQDialogForm()
{
    BusyTimer->stop();
    if (Registered) {
        Registered = false;
        // With the owner gone, nullptr is passed, so NUQ_SetModalMode leaves the owner untouched.
        NUQ_UnregisterDialog(OwnerGone ? nullptr : parentWidget(), this);
    }
    imInfo->clear();
}

bool TNUQDialogForm::SaveSettings(const QString &fileName, const QString &section)
{
    // The placement runs first and its result is returned, unless the toolbar step throws, which
    // returns false.
    const bool placed = NUQ_SaveFormPlacement(this, fileName, section);
    try {
        platform::IniFile ini(fileName);
        NUQ_SaveWindowState(*this, ini, section + ToolbarsSuffix, ToolbarsKey);
        ini.UpdateFile();
    } catch (...) {
        return false;
    }
    return placed;
}

bool TNUQDialogForm::LoadSettings(const QString &fileName, const QString &section)
{
    const bool placed = NUQ_LoadFormPlacement(this, fileName, section);
    try {
        const platform::IniFile ini(fileName);
        // A failed toolbar restore returns false even when the placement loaded.
        if (!NUQ_RestoreWindowState(*this, ini, section + ToolbarsSuffix, ToolbarsKey,
                                    "TNUQDialogForm::LoadSettings"))
            return false;
    } catch (...) {
        return false;
    }
    return placed;
}

bool TNUQDialogForm::StartProcess(std::int32_t phase)
{
    if (ProcessPhase != 0 || phase <= 0)
        return false;
    // The bar is already running when ProcessStep sends its first request.
    BusyTimer->start();
    ProcessPhase = phase;
    return ProcessStep();
}

bool TNUQDialogForm::SetProcessPhase(std::int32_t phase)
{
    if (ProcessPhase == 0 || phase <= 0)
        return false;
    ProcessPhase = phase;
    return ProcessStep();
}

bool TNUQDialogForm::RequestDone(std::int32_t key)
{
    if (ProcessPhase == 0 || key != RequestKey)
        return false;
    // Example: in phase 2 awaiting key 7, RequestDone(7) moves to phase 3 and runs its step;
    // RequestDone(8) changes nothing.
    ++ProcessPhase;
    return ProcessStep();
}

void TNUQDialogForm::StopProcess()
{
    // The base stops and ends a process the same way; derived dialogs tell them apart.
    ResetProcess();
}

void TNUQDialogForm::EndProcess()
{
    ResetProcess();
}

bool TNUQDialogForm::ProcessStep()
{
    return true;
}

bool TNUQDialogForm::RequestFailed(std::int32_t key)
{
    return ProcessPhase != 0 && key == RequestKey;
}

void TNUQDialogForm::ChildDialogClosed() {}

void TNUQDialogForm::HoldOutcome(std::int32_t key, bool success)
{
    // The kept outcomes stay in order, so they are replayed first in, first out.
    if (ProcessPhase != 0 && key == RequestKey)
        HeldOutcomes.push_back({key, success});
}

void TNUQDialogForm::DialogOnTopAgain()
{
    // Each delivery may open another dialog over this one; what is left then
    // waits for the next time.
    const QPointer<TNUQDialogForm> self(this);
    // The loop stops when a delivery freed this dialog, the queue is empty, or another dialog has
    // come on top.
    while (self && !HeldOutcomes.empty() && ModalForms && ModalForms->Top() == this) {
        const Outcome outcome = HeldOutcomes.front();
        // The outcome is removed before delivery, so a delivery that re-enters sees the queue
        // without it.
        HeldOutcomes.erase(HeldOutcomes.begin());
        if (outcome.Success)
            RequestDone(outcome.Key);
        else
            RequestFailed(outcome.Key);
    }
}

void TNUQDialogForm::SetInfoImage(const QPixmap &picture)
{
    imInfo->clear();
    imInfo->setPixmap(picture);
    // The label takes the picture's size, so AdjustInfoPanel counts its full height.
    imInfo->resize(picture.size());
    AdjustInfoPanel();
}

void TNUQDialogForm::SetMessage(const QString &text)
{
    stMess->setText(text);
    AdjustInfoPanel();
    stMess->update();
}

void TNUQDialogForm::AdjustInfoPanel()
{
    // Example: a panel 583 wide with 87-wide buttons puts them at x = 583 - 87 - 20 = 476.
    const int buttonsLeft = pnInfo->width() - btSave->width() - 20;
    btSave->move(buttonsLeft, btSave->y());
    btClose->move(buttonsLeft, btClose->y());

    // Continuing the example: 476 - 103 - 10 = 363 px for the message; never below 1.
    const int messageWidth = std::max(buttonsLeft - stMess->x() - 10, 1);
    const QString text = stMess->text();
    // Measured by the label's own layout, which expands the tabs that line
    // up a message's colons: a plain font measure leaves them narrow, wraps
    // fewer lines and cuts off the last.
    const int messageHeight =
        text.isEmpty() ? 0 : std::max(stMess->heightForWidth(messageWidth), 0);
    stMess->resize(messageWidth, messageHeight);

    int height = 0;
    for (const QWidget *child : pnInfo->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        height = std::max(height, child->y() + child->height() + 10);
    pnInfo->setFixedHeight(height);
}

bool TNUQDialogForm::IsBusyBarRunning() const
{
    return BusyTimer->isActive();
}

void TNUQDialogForm::showEvent(QShowEvent *event)
{
    // A window shown again by the desktop (restored from the task bar) is
    // already registered.
    if (!event->spontaneous()) {
        if (SkinControl)
            SkinControl->ApplyToControl(this);
        // Set before registering, so the destructor unregisters a dialog whose close never went
        // ahead.
        Registered = true;
        NUQ_RegisterDialog(OwnerGone ? nullptr : parentWidget(), this);
        // The status bar is at least one digit's text height plus 6, never lower than its minimum
        // already set.
        StatusBar->setMinimumHeight(
            std::max(StatusBar->fontMetrics().boundingRect(QStringLiteral("8")).height() + 6,
                     StatusBar->minimumHeight()));
        AdjustInfoPanel();
        PlaceBusyImage();
    }
    QMainWindow::showEvent(event);
}

void TNUQDialogForm::closeEvent(QCloseEvent *event)
{
    // A refused close leaves the window open and still in the dialog stack.
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared so the destructor does not unregister a second time.
    Registered = false;
    NUQ_UnregisterDialog(OwnerGone ? nullptr : parentWidget(), this);
}

void TNUQDialogForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    AdjustInfoPanel();
    PlaceBusyImage();
}

void TNUQDialogForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // MinimisingAll keeps the windows that MinimiseApplication minimises from starting it again.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !MinimisingAll)
        MinimiseApplication();
}

void TNUQDialogForm::keyPressEvent(QKeyEvent *event)
{
    // The window has no default button that would otherwise take Enter.
    if (NUQ_PressFocusedButton(*this, *event))
        return;
    QMainWindow::keyPressEvent(event);
}

bool TNUQDialogForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the panel's own resizes are handled; every event still goes on to the base filter.
    if (watched == pnInfo && event->type() == QEvent::Resize) {
        AdjustInfoPanel();
        stMess->update();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TNUQDialogForm::ResetProcess()
{
    // Dropping the kept outcomes stops a later replay from reaching a new process.
    HeldOutcomes.clear();
    ProcessPhase = 0;
    RequestKey = 0;
    BusyTimer->stop();
    BusyImage->Reset();
}

void TNUQDialogForm::PlaceBusyImage()
{
    // The bar sits 2 px inside its panel and is never smaller than 3 x 3.
    BusyImage->SetBounds(2, 2, std::max(BusyPanel->width() - 2, 3),
                         std::max(BusyPanel->height() - 2, 3));
    // A running bar redraws itself at its next step.
    if (!IsProcessing())
        BusyImage->Reset();
}

void TNUQDialogForm::MinimiseApplication()
{
    // Minimising a dialog minimises the whole program: every window it shows.
    MinimisingAll = true;
    // Skips this window, hidden windows and windows already minimised; the flag is cleared only
    // after the loop.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && !window->isMinimized() &&
            (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog))
            window->showMinimized();
    }
    MinimisingAll = false;
}

namespace {

std::vector<std::pair<std::int32_t, std::function<void(bool)>>> &AbandonedRequests()
{
    // Function-local static: one list for the whole program, built on first use.
    static std::vector<std::pair<std::int32_t, std::function<void(bool)>>> watches;
    return watches;
}

} // namespace

void NUQ_WatchAbandonedRequest(std::int32_t key, std::function<void(bool success)> done)
{
    // A zero key or an empty callback is ignored; the same key may be watched more than once.
    if (key != 0 && done)
        AbandonedRequests().emplace_back(key, std::move(done));
}

bool NUQ_SettleAbandonedRequest(std::int32_t key, bool success)
{
    auto &watches = AbandonedRequests();
    // With duplicates, the earliest watch of the key is found and settled; the others wait for
    // later calls.
    const auto found = std::find_if(watches.begin(), watches.end(),
                                    [key](const auto &watch) { return watch.first == key; });
    if (found == watches.end())
        return false;
    // Taken out first: what it runs may send, wait and come back here.
    const std::function<void(bool)> done = std::move(found->second);
    watches.erase(found);
    done(success);
    return true;
}

void NUQ_ForgetAbandonedRequests()
{
    // The callbacks are dropped without being run.
    AbandonedRequests().clear();
}
