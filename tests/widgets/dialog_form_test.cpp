// The work-dialog base: its process engine, its place in the dialog stack,
// the information panel, the busy bar and its settings.

#include "support/artefacts.h"
#include "support/wait_for.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/widgets/dialog_form.h"
#include "tessaly/widgets/image_lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Presses a key on a widget the way the keyboard does: unhandled, the key
// goes on to the widget's parents.
void PressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // QApplication::sendEvent delivers synchronously, so whatever the press and release do has
    // already happened when PressKey returns, and the test can check it on the next line.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Serves the event loop for `ms` milliseconds.
void Serve(int ms)
{
    // The condition never holds, so the wait always lasts the full ms and timers and posted events
    // run meanwhile.
    test_support::WaitFor([] { return false; }, ms);
}

// A dialog that records the phases its steps run in and can refuse a close.
class StepDialog : public TNUQDialogForm
{
public:
    explicit StepDialog(QWidget *owner) : TNUQDialogForm(owner) {}

    // The base step runs first, then the phase is recorded and RequestKey is set from nextKey, so
    // the key the engine awaits after a step is whatever the test put in nextKey beforehand.
    bool ProcessStep() override
    {
        TNUQDialogForm::ProcessStep();
        steps.push_back(ProcessPhase);
        RequestKey = nextKey;
        return true;
    }
    // Counts the notices the dialog stack sends when a dialog registered above this one leaves.
    void ChildDialogClosed() override { ++childClosed; }

    std::vector<int> steps;
    std::int32_t nextKey = 0;
    int childClosed = 0;
    bool refuseClose = false;

protected:
    // A false return here is what makes close() return false and leaves the dialog registered, as
    // checked below.
    bool CloseQuery() override { return !refuseClose; }
};

class DialogFormTest : public ::testing::Test
{
protected:
    // Removes whatever is still listed so a failed test cannot leave dialogs on the shared
    // ModalForms stack for the next test.
    void TearDown() override
    {
        while (ModalForms->Count() > 0)
            ModalForms->Remove(ModalForms->Top());
    }
};

TEST_F(DialogFormTest, EngineMovesOnlyThroughItsOwnRules)
{
    StepDialog dialog(nullptr);
    // The dialog lives on the stack, and an accepted close frees a dialog (see the close test
    // below), so deletion on close is switched off here.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);

    // Idle: nothing but a start of phase 1 or more does anything.
    EXPECT_FALSE(dialog.StartProcess(0));
    EXPECT_FALSE(dialog.StartProcess(-2));
    EXPECT_FALSE(dialog.SetProcessPhase(3));
    EXPECT_FALSE(dialog.RequestDone(0));
    EXPECT_FALSE(dialog.RequestFailed(0));
    EXPECT_FALSE(dialog.IsProcessing());
    EXPECT_FALSE(dialog.IsBusyBarRunning());
    EXPECT_TRUE(dialog.steps.empty());

    dialog.nextKey = 41;
    // Starting at phase 2 runs one step, which records 2 and makes 41 the awaited key.
    EXPECT_TRUE(dialog.StartProcess(2));
    EXPECT_TRUE(dialog.IsBusyBarRunning());
    EXPECT_FALSE(dialog.StartProcess(1)) << "a second start while running";
    EXPECT_EQ(dialog.GetProcessPhase(), 2);
    EXPECT_EQ(dialog.GetRequestKey(), 41);

    // A foreign reply changes nothing; the awaited one moves one phase on.
    EXPECT_FALSE(dialog.RequestDone(40));
    EXPECT_FALSE(dialog.RequestFailed(40));
    // A failure reported for the awaited key is accepted but leaves the phase at 2 and runs no
    // step; the recorded steps below stay 2, 3, 7.
    EXPECT_TRUE(dialog.RequestFailed(41));
    EXPECT_EQ(dialog.GetProcessPhase(), 2);
    dialog.nextKey = 42;
    // With nextKey now 42, the step run for phase 3 makes 42 the next awaited key.
    EXPECT_TRUE(dialog.RequestDone(41));
    EXPECT_EQ(dialog.GetProcessPhase(), 3);
    EXPECT_FALSE(dialog.SetProcessPhase(0));
    // Phase 0 is refused like a start at 0, while a jump to 7 is taken and runs a step.
    EXPECT_TRUE(dialog.SetProcessPhase(7));
    EXPECT_EQ(dialog.steps, (std::vector<int>{2, 3, 7}));

    // Stopping clears the awaited key to 0, so the reply for key 42 set by the last step is
    // refused and no fourth step is recorded.
    dialog.StopProcess();
    EXPECT_FALSE(dialog.IsProcessing());
    EXPECT_EQ(dialog.GetRequestKey(), 0);
    EXPECT_FALSE(dialog.IsBusyBarRunning());
    EXPECT_FALSE(dialog.RequestDone(42)) << "a late reply after the stop";
    EXPECT_EQ(dialog.steps.size(), 3u);

    EXPECT_TRUE(dialog.StartProcess(1));
    dialog.EndProcess();
    EXPECT_FALSE(dialog.IsProcessing());
    EXPECT_FALSE(dialog.IsBusyBarRunning());
}

TEST_F(DialogFormTest, BusyBarMovesOnlyWhileAProcessRuns)
{
    QMainWindow owner;
    owner.show();
    auto *dialog = new StepDialog(&owner);
    dialog->show();
    // Read before any process starts; 200 ms of events must leave the bar where it is.
    const int start = dialog->BusyImage->GetPosition();
    Serve(200);
    EXPECT_EQ(dialog->BusyImage->GetPosition(), start);

    dialog->StartProcess(1);
    ASSERT_TRUE(
        test_support::WaitFor([&] { return dialog->BusyImage->GetPosition() > start + 2; }));
    dialog->EndProcess();
    // Ending a process puts the bar back at the left edge of its bounds, and it stays there.
    const int left = dialog->BusyImage->GetBounds().left;
    EXPECT_EQ(dialog->BusyImage->GetPosition(), left) << "back at the start";
    Serve(120);
    EXPECT_EQ(dialog->BusyImage->GetPosition(), left);
    delete dialog;
}

TEST_F(DialogFormTest, ShowingRegistersAndAnAcceptedCloseLeavesAndFrees)
{
    QMainWindow owner;
    owner.show();
    // QPointer lets the test see the dialog freed without touching a deleted object.
    QPointer<StepDialog> dialog = new StepDialog(&owner);
    dialog->setWindowTitle(QStringLiteral("Search"));
    dialog->show();
    EXPECT_TRUE(dialog->IsRegistered());
    EXPECT_EQ(ModalForms->Top(), dialog.data());
    // The registry appends " [ dialog : N ]" to the caption; with one dialog on the stack N is 1.
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Search [ dialog : 1 ]"));
    // A registered dialog disables its owner for as long as it stays listed.
    EXPECT_FALSE(owner.isEnabled());
    // A dialog window of its owner: the window manager keeps it above the
    // owner it disabled.
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->type(), Qt::Dialog);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), owner.windowHandle());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);

    // A refused close keeps everything as it was.
    dialog->refuseClose = true;
    // With CloseQuery refusing, close() reports false and the stack, caption and disabled owner
    // are unchanged.
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->IsRegistered());
    EXPECT_EQ(ModalForms->Top(), dialog.data());
    EXPECT_FALSE(owner.isEnabled());

    dialog->refuseClose = false;
    EXPECT_TRUE(dialog->close());
    EXPECT_EQ(ModalForms->Count(), 0);
    EXPECT_TRUE(owner.isEnabled());
    // The accepted close has already unregistered the dialog and enabled the owner; the test only
    // waits for the dialog to be freed.
    ASSERT_TRUE(test_support::WaitFor([&] { return dialog.isNull(); })) << "freed after the close";
}

TEST_F(DialogFormTest, TheDialogBelowHearsWhenTheOneAboveCloses)
{
    QMainWindow owner;
    owner.show();
    auto *outer = new StepDialog(&owner);
    outer->show();
    auto *inner = new StepDialog(outer);
    inner->show();
    EXPECT_EQ(ModalForms->Count(), 2);
    // Registering inner disables outer, its owner, while the main window stays disabled through
    // outer.
    EXPECT_FALSE(outer->isEnabled());

    // Destroying a registered dialog unregisters it too.
    delete inner;
    // StepDialog overrides ChildDialogClosed, so outer is told once that the dialog above it left.
    EXPECT_EQ(outer->childClosed, 1);
    EXPECT_EQ(ModalForms->Top(), outer);
    EXPECT_TRUE(outer->isEnabled());
    // Outer is still registered, so the main window remains disabled until outer goes too.
    EXPECT_FALSE(owner.isEnabled());
    delete outer;
    EXPECT_EQ(ModalForms->Count(), 0);
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(DialogFormTest, AnOutcomeHeldWhileCoveredArrivesWhenOnTopAgain)
{
    QMainWindow owner;
    owner.show();
    auto *outer = new StepDialog(&owner);
    outer->show();
    outer->nextKey = 7;
    // Outer records step 1 and now awaits key 7.
    outer->StartProcess(1);
    auto *inner = new StepDialog(outer);
    inner->show();

    outer->HoldOutcome(6, true); // not awaited: dropped
    // Outer is covered by inner, so the outcome for the awaited key 7 is kept rather than applied.
    outer->HoldOutcome(7, true);
    EXPECT_EQ(outer->HeldOutcomeCount(), 1);
    EXPECT_EQ(outer->GetProcessPhase(), 1) << "nothing reaches a covered dialog";
    // Removing inner makes outer the top; the kept outcome is applied, running step 2 and emptying
    // the held list.
    delete inner;
    EXPECT_EQ(outer->GetProcessPhase(), 2);
    EXPECT_EQ(outer->HeldOutcomeCount(), 0);

    // Stopping drops what was kept.
    inner = new StepDialog(outer);
    inner->show();
    // StopProcess drops this held outcome, so deleting inner afterwards runs no step and the
    // record stays 1, 2.
    outer->HoldOutcome(7, true);
    outer->StopProcess();
    delete inner;
    EXPECT_EQ(outer->steps, (std::vector<int>{1, 2}));
    delete outer;
}

TEST_F(DialogFormTest, ADialogGoesWithItsOwner)
{
    auto *owner = new QMainWindow;
    owner->show();
    QPointer<StepDialog> dialog = new StepDialog(owner);
    dialog->show();
    // Qt deletes the dialog as a child of its owner, and that destruction also takes it off the
    // stack.
    delete owner;
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(ModalForms->Count(), 0);
}

TEST_F(DialogFormTest, TheInformationPanelFollowsTheWrappedMessage)
{
    QMainWindow owner;
    owner.show();
    auto *dialog = new StepDialog(&owner);
    dialog->show();
    // Layout rule: Save sits 20 pixels from the panel's right edge, Close sits below it at the
    // same x, and the message ends 10 pixels before them.
    const int width = dialog->pnInfo->width();
    EXPECT_EQ(dialog->btSave->x(), width - dialog->btSave->width() - 20);
    EXPECT_EQ(dialog->btClose->x(), dialog->btSave->x());
    EXPECT_EQ(dialog->stMess->width(), dialog->btSave->x() - dialog->stMess->x() - 10);

    // Short: the Close button is the lowest control (44 + 29 + 10).
    dialog->SetMessage(QStringLiteral("Ready."));
    EXPECT_EQ(dialog->pnInfo->height(), 83);

    const QString message =
        QStringLiteral("Searching the orders of every served area for the given customer "
                       "number. The server pages the result; the first page shows as soon as "
                       "it arrives and the rest follow while you look through it. <b>as "
                       "text</b>\nA second paragraph ends the message.");
    dialog->SetMessage(message);
    EXPECT_EQ(dialog->stMess->text(), message);
    // Plain text, so the "<b>as text</b>" in the message is shown literally rather than as markup.
    EXPECT_EQ(dialog->stMess->textFormat(), Qt::PlainText);
    const int lines = dialog->stMess->height() / dialog->stMess->fontMetrics().lineSpacing();
    EXPECT_GE(lines, 4);
    // Once the message is the tallest control, the panel ends 10 pixels below the message label.
    EXPECT_EQ(dialog->pnInfo->height(), dialog->stMess->y() + dialog->stMess->height() + 10);

    // The room for the message follows the window's width.
    dialog->resize(dialog->width() + 200, dialog->height());
    // Lets the resize reach the layout before the widths are compared again.
    QApplication::processEvents();
    EXPECT_EQ(dialog->stMess->width(), dialog->btSave->x() - dialog->stMess->x() - 10);
    EXPECT_EQ(dialog->btSave->x(), dialog->pnInfo->width() - dialog->btSave->width() - 20);

    // Tabs line up the colons of a record's message; the label is as tall
    // as the lines it draws, also where a widened line wraps, so the last
    // line is not cut off.
    const QString record =
        QStringLiteral("Items package for :\nOrder ID  \t: NQO-4\r\nOrder Type\t: "
                       "Delivery\r\nOrder Status\t: Ordered");
    // The panel narrowed as a docked editor beside it narrows it.
    const int besideMessage = dialog->pnInfo->width() - dialog->stMess->width();
    // The width beside the message stays fixed, so each of the 21 panel widths from 100 to 300
    // gives the message exactly that room; the record has four lines, hence at least four line
    // spacings.
    for (int room = 100; room <= 300; room += 10) {
        SCOPED_TRACE(room);
        dialog->pnInfo->resize(besideMessage + room, dialog->pnInfo->height());
        dialog->SetMessage(record);
        ASSERT_EQ(dialog->stMess->width(), room);
        EXPECT_GE(dialog->stMess->height(), dialog->stMess->heightForWidth(room));
        EXPECT_GE(dialog->stMess->height(), 4 * dialog->stMess->fontMetrics().lineSpacing());
    }
    delete dialog;
}

TEST_F(DialogFormTest, PictureAndSettingsRoundTrip)
{
    QTemporaryDir dir;
    // The settings file lives in a temporary directory that is removed when the test ends.
    const QString file = dir.filePath(QStringLiteral("nuq_findfrm6.dat"));
    {
        StepDialog dialog(nullptr);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        QPixmap picture(48, 120);
        picture.fill(Qt::darkCyan);
        dialog.SetInfoImage(picture);
        EXPECT_EQ(dialog.imInfo->size(), QSize(48, 120));
        // Worked: 17 + 120 + 10 = 147, so the 120-pixel picture, not the empty message, sets the
        // panel height.
        EXPECT_EQ(dialog.pnInfo->height(), 17 + 120 + 10) << "the picture is the tallest";

        auto *bar = new QToolBar(QStringLiteral("Find tools"), &dialog);
        bar->setObjectName(QStringLiteral("tbFind"));
        // The left area is what must come back after loading, since the second dialog puts the bar
        // at the top.
        dialog.addToolBar(Qt::LeftToolBarArea, bar);
        dialog.setGeometry(100, 120, 600, 480);
        EXPECT_TRUE(dialog.SaveSettings(file, QStringLiteral("Find_Form")));
    }
    StepDialog dialog(nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    auto *bar = new QToolBar(QStringLiteral("Find tools"), &dialog);
    bar->setObjectName(QStringLiteral("tbFind"));
    // Same title and object name as the saved toolbar, but in another area, so only loading can
    // move it to the left.
    dialog.addToolBar(Qt::TopToolBarArea, bar);
    EXPECT_TRUE(dialog.LoadSettings(file, QStringLiteral("Find_Form")));
    EXPECT_EQ(dialog.toolBarArea(bar), Qt::LeftToolBarArea);
    // Only the size is compared, not the position.
    EXPECT_EQ(dialog.geometry().size(), QSize(600, 480));

    // An unwritable file: the toolbar step fails and says so.
    EXPECT_FALSE(dialog.SaveSettings(dir.filePath(QStringLiteral("missing/x.dat")),
                                     QStringLiteral("Find_Form")));
}

TEST_F(DialogFormTest, MinimisingADialogMinimisesTheProgram)
{
    QMainWindow owner;
    owner.show();
    auto *dialog = new StepDialog(&owner);
    dialog->show();
    dialog->setWindowState(Qt::WindowMinimized);
    // Minimising the dialog also minimises the owner it belongs to.
    EXPECT_TRUE(owner.isMinimized());
    delete dialog;
}

TEST_F(DialogFormTest, WorkDialogOverTheMainWindowPicture)
{
    QMainWindow owner;
    owner.setWindowTitle(QStringLiteral("Tessaly"));
    owner.resize(900, 640);
    auto *grid = new QLabel(QStringLiteral("Orders/Appointments"), &owner);
    grid->setFrameStyle(QFrame::Box);
    owner.setCentralWidget(grid);
    owner.show();
    auto *dialog = new StepDialog(&owner);
    dialog->setWindowTitle(QStringLiteral("Search"));
    dialog->SetInfoImage(NUQ_GetDialogBitmap(8));
    dialog->show();
    dialog->SetMessage(
        QStringLiteral("Searching the orders of every served area for the customer number "
                       "typed below. The result is paged by the server; the first page shows "
                       "as soon as it arrives."));
    dialog->StartProcess(1);
    // The process runs for 1200 ms before the picture is taken, so the bar is caught mid-run.
    Serve(1200);
    EXPECT_TRUE(dialog->IsBusyBarRunning());

    // Offscreen windows are drawn apart: the picture puts the dialog where
    // the desktop shows it, over its owner.
    QPixmap scene = owner.grab();
    {
        QPainter painter(&scene);
        // The frame is centred across the owner, 40 pixels down, 8 wider and 30 taller than the
        // dialog to leave room for a drawn caption.
        const QRect frame((scene.width() - dialog->width()) / 2 - 4, 40, dialog->width() + 8,
                          dialog->height() + 30);
        painter.fillRect(frame, QColor(60, 90, 140));
        painter.setPen(Qt::white);
        painter.drawText(frame.adjusted(8, 0, 0, 0).topLeft() + QPoint(0, 18),
                         dialog->windowTitle());
        // The dialog's own grab goes inside the frame, below the caption text.
        painter.drawPixmap(frame.left() + 4, frame.top() + 26, dialog->grab());
    }
    QLabel picture;
    picture.setPixmap(scene);
    picture.resize(scene.size());
    // SaveArtefact returns a non-empty result only when the picture was saved.
    EXPECT_FALSE(
        test_support::SaveArtefact(&picture, QStringLiteral("work_dialog_busy")).isEmpty());
    delete dialog;
}

} // namespace

TEST_F(DialogFormTest, EnterPressesTheFocusedButtonOnly)
{
    QMainWindow owner;
    owner.show();
    QPointer<StepDialog> dialog = new StepDialog(&owner);
    dialog->show();
    dialog->activateWindow();
    int saves = 0;
    // Counts every activation of Save, whether it comes from a key or a click.
    QObject::connect(dialog->btSave, &QPushButton::clicked, [&] { ++saves; });
    auto *box = new QCheckBox(QStringLiteral("Again"), dialog->pnInfo);
    box->show();

    // Return and the keypad's Enter press a focused button, as Space does.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Save is enabled and focused again on each round, so both keys are tried on the same
        // focused button.
        dialog->btSave->setEnabled(true);
        dialog->btSave->setFocus();
        PressKey(dialog->btSave, key);
    }
    // Return and the keypad's Enter each pressed Save once.
    EXPECT_EQ(saves, 2);

    // Nothing is pressed with a modifier held, and Enter on a check box
    // leaves it as it is.
    dialog->btSave->setFocus();
    // With Control held, Return presses nothing, so the count stays 2.
    PressKey(dialog->btSave, Qt::Key_Return, Qt::ControlModifier);
    box->setFocus();
    PressKey(box, Qt::Key_Return);
    // Return on a focused check box neither toggles it nor reaches Save.
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(saves, 2);

    // Enter on the focused Close button closes the dialog.
    dialog->btClose->setFocus();
    // The close this starts frees the dialog, so the test waits for the QPointer to become null.
    PressKey(dialog->btClose, Qt::Key_Return);
    ASSERT_TRUE(test_support::WaitFor([&] { return dialog.isNull(); })) << "closed by Enter";
}
